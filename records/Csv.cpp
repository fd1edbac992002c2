#include "records/Csv.h"
#include "platform/core/Convert.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include "records/Currency.h"
#include "records/EntryInput.h"
#include <QDate>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

void AppendText(std::string& out, std::string_view text) {
    const Utf8Table& utf8 = Utf8OfAnsi();
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) out += '"';
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            if (c == '"') out += '"';
            out += c;
        } else {
            out.append(utf8.bytes[b], utf8.length[b]);
        }
    }
    if (quoted) out += '"';
}

// The shortest text that reads back as the same double, with "." whatever the locale; plain digits
// rather than an exponent where a spreadsheet would show them so.
void AppendAmount(std::string& out, double value) {
    char buf[400];
    const double size = std::fabs(value);
    const bool plain = size == 0 || (size >= 1e-4 && size < 1e15);
    auto r = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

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

void AppendLine(std::string& out, const TStringGrid& table, int row) {
    const EntryRecord& r = *RecordOf(table, row);
    AppendDay(out, PackedDay(r.counts.packedDate));
    out += ',';
    AppendText(out, TrimView(table.Cell(ColType, row)));
    out += ',';
    AppendAmount(out, r.amounts.buyInValue);
    out += ',';
    AppendAmount(out, r.amounts.buyInRake);
    out += ',';
    AppendText(out, TrimView(RowCurrency(table, row)));
    out += ',';
    AppendCount(out, r.counts.entrants);
    out += ',';
    AppendCount(out, r.counts.itmPlaces);
    out += ',';
    AppendCount(out, r.counts.placeFinished);
    out += ',';
    AppendAmount(out, r.amounts.prize);
    out += ',';
    AppendAmount(out, r.amounts.minutes);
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
    const int entries = EntryCount(table);
    for (int row = 1; row <= entries; ++row) {
        AppendLine(out, table, row);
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

// A text field in Windows-1252, trimmed; or the reason it is refused.
bool TakeText(std::string_view utf8, int column, AnsiString& out, AnsiString& reason) {
    out.clear();
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) out.assign(utf8);
    for (size_t i = ascii ? utf8.size() : 0; i < utf8.size();) {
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
    const std::string_view trimmed = TrimView(out);
    bool lineBreak = false, bar = false;
    for (char c : trimmed) {
        lineBreak |= c == '\r' || c == '\n';
        bar |= c == '|'; // it separates the fields of the data file
    }
    if (lineBreak) {
        reason = std::string("the ") + kColumnNames[column] + " holds a line break";
        return false;
    }
    if (bar) {
        reason = std::string("the ") + kColumnNames[column] + " holds '|'";
        return false;
    }
    // Trimmed in place: a second string for each text costs an import of a million lines dearly.
    const size_t begin = size_t(trimmed.data() - out.data());
    out.erase(begin + trimmed.size());
    out.erase(0, begin);
    return true;
}

bool TakeAmount(std::string_view text, double& value) {
    text = TrimView(text);
    if (text.empty() || text[0] == '+') return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

bool TakeCount(std::string_view text, int32_t& value) {
    text = TrimView(text);
    if (text.empty() || text.size() > 10) return false;
    int64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    if (v > INT32_MAX) return false;
    value = int32_t(v);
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

class CsvParser {
  public:
    CsvParser(std::string_view content, const TStringGrid& master, CsvImport& result)
        : s_(content), master_(master), result_(result) {}

    bool Run(const CsvProgress& progress) {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3; // as some spreadsheets write it
        if (!ReadHeading()) return true;
        IndexMaster();
        // One row for each line that may follow, cut to the entries at the end.
        const size_t lines = size_t(std::count(s_.begin() + ptrdiff_t(pos_), s_.end(), '\n')) + 1;
        result_.entries_.SetRowCount(int(std::min<size_t>(lines, INT32_MAX - 2)) + 2);
        result_.matching_.reserve(lines);
        int64_t records = 0;
        while (NextRecord()) {
            if (progress && ++records % 8192 == 0 && !progress(pos_, s_.size())) {
                result_.entries_.SetRowCount(rows_ + 2);
                return false;
            }
            TakeRecord();
        }
        result_.entries_.SetRowCount(rows_ + 2);
        if (progress && !progress(s_.size(), s_.size())) return false;
        result_.matching_.shrink_to_fit();
        return true;
    }

  private:
    void Refuse(AnsiString reason) { result_.refused_.push_back({recordLine_, std::move(reason)}); }

    void SkipLine() {
        const size_t nl = s_.find('\n', pos_);
        pos_ = nl == std::string_view::npos ? s_.size() : nl + 1;
        if (nl != std::string_view::npos) ++line_;
    }

    // One record into fields_, or a syntax error into error_. False at the end of the content.
    bool NextRecord() {
        if (pos_ >= s_.size()) return false;
        recordLine_ = line_;
        fields_.clear();
        error_.clear();
        size_t n = 0;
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
                size_t e = pos_;
                while (e < s_.size() && s_[e] != ',' && s_[e] != '\n')
                    ++e;
                std::string_view field = s_.substr(pos_, e - pos_);
                if ((e == s_.size() || s_[e] == '\n') && !field.empty() && field.back() == '\r')
                    field.remove_suffix(1);
                pos_ = e;
                if (field.find('"') != std::string_view::npos) {
                    error_ = "a field that does not start with a quote holds one";
                    SkipLine();
                    return true;
                }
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
            return true;
        }
    }

    bool ReadHeading() {
        recordLine_ = 1;
        if (!NextRecord()) {
            Refuse("the file is empty: the heading line is missing");
            return false;
        }
        if (!error_.empty()) {
            Refuse(error_);
            return false;
        }
        std::fill(std::begin(columnOf_), std::end(columnOf_), -1);
        for (size_t f = 0; f < fields_.size(); ++f) {
            std::string name(TrimView(fields_[f]));
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            auto known = std::find_if(std::begin(kColumnNames), std::end(kColumnNames),
                                      [&](const char* k) { return name == k; });
            if (known == std::end(kColumnNames)) {
                Refuse("the heading names a column '" + Shown(fields_[f]) + "' that is not one of " +
                       CsvHeading);
                return false;
            }
            const auto column = size_t(known - std::begin(kColumnNames));
            if (columnOf_[column] >= 0) {
                Refuse("the heading names the column '" + name + "' twice");
                return false;
            }
            columnOf_[column] = int(f);
        }
        for (int c = 0; c < kCsvColumns; ++c) {
            if (columnOf_[c] < 0 && c != CRemark) {
                Refuse(std::string("the heading has no column '") + kColumnNames[c] + "'");
                return false;
            }
        }
        fieldCount_ = fields_.size();
        return true;
    }

    void IndexMaster() {
        const int entries = EntryCount(master_);
        index_.reserve(size_t(entries));
        for (int row = 1; row <= entries; ++row)
            index_.emplace_back(KeyOf(master_, row).Hash(), row);
        std::sort(index_.begin(), index_.end());
    }

    bool MatchesMaster(const MatchKey& key) const {
        const uint64_t h = key.Hash();
        auto it = std::lower_bound(index_.begin(), index_.end(), std::pair<uint64_t, int>(h, 0));
        for (; it != index_.end() && it->first == h; ++it)
            if (KeyOf(master_, it->second) == key) return true;
        return false;
    }

    std::string_view Field(int column) const {
        return columnOf_[column] < 0 ? std::string_view() : fields_[size_t(columnOf_[column])];
    }

    void TakeRecord() {
        if (!error_.empty()) return Refuse(error_);
        if (fields_.size() == 1 && fields_[0].empty()) return; // a blank line
        if (fields_.size() != fieldCount_)
            return Refuse("it has " + std::to_string(fields_.size()) + " fields where the heading has " +
                          std::to_string(fieldCount_));

        AnsiString reason;
        QDate date;
        if (!TakeDate(Field(CDate), date, reason)) return Refuse(reason);
        AnsiString type, currency, remark;
        if (!TakeText(Field(CType), CType, type, reason) ||
            !TakeText(Field(CCurrency), CCurrency, currency, reason) ||
            !TakeText(Field(CRemark), CRemark, remark, reason))
            return Refuse(reason);
        double amounts[4];
        const int amountColumns[4] = {CBuyIn, CRake, CPrize, CMinutes};
        for (int k = 0; k < 4; ++k)
            if (!TakeAmount(Field(amountColumns[k]), amounts[k]))
                return Refuse("'" + Shown(Field(amountColumns[k])) + "' is not a number (" +
                              kColumnNames[amountColumns[k]] + ")");
        int32_t counts[3];
        const int countColumns[3] = {CEntrants, CPlacesPaid, CPlace};
        for (int k = 0; k < 3; ++k)
            if (!TakeCount(Field(countColumns[k]), counts[k]))
                return Refuse("'" + Shown(Field(countColumns[k])) +
                              "' is not a whole number from 0 to 2147483647 (" +
                              kColumnNames[countColumns[k]] + ")");

        // Built as the add command builds a typed entry: the float texts of the amounts, the
        // counts' digits, the date at midnight.
        EntryInput in;
        in.type = std::move(type);
        in.buyInValue = FloatToStr(amounts[0]);
        in.buyInRake = FloatToStr(amounts[1]);
        in.currency = std::move(currency);
        in.entrants = std::to_string(counts[0]);
        in.itm = std::to_string(counts[1]);
        in.placed = std::to_string(counts[2]);
        in.prize = FloatToStr(amounts[2]);
        in.time = FloatToStr(amounts[3]);
        in.remarks = std::move(remark);
        in.date = TDateTime{date, QTime(0, 0)};
        BuiltEntry entry;
        try {
            if (auto problem = CheckEntryInput(in)) return Refuse(problem->message);
            entry = BuildEntry(std::move(in));
        } catch (const EEntryValueError& e) {
            return Refuse(e.Message() + " (" + FieldName(e.Field()) + ")");
        }
        auto* record = new EntryRecord;
        record->amounts = entry.amounts;
        record->counts = entry.counts;
        // Rows were made for every line at the start.
        const int row = ++rows_;
        if (row + 1 >= result_.entries_.RowCount()) result_.entries_.SetRowCount(row + 2);
        std::string_view texts[kColumnCount];
        for (int c = 0; c < kColumnCount; ++c)
            texts[c] = entry.texts[c];
        result_.entries_.SetRowTexts(row, texts);
        record->masterRow = row;
        result_.entries_.SetObject(0, row, record);
        const bool matches = !index_.empty() && MatchesMaster(KeyOf(result_.entries_, row));
        result_.matching_.push_back(matches);
        result_.matchingCount_ += matches;
    }

    std::string_view s_;
    const TStringGrid& master_;
    CsvImport& result_;
    size_t pos_ = 0;
    int64_t line_ = 1, recordLine_ = 1;
    std::vector<std::string_view> fields_;
    std::deque<std::string> scratch_; // the unquoted texts of quoted fields; a deque keeps them in place
    AnsiString error_;
    int columnOf_[kCsvColumns];
    size_t fieldCount_ = 0;
    int rows_ = 0;                                // entry rows filled
    std::vector<std::pair<uint64_t, int>> index_; // the master's entries by match key
};

CsvImport::CsvImport() {
    WriteTitles(entries_);
}

CsvImport::~CsvImport() {
    ReleaseEntries(entries_);
}

int CsvImport::EntryCount() const {
    return ::EntryCount(entries_);
}

int CsvImport::MatchingCount() const {
    return matchingCount_;
}

int CsvImport::AddTo(TStringGrid& master, bool includeMatching) {
    const int count = ToAdd(includeMatching);
    if (count == 0) return 0;
    master.BeginUpdate();
    int row = master.RowCount() - 1; // the blank last row takes the first new entry
    master.SetRowCount(master.RowCount() + count);
    for (int e = 0; e < EntryCount(); ++e) {
        if (!includeMatching && matching_[size_t(e)]) continue;
        master.CopyRow(row, entries_, e + 1); // the texts are shared, not copied
        RecordOf(master, row)->masterRow = row;
        entries_.SetObject(0, e + 1, nullptr); // the master table owns it now
        ++row;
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
        s += ".";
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
    return CsvParser(content, master, result).Run(progress);
}

bool ImportCsvFile(const std::string& path, const TStringGrid& master, CsvImport& result,
                   const CsvProgress& progress) {
    // Read rather than mapped: a file cut short by another program while it is read must give an
    // error, not a crash. The buffer is not cleared first; the read fills it.
    FileReader file;
    if (!file.Open(path))
        throw EFileError("Cannot open \"" + path + "\": " + SystemErrorText(ENOENT), ENOENT);
    std::unique_ptr<char[]> buffer(new char[file.Size() + 1]);
    const size_t size = file.Read(buffer.get(), file.Size());
    return ReadCsv(std::string_view(buffer.get(), size), master, result, progress);
}
