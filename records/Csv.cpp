#include "records/Csv.h"
#include "platform/core/Convert.h"
#include "platform/core/Exception.h"
#include "platform/core/Locale.h"
#include "platform/core/SafeFile.h"
#include "records/Currency.h"
#include "records/EntryInput.h"
#include <QDate>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

const char* const CsvHeading =
    "date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark";

namespace {
enum CsvColumn {
    CDate,
    CType,
    CBuyIn,
    CRake,
    CCurrency,
    CEntrants,
    CPlacesPaid,
    CPlace,
    CPrize,
    CMinutes,
    CRemark
};
constexpr int kCsvColumns = 11;
const char* const kColumnNames[kCsvColumns] = {"date",     "type",     "buyin",       "rake",
                                               "currency", "entrants", "places_paid", "place",
                                               "prize",    "minutes",  "remark"};

// --- Writing ---

// The UTF-8 bytes of each Windows-1252 byte.
struct Utf8Table {
    char bytes[256][4];
    uint8_t length[256];
};

const Utf8Table& Utf8OfAnsi() {
    static const Utf8Table table = [] {
        Utf8Table t{};
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QByteArray utf8 = ToUnicode(std::string_view(&c, 1)).toUtf8();
            t.length[b] = uint8_t(utf8.size());
            std::memcpy(t.bytes[b], utf8.constData(), size_t(utf8.size()));
        }
        return t;
    }();
    return table;
}

// What a byte asks of a text field: kQuoted, that the field be quoted; kChanged, that the byte be
// written otherwise than as it is (a doubled quote, the UTF-8 of a byte above 127).
enum : uint8_t { kQuoted = 1, kChanged = 2 };
const std::array<uint8_t, 256> kByteNeeds = [] {
    std::array<uint8_t, 256> needs{};
    for (int b = 0x80; b < 256; ++b)
        needs[size_t(b)] = kChanged;
    needs[','] = needs['\r'] = needs['\n'] = kQuoted;
    needs['"'] = kQuoted | kChanged;
    return needs;
}();

void AppendText(std::string& out, std::string_view text) {
    uint8_t needs = 0;
    for (char c : text)
        needs |= kByteNeeds[static_cast<unsigned char>(c)];
    if (needs & kQuoted) out += '"';
    if (!(needs & kChanged)) {
        out.append(text);
    } else {
        const Utf8Table& utf8 = Utf8OfAnsi();
        size_t kept = 0; // the bytes before this are written
        for (size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (!(kByteNeeds[b] & kChanged)) continue;
            out.append(text.substr(kept, i - kept));
            if (b == '"')
                out.append("\"\"");
            else
                out.append(utf8.bytes[b], utf8.length[b]);
            kept = i + 1;
        }
        out.append(text.substr(kept));
    }
    if (needs & kQuoted) out += '"';
}

// The shortest text that reads back as the same double, with "." whatever the locale; plain digits
// rather than an exponent where a spreadsheet would show them so.
void AppendAmountText(std::string& out, double value) {
    char buf[400];
    const double size = std::fabs(value);
    const bool plain = size == 0 || (size >= 1e-4 && size < 1e15);
    auto r = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

// The texts of recent values of one amount column: buy-ins, rakes, prizes and minutes repeat from
// entry to entry, so most values cost a look-up instead of working out their text.
class AmountColumnTexts {
  public:
    void Append(std::string& out, double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
        if (slot.length == 0 || slot.bits != bits) {
            std::string text;
            AppendAmountText(text, value);
            if (text.size() > sizeof slot.text) { // a long exponent form: not kept
                out.append(text);
                return;
            }
            slot.bits = bits;
            slot.length = uint8_t(text.size());
            std::memcpy(slot.text, text.data(), text.size());
        }
        out.append(slot.text, slot.length);
    }

  private:
    static constexpr int kSlotBits = 10;
    struct Slot {
        uint64_t bits = 0;
        uint8_t length = 0; // 0: empty
        char text[23];
    };
    std::vector<Slot> slots_ = std::vector<Slot>(size_t(1) << kSlotBits);
};

void AppendCount(std::string& out, int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

// The date part of a packed date as yyyymmdd, or 0 when it names no valid date.
int PackedDay(int64_t packed) {
    const uint32_t date = uint32_t(packed) >> 16;
    const int y = int(date >> 9) + 1980, m = int(date >> 5 & 15), d = int(date & 31);
    return QDate::isValid(y, m, d) ? y * 10000 + m * 100 + d : 0;
}

void AppendDay(std::string& out, int day) {
    if (day == 0) return;
    char buf[10];
    const int y = day / 10000, m = day / 100 % 100, d = day % 100;
    buf[0] = char('0' + y / 1000);
    buf[1] = char('0' + y / 100 % 10);
    buf[2] = char('0' + y / 10 % 10);
    buf[3] = char('0' + y % 10);
    buf[4] = '-';
    buf[5] = char('0' + m / 10);
    buf[6] = char('0' + m % 10);
    buf[7] = '-';
    buf[8] = char('0' + d / 10);
    buf[9] = char('0' + d % 10);
    out.append(buf, 10);
}

struct ExportAmountTexts { // one for each amount column
    AmountColumnTexts buyIn, rake, prize, minutes;
};

void AppendLine(std::string& out, const TStringGrid& table, int row, ExportAmountTexts& amounts) {
    const EntryRecord& r = *RecordOf(table, row);
    AppendDay(out, PackedDay(r.counts.packedDate));
    out += ',';
    AppendText(out, TrimView(table.Cell(ColType, row)));
    out += ',';
    amounts.buyIn.Append(out, r.amounts.buyInValue);
    out += ',';
    amounts.rake.Append(out, r.amounts.buyInRake);
    out += ',';
    AppendText(out, TrimView(RowCurrency(table, row)));
    out += ',';
    AppendCount(out, r.counts.entrants);
    out += ',';
    AppendCount(out, r.counts.itmPlaces);
    out += ',';
    AppendCount(out, r.counts.placeFinished);
    out += ',';
    amounts.prize.Append(out, r.amounts.prize);
    out += ',';
    amounts.minutes.Append(out, r.amounts.minutes);
    out += ',';
    AppendText(out, TrimView(table.Cell(ColRemarks, row)));
    out += "\r\n";
}
} // namespace

void WriteCsv(const TStringGrid& table, const std::function<void(std::string_view)>& sink) {
    constexpr size_t kPiece = size_t(1) << 20;
    std::string out;
    out.reserve(kPiece + 4096);
    out.append(CsvHeading).append("\r\n");
    ExportAmountTexts amounts;
    const int entries = EntryCount(table);
    for (int row = 1; row <= entries; ++row) {
        AppendLine(out, table, row, amounts);
        if (out.size() >= kPiece) {
            sink(out);
            out.clear();
        }
    }
    if (!out.empty()) sink(out);
}

std::string CsvOf(const TStringGrid& table) {
    std::string csv;
    WriteCsv(table, [&](std::string_view piece) { csv += piece; });
    return csv;
}

void ExportCsv(const TStringGrid& table, const std::string& path) {
    SafeFileWriter writer(path);
    writer.Create();
    WriteCsv(table, [&](std::string_view piece) { writer.Write(piece); });
    writer.Finish();
    writer.Commit();
}

// --- Reading ---

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Grouped(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A text from the file as a message can show it: Windows-1252, cut when long, '?' for what the
// code page cannot hold.
AnsiString Shown(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (text.size() > 40) text = text.left(40) + QChar(0x2026);
    AnsiString out;
    for (char32_t ch : text.toUcs4())
        out += AnsiByteOf(ch).value_or('?');
    return out;
}

// The next code point of UTF-8 `s` at `i` (advanced past it), or -1 for bytes that are not UTF-8.
int32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int length;
    int32_t cp;
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    if (i + size_t(length) > s.size()) return -1;
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
        if (b < low || b > high) return -1;
        low = 0x80;
        high = 0xBF;
        cp = cp << 6 | (b & 0x3F);
    }
    i += size_t(length);
    return cp;
}

// What a byte of a text field is: above 127, a '|' (it separates the fields of the data file), or
// a line break.
enum : uint8_t { kHigh = 1, kBar = 2, kLineBreak = 4 };
const std::array<uint8_t, 256> kTextBytes = [] {
    std::array<uint8_t, 256> kinds{};
    for (int b = 0x80; b < 256; ++b)
        kinds[size_t(b)] = kHigh;
    kinds['|'] = kBar;
    kinds['\r'] = kinds['\n'] = kLineBreak;
    return kinds;
}();

// A text field in Windows-1252, trimmed; or the reason it is refused.
bool TakeText(std::string_view utf8, int column, AnsiString& out, AnsiString& reason) {
    uint8_t kinds = 0;
    for (char c : utf8)
        kinds |= kTextBytes[static_cast<unsigned char>(c)];
    const bool high = kinds & kHigh;
    bool bar = kinds & kBar, lineBreak = kinds & kLineBreak;
    std::string_view text = TrimView(utf8);
    if (high) {
        out.clear();
        for (size_t i = 0; i < utf8.size();) {
            const char c = utf8[i];
            if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
                ++i;
                continue;
            }
            const int32_t cp = NextCodePoint(utf8, i);
            if (cp < 0) {
                reason = std::string("the ") + kColumnNames[column] + " is not valid UTF-8";
                return false;
            }
            const std::optional<char> b = AnsiByteOf(char32_t(cp));
            if (!b) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
                reason = std::string("the ") + kColumnNames[column] + " holds the character " + hex +
                         ", which Windows-1252 cannot hold";
                return false;
            }
            out += *b;
        }
        text = TrimView(out);
        bar = text.find('|') != std::string_view::npos;
    }
    // Line breaks count inside the text, not in the blanks trimmed around it.
    if (lineBreak || high) lineBreak = text.find_first_of("\r\n") != std::string_view::npos;
    if (lineBreak) {
        reason = std::string("the ") + kColumnNames[column] + " holds a line break";
        return false;
    }
    if (bar) {
        reason = std::string("the ") + kColumnNames[column] + " holds '|'";
        return false;
    }
    if (!high) {
        out.assign(text);
    } else { // trimmed in place
        const size_t begin = size_t(text.data() - out.data());
        out.erase(begin + text.size());
        out.erase(0, begin);
    }
    return true;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool TakeAmount(std::string_view text, double& value) {
    text = TrimView(text);
    if (text.empty() || text[0] == '+') return false;
    {
        // Digits with at most one point between them, 15 digits at most, as amounts are written:
        // the digits and the power of ten are exact doubles, so one division rounds correctly, as
        // from_chars does, only much more quickly.
        const bool negative = text[0] == '-';
        size_t i = negative ? 1 : 0;
        int64_t mantissa = 0;
        int digits = 0, fractionDigits = -1;
        for (; i < text.size() && digits <= 15; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + (c - '0');
                ++digits;
                if (fractionDigits >= 0) ++fractionDigits;
            } else if (c == '.' && fractionDigits < 0 && digits > 0) {
                fractionDigits = 0;
            } else {
                break;
            }
        }
        if (i == text.size() && digits > 0 && digits <= 15 && fractionDigits != 0) {
            const double v = double(mantissa) / kPowersOfTen[std::max(fractionDigits, 0)];
            value = negative ? -v : v;
            return true;
        }
    }
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

// A count's digits as the add command is given them: without leading zeros.
bool TakeCount(std::string_view text, AnsiString& digits) {
    text = TrimView(text);
    if (text.empty() || text.size() > 10) return false;
    int64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    if (v > INT32_MAX) return false;
    while (text.size() > 1 && text[0] == '0')
        text.remove_prefix(1);
    digits.assign(text);
    return true;
}

// The date column: empty for an entry without a date, else YYYY-MM-DD.
bool TakeDate(std::string_view text, QDate& date, AnsiString& reason) {
    text = TrimView(text);
    date = QDate();
    if (text.empty()) return true;
    const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                        std::all_of(text.begin(), text.begin() + 4, IsDigit) && IsDigit(text[5]) &&
                        IsDigit(text[6]) && IsDigit(text[8]) && IsDigit(text[9]);
    if (!shaped) {
        reason = "'" + Shown(text) + "' is not a date written YYYY-MM-DD";
        return false;
    }
    const int y = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0'),
              m = (text[5] - '0') * 10 + (text[6] - '0'), d = (text[8] - '0') * 10 + (text[9] - '0');
    if (!QDate::isValid(y, m, d)) {
        reason = "the date " + AnsiString(text) + " does not exist";
        return false;
    }
    // The packed date holds the years 1980 to 2107.
    if (y < 1980 || y > 2107) {
        reason = "the date " + AnsiString(text) + " lies outside 1980 to 2107";
        return false;
    }
    date = QDate(y, m, d);
    return true;
}

// What makes two entries the same for an import: date, type, buy-in, place and prize.
struct MatchKey {
    int day;
    std::string_view type;
    double value, rake;
    std::string_view currency;
    int64_t place;
    double prize;

    bool operator==(const MatchKey& o) const {
        return day == o.day && type == o.type && value == o.value && rake == o.rake &&
               currency == o.currency && place == o.place && prize == o.prize;
    }
    uint64_t Hash() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull + (h >> 29); };
        auto bits = [](double v) {
            if (v == 0) v = 0; // -0 and 0 are the same amount
            uint64_t b;
            std::memcpy(&b, &v, sizeof b);
            return b;
        };
        mix(uint64_t(day));
        mix(std::hash<std::string_view>()(type));
        mix(bits(value));
        mix(bits(rake));
        mix(std::hash<std::string_view>()(currency));
        mix(uint64_t(place));
        mix(bits(prize));
        return h;
    }
};

MatchKey KeyOf(const TStringGrid& table, int row) {
    const EntryRecord& r = *RecordOf(table, row);
    return {PackedDay(r.counts.packedDate),
            TrimView(table.Cell(ColType, row)),
            r.amounts.buyInValue,
            r.amounts.buyInRake,
            TrimView(RowCurrency(table, row)),
            r.counts.placeFinished,
            r.amounts.prize};
}
} // namespace

namespace {
#ifdef __SSE2__
// Which of the 16 bytes at `p` are commas, line feeds and quotes, a bit for each byte.
struct CsvSigns {
    unsigned commas, lineFeeds, quotes;
};
CsvSigns CsvSignsAt(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return {unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')))),
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))),
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))))};
}
#endif

// The offset of the first comma, line feed or quote in `s` from `from`; the size when there is none.
size_t FieldEnd(std::string_view s, size_t from) {
    const char* p = s.data();
    const size_t n = s.size();
    size_t i = from;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const CsvSigns signs = CsvSignsAt(p + i);
        if (const unsigned mask = signs.commas | signs.lineFeeds | signs.quotes)
            return i + size_t(__builtin_ctz(mask));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == ',' || p[i] == '\n' || p[i] == '"') return i;
    return n;
}

// The float text of an amount field. Buy-ins, rakes, prizes and minutes repeat from line to line,
// so the texts of recent fields are kept: a field seen before costs a look-up instead of reading
// the number and writing its float text.
class AmountTexts {
  public:
    // False when the field is no number.
    bool Find(std::string_view field, AnsiString& text) {
        field = TrimView(field);
        if (field.size() > sizeof(Slot::key)) return Convert(field, text);
        uint32_t h = 2166136261u;
        for (char c : field)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        Slot& slot = slots_[h % kSlots];
        if (slot.size == field.size() && std::memcmp(slot.key, field.data(), field.size()) == 0) {
            text = slot.text;
            return true;
        }
        if (!Convert(field, text)) return false;
        slot.size = uint8_t(field.size());
        std::memcpy(slot.key, field.data(), field.size());
        slot.text = text;
        return true;
    }

  private:
    static bool Convert(std::string_view field, AnsiString& text) {
        double value = 0;
        if (!TakeAmount(field, value)) return false;
        text = FloatToStr(value);
        return true;
    }
    struct Slot {
        uint8_t size = 0xFF; // no field yet
        char key[23];
        AnsiString text;
    };
    static constexpr size_t kSlots = 1024;
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

// Where the columns are, as the heading names them.
struct CsvColumns {
    int columnOf[kCsvColumns];
    size_t fieldCount = 0;
};

// The entries already here by match key. Built once, then read by every part of the reading at once.
class MasterIndex {
  public:
    explicit MasterIndex(const TStringGrid& master) : master_(master) {
        const int entries = EntryCount(master);
        index_.reserve(size_t(entries));
        for (int row = 1; row <= entries; ++row)
            index_.emplace_back(KeyOf(master, row).Hash(), row);
        std::sort(index_.begin(), index_.end());
    }
    bool Empty() const { return index_.empty(); }
    bool Matches(const MatchKey& key) const {
        const uint64_t h = key.Hash();
        auto it = std::lower_bound(index_.begin(), index_.end(), std::pair<uint64_t, int>(h, 0));
        for (; it != index_.end() && it->first == h; ++it)
            if (KeyOf(master_, it->second) == key) return true;
        return false;
    }

  private:
    const TStringGrid& master_;
    std::vector<std::pair<uint64_t, int>> index_;
};

// Room for a window of the file; not cleared, since the read fills it.
struct WindowBuffer {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    char* Room(size_t n) {
        if (size < n) {
            bytes.reset(new char[n]);
            size = n;
        }
        return bytes.get();
    }
};

// Where the bytes come from, a window at a time.
class CsvSource {
  public:
    virtual ~CsvSource() = default;
    virtual size_t Size() const = 0; // as known at the start
    // The bytes from `offset`: `want` of them unless the content ends first, and then `final`.
    // The view may lie in `buffer`, which the caller keeps for the next call.
    virtual std::string_view Window(size_t offset, size_t want, WindowBuffer& buffer, bool& final) const = 0;
};

class MemorySource : public CsvSource {
  public:
    explicit MemorySource(std::string_view content) : s_(content) {}
    size_t Size() const override { return s_.size(); }
    std::string_view Window(size_t offset, size_t want, WindowBuffer&, bool& final) const override {
        const std::string_view window = offset < s_.size() ? s_.substr(offset, want) : std::string_view();
        final = offset + window.size() >= s_.size();
        return window;
    }

  private:
    std::string_view s_;
};

// A file is read, never mapped: a file cut short by another program while it is read gives an
// error or its shorter content, not a crash.
class FileSource : public CsvSource {
  public:
    explicit FileSource(const FileReader& file) : file_(file) {}
    size_t Size() const override { return file_.Size(); }
    std::string_view Window(size_t offset, size_t want, WindowBuffer& buffer, bool& final) const override {
        char* room = buffer.Room(want);
        const size_t got = file_.ReadAt(room, want, offset);
        final = got < want;
        return std::string_view(room, got);
    }

  private:
    const FileReader& file_;
};

int layoutParts = 0; // 0: as many as suit the file and the machine
// Bytes read at a time: small enough that what was just read is still in the processor's cache
// when it is parsed.
constexpr size_t kWindow = size_t(256) << 10;
size_t layoutWindow = kWindow;
constexpr size_t kLeastPerPart = size_t(1) << 20; // a file under twice this is read in one part
constexpr int kMostThreads = 8;
constexpr int kPartsPerThread = 4;
} // namespace

void SetCsvReadLayout(int parts, size_t window) {
    layoutParts = std::max(parts, 0);
    layoutWindow = window == 0 ? kWindow : std::max<size_t>(window, 16);
}

// The records of one stretch of the file, read on their own: the entries built, the lines refused.
struct CsvImport::Part {
    size_t begin = 0, end = 0; // the offsets of the first record and just past the last
    int64_t lines = 0;         // line ends from begin to end
    TStringGrid entries{kColumnCount, 2};
    int rows = 0; // entry rows filled, from 1
    std::vector<uint8_t> matching;
    int matchingCount = 0;
    std::vector<CsvRefusal> refused; // lines counted from the part's first, as 0

    ~Part() { ReleaseEntries(entries); }
};

// Reads records from a source: the heading, or the records of one part. One reader per thread.
class CsvPartReader {
  public:
    using Tick = std::function<bool(size_t done)>; // every few thousand records; false to stop

    CsvPartReader(const CsvSource& source, const CsvColumns& columns, const MasterIndex* index)
        : source_(source), columns_(columns), index_(index) {}

    // The heading, from the start of the source. False (with the reason in `refused`) when it is
    // missing or wrong; else the offset and line number where the records start.
    bool ReadHeading(CsvColumns& columns, std::vector<CsvRefusal>& refused, size_t& end, int64_t& line) {
        for (size_t window = layoutWindow;; window *= 2) {
            bool final = false;
            s_ = source_.Window(0, window, buffer_, final);
            final_ = final;
            pos_ = s_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; // as some spreadsheets write it
            line_ = recordLine_ = 1;
            if (!NextRecord()) {
                refused.push_back({1, "the file is empty: the heading line is missing"});
                return false;
            }
            if (final_ || terminated_) break;
        }
        auto refuse = [&](AnsiString reason) {
            refused.push_back({1, std::move(reason)});
            return false;
        };
        if (!error_.empty()) return refuse(error_);
        std::fill(std::begin(columns.columnOf), std::end(columns.columnOf), -1);
        for (size_t f = 0; f < fields_.size(); ++f) {
            std::string name(TrimView(fields_[f]));
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            auto known = std::find_if(std::begin(kColumnNames), std::end(kColumnNames),
                                      [&](const char* k) { return name == k; });
            if (known == std::end(kColumnNames))
                return refuse("the heading names a column '" + Shown(fields_[f]) + "' that is not one of " +
                              CsvHeading);
            const auto column = size_t(known - std::begin(kColumnNames));
            if (columns.columnOf[column] >= 0) return refuse("the heading names the column '" + name + "' twice");
            columns.columnOf[column] = int(f);
        }
        for (int c = 0; c < kCsvColumns; ++c)
            if (columns.columnOf[c] < 0 && c != CRemark)
                return refuse(std::string("the heading has no column '") + kColumnNames[c] + "'");
        columns.fieldCount = fields_.size();
        end = pos_;
        line = line_;
        return true;
    }

    // The records that start before `limit`, from `begin`, or with `align` from the first line
    // that starts at or after it. False when `tick` stopped it.
    bool Read(CsvImport::Part& part, size_t begin, size_t limit, bool align, const Tick& tick) {
        size_t at = align ? LineStartFrom(begin) : begin;
        part.begin = at;
        line_ = 0;
        // Room for the rows of the shortest lines an entry can have, so that they are never copied;
        // what stays unused is never touched.
        const size_t end = std::min(limit, source_.Size());
        const size_t bytes = end > at ? end - at : 0;
        part.entries.ReserveRows(int(std::min<size_t>(bytes / 16 + 2, INT32_MAX - 2)));
        size_t records = 0;
        for (size_t window = layoutWindow; at < limit;) {
            bool final = false;
            s_ = source_.Window(at, window, buffer_, final);
            final_ = final;
            pos_ = 0;
            while (at + pos_ < limit) {
                const size_t start = pos_;
                const int64_t startLine = line_;
                if (!NextRecord()) break;
                if (!final_ && !terminated_) { // it goes on in the next window
                    pos_ = start;
                    line_ = startLine;
                    break;
                }
                TakeRecord(part);
                if (tick && ++records % 8192 == 0 && !tick(at + pos_ - part.begin)) return false;
            }
            if (pos_ == 0 && !final && s_.size() == window) { // a record longer than the window
                window *= 2;
                continue;
            }
            at += pos_;
            if (final) break;
        }
        part.end = at;
        part.lines = line_;
        part.entries.SetRowCount(part.rows + 2);
        return true;
    }

  private:
    // The offset of the first line that starts at or after `offset`; the end when there is none.
    size_t LineStartFrom(size_t offset) {
        if (offset == 0) return 0;
        for (size_t at = offset - 1;;) {
            bool final = false;
            const std::string_view window = source_.Window(at, layoutWindow, buffer_, final);
            const size_t nl = window.find('\n');
            if (nl != std::string_view::npos) return at + nl + 1;
            at += window.size();
            if (final) return at;
        }
    }

    void Refuse(CsvImport::Part& part, AnsiString reason) {
        part.refused.push_back({recordLine_, std::move(reason)});
    }

    void SkipLine() {
        const size_t nl = s_.find('\n', pos_);
        pos_ = nl == std::string_view::npos ? s_.size() : nl + 1;
        if (nl != std::string_view::npos) {
            ++line_;
            terminated_ = true;
        }
    }

    // One record into fields_, or a syntax error into error_; terminated_ when its line end was
    // found in the window. False at the end of the window.
    bool NextRecord() {
        if (pos_ >= s_.size()) return false;
        recordLine_ = line_;
        fields_.clear();
        error_.clear();
        terminated_ = false;
        if (TakePlainFields()) return true;
        size_t n = fields_.size();
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == '"') {
                while (scratch_.size() <= n)
                    scratch_.emplace_back();
                std::string& text = scratch_[n];
                text.clear();
                ++pos_;
                for (;;) {
                    const size_t q = s_.find('"', pos_);
                    const size_t end = q == std::string_view::npos ? s_.size() : q;
                    line_ += std::count(s_.begin() + ptrdiff_t(pos_), s_.begin() + ptrdiff_t(end), '\n');
                    text.append(s_.substr(pos_, end - pos_));
                    if (q == std::string_view::npos) {
                        pos_ = s_.size();
                        error_ = "a quoted field is not closed";
                        return true;
                    }
                    if (q + 1 < s_.size() && s_[q + 1] == '"') {
                        text += '"';
                        pos_ = q + 2;
                        continue;
                    }
                    pos_ = q + 1;
                    break;
                }
                fields_.push_back(text);
                if (pos_ < s_.size() && s_[pos_] == '\r' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n')
                    ++pos_;
                if (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != '\n') {
                    error_ = "a field goes on after its closing quote";
                    SkipLine();
                    return true;
                }
            } else {
                const size_t e = FieldEnd(s_, pos_);
                if (e < s_.size() && s_[e] == '"') {
                    pos_ = e;
                    error_ = "a field that does not start with a quote holds one";
                    SkipLine();
                    return true;
                }
                std::string_view field = s_.substr(pos_, e - pos_);
                if (!field.empty() && field.back() == '\r' && (e == s_.size() || s_[e] == '\n'))
                    field.remove_suffix(1);
                pos_ = e;
                fields_.push_back(field);
            }
            ++n;
            if (pos_ >= s_.size()) return true;
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            ++pos_; // the line end
            ++line_;
            terminated_ = true;
            return true;
        }
    }

    // The fields of the record up to the first that holds a quote, cut at their commas in one pass,
    // 16 bytes at a time. True when that took the whole record, up to its line end in the window;
    // else the position is left at the start of the first field not taken.
    bool TakePlainFields() {
        const char* p = s_.data();
        const size_t n = s_.size();
        size_t start = pos_, i = pos_, end = n; // end: the line feed's offset once found
        const auto take = [&](size_t at) { // the field up to the comma at `at`
            fields_.push_back(std::string_view(p + start, at - start));
            start = at + 1;
        };
#ifdef __SSE2__
        for (; i + 16 <= n; i += 16) {
            auto [commas, ends, quotes] = CsvSignsAt(p + i);
            const unsigned line = ends ? (1u << __builtin_ctz(ends)) - 1 : 0xFFFFu; // the bytes before the line end
            const unsigned quoted = quotes & line;
            const unsigned plain = quoted ? (1u << __builtin_ctz(quoted)) - 1 : line; // and before a quote
            for (commas &= plain; commas; commas &= commas - 1)
                take(i + size_t(__builtin_ctz(commas)));
            if (quoted) {
                pos_ = start;
                return false;
            }
            if (ends) {
                end = i + size_t(__builtin_ctz(ends));
                break;
            }
        }
        if (end == n)
#endif
            for (;; ++i) {
                if (i >= n || p[i] == '"') {
                    pos_ = start;
                    return false;
                }
                if (p[i] == ',') take(i);
                if (p[i] == '\n') {
                    end = i;
                    break;
                }
            }
        std::string_view last(p + start, end - start);
        if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
        fields_.push_back(last);
        pos_ = end + 1;
        ++line_;
        terminated_ = true;
        return true;
    }

    std::string_view Field(int column) const {
        const int f = columns_.columnOf[column];
        return f < 0 ? std::string_view() : fields_[size_t(f)];
    }

    void TakeRecord(CsvImport::Part& part) {
        if (!error_.empty()) return Refuse(part, error_);
        if (fields_.size() == 1 && fields_[0].empty()) return; // a blank line
        if (fields_.size() != columns_.fieldCount)
            return Refuse(part, "it has " + std::to_string(fields_.size()) + " fields where the heading has " +
                                    std::to_string(columns_.fieldCount));

        // Built as the add command builds a typed entry: the float texts of the amounts, the
        // counts' digits, the date at midnight. The texts go straight into the entry's input. The
        // input and the built entry are those of the line before, so that their texts keep their
        // memory; every field of the input is written below before it is used.
        EntryInput& in = input_;
        AnsiString reason;
        QDate date;
        if (!TakeDate(Field(CDate), date, reason)) return Refuse(part, reason);
        in.date = TDateTime{date, QTime(0, 0)};
        if (!TakeText(Field(CType), CType, in.type, reason) ||
            !TakeText(Field(CCurrency), CCurrency, in.currency, reason) ||
            !TakeText(Field(CRemark), CRemark, in.remarks, reason))
            return Refuse(part, reason);
        const std::pair<int, AnsiString*> amounts[4] = {
            {CBuyIn, &in.buyInValue}, {CRake, &in.buyInRake}, {CPrize, &in.prize}, {CMinutes, &in.time}};
        for (int k = 0; k < 4; ++k)
            if (const auto [column, text] = amounts[k]; !amountTexts_[k].Find(Field(column), *text))
                return Refuse(part, "'" + Shown(Field(column)) + "' is not a number (" + kColumnNames[column] + ")");
        const std::pair<int, AnsiString*> counts[3] = {
            {CEntrants, &in.entrants}, {CPlacesPaid, &in.itm}, {CPlace, &in.placed}};
        for (const auto& [column, text] : counts)
            if (!TakeCount(Field(column), *text))
                return Refuse(part, "'" + Shown(Field(column)) + "' is not a whole number from 0 to 2147483647 (" +
                                        kColumnNames[column] + ")");
        try {
            if (auto problem = CheckEntryInput(in)) return Refuse(part, problem->message);
            BuildEntry(in, built_);
            AddEntry(part, built_);
        } catch (const EEntryValueError& e) {
            Refuse(part, e.Message() + " (" + FieldName(e.Field()) + ")");
        }
    }

    void AddEntry(CsvImport::Part& part, const BuiltEntry& entry) {
        TStringGrid& entries = part.entries;
        const int row = ++part.rows;
        if (row + 1 >= entries.RowCount()) entries.SetRowCount(row + 4096); // cut to the rows filled at the end
        std::string_view texts[kColumnCount];
        for (int c = 0; c < kColumnCount; ++c)
            texts[c] = entry.texts[c];
        entries.SetRowTexts(row, texts);
        auto* record = new (entries.Pool()) EntryRecord;
        record->amounts = entry.amounts;
        record->counts = entry.counts;
        record->masterRow = row;
        entries.SetObject(0, row, record);
        const bool matches = index_ && !index_->Empty() && index_->Matches(KeyOf(entries, row));
        part.matching.push_back(matches);
        part.matchingCount += matches;
    }

    AmountTexts amountTexts_[4]; // one for each amount column
    EntryInput input_;
    BuiltEntry built_;
    const CsvSource& source_;
    const CsvColumns& columns_;
    const MasterIndex* index_;
    WindowBuffer buffer_; // the window, when the source reads into one
    std::string_view s_; // the window
    bool final_ = false; // the window reaches the end of the content
    size_t pos_ = 0;     // in the window
    int64_t line_ = 1, recordLine_ = 1;
    bool terminated_ = false;
    std::vector<std::string_view> fields_;
    std::deque<std::string> scratch_; // the unquoted texts of quoted fields; a deque keeps them in place
    AnsiString error_;
};

// Reads the whole source. A large one is cut into parts that threads read at once: every part but
// the first starts at the first line after its cut, on the guess that a record starts there. A part
// counts only when the part before it ended just where it began; else (a quoted line break at the
// cut, a stray quote) it is read again from where the part before ended. So the outcome is that of
// reading the file from start to end, whatever the number of parts.
class CsvReading {
  public:
    static bool Run(const CsvSource& source, const TStringGrid& master, CsvImport& result,
                    const CsvProgress& progress) {
        (void)CurrentLocale(); // settled here, before other threads read it
        CsvColumns columns;
        size_t bodyBegin = 0;
        int64_t bodyLine = 1;
        if (!CsvPartReader(source, columns, nullptr).ReadHeading(columns, result.refused_, bodyBegin, bodyLine))
            return !progress || progress(source.Size(), source.Size());
        const MasterIndex index(master);
        const size_t size = std::max(source.Size(), bodyBegin);
        const std::pair<int, int> layout = LayoutFor(size - bodyBegin);
        const int parts = layout.first, threads = layout.second;
        std::vector<size_t> cuts(size_t(parts) + 1);
        for (int k = 0; k < parts; ++k)
            cuts[size_t(k)] = bodyBegin + size_t(double(size - bodyBegin) * k / parts);
        cuts[size_t(parts)] = SIZE_MAX;

        std::vector<std::unique_ptr<CsvImport::Part>> read(static_cast<size_t>(parts));
        for (auto& p : read) {
            p = std::make_unique<CsvImport::Part>();
            p->begin = SIZE_MAX; // read again below unless a thread reads it
        }
        std::vector<std::atomic<size_t>> done(static_cast<size_t>(parts));
        std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
        std::atomic<bool> cancel{false};
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        int running = 0;
        auto report = [&] {
            size_t sum = 0;
            for (auto& d : done)
                sum += d.load(std::memory_order_relaxed);
            if (progress && !progress(std::min(sum, size), size)) cancel = true;
            return !cancel;
        };
        // Each thread takes the next part not yet taken, so that one the system gives less time
        // to holds up the others by one part at most. Only this thread reports progress.
        auto readParts = [&](bool here) {
            for (int k; !cancel && (k = next.fetch_add(1)) < parts;) {
                try {
                    CsvPartReader(source, columns, &index)
                        .Read(*read[size_t(k)], cuts[size_t(k)], cuts[size_t(k) + 1], k > 0, [&, k](size_t d) {
                            done[size_t(k)].store(d, std::memory_order_relaxed);
                            return here ? report() : !cancel;
                        });
                } catch (...) {
                    failures[size_t(k)] = std::current_exception();
                    cancel = true;
                }
            }
        };

        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t) {
            try {
                workers.emplace_back([&] {
                    readParts(false);
                    const std::lock_guard lock(mutex);
                    --running;
                    finished.notify_all();
                });
                const std::lock_guard lock(mutex);
                ++running;
            } catch (const std::system_error&) {
                break; // no more threads: this one reads the rest
            }
        }
        readParts(true);
        {
            std::unique_lock lock(mutex);
            while (running > 0) {
                finished.wait_for(lock, std::chrono::milliseconds(50));
                lock.unlock();
                if (!cancel) report();
                lock.lock();
            }
        }
        for (auto& t : workers)
            t.join();
        for (auto& failure : failures)
            if (failure) std::rethrow_exception(failure);
        if (cancel) return false;

        auto readHere = [&](CsvImport::Part& part, size_t begin, size_t limit) {
            return CsvPartReader(source, columns, &index).Read(part, begin, limit, false, [&](size_t) {
                return report();
            });
        };
        int64_t line = bodyLine;
        size_t end = bodyBegin;
        for (int k = 0; k < parts; ++k) {
            auto& part = read[size_t(k)];
            if (part->begin != end) {
                part = std::make_unique<CsvImport::Part>();
                if (!readHere(*part, end, cuts[size_t(k) + 1])) return false;
            }
            for (CsvRefusal& refusal : part->refused)
                refusal.line += line;
            line += part->lines;
            end = part->end;
            result.Take(std::move(part));
        }
        return !progress || progress(size, size);
    }

  private:
    // How many parts, and how many threads read them.
    static std::pair<int, int> LayoutFor(size_t bytes) {
        const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMostThreads);
        if (layoutParts > 0) return {layoutParts, std::min(layoutParts, std::max(threads, 2))};
        const int parts = int(std::clamp<size_t>(bytes / kLeastPerPart, 1, size_t(threads) * kPartsPerThread));
        return {parts, std::min(parts, threads)};
    }
};

CsvImport::CsvImport() = default;
CsvImport::~CsvImport() = default;

void CsvImport::Take(std::unique_ptr<Part> part) {
    refused_.insert(refused_.end(), std::make_move_iterator(part->refused.begin()),
                    std::make_move_iterator(part->refused.end()));
    part->refused.clear();
    if (part->rows == 0) return;
    matching_.insert(matching_.end(), part->matching.begin(), part->matching.end());
    matchingCount_ += part->matchingCount;
    firstOf_.push_back(entryCount_);
    entryCount_ += part->rows;
    parts_.push_back(std::move(part));
}

std::pair<const TStringGrid*, int> CsvImport::RowOf(int entry) const {
    const size_t p = size_t(std::upper_bound(firstOf_.begin(), firstOf_.end(), entry) - firstOf_.begin()) - 1;
    return {&parts_[p]->entries, entry - firstOf_[p] + 1};
}

std::string_view CsvImport::Cell(int col, int entry) const {
    const auto [table, row] = RowOf(entry);
    return table->Cell(col, row);
}

const EntryRecord& CsvImport::Record(int entry) const {
    const auto [table, row] = RowOf(entry);
    return *RecordOf(*table, row);
}

int CsvImport::AddTo(TStringGrid& master, bool includeMatching) {
    const int count = ToAdd(includeMatching);
    if (count == 0) return 0;
    master.BeginUpdate();
    int row = master.RowCount() - 1; // the blank last row takes the first new entry
    master.SetRowCount(master.RowCount() + count);
    int entry = 0;
    for (auto& part : parts_) {
        for (int r = 1; r <= part->rows; ++r, ++entry) {
            if (!includeMatching && matching_[size_t(entry)]) continue;
            master.TakeRow(row, part->entries, r); // the master table owns the texts and the record now
            RecordOf(master, row)->masterRow = row;
            ++row;
        }
    }
    master.EndUpdate();
    return count;
}

AnsiString CsvImport::Summary(bool includeMatching) const {
    const int add = ToAdd(includeMatching);
    AnsiString s = add == 0   ? "No entries to add."
                   : add == 1 ? "1 entry to add."
                              : Grouped(add) + " entries to add.";
    if (!refused_.empty()) {
        constexpr size_t kListed = 10;
        s += refused_.size() == 1 ? " 1 line refused: "
                                  : " " + Grouped(int64_t(refused_.size())) + " lines refused: ";
        for (size_t i = 0; i < refused_.size() && i < kListed; ++i) {
            if (i > 0) s += "; ";
            s += "line " + std::to_string(refused_[i].line) + ": " + refused_[i].reason;
        }
        if (refused_.size() > kListed) s += "; and " + Grouped(int64_t(refused_.size() - kListed)) + " more";
        if (s.back() != '.') s += "."; // a reason can end a sentence of its own

    }
    if (matchingCount_ > 0) {
        s += matchingCount_ == 1 ? " 1 line matches an entry already here"
                                 : " " + Grouped(matchingCount_) + " lines match entries already here";
        s += " (same date, type, buy-in, place and prize) and will be ";
        s += includeMatching ? "added too." : "skipped.";
    }
    return s;
}

bool ReadCsv(std::string_view content, const TStringGrid& master, CsvImport& result,
             const CsvProgress& progress) {
    return CsvReading::Run(MemorySource(content), master, result, progress);
}

bool ImportCsvFile(const std::string& path, const TStringGrid& master, CsvImport& result,
                   const CsvProgress& progress) {
    FileReader file;
    if (!file.Open(path))
        throw EFileError("Cannot open \"" + path + "\": " + SystemErrorText(ENOENT), ENOENT);
    return CsvReading::Run(FileSource(file), master, result, progress);
}
