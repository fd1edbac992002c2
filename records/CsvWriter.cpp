// Writing entries as CSV.
#include "platform/core/NamedFile.h"
#include "records/Csv.h"
#include "records/Currency.h"
#include "records/ImportCore.h"
#include <charconv>
#include <cmath>
#include <cstring>

const char* const CsvHeading =
    "date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark";

namespace {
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

// A text field: quoted when it holds a comma, a quote or a line break, quotes doubled, bytes above
// 127 as UTF-8. A text that a spreadsheet would take for a formula gets an apostrophe in front, which
// the import drops again (CsvFormulaGuarded).
void AppendText(std::string& out, std::string_view text) {
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) out += '"';
    if (CsvFormulaGuarded(text)) out += '\'';
    const Utf8Table& utf8 = Utf8OfAnsi();
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '"')
            out.append("\"\"");
        else if (b < 0x80)
            out += c;
        else
            out.append(utf8.bytes[b], utf8.length[b]);
    }
    if (quoted) out += '"';
}

// The shortest text that reads back as the same double, with "." whatever the locale; plain digits
// rather than an exponent where a spreadsheet would show them so; "nan", "inf" or "-inf" for an
// amount that is no number.
void AppendAmount(std::string& out, double value) {
    if (std::isnan(value)) {
        out.append("nan");
        return;
    }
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

// YYYY-MM-DD, or nothing for a packed date that names no valid day.
void AppendDay(std::string& out, int day) {
    if (day == 0) return;
    const int y = day / 10000, m = day / 100 % 100, d = day % 100;
    char buf[10] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0};
    buf[0] = char('0' + y / 1000);
    buf[1] = char('0' + y / 100 % 10);
    buf[2] = char('0' + y / 10 % 10);
    buf[3] = char('0' + y % 10);
    buf[5] = char('0' + m / 10);
    buf[6] = char('0' + m % 10);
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

bool CsvFormulaGuarded(std::string_view text) {
    const size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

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
    WriteNamedFile(path, [&](const ByteSink& sink) { WriteCsv(table, sink); });
}
