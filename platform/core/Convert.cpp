#include "platform/core/Convert.h"
#include "platform/core/Exception.h"
#include "platform/core/Locale.h"
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

std::optional<int32_t> TryStrToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t digits = 0;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (digits == 0 || i != text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return int32_t(value);
}

int32_t StrToInt(std::string_view text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
}

namespace {
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// For digits with an optional point and exponent: the power of ten just above the first
// significant digit (1 for 5, 0 for 0.5, 401 for 1e400); 0 for zero.
int64_t DecimalMagnitude(std::string_view number) {
    size_t e = number.find('e');
    std::string_view mantissa = number.substr(0, e);
    int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        for (char c : digits)
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        if (negative) exponent = -exponent;
    }
    size_t point = mantissa.find('.');
    if (point == std::string_view::npos) point = mantissa.size();
    size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return 0;
    int64_t lead = first < point ? int64_t(point - first) : -int64_t(first - point - 1);
    return lead + exponent;
}
} // namespace

std::optional<double> TryStrToFloat(std::string_view text, char decimalSeparator) {
    text = TrimView(text);
    {
        // At most 15 digits and no exponent, as amounts are typed: the digits and the power of ten
        // are exact doubles, so one division rounds the text correctly, as from_chars would, and
        // much more quickly.
        size_t i = 0;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        int64_t mantissa = 0;
        size_t digits = 0, fractionDigits = 0;
        bool separator = false;
        for (; i < text.size() && digits <= 15; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + (c - '0');
                ++digits;
                fractionDigits += separator;
            } else if (c == decimalSeparator && !separator) {
                separator = true;
            } else {
                break;
            }
        }
        if (i == text.size() && digits > 0 && digits <= 15) {
            const double value = double(mantissa) / kPowersOfTen[fractionDigits];
            return negative ? -value : value;
        }
    }
    std::string plain; // the text in the form from_chars reads
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    size_t mantissaDigits = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            ++mantissaDigits;
        } else if (c == decimalSeparator && !separator) {
            plain += '.';
            separator = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        size_t expDigits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) plain += text[i];
        if (expDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    const char* b = plain.data();
    if (*b == '-') ++b; // from_chars takes no plus sign; the minus is applied below
    auto r = std::from_chars(b, plain.data() + plain.size(), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument || r.ptr != plain.data() + plain.size()) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // An overflow does not convert; an underflow reads as zero. from_chars leaves the
        // value untouched in both cases, so the text's magnitude tells them apart.
        if (DecimalMagnitude(std::string_view(b, size_t(plain.data() + plain.size() - b))) > 0) {
            // The float text of the largest double, rounded to 15 digits, lies just above it:
            // it must read back, so texts up to that rounding give the largest double.
            long double wide = 0, bound = 0;
            const char* end = plain.data() + plain.size();
            const std::string_view largest = "1.79769313486232e308";
            auto w = std::from_chars(b, end, wide, std::chars_format::general);
            std::from_chars(largest.data(), largest.data() + largest.size(), bound,
                            std::chars_format::general);
            if (w.ec != std::errc() || wide > bound) return std::nullopt;
            value = std::numeric_limits<double>::max();
        } else {
            value = 0;
        }
    }
    return plain[0] == '-' ? -value : value;
}

double StrToFloat(std::string_view text) {
    if (auto v = TryStrToFloat(text, CurrentLocale().decimalSeparator)) return *v;
    throw EConvertError("'" + AnsiString(text) + "' is not a valid floating point value");
}

AnsiString FloatToStr(double value) { return FloatToStr(value, CurrentLocale().decimalSeparator); }

AnsiString FloatToStr(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    // An amount with at most four decimals and 15 digits, the common case: m / 10^k reads back as
    // the value, so m's digits are the value's rounded 15 significant digits (see below).
    const double size = std::fabs(value);
    if (size >= 1e-4 && size < 1e15) {
        for (int k = 0; k <= 4; ++k) {
            const double m = size * kPowersOfTen[k];
            if (m >= 1e15 || m != std::trunc(m) || m / kPowersOfTen[k] != size) continue;
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, int64_t(m)).ptr;
            const int n = int(end - digits);
            char out[32];
            size_t o = 0;
            if (value < 0) out[o++] = '-';
            if (n > k) {
                std::memcpy(out + o, digits, size_t(n - k));
                o += size_t(n - k);
            } else {
                out[o++] = '0';
            }
            int last = n; // without the fraction's trailing zeros
            while (last > n - k && last > 0 && digits[last - 1] == '0')
                --last;
            if (last > n - k) {
                out[o++] = decimalSeparator;
                for (int z = n; z < k; ++z)
                    out[o++] = '0';
                for (int d = std::max(n - k, 0); d < last; ++d)
                    out[o++] = digits[d];
            }
            return AnsiString(out, o);
        }
    }
    // 15 significant digits, rounded: d.dddddddddddddde[+-]x. Built in buffers: an import makes
    // four of these for each of a million lines.
    //
    // The shortest form is much quicker to make, and when it has at most 15 digits they are the
    // rounded ones: a normal double lies within half an ulp of its shortest form, and half an ulp is
    // less than half a step of the 15th digit. Not so below DBL_MIN, where an ulp is wider.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (std::fabs(value) < DBL_MIN || std::find(buf, r.ptr, 'e') - buf > 16 + (value < 0 ? 1 : 0))
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* end = r.ptr;
    const char* e = std::find(p, end, 'e');
    char digits[24];
    size_t nd = 0;
    for (const char* q = p; q < e; ++q)
        if (*q != '.') digits[nd++] = *q;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;

    char out[64];
    size_t n = 0;
    auto put = [&](const char* from, size_t count) {
        std::memcpy(out + n, from, count);
        n += count;
    };
    if (negative) out[n++] = '-';
    if (exponent >= 15 || exponent < -4) {
        out[n++] = digits[0];
        if (nd > 1) {
            out[n++] = decimalSeparator;
            put(digits + 1, nd - 1);
        }
        out[n++] = 'E';
        n = size_t(std::to_chars(out + n, out + sizeof out, exponent).ptr - out);
    } else if (exponent < 0) {
        out[n++] = '0';
        out[n++] = decimalSeparator;
        for (int k = 0; k < -exponent - 1; ++k)
            out[n++] = '0';
        put(digits, nd);
    } else {
        const size_t intDigits = size_t(exponent) + 1;
        if (nd <= intDigits) {
            put(digits, nd);
            for (size_t k = nd; k < intDigits; ++k)
                out[n++] = '0';
        } else {
            put(digits, intDigits);
            out[n++] = decimalSeparator;
            put(digits + intDigits, nd - intDigits);
        }
    }
    return AnsiString(out, n);
}

AnsiString FormatFixed(double value, int decimals) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    return AnsiString(buf, r.ptr);
}

AnsiString Grouped(int64_t n, char separator) {
    // Digits of the magnitude as unsigned: the smallest int64 has no positive counterpart.
    const uint64_t size = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    const std::string digits = std::to_string(size);
    AnsiString text = n < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
        text += digits[i];
    }
    return text;
}
