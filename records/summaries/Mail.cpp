/*
 * Extracts the readable plain-text body of a saved e-mail. MailText reads the leading header block
 * with ReadHeaders and accepts it only if it looks like mail. PlainText then follows Content-Type:
 * for multipart it splits the body on the boundary and recurses into each part's own headers; for
 * a text leaf it undoes the transfer encoding and converts the named charset to UTF-8. A mail
 * whose text cannot be read sets `refusal`. Header names and values are views into the text that
 * was parsed, so that text must outlive them.
 */
#include "records/summaries/Mail.h"
#include "records/summaries/Common.h"
#include <QByteArray>
#include <QString>
#include <cctype>
#include <vector>

namespace summaries {
namespace {

struct Header {
    std::string_view name, value; // the value's folded lines are left as they are
};

// ASCII case-insensitive equality, byte by byte; lengths must match, so "From" equals "from" but
// not "From ".
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Only letters, digits and '-', 1 to 76 characters: a body line such as "Dear player: ..." fails
// on its space and ends the header block.
bool IsHeaderName(std::string_view name) {
    if (name.empty() || name.size() > 76) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}

// The headers at the start of `text`, and where the body starts; nothing when the text does not
// start with a header.
std::optional<std::vector<Header>> ReadHeaders(std::string_view text, size_t& body) {
    std::vector<Header> headers;
    const Lines lines(text);
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const std::string_view line = *it;
        if (line.empty()) {
            body = it.NextOffset();
            return headers;
        }
        // A folded line continues a header only once one exists; leading blanks before any header
        // fall through to the colon test and fail it.
        if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) {
            // A folded header goes on: the value runs to the end of this line.
            Header& last = headers.back();
            // The value's start is found as an offset into `text` and stretched to the end of this
            // line, so the view covers every folded line with the line breaks between them.
            last.value = text.substr(size_t(last.value.data() - text.data()),
                                     it.Offset() + line.size() - size_t(last.value.data() - text.data()));
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsHeaderName(line.substr(0, colon))) {
            // The very first line is not a header: the text is not mail at all.
            if (headers.empty()) return std::nullopt;
            body = it.Offset(); // no blank line: the body starts here
            return headers;
        }
        headers.push_back({line.substr(0, colon), TrimView(line.substr(colon + 1))});
    }
    // Headers run to the end of the text, so the body is empty.
    body = text.size();
    return headers;
}

// The first header of that name wins; an absent header and an empty value both give an empty view.
std::string_view Find(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& h : headers)
        if (SameText(h.name, name)) return h.value;
    return {};
}

// A parameter of a header's value: charset=UTF-8, boundary="----=_Part_1".
std::string Parameter(std::string_view value, std::string_view name) {
    size_t at = 0;
    // Each ';' starts a parameter. In `multipart/mixed; boundary="abc"`, p becomes
    // `boundary="abc"`, eq is 8, the name matches and the quoted form returns abc. The `++at` also
    // makes the next search start past this semicolon.
    while ((at = value.find(';', at)) != std::string_view::npos) {
        std::string_view p = TrimView(value.substr(++at));
        const size_t eq = p.find('=');
        if (eq == std::string_view::npos || !SameText(TrimView(p.substr(0, eq)), name)) continue;
        p = TrimView(p.substr(eq + 1));
        if (!p.empty() && p[0] == '"') {
            p.remove_prefix(1);
            return std::string(p.substr(0, p.find('"')));
        }
        // An unquoted value stops at the next ';' or blank: `text/plain; charset=UTF-8;
        // format=flowed` gives "UTF-8".
        return std::string(p.substr(0, p.find_first_of("; \t\r\n")));
    }
    return {};
}

bool StartsWithText(std::string_view value, std::string_view type) {
    return value.size() >= type.size() && SameText(value.substr(0, type.size()), type);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string QuotedPrintable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '=') {
            out += s[i];
            continue;
        }
        // "=\n" or "=\r\n" is a soft break: the '=' and its line break are both dropped.
        if (i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r')) { // a soft line break
            i += (s[i + 1] == '\r' && i + 2 < s.size() && s[i + 2] == '\n') ? 2 : 1;
            continue;
        }
        // Two characters must follow the '='. The low digit is read only when the high one is
        // valid, so "=3D" gives 3*16+13 = 61 ('='), and a trailing "=4" stays as written.
        const int hi = i + 2 < s.size() ? HexValue(s[i + 1]) : -1, lo = hi >= 0 ? HexValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            out += '='; // not an escape: kept as written
            continue;
        }
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The text/plain part of a body, following multipart containers.
std::optional<std::string> PlainText(const std::vector<Header>& headers, std::string_view body,
                                     const char*& refusal, int depth) {
    const std::string_view type = Find(headers, "Content-Type");
    if (StartsWithText(type, "multipart/")) {
        const std::string boundary = Parameter(type, "boundary");
        // Nesting is limited: depths 0 to 4 are followed and a sixth level is refused.
        if (boundary.empty() || depth > 4) return refusal = kEncoding, std::nullopt;
        const std::string dash = "--" + boundary;
        size_t at = body.find(dash);
        while (at != std::string_view::npos) {
            size_t start = body.find('\n', at);
            // The closing delimiter "--boundary--", or a delimiter with no line after it, ends the
            // scan.
            if (start == std::string_view::npos || body.substr(at + dash.size(), 2) == "--") break;
            ++start;
            // A part runs to the next delimiter; with none after it, it runs to the end of the
            // body.
            const size_t next = body.find(dash, start);
            const std::string_view part =
                body.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
            size_t partBody = 0;
            if (auto partHeaders = ReadHeaders(part, partBody)) {
                const std::string_view partType = Find(*partHeaders, "Content-Type");
                // Untyped, text/plain and nested multipart parts are tried in order, and the first
                // that yields text is returned.
                if (partType.empty() || StartsWithText(partType, "text/plain") ||
                    StartsWithText(partType, "multipart/"))
                    if (auto text = PlainText(*partHeaders, part.substr(partBody), refusal, depth + 1))
                        return text;
            } else if (part.size() > 0 && (part[0] == '\n' || part[0] == '\r')) {
                // A part without headers is plain text.
                return PlainText({}, part, refusal, depth + 1);
            }
            at = next;
        }
        // A refusal already set by a nested part is kept.
        if (!refusal) refusal = kNotSummary;
        return std::nullopt;
    }
    // A typed leaf that is not text, such as an image, is no summary.
    if (!type.empty() && !StartsWithText(type, "text/")) return refusal = kNotSummary, std::nullopt;

    std::string bytes;
    // Encodings other than these two, or none at all, are copied unchanged.
    const std::string_view encoding = TrimView(Find(headers, "Content-Transfer-Encoding"));
    if (SameText(encoding, "quoted-printable"))
        bytes = QuotedPrintable(body);
    else if (SameText(encoding, "base64"))
        bytes = QByteArray::fromBase64(QByteArray(body.data(), qsizetype(body.size()))).toStdString();
    else
        bytes = body;

    const std::string charset = Parameter(type, "charset");
    if (charset.empty() || SameText(charset, "utf-8") || SameText(charset, "us-ascii")) {
        if (!IsUtf8(bytes)) return ToUnicode(bytes).toStdString(); // mislabelled: as Windows-1252
        return bytes;
    }
    if (SameText(charset, "windows-1252") || SameText(charset, "cp1252") || SameText(charset, "iso-8859-1") ||
        SameText(charset, "iso-8859-15") || SameText(charset, "latin1"))
        return ToUnicode(bytes).toStdString();
    // Any other charset is refused.
    return refusal = kEncoding, std::nullopt;
}

} // namespace

// An empty result with `refusal` untouched means the bytes are not a mail. A mail needs a
// non-empty From, Subject or MIME-Version.
std::optional<std::string> MailText(std::string_view bytes, const char*& refusal) {
    size_t body = 0;
    auto headers = ReadHeaders(bytes, body);
    // A mail names its sender or its subject; a summary's own first line is no header.
    if (!headers || (Find(*headers, "From").empty() && Find(*headers, "Subject").empty() &&
                     Find(*headers, "MIME-Version").empty()))
        return std::nullopt;
    return PlainText(*headers, bytes.substr(body), refusal, 0);
}

} // namespace summaries
