/*
 * Turns the central bank's rate history, given as a CSV or as a zip archive holding one, into
 * ExchangeRates. The result holds days in ascending order, one row of euro rates per day, and one
 * column per currency code. Parse refuses input of the wrong shape with an Exception that says
 * why. RatesCsvOf unpacks the archive, InstallRates parses before it replaces the stored file, and
 * LoadRates reads that file back. EuroRate and DailyRates look up a code and a day, carrying a
 * rate forward over days the bank published none.
 */
#include "records/Rates.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <QDate>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <zip.h>

const char* const kRatesFile = "rates.csv";
const char* const kRatesSource = "Exchange rates: euro reference rates of the European Central Bank";
const char* const kDefaultRatesUrl = "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-hist.zip";

namespace {
// The whole history is about 7 MB; anything far beyond it is no rates file.
constexpr size_t kMostBytes = size_t(64) << 20;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Every refusal carries this one opening, so the reason alone follows.
[[noreturn]] void Refuse(const std::string& why) {
    throw Exception("This is not the European Central Bank's history of euro rates: " + why);
}

std::string LineNumber(size_t n) {
    return "line " + std::to_string(n);
}

// Accepts only ten-character yyyy-mm-dd and returns the Julian day number, so consecutive days
// differ by one: 2024-03-01 is 2024-02-29 plus 1.
std::optional<int32_t> DayOf(std::string_view text) {
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Each part must be read to its very end, so "2024-03-1x" is refused.
    auto number = [&](size_t at, size_t len, int& out) {
        const auto r = std::from_chars(text.data() + at, text.data() + at + len, out);
        return r.ec == std::errc() && r.ptr == text.data() + at + len;
    };
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return int32_t(date.toJulianDay());
}

// The fields of one line; the bank ends every line with a comma, which starts no field.
std::vector<std::string_view> Fields(std::string_view line) {
    // A final CR goes first, so that the comma before it can go too. "2024-03-01,1.08,N/A,\r"
    // gives three trimmed fields, and an empty line still gives one empty field.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.back() == ',') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(TrimView(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

bool IsCode(std::string_view text) {
    // Exactly three letters from A to Z, so "usd" and "US" are refused.
    return text.size() == 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

struct ZipCloser {
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
} // namespace

ExchangeRates ExchangeRates::Parse(std::string_view csv) {
    ExchangeRates rates;
    if (csv.size() >= 3 && csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
    size_t lineNo = 0, pos = 0;
    struct Day {
        int32_t day;
        size_t row;
    };
    std::vector<Day> order;
    std::vector<double> rows;
    while (pos < csv.size()) {
        size_t end = csv.find('\n', pos);
        if (end == std::string_view::npos) end = csv.size();
        const std::string_view line = csv.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Blank lines are skipped wherever they stand; the first other line must be the heading.
        if (TrimView(line).empty()) continue;
        const std::vector<std::string_view> fields = Fields(line);
        if (rates.codes_.empty()) {
            if (fields[0] != "Date" || fields.size() < 2)
                Refuse("its first line is no heading \"Date,USD,...\".");
            for (size_t i = 1; i < fields.size(); ++i) {
                if (!IsCode(fields[i]))
                    Refuse("the heading names no currency code \"" + std::string(fields[i]) + "\".");
                rates.codes_.emplace_back(fields[i]);
            }
            continue;
        }
        const auto day = DayOf(fields[0]);
        if (!day) Refuse(LineNumber(lineNo) + " starts with no date.");
        if (fields.size() != rates.codes_.size() + 1)
            Refuse(LineNumber(lineNo) + " has " + std::to_string(fields.size() - 1) + " rates for " +
                   std::to_string(rates.codes_.size()) + " currencies.");
        // The arrival index lets the rows be put in day order after the sort.
        order.push_back({*day, order.size()});
        for (size_t i = 1; i < fields.size(); ++i) {
            const std::string_view f = fields[i];
            // "N/A" or an empty field stays NaN, meaning no rate that day.
            double value = kNone;
            if (f != "N/A" && !f.empty()) {
                const auto r = std::from_chars(f.data(), f.data() + f.size(), value);
                // !(value > 0) refuses zero, negatives and NaN; infinities are refused too.
                if (r.ec != std::errc() || r.ptr != f.data() + f.size() || !(value > 0) ||
                    !std::isfinite(value))
                    Refuse(LineNumber(lineNo) + " has no rate in \"" + std::string(f) + "\".");
            }
            rows.push_back(value);
        }
    }
    if (rates.codes_.empty()) Refuse("it is empty.");
    if (order.empty()) Refuse("it holds no day's rates.");
    std::sort(order.begin(), order.end(), [](const Day& a, const Day& b) { return a.day < b.day; });
    const size_t width = rates.codes_.size();
    rates.rates_.reserve(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // After sorting, a repeated day sits next to its twin, so one comparison finds it.
        if (i > 0 && order[i].day == order[i - 1].day)
            Refuse("the day " + QDate::fromJulianDay(order[i].day).toString(Qt::ISODate).toStdString() +
                   " stands twice.");
        rates.days_.push_back(order[i].day);
        // Copies the day's width values: with 2 codes, arrival row 3 supplies elements 6 and 7.
        rates.rates_.insert(rates.rates_.end(), rows.begin() + ptrdiff_t(order[i].row * width),
                            rows.begin() + ptrdiff_t((order[i].row + 1) * width));
    }
    return rates;
}

AnsiString ExchangeRates::LastDayText() const {
    return QDate::fromJulianDay(LastDay()).toString(Qt::ISODate).toStdString();
}

int ExchangeRates::Column(std::string_view code) const {
    const auto it = std::find(codes_.begin(), codes_.end(), code);
    return it == codes_.end() ? -1 : int(it - codes_.begin());
}

bool ExchangeRates::Quotes(std::string_view code) const {
    return code == "EUR" || Column(code) >= 0;
}

std::optional<double> ExchangeRates::EuroRate(std::string_view code, int32_t day) const {
    if (code == "EUR") return 1.0;
    const int column = Column(code);
    if (column < 0) return std::nullopt;
    // The last bank day on or before the day: weekends and holidays take the day before.
    const auto after = std::upper_bound(days_.begin(), days_.end(), day);
    if (after == days_.begin()) return std::nullopt;
    const double rate = rates_[size_t(after - days_.begin() - 1) * codes_.size() + size_t(column)];
    if (std::isnan(rate)) return std::nullopt;
    return rate;
}

std::vector<double> ExchangeRates::DailyRates(std::string_view code) const {
    if (days_.empty()) return {};
    // Index 0 is FirstDay, and the vector covers every day through LastDay. Each day is 1 for EUR
    // and NaN otherwise, so an unknown code gets all NaN.
    std::vector<double> daily(size_t(LastDay() - FirstDay() + 1), code == "EUR" ? 1.0 : kNone);
    const int column = Column(code);
    if (code == "EUR" || column < 0) return daily;
    for (size_t i = 0; i < days_.size(); ++i) {
        // Each bank day's rate fills the days up to the next bank day; a NaN rate is spread the
        // same way.
        const int32_t until = i + 1 < days_.size() ? days_[i + 1] : LastDay() + 1;
        const double rate = rates_[i * codes_.size() + size_t(column)];
        std::fill(daily.begin() + (days_[i] - FirstDay()), daily.begin() + (until - FirstDay()), rate);
    }
    return daily;
}

std::string RatesCsvOf(std::string bytes) {
    if (bytes.size() > kMostBytes) Refuse("it is larger than 64 MB.");
    // Bytes without the archive opening are taken as the CSV itself.
    if (bytes.size() < 4 || bytes.compare(0, 4, "PK\x03\x04") != 0) return bytes;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is not handed over, so bytes must outlive the archive; the archive is closed
    // before this function returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    std::unique_ptr<zip_t, ZipCloser> archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error)
                                                     : nullptr);
    if (!archive) {
        // When opening fails, the source is still held here and is freed.
        if (source) zip_source_free(source);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        Refuse("a damaged zip archive (" + why + ").");
    }
    zip_error_fini(&error);
    // The bank's archive holds the one CSV file.
    zip_int64_t found = -1;
    zip_stat_t st;
    // Entries without a name are skipped; exactly one name ending in ".csv" or ".CSV" is allowed.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const std::string_view name = st.name;
        if (name.size() >= 4 &&
            (name.substr(name.size() - 4) == ".csv" || name.substr(name.size() - 4) == ".CSV")) {
            if (found >= 0) Refuse("the zip archive holds more than one CSV file.");
            found = i;
        }
    }
    if (found < 0) Refuse("the zip archive holds no CSV file.");
    zip_stat_init(&st);
    zip_stat_index(archive.get(), zip_uint64_t(found), 0, &st);
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMostBytes) Refuse("its CSV file is larger than 64 MB.");
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), zip_uint64_t(found), 0));
    std::string csv(size_t(st.size), '\0');
    // The whole file is read in one call, and a short read counts as damage.
    if (!file || zip_fread(file.get(), csv.data(), st.size) != zip_int64_t(st.size))
        Refuse("a damaged zip archive (" + std::string(zip_strerror(archive.get())) + ").");
    return csv;
}

ExchangeRates InstallRates(const std::string& folder, std::string bytes) {
    const std::string csv = RatesCsvOf(std::move(bytes));
    // Parsing comes before ReplaceFile, so refused bytes never overwrite the stored rates file.
    ExchangeRates rates = ExchangeRates::Parse(csv);
    ReplaceFile(folder + "/" + kRatesFile, csv);
    return rates;
}

std::optional<ExchangeRates> LoadRates(const std::string& folder) {
    const std::string path = folder + "/" + kRatesFile;
    FileReader reader;
    if (!reader.Open(path)) return std::nullopt;
    // The size is checked before the read, so an oversized file is never loaded into memory.
    if (reader.Size() > kMostBytes)
        throw Exception("The rates file " + path + " cannot be used. It is larger than 64 MB: no rates file.");
    std::string csv;
    if (!ReadWholeFile(path, csv)) return std::nullopt;
    try {
        return ExchangeRates::Parse(csv);
    } catch (const Exception& e) {
        // Parse errors are reworded to name the file's path while keeping the reason.
        throw Exception("The rates file " + path + " cannot be used. " + e.Message());
    }
}
