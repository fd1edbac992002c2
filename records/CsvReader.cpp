// Reading CSV: records split into fields a window of the file at a time, each record's fields turned
// into an entry input for the import core.
#include "platform/core/Convert.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include "records/Csv.h"
#include <QDate>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <deque>
#include <memory>
#include <system_error>

namespace {
// Bytes read at a time. Memory stays at about this, whatever the file's size; only a record longer
// than the window makes it grow, to twice until the record fits.
constexpr size_t kWindow = size_t(256) << 10;
size_t readWindow = kWindow;

// --- Where the bytes come from ---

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

// A file is read, never mapped: one that another program cuts short while it is read is an error,
// not a crash.
class FileSource : public CsvSource {
  public:
    FileSource(const FileReader& file, const std::string& path) : file_(file), path_(path) {}
    size_t Size() const override { return file_.Size(); }
    std::string_view Window(size_t offset, size_t want, WindowBuffer& buffer, bool& final) const override {
        char* room = buffer.Room(want);
        const size_t got = file_.ReadAt(room, want, offset);
        final = got < want;
        if (final && offset + got < file_.Size())
            throw EFileError("Cannot read \"" + path_ + "\": it was cut short while it was read", EIO);
        return std::string_view(room, got);
    }

  private:
    const FileReader& file_;
    const std::string& path_;
};

// --- Records and fields ---

// The records of a source, one at a time, split into their fields: fields separated by commas,
// records by LF or CR LF; a field in quotes may hold commas, line breaks and doubled quotes. A byte
// order mark at the start is skipped, as some spreadsheets write one.
class CsvRecords {
  public:
    explicit CsvRecords(const CsvSource& source) : source_(source), window_(readWindow) {
        bool final = false;
        if (source.Window(0, 3, buffer_, final) == "\xEF\xBB\xBF") offset_ = 3;
    }

    // The next record; false at the end of the content.
    bool Next() {
        for (;;) {
            const size_t start = pos_;
            const int64_t startLine = line_;
            if (pos_ < s_.size()) {
                Split();
                if (terminated_ || final_) {
                    recordLine_ = startLine;
                    return true;
                }
                pos_ = start; // it goes on past the window: read again from its start
                line_ = startLine;
                if (start == 0) window_ *= 2; // longer than the window
            } else if (final_) {
                return false;
            }
            offset_ += start;
            s_ = source_.Window(offset_, window_, buffer_, final_);
            pos_ = 0;
        }
    }

    // The record's fields; valid until the next record.
    const std::vector<std::string_view>& Fields() const { return fields_; }
    // What is wrong with the record's quotes, or empty.
    const AnsiString& Error() const { return error_; }
    int64_t Line() const { return recordLine_; }   // where the record starts, from 1
    size_t Done() const { return offset_ + pos_; } // bytes read up to the end of the record

  private:
    // The offset of the first comma, line feed or quote from `i`; the window's size when none.
    size_t FieldEnd(size_t i) const {
        for (; i < s_.size(); ++i)
            if (s_[i] == ',' || s_[i] == '\n' || s_[i] == '"') return i;
        return s_.size();
    }

    // The rest of the line is the record's: past its line end, or to the end of the window.
    void SkipLine() {
        const size_t nl = s_.find('\n', pos_);
        pos_ = nl == std::string_view::npos ? s_.size() : nl + 1;
        if (nl != std::string_view::npos) {
            ++line_;
            terminated_ = true;
        }
    }

    // One record from pos_ into fields_, or what is wrong with its quotes into error_; terminated_
    // when its line end lies in the window.
    void Split() {
        fields_.clear();
        error_.clear();
        terminated_ = false;
        for (size_t n = 0;; ++n) {
            if (pos_ < s_.size() && s_[pos_] == '"') {
                while (quoted_.size() <= n)
                    quoted_.emplace_back();
                std::string& text = quoted_[n];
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
                        return;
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
                if (pos_ + 1 < s_.size() && s_[pos_] == '\r' && s_[pos_ + 1] == '\n') ++pos_;
                if (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != '\n') {
                    error_ = "a field goes on after its closing quote";
                    SkipLine();
                    return;
                }
            } else {
                const size_t e = FieldEnd(pos_);
                if (e < s_.size() && s_[e] == '"') {
                    pos_ = e;
                    error_ = "a field that does not start with a quote holds one";
                    SkipLine();
                    return;
                }
                std::string_view field = s_.substr(pos_, e - pos_);
                if (!field.empty() && field.back() == '\r' && (e == s_.size() || s_[e] == '\n'))
                    field.remove_suffix(1);
                pos_ = e;
                fields_.push_back(field);
            }
            if (pos_ >= s_.size()) return;
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            ++pos_; // the line feed
            ++line_;
            terminated_ = true;
            return;
        }
    }

    const CsvSource& source_;
    size_t window_;
    WindowBuffer buffer_;
    std::string_view s_; // the window
    size_t offset_ = 0;  // of the window in the source
    bool final_ = false; // the window reaches the end of the content
    size_t pos_ = 0;     // in the window
    int64_t line_ = 1, recordLine_ = 1;
    bool terminated_ = false;
    std::vector<std::string_view> fields_;
    std::deque<std::string> quoted_; // the unquoted texts of quoted fields; a deque keeps them in place
    AnsiString error_;
};

// --- Fields into an entry input ---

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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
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
    // Trimmed first: line breaks count inside the text, not in the blanks around it.
    std::string_view text = TrimView(out);
    if (!text.empty() && text[0] == '\'' && CsvFormulaGuarded(text)) text.remove_prefix(1); // the export's
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        reason = std::string("the ") + kColumnNames[column] + " holds a line break";
        return false;
    }
    if (text.find('|') != std::string_view::npos) {
        reason = std::string("the ") + kColumnNames[column] + " holds '|'";
        return false;
    }
    // Cut at its first NUL, the text would not be what the line says.
    if (utf8.find('\0') != std::string_view::npos) {
        reason = std::string("the ") + kColumnNames[column] + " holds a NUL byte";
        return false;
    }
    const size_t begin = size_t(text.data() - out.data());
    out.erase(begin + text.size());
    out.erase(0, begin);
    return true;
}

// An amount as a number: "." as the decimal point, no leading "+"; an amount that is no number only
// as the export writes it, "nan", "inf" or "-inf".
bool TakeAmount(std::string_view text, double& value) {
    text = TrimView(text);
    if (text.empty() || text[0] == '+') return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    return std::isfinite(value) || text == "nan" || text == "inf" || text == "-inf";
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
    // Years the packed date cannot hold are refused by the check every entry passes.
    date = QDate(y, m, d);
    return true;
}

// Where the columns are, as the heading names them; false with the reason when it names them wrong.
bool TakeHeading(const std::vector<std::string_view>& fields, int (&columnOf)[kCsvColumns],
                 AnsiString& reason) {
    std::fill(std::begin(columnOf), std::end(columnOf), -1);
    for (size_t f = 0; f < fields.size(); ++f) {
        std::string name(TrimView(fields[f]));
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        auto known = std::find_if(std::begin(kColumnNames), std::end(kColumnNames),
                                  [&](const char* k) { return name == k; });
        if (known == std::end(kColumnNames)) {
            reason = "the heading names a column '" + Shown(fields[f]) + "' that is not one of " + CsvHeading;
            return false;
        }
        const auto column = size_t(known - std::begin(kColumnNames));
        if (columnOf[column] >= 0) {
            reason = "the heading names the column '" + name + "' twice";
            return false;
        }
        columnOf[column] = int(f);
    }
    for (int c = 0; c < kCsvColumns; ++c)
        if (columnOf[c] < 0 && c != CRemark) {
            reason = std::string("the heading has no column '") + kColumnNames[c] + "'";
            return false;
        }
    return true;
}

// Reads every record after the heading into `result`.
class CsvEntries {
  public:
    CsvEntries(CsvRecords& records, EntryImport& result, const std::string& file)
        : records_(records), result_(result), source_{file, 0} {}

    // False when `progress` cancelled.
    bool Run(size_t size, const ImportProgress& progress) {
        if (!records_.Next()) {
            result_.Refuse({source_.file, 1}, "the file is empty: the heading line is missing");
            return !progress || progress(size, size);
        }
        AnsiString reason = records_.Error();
        if (!reason.empty() || !TakeHeading(records_.Fields(), columnOf_, reason)) {
            result_.Refuse({source_.file, 1}, std::move(reason));
            return !progress || progress(size, size);
        }
        fieldCount_ = records_.Fields().size();
        result_.Reserve(size / 48); // about the shortest line an entry has
        for (size_t records = 0; records_.Next();) {
            TakeRecord();
            if (progress && ++records % 8192 == 0 && !progress(std::min(records_.Done(), size), size))
                return false;
        }
        return !progress || progress(size, size);
    }

  private:
    std::string_view Field(int column) const {
        const int f = columnOf_[column];
        return f < 0 ? std::string_view() : records_.Fields()[size_t(f)];
    }

    void Refuse(AnsiString reason) { result_.Refuse(source_, std::move(reason)); }

    // Built as the add command builds a typed entry: the float texts of the amounts, the counts'
    // digits, the date at midnight. The input is that of the record before, so that its texts keep
    // their memory; every field of it is written below before it is used.
    void TakeRecord() {
        source_.line = records_.Line();
        const std::vector<std::string_view>& fields = records_.Fields();
        if (!records_.Error().empty()) return Refuse(records_.Error());
        if (fields.size() == 1 && fields[0].empty()) return; // a blank line
        if (fields.size() != fieldCount_)
            return Refuse("it has " + std::to_string(fields.size()) + " fields where the heading has " +
                          std::to_string(fieldCount_));
        EntryInput& in = input_;
        AnsiString reason;
        QDate date;
        if (!TakeDate(Field(CDate), date, reason)) return Refuse(reason);
        in.date = TDateTime{date, QTime(0, 0)};
        if (!TakeText(Field(CType), CType, in.type, reason) ||
            !TakeText(Field(CCurrency), CCurrency, in.currency, reason) ||
            !TakeText(Field(CRemark), CRemark, in.remarks, reason))
            return Refuse(reason);
        const std::pair<int, AnsiString*> amounts[4] = {
            {CBuyIn, &in.buyInValue}, {CRake, &in.buyInRake}, {CPrize, &in.prize}, {CMinutes, &in.time}};
        for (const auto& [column, text] : amounts) {
            double value = 0;
            if (!TakeAmount(Field(column), value))
                return Refuse("'" + Shown(Field(column)) + "' is not a number (" + kColumnNames[column] +
                              ")");
            *text = FloatToStr(value);
        }
        const std::pair<int, AnsiString*> counts[3] = {
            {CEntrants, &in.entrants}, {CPlacesPaid, &in.itm}, {CPlace, &in.placed}};
        for (const auto& [column, text] : counts)
            if (!TakeCount(Field(column), *text))
                return Refuse("'" + Shown(Field(column)) + "' is not a whole number from 0 to 2147483647 (" +
                              kColumnNames[column] + ")");
        in.nonFiniteAmounts = true;
        result_.Add(in, source_);
    }

    CsvRecords& records_;
    EntryImport& result_;
    int columnOf_[kCsvColumns];
    size_t fieldCount_ = 0;
    EntrySource source_;
    EntryInput input_;
};

bool Read(const CsvSource& source, const std::string& file, const TStringGrid& master, EntryImport& result,
          const ImportProgress& progress) {
    result.MatchWith(master);
    try {
        CsvRecords records(source);
        if (CsvEntries(records, result, file).Run(source.Size(), progress)) return true;
    } catch (...) {
        result.Clear();
        throw;
    }
    result.Clear(); // a cancel leaves nothing behind
    return false;
}
} // namespace

void SetCsvReadWindow(size_t window) {
    readWindow = window == 0 ? kWindow : window;
}

bool ReadCsv(std::string_view content, const TStringGrid& master, CsvImport& result,
             const ImportProgress& progress) {
    return Read(MemorySource(content), std::string(), master, result, progress);
}

bool ImportCsvFile(const std::string& path, const TStringGrid& master, CsvImport& result,
                   const ImportProgress& progress) {
    FileReader file;
    if (!file.Open(path))
        throw EFileError("Cannot open \"" + path + "\": " + SystemErrorText(ENOENT), ENOENT);
    return Read(FileSource(file, path), path, master, result, progress);
}
