#include "records/Summaries.h"
#include "platform/core/Convert.h"
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

const char* SiteName(SummarySite site) {
    switch (site) {
    case SummarySite::GGPoker:
        return "GGPoker";
    case SummarySite::PokerStars:
        return "PokerStars";
    case SummarySite::Winamax:
        return "Winamax";
    }
    return "";
}

const std::vector<std::string>& SummaryPlayers::Of(SummarySite site) const {
    switch (site) {
    case SummarySite::PokerStars:
        return pokerstars;
    case SummarySite::Winamax:
        return winamax;
    default:
        return ggpoker;
    }
}

namespace {
using Result = std::variant<TournamentSummary, SummaryRefusal>;

const char* const kEmpty = "empty file";
const char* const kEncoding = "unknown encoding";
const char* const kNotSummary = "not a tournament summary";
const char* const kCutShort = "cut short";

// Amounts are kept in ten-thousandths, so that sums and products are exact.
constexpr int64_t kScale = 10000;
constexpr int64_t kMaxUnits = int64_t(1) << 52; // far above any prize pool, and exact as a double

SummaryRefusal AmountRefusal(std::string_view text) {
    return SummaryRefusal{"an amount that does not read: '" + std::string(text) + "'"};
}
SummaryRefusal DateRefusal(std::string_view text) {
    return SummaryRefusal{"a date that does not exist: '" + std::string(text) + "'"};
}

// ---- bytes to lines ---------------------------------------------------------------------------

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Eight plain ASCII bytes at a time, as most of a summary is: this check took a tenth of
        // ReadSummary's time in SummaryBench's BM_ImportSummaryZip byte by byte, a fiftieth so.
        uint64_t eight;
        if (i + 8 <= s.size() && (std::memcpy(&eight, s.data() + i, 8), (eight & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF)
            n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3, cp = c & 0x07;
        else
            return false;
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// The file as UTF-8: UTF-8 with or without a byte-order mark, else Windows-1252 (as e-mailed
// summaries come). Other encodings (UTF-16, bytes Windows-1252 leaves unassigned) are refused. The
// text is `bytes` itself where it is UTF-8 already, else a conversion kept in `converted`.
std::optional<std::string_view> DecodeText(std::string_view bytes, std::string& converted,
                                           const char*& refusal) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        if (!IsUtf8(bytes)) return refusal = kEncoding, std::nullopt;
    }
    // UTF-16 and UTF-32 (by their byte-order marks or their zero bytes) are not what the sites write.
    if (bytes.find('\0') != std::string_view::npos || bytes.substr(0, 2) == "\xFF\xFE" ||
        bytes.substr(0, 2) == "\xFE\xFF")
        return refusal = kEncoding, std::nullopt;
    if (TrimView(bytes).empty()) return refusal = kEmpty, std::nullopt;
    if (IsUtf8(bytes)) return bytes;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            return refusal = kEncoding, std::nullopt;
    }
    converted = ToUnicode(bytes).toStdString();
    return std::string_view(converted);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool StartsWith(std::string_view s, std::string_view p) {
    // A line is tried against many beginnings and most differ at the first character: that is
    // looked at before the rest is compared. The comparing took a fifth of ReadSummary's time in
    // SummaryBench's BM_ImportSummaryZip (10,000 summaries) before.
    return s.size() >= p.size() && (p.empty() || (s[0] == p[0] && s.substr(0, p.size()) == p));
}
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
// Removes `p` from the front of `s` when it stands there.
bool Take(std::string_view& s, std::string_view p) {
    if (!StartsWith(s, p)) return false;
    s.remove_prefix(p.size());
    return true;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading decimal digits as a count (at most nine of them), taken off `s`.
std::optional<int32_t> TakeCount(std::string_view& s) {
    size_t n = 0;
    int64_t v = 0;
    while (n < s.size() && IsDigit(s[n]) && n < 9)
        v = v * 10 + (s[n++] - '0');
    if (n == 0 || (n < s.size() && IsDigit(s[n]))) return std::nullopt;
    s.remove_prefix(n);
    return int32_t(v);
}
std::optional<int32_t> WholeCount(std::string_view s) {
    s = TrimView(s);
    auto v = TakeCount(s);
    return v && s.empty() ? v : std::nullopt;
}
// "72nd" and the like; the suffix is not checked (sites write "23th").
std::optional<int32_t> TakeOrdinal(std::string_view& s) {
    auto v = TakeCount(s);
    if (!v) return v;
    size_t n = 0;
    while (n < s.size() && n < 2 && s[n] >= 'a' && s[n] <= 'z')
        ++n;
    s.remove_prefix(n);
    return v;
}

// ---- amounts ------------------------------------------------------------------------------------

// A number as the sites write it: digits, commas between groups of three, a point and up to four
// decimals. In ten-thousandths.
std::optional<int64_t> ReadNumber(std::string_view s) {
    if (s.empty() || !IsDigit(s[0])) return std::nullopt;
    const size_t point = s.find('.');
    std::string_view whole = s.substr(0, point),
                     frac = point == std::string_view::npos ? "" : s.substr(point + 1);
    if (point != std::string_view::npos && (frac.empty() || frac.size() > 4)) return std::nullopt;
    int64_t v = 0;
    size_t sinceComma = 0;
    bool comma = false;
    for (char c : whole) {
        if (c == ',') {
            if (sinceComma == 0 || (comma && sinceComma != 3) || (!comma && sinceComma > 3))
                return std::nullopt;
            comma = true;
            sinceComma = 0;
            continue;
        }
        if (!IsDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > kMaxUnits / kScale) return std::nullopt;
        ++sinceComma;
    }
    if (comma && sinceComma != 3) return std::nullopt;
    v *= kScale;
    int64_t f = kScale / 10;
    for (char c : frac) {
        if (!IsDigit(c)) return std::nullopt;
        v += (c - '0') * f;
        f /= 10;
    }
    return v;
}

// A count of players, thousands separators allowed ("12,104").
std::optional<int32_t> PlayerCount(std::string_view s) {
    s = TrimView(s);
    auto v = ReadNumber(s);
    if (!v || s.find('.') != std::string_view::npos || *v / kScale > INT32_MAX) return std::nullopt;
    return int32_t(*v / kScale);
}

// Money as it stands in a file: "$5", "€0.42", "9€", "£75.00", "USD 875.00", "$145000.00 USD",
// "R$10". `unit` gets the sign or code ("$", "€", "USD", "FPP"); empty for a bare number.
struct Money {
    int64_t units = 0;
    std::string unit;
};

// Signs that stand before or after a number, longest first.
constexpr std::string_view kSigns[] = {"US$", "R$", "C$", "A$", "T$", "$", "€", "£", "¥", "₹"};

std::optional<std::string_view> TakeSign(std::string_view& s) {
    for (std::string_view sign : kSigns)
        if (Take(s, sign)) return sign;
    return std::nullopt;
}
bool IsCode(std::string_view s) {
    if (s.size() < 2 || s.size() > 4) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::optional<Money> ReadMoney(std::string_view s) {
    s = TrimView(s);
    Money m;
    if (auto sign = TakeSign(s))
        m.unit = *sign;
    else {
        const size_t space = s.find(' ');
        if (space != std::string_view::npos && IsCode(s.substr(0, space))) {
            m.unit = s.substr(0, space);
            s.remove_prefix(space + 1);
        }
    }
    size_t n = 0;
    while (n < s.size() && (IsDigit(s[n]) || s[n] == ',' || s[n] == '.'))
        ++n;
    auto v = ReadNumber(s.substr(0, n));
    if (!v) return std::nullopt;
    m.units = *v;
    std::string_view rest = TrimView(s.substr(n));
    if (!rest.empty()) {
        std::string_view after = rest;
        if (auto sign = TakeSign(after); sign && after.empty() && m.unit.empty())
            m.unit = *sign;
        else if (IsCode(rest) && (m.unit.empty() || m.unit.size() <= 3))
            m.unit = rest; // "$10.00 USD": the code wins
        else
            return std::nullopt;
    }
    return m;
}

// The currency as the player's currency list writes it, in Windows-1252; nothing for play money,
// points and site money.
std::optional<AnsiString> CurrencyOf(std::string_view unit) {
    struct Known {
        std::string_view unit;
        const char* currency;
    };
    static constexpr Known known[] = {
        {"$", "US$"},    {"US$", "US$"}, {"USD", "US$"},  {"€", "\x80"}, {"EUR", "\x80"}, {"£", "\xA3"},
        {"GBP", "\xA3"}, {"C$", "C$"},   {"CAD", "C$"},   {"R$", "R$"},  {"BRL", "R$"},   {"A$", "A$"},
        {"AUD", "A$"},   {"¥", "\xA5"},  {"CNY", "\xA5"}, {"₹", "INR"},  {"INR", "INR"},
    };
    static constexpr std::string_view notMoney[] = {"FPP", "SC", "T$", "PLAY", "PTS"};
    for (const Known& k : known)
        if (k.unit == unit) return AnsiString(k.currency);
    for (std::string_view n : notMoney)
        if (n == unit) return std::nullopt;
    if (unit.empty()) return std::nullopt; // a bare number: play chips
    return AnsiString(unit);               // another currency code stands as it is
}

// ---- texts --------------------------------------------------------------------------------------

// UTF-8 to Windows-1252. A character the code page cannot hold is replaced by its base letter where
// it has one ("ő" becomes "o"), else dropped; blanks left doubled are closed up.
AnsiString ToAnsi(std::string_view utf8) {
    AnsiString out;
    if (IsAscii(utf8)) {
        out = utf8; // the code page holds every ASCII character as it stands
    } else {
        for (char32_t ch : QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4()) {
            if (auto b = AnsiByteOf(ch)) {
                out += *b;
                continue;
            }
            const QString base = QString::fromUcs4(&ch, 1).normalized(QString::NormalizationForm_KD);
            for (char32_t part : base.toUcs4())
                if (auto b = AnsiByteOf(part); b && static_cast<unsigned char>(*b) >= 32) out += *b;
        }
    }
    // Closed up where it stands: building a second text, and trimming a copy of that, took twice as
    // long, a tenth of the time of reading a summary (SummaryBench).
    size_t kept = 0;
    for (char c : out) {
        if (c == ' ' && (kept == 0 || out[kept - 1] == ' ')) continue;
        out[kept++] = c;
    }
    out.resize(kept);
    if (TrimView(out).size() == out.size()) return out;
    return Trim(out);
}

AnsiString AmountText(int64_t units) {
    return FloatToStr(double(units) / kScale);
}
std::string FixedText(int64_t units) {
    return FormatFixed(double(units) / kScale, 2);
}

// The tournament's name without a buy-in amount: the token that states the buy-in's total.
std::string NameWithoutBuyIn(std::string_view name, int64_t total) {
    std::string out;
    size_t i = 0;
    while (i <= name.size()) {
        size_t end = name.find(' ', i);
        if (end == std::string_view::npos) end = name.size();
        std::string_view word = name.substr(i, end - i);
        std::string_view bare = word;
        while (!bare.empty() && (bare.back() == ',' || bare.back() == ':'))
            bare.remove_suffix(1);
        auto m = ReadMoney(bare);
        const bool isBuyIn = m && !m->unit.empty() && m->units == total && total > 0;
        if (!isBuyIn && !word.empty()) {
            if (!out.empty()) out += ' ';
            out += word;
        }
        i = end + 1;
    }
    return out;
}

// "2025/05/15 11:03:33" at the front of `s`: a date that does not exist is refused.
struct Stamp {
    TDateTime at;
};
std::variant<std::monostate, Stamp, SummaryRefusal> ReadStamp(std::string_view s) {
    std::string_view all = TrimView(s);
    std::string_view t = all;
    auto y = TakeCount(t);
    if (!y || !Take(t, "/")) return std::monostate{};
    auto mo = TakeCount(t);
    if (!mo || !Take(t, "/")) return std::monostate{};
    auto d = TakeCount(t);
    if (!d || !Take(t, " ")) return std::monostate{};
    auto h = TakeCount(t);
    if (!h || !Take(t, ":")) return std::monostate{};
    auto mi = TakeCount(t);
    if (!mi || !Take(t, ":")) return std::monostate{};
    auto se = TakeCount(t);
    if (!se) return std::monostate{};
    const QDate date(*y, *mo, *d);
    const QTime time(*h, *mi, *se);
    const size_t used = all.size() - t.size();
    if (!date.isValid() || !time.isValid()) return DateRefusal(all.substr(0, used));
    return Stamp{TDateTime{date, time}};
}

// The tournament's start, which every summary gives: a line whose time stamp does not read is refused.
std::optional<SummaryRefusal> ReadStart(std::string_view line, std::optional<TDateTime>& start) {
    auto st = ReadStamp(line);
    if (auto* refusal = std::get_if<SummaryRefusal>(&st)) return *refusal;
    if (auto* stamp = std::get_if<Stamp>(&st)) {
        start = stamp->at;
        return std::nullopt;
    }
    return DateRefusal(line);
}

// What a reader gathers before the entry is made.
struct Reading {
    SummarySite site;
    std::string number;
    std::string name; // UTF-8
    std::string game;
    bool notMoney = false;
    std::string unit; // the currency sign or code of the buy-in
    int64_t prizePart = 0, bountyPart = 0, feePart = 0;
    int32_t entries = 1;
    int64_t extraBuyIn = 0, extraRake = 0; // rebuys and add-ons
    int32_t rebuys = 0, addons = 0;
    std::optional<int32_t> players;
    std::optional<TDateTime> start;
    std::optional<int32_t> place;
    int64_t cash = 0, bounties = 0, ticket = 0;
    bool ticketWithoutValue = false;
    bool bountiesApart = false; // the file says what bounties brought
    std::optional<int32_t> placesPaid;
    int64_t minutes = 0;
    bool notFinished = false;
};

std::optional<AnsiString> Currency(const Reading& r) {
    return CurrencyOf(r.unit);
}

Result Finish(Reading& r) {
    // The number leads the remark and tells tournaments apart: digits, or no tournament at all.
    if (r.number.empty() || r.number.find_first_not_of("0123456789") != std::string::npos)
        return SummaryRefusal{kNotSummary};
    TournamentSummary s;
    s.site = r.site;
    s.number = r.number;
    auto currency = Currency(r);
    if (r.notMoney || !currency) {
        s.outcome = TournamentSummary::Outcome::NotMoney;
        return s;
    }
    if (r.notFinished || !r.place) {
        s.outcome = TournamentSummary::Outcome::NotFinished;
        return s;
    }
    s.outcome = TournamentSummary::Outcome::Finished;
    s.start = *r.start;
    const int64_t entryPart = r.prizePart + r.bountyPart;
    const __int128 buyIn = __int128(entryPart) * r.entries + r.extraBuyIn;
    const __int128 rake = __int128(r.feePart) * r.entries + r.extraRake;
    const __int128 prize = __int128(r.cash) + r.bounties + r.ticket;
    if (buyIn > kMaxUnits || rake > kMaxUnits || prize > kMaxUnits)
        return SummaryRefusal{"an amount too large to hold"};

    std::string type = r.name.empty() ? r.game : NameWithoutBuyIn(r.name, entryPart + r.feePart);
    for (char& c : type)
        if (c == '|') c = '/'; // the data file's field separator
    s.type = ToAnsi(type);
    if (s.type.empty()) s.type = ToAnsi(r.game);
    s.buyIn = AmountText(int64_t(buyIn));
    s.rake = AmountText(int64_t(rake));
    s.currency = *currency;
    s.entrants = std::to_string(std::max(r.players.value_or(0), *r.place));
    // Where the file does not list the paid places: the player's place when a place prize or a ticket
    // came, else none; so a tournament is never counted in the money when it was not.
    int32_t paid = 0;
    if (r.placesPaid)
        paid = *r.placesPaid;
    else if (r.ticket > 0 || r.ticketWithoutValue)
        paid = *r.place;
    else if (r.cash > 0) {
        // A file that does not tell bounties from the place prize: only more than every bounty of
        // the tournament together can hold is surely a place prize.
        const int64_t allBounties = r.bountyPart * std::max<int64_t>(r.players.value_or(0), 1);
        if (r.bountiesApart || r.bountyPart == 0 || r.cash > allBounties) paid = *r.place;
    }
    s.placesPaid = std::to_string(paid);
    s.place = std::to_string(*r.place);
    s.prize = AmountText(int64_t(prize));
    s.minutes = std::to_string(r.minutes);

    s.remark = std::string(SiteName(r.site)) + " #" + r.number;
    auto add = [&](const std::string& extra) { s.remark += "; " + extra; };
    if (r.entries > 1) add(std::to_string(r.entries) + " entries");
    if (r.rebuys > 0) add(std::to_string(r.rebuys) + (r.rebuys == 1 ? " rebuy" : " rebuys"));
    if (r.addons > 0) add(std::to_string(r.addons) + (r.addons == 1 ? " add-on" : " add-ons"));
    if (r.bounties > 0) add("bounties " + FixedText(r.bounties));
    if (r.ticket > 0)
        add("ticket " + FixedText(r.ticket));
    else if (r.ticketWithoutValue)
        add("ticket (no value in the file)");
    s.remark = ToAnsi(s.remark);
    return s;
}

// A buy-in's parts, all in one unit. `order` names what each part is, for two and three parts.
enum class Part { Prize, Fee, Bounty };
bool SetParts(Reading& r, const std::vector<Money>& parts, std::initializer_list<Part> two,
              std::initializer_list<Part> three) {
    if (parts.empty() || parts.size() > 3) return false;
    r.unit = parts.back().unit;
    for (const Money& m : parts)
        if (!m.unit.empty()) r.unit = m.unit;
    if (parts.size() == 1) {
        r.prizePart = parts[0].units;
        return true;
    }
    const auto& order = parts.size() == 2 ? two : three;
    size_t i = 0;
    for (Part p : order) {
        const int64_t v = parts[i++].units;
        (p == Part::Prize ? r.prizePart : p == Part::Fee ? r.feePart : r.bountyPart) = v;
    }
    return true;
}

// Splits at `sep`, trimming each piece.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t end = s.find(sep, start);
        out.push_back(
            TrimView(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// Drops a trailing full stop.
std::string_view NoStop(std::string_view s) {
    s = TrimView(s);
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

// A last line without its line end that is not one the reader knows: the file was cut off.
bool LastLineCut(bool complete, bool lastLineKnown) {
    return !complete && !lastLineKnown;
}

// ---- GGPoker ------------------------------------------------------------------------------------

// What GGPoker says was received: "$20", "$50 Entry", "$0 Entry$7.02", "0 chips". An "Entry" is a
// ticket. False when an amount does not read.
bool ReadGGReceived(std::string_view s, Reading& r, bool& any) {
    s = NoStop(s);
    int64_t cash = 0, ticket = 0;
    if (EndsWith(s, " chips")) {
        // A stage's chips, not money: nothing was received yet.
        any = true;
        r.cash = 0, r.ticket = 0;
        return ReadNumber(TrimView(s.substr(0, s.size() - 6))).has_value();
    }
    while (!s.empty()) {
        s = TrimView(s);
        if (Take(s, "+")) continue;
        size_t end = 0;
        std::string_view t = s;
        if (!TakeSign(t)) return false;
        end = s.size() - t.size();
        while (end < s.size() && (IsDigit(s[end]) || s[end] == ',' || s[end] == '.'))
            ++end;
        auto m = ReadMoney(s.substr(0, end));
        if (!m) return false;
        s.remove_prefix(end);
        std::string_view rest = TrimView(s);
        if (Take(rest, "Entry")) {
            ticket += m->units;
            s = rest;
        } else
            cash += m->units;
    }
    any = true;
    r.cash = cash;
    r.ticket = ticket;
    return true;
}

// The tournament's number at the start of a heading's rest, taken off it.
std::string TakeNumber(std::string_view& head) {
    size_t n = 0;
    while (n < head.size() && IsDigit(head[n]))
        ++n;
    std::string number(head.substr(0, n));
    head.remove_prefix(n);
    return number;
}

Result ReadGGPoker(const std::vector<std::string_view>& lines, size_t first, bool complete) {
    Reading r;
    r.site = SummarySite::GGPoker;
    std::string_view head = lines[first];
    Take(head, "Tournament #");
    r.number = TakeNumber(head);
    Take(head, ",");
    head = TrimView(head);
    const size_t comma = head.rfind(", ");
    if (comma == std::string_view::npos)
        r.game = head;
    else
        r.name = head.substr(0, comma), r.game = head.substr(comma + 2);

    bool buyIn = false, result = false, lastKnown = false;
    std::optional<int32_t> finishedPlace;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        std::string_view line = TrimView(lines[i]);
        lastKnown = true;
        if (line.empty()) continue;
        if (Take(line, "Buy-in:")) {
            std::vector<Money> parts;
            for (std::string_view p : Split(line, '+')) {
                auto m = ReadMoney(p);
                if (!m) return AmountRefusal(p);
                parts.push_back(*m);
            }
            // GGPoker: prize pool + fee, or prize pool + fee + bounty.
            if (!SetParts(r, parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Fee, Part::Bounty}))
                return AmountRefusal(line);
            buyIn = true;
        } else if (EndsWith(line, " Players")) {
            r.players = PlayerCount(line.substr(0, line.size() - 8));
            if (!r.players) return AmountRefusal(line);
        } else if (Take(line, "Tournament started ")) {
            if (auto refusal = ReadStart(line, r.start)) return *refusal;
        } else if (StartsWith(line, "Total Prize Pool:")) {
        } else if (Take(line, "You finished the tournament in ") || Take(line, "You finished in ")) {
            finishedPlace = TakeOrdinal(line);
            lastKnown = finishedPlace.has_value() && StartsWith(line, " place");
        } else if (StartsWith(line, "You have advanced") ||
                   line.find("advanced to Day") != std::string_view::npos) {
            r.notFinished = true;
            result = true;
        } else if (Take(line, "You made ")) {
            auto count = TakeCount(line);
            if (!count || !Take(line, " re-entries and received a total of ")) {
                lastKnown = false;
                continue;
            }
            r.entries = 1 + *count;
            bool any = false;
            if (!ReadGGReceived(line, r, any)) return AmountRefusal(line);
            result = true;
        } else if (Take(line, "You received a total of ")) {
            bool any = false;
            if (!ReadGGReceived(line, r, any)) return AmountRefusal(line);
            result = true;
        } else if (line.find(" : Hero") != std::string_view::npos) {
            std::string_view t = line;
            auto place = TakeOrdinal(t);
            if (!place || !Take(t, " : Hero")) {
                lastKnown = false;
                continue;
            }
            r.place = place;
            if (Take(t, ",") && !result) {
                bool any = false;
                if (!ReadGGReceived(t, r, any)) return AmountRefusal(TrimView(t));
            }
        } else
            lastKnown = false;
    }
    if (finishedPlace) r.place = finishedPlace;
    if (!buyIn || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (!r.place && !r.notFinished) return SummaryRefusal{kCutShort};
    if (LastLineCut(complete, lastKnown)) return SummaryRefusal{kCutShort};
    return Finish(r);
}

// ---- PokerStars ---------------------------------------------------------------------------------

struct Ranked {
    int32_t place;
    std::string_view name;
    std::string_view payout; // after the country: "$11,267.10 (7.77%)", "still playing", ""
};

// "  5: name [2] (Mexico), $11,267.10 (7.77%)". Names may hold blanks, brackets and commas.
std::optional<Ranked> ReadRanked(std::string_view line) {
    std::string_view t = TrimView(line);
    auto place = TakeCount(t);
    if (!place || !Take(t, ": ")) return std::nullopt;
    Ranked r{*place, {}, {}};
    size_t close = t.rfind("),");
    if (close == std::string_view::npos) {
        if (EndsWith(t, ")"))
            close = t.size() - 1;
        else
            return std::nullopt;
    }
    std::string_view who = t.substr(0, close);
    r.payout = TrimView(t.substr(std::min(t.size(), close + 2)));
    const size_t open = who.rfind(" (");
    if (open == std::string_view::npos) return std::nullopt;
    who = who.substr(0, open);
    // " [2]" marks the player's second entry.
    if (EndsWith(who, "]")) {
        const size_t b = who.rfind(" [");
        if (b != std::string_view::npos && WholeCount(who.substr(b + 2, who.size() - b - 3)))
            who = who.substr(0, b);
    }
    r.name = who;
    return r;
}

bool SameName(std::string_view a, const std::string& b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Money in a PokerStars line: "USD 875.00", "$530.00", "3,180.00". Its unit may be empty.
std::optional<Money> StarsMoney(std::string_view s) {
    return ReadMoney(NoStop(s));
}

Result ReadPokerStars(const std::vector<std::string_view>& lines, size_t first, bool complete,
                      const SummaryPlayers& players) {
    Reading r;
    r.site = SummarySite::PokerStars;
    std::string_view head = lines[first];
    Take(head, "PokerStars Tournament #");
    r.number = TakeNumber(head);
    Take(head, ",");
    r.game = TrimView(head);

    std::vector<Ranked> ranking;
    std::optional<TDateTime> finished;
    std::optional<int64_t> received;
    std::string_view dear;
    std::string hintUnit; // a currency seen elsewhere, for freerolls
    int64_t targetValue = 0;
    bool buyInSeen = false, lastKnown = false, youLines = false, freeroll = false;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        std::string_view line = TrimView(lines[i]);
        lastKnown = true;
        if (line.empty()) continue;
        if (Take(line, "Buy-In:")) {
            line = TrimView(line);
            std::vector<std::string_view> pieces = Split(line, '/');
            // The code after the last part ("$10.00/$1.00 USD") names the unit of all of them.
            std::string code;
            std::string_view& last = pieces.back();
            const size_t space = last.rfind(' ');
            if (space != std::string_view::npos && IsCode(last.substr(space + 1))) {
                code = last.substr(space + 1);
                last = TrimView(last.substr(0, space));
            }
            std::vector<Money> parts;
            for (std::string_view p : pieces) {
                auto m = ReadMoney(p);
                if (!m) return AmountRefusal(line);
                if (!code.empty()) m->unit = code;
                parts.push_back(*m);
            }
            // PokerStars: prize pool / fee, or prize pool / bounty / fee.
            if (!SetParts(r, parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee}))
                return AmountRefusal(line);
            buyInSeen = true;
        } else if (EndsWith(line, " players") && PlayerCount(line.substr(0, line.size() - 8))) {
            r.players = PlayerCount(line.substr(0, line.size() - 8));
        } else if (Take(line, "Total Prize Pool:")) {
            if (auto m = StarsMoney(line)) hintUnit = m->unit;
        } else if (Take(line, "Target Tournament #")) {
            const size_t b = line.find("Buy-In:");
            if (b != std::string_view::npos) {
                auto m = StarsMoney(line.substr(b + 7));
                if (!m) return AmountRefusal(line.substr(b + 7));
                targetValue = m->units;
            }
        } else if (Take(line, "Tournament started ")) {
            if (auto refusal = ReadStart(line, r.start)) return *refusal;
        } else if (Take(line, "Tournament finished ")) {
            auto st = ReadStamp(line);
            if (auto* refusal = std::get_if<SummaryRefusal>(&st)) return *refusal;
            if (auto* stamp = std::get_if<Stamp>(&st)) finished = stamp->at;
        } else if (auto ranked = ReadRanked(line); ranked && IsDigit(line[0])) {
            ranking.push_back(*ranked);
        } else if (Take(line, "You finished the tournament in ") || Take(line, "You finished in ")) {
            auto place = TakeOrdinal(line);
            if (!place || !Take(line, " place")) {
                lastKnown = false;
                continue;
            }
            r.place = place;
            youLines = true;
            // E-mailed: ". A EUR 0.90 award has been credited to your Real Money account."
            const size_t a = line.find(" A ");
            const size_t award = line.find(" award");
            if (a != std::string_view::npos && award != std::string_view::npos && award > a) {
                auto m = StarsMoney(line.substr(a + 3, award - a - 3));
                if (!m) return AmountRefusal(line.substr(a + 3, award - a - 3));
                received = m->units;
                hintUnit = m->unit;
            }
        } else if (Take(line, "You received ")) {
            const size_t paren = line.find(" (");
            auto m = StarsMoney(line.substr(0, paren));
            if (!m) return AmountRefusal(line.substr(0, paren));
            received = m->units;
            youLines = true;
        } else if (Take(line, "You made ")) {
            // "1 re-entries for a total of $530.00." / "5 rebuys and 1 addons for a total of USD 3,180.00."
            const size_t total = line.find(" for a total of ");
            if (total == std::string_view::npos) {
                lastKnown = false;
                continue;
            }
            std::string_view what = line.substr(0, total);
            std::string_view amount = line.substr(total + 16);
            auto m = StarsMoney(amount);
            if (!m) return AmountRefusal(NoStop(amount));
            youLines = true;
            if (auto count = TakeCount(what); count && Take(what, " re-entries")) {
                r.entries = 1 + *count;
                continue;
            }
            what = line.substr(0, total);
            int32_t rebuys = 0, addons = 0;
            std::string_view w = what;
            while (!w.empty()) {
                auto count = TakeCount(w);
                if (!count) break;
                if (Take(w, " rebuys") || Take(w, " rebuy"))
                    rebuys = *count;
                else if (Take(w, " addons") || Take(w, " addon"))
                    addons = *count;
                else
                    break;
                Take(w, " and ");
            }
            r.rebuys = rebuys, r.addons = addons;
            // The total holds the fees: they are split off in the buy-in's own proportion.
            const int64_t full = r.prizePart + r.bountyPart + r.feePart;
            const int64_t fee =
                full > 0 ? int64_t(std::llround(double(m->units) * double(r.feePart) / double(full))) : 0;
            r.extraRake = fee;
            r.extraBuyIn = m->units - fee;
        } else if (Take(line, "You collected ")) {
            const size_t total = line.find(" for a total of ");
            if (total == std::string_view::npos) {
                lastKnown = false;
                continue;
            }
            auto m = StarsMoney(line.substr(total + 16));
            if (!m) return AmountRefusal(NoStop(line.substr(total + 16)));
            r.bounties = m->units;
            r.bountiesApart = true;
            youLines = true;
        } else if (StartsWith(line, "You are still playing")) {
            r.notFinished = true;
            youLines = true;
        } else if (Take(line, "Dear ")) {
            dear = NoStop(line);
            if (!dear.empty() && dear.back() == ',') dear.remove_suffix(1);
        } else if (StartsWith(line, "Freeroll")) {
            freeroll = true;
            if (r.name.empty()) r.name = line;
        } else if (!buyInSeen && !r.players && r.name.empty()) {
            r.name = line; // a line of its own before the buy-in: the tournament's name
        } else
            lastKnown = false;
    }
    if ((!buyInSeen && !freeroll) || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (!ranking.empty() && int64_t(ranking.size()) < *r.players) return SummaryRefusal{kCutShort};
    if (LastLineCut(complete, lastKnown)) return SummaryRefusal{kCutShort};
    if (!buyInSeen) r.unit = hintUnit.empty() ? "$" : hintUnit; // a freeroll takes the prizes' currency

    // The player: "You ..." lines, else the screen names given for the site (or the e-mail's "Dear").
    const Ranked* mine = nullptr;
    if (!youLines && !r.notFinished) {
        int32_t entries = 0;
        for (const Ranked& k : ranking) {
            bool me = !dear.empty() && SameName(k.name, std::string(dear));
            for (const std::string& name : players.pokerstars)
                me = me || SameName(k.name, name);
            if (!me) continue;
            ++entries;
            if (!mine) mine = &k; // the best place of the player's entries
        }
        if (!mine) {
            if (r.place)
                youLines = true; // "Dear" mails say the place themselves
            else
                return SummaryRefusal{"the player's screen name is not in the file"};
        } else {
            r.entries = std::max(r.entries, entries);
            if (!r.place) r.place = mine->place;
        }
    }
    if (r.notFinished) return Finish(r);
    if (r.place && !mine)
        for (const Ranked& k : ranking)
            if (k.place == *r.place) mine = &k;
    if (mine && mine->payout == "still playing") r.notFinished = true;

    // The place's prize: "You received", else the ranking's line.
    if (received)
        r.cash = *received;
    else if (mine && !mine->payout.empty() && mine->payout != "still playing") {
        std::string_view payout = mine->payout;
        const size_t paren = payout.find(" (");
        auto m = StarsMoney(payout.substr(0, paren));
        if (m)
            r.cash = m->units;
        else if (targetValue > 0)
            r.ticket = targetValue;
        else
            r.ticketWithoutValue = true;
    }
    if (!ranking.empty()) {
        int32_t paid = 0;
        for (const Ranked& k : ranking)
            if (!k.payout.empty() && k.payout != "still playing") paid = std::max(paid, k.place);
        r.placesPaid = paid;
        r.players = std::max<int32_t>(*r.players, int32_t(ranking.size()));
    }
    if (finished && r.start) {
        const qint64 secs =
            QDateTime(r.start->date, r.start->time).secsTo(QDateTime(finished->date, finished->time));
        r.minutes = secs > 0 ? (secs + 30) / 60 : 0;
    }
    return Finish(r);
}

// ---- Winamax ------------------------------------------------------------------------------------

// "9€ + 1€", "4.50€ + 0.50€", "0€ + 0€": money parts.
std::optional<std::vector<Money>> WinamaxParts(std::string_view s) {
    std::vector<Money> parts;
    for (std::string_view p : Split(s, '+')) {
        auto m = ReadMoney(p);
        if (!m) return std::nullopt;
        parts.push_back(*m);
    }
    return parts;
}

Result ReadWinamax(const std::vector<std::string_view>& lines, size_t first, bool complete) {
    Reading r;
    r.site = SummarySite::Winamax;
    r.bountiesApart = true;
    std::string_view head = lines[first];
    Take(head, "Winamax Poker - Tournament summary :");
    head = TrimView(head);
    // "W SERIES Event 102(191089502)" and maybe " - Late registration" after it.
    size_t open = std::string_view::npos;
    for (size_t p = head.find('('); p != std::string_view::npos; p = head.find('(', p + 1)) {
        const size_t close = head.find(')', p);
        if (close != std::string_view::npos && close > p + 1 && WholeCount(head.substr(p + 1, close - p - 1)))
            open = p;
    }
    if (open == std::string_view::npos) return SummaryRefusal{kNotSummary};
    r.name = TrimView(head.substr(0, open));
    const size_t close = head.find(')', open);
    r.number = TrimView(head.substr(open + 1, close - open - 1));
    r.game = "Poker";

    std::vector<Money> rebuyCost, addonCost;
    bool buyIn = false, lastKnown = false, finished = false;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        std::string_view line = TrimView(lines[i]);
        lastKnown = true;
        if (line.empty()) continue;
        if (Take(line, "Buy-In :")) {
            auto parts = WinamaxParts(line);
            // Winamax: prize pool + fee, or prize pool + bounty + fee.
            if (!parts ||
                !SetParts(r, *parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee}))
                return AmountRefusal(TrimView(line));
            buyIn = true;
        } else if (Take(line, "Rebuy cost :")) {
            auto parts = WinamaxParts(line);
            if (!parts) return AmountRefusal(TrimView(line));
            rebuyCost = *parts;
        } else if (Take(line, "Addon cost :")) {
            auto parts = WinamaxParts(line);
            if (!parts) return AmountRefusal(TrimView(line));
            addonCost = *parts;
        } else if (Take(line, "Your rebuys :")) {
            auto v = WholeCount(line);
            if (!v) return AmountRefusal(TrimView(line));
            r.rebuys = *v;
        } else if (Take(line, "Your addons :")) {
            auto v = WholeCount(line);
            if (!v) return AmountRefusal(TrimView(line));
            r.addons = *v;
        } else if (Take(line, "Registered players :")) {
            r.players = PlayerCount(line);
            if (!r.players) return AmountRefusal(TrimView(line));
        } else if (Take(line, "Tournament started ")) {
            if (auto refusal = ReadStart(line, r.start)) return *refusal;
        } else if (Take(line, "You played ")) {
            // "1h 11min 5s", "3min 40s"
            int64_t secs = 0;
            for (std::string_view piece : Split(line, ' ')) {
                if (piece.empty()) continue;
                std::string_view t = piece;
                auto v = TakeCount(t);
                if (!v) return AmountRefusal(line);
                if (t == "h")
                    secs += int64_t(*v) * 3600;
                else if (t == "min")
                    secs += int64_t(*v) * 60;
                else if (t == "s")
                    secs += *v;
                else
                    return AmountRefusal(line);
            }
            r.minutes = (secs + 30) / 60;
        } else if (Take(line, "You finished in ")) {
            auto place = TakeOrdinal(line);
            if (!place || !Take(line, " place")) {
                lastKnown = false;
                continue;
            }
            r.place = place;
            finished = true;
        } else if (Take(line, "You won ")) {
            // "50€", "15.50€ + Bounty 2.00€", "Ticket ...".
            for (std::string_view piece : Split(line, '+')) {
                if (Take(piece, "Bounty")) {
                    auto m = ReadMoney(piece);
                    if (!m) return AmountRefusal(TrimView(piece));
                    r.bounties += m->units;
                } else if (StartsWith(piece, "Ticket")) {
                    const size_t digit = piece.find_first_of("0123456789");
                    auto m = digit == std::string_view::npos ? std::nullopt : ReadMoney(piece.substr(digit));
                    if (m && !m->unit.empty())
                        r.ticket += m->units;
                    else
                        r.ticketWithoutValue = true;
                } else {
                    auto m = ReadMoney(piece);
                    if (!m) return AmountRefusal(piece);
                    r.cash += m->units;
                }
            }
        } else if (StartsWith(line, "Player :") || StartsWith(line, "Prizepool :") ||
                   StartsWith(line, "Mode :") || StartsWith(line, "Type :") || StartsWith(line, "Speed :") ||
                   StartsWith(line, "Flight ID :") || StartsWith(line, "Levels :") ||
                   StartsWith(line, "Total rebuys :") || StartsWith(line, "Total addons :")) {
        } else
            lastKnown = false;
    }
    if (!buyIn || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (LastLineCut(complete, lastKnown)) return SummaryRefusal{kCutShort};
    if (!finished) r.notFinished = true;
    // Rebuys and add-ons at their own prices, parted as the buy-in is.
    auto extra = [&](const std::vector<Money>& cost, int32_t count) {
        if (cost.empty() || count <= 0) return;
        Reading parts;
        SetParts(parts, cost, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee});
        // Held below 2^53 each, so that the sums of Finish cannot overflow; too large a total is refused
        // there.
        const __int128 buy = __int128(r.extraBuyIn) + __int128(parts.prizePart + parts.bountyPart) * count;
        const __int128 fee = __int128(r.extraRake) + __int128(parts.feePart) * count;
        r.extraBuyIn = int64_t(std::min<__int128>(buy, kMaxUnits + 1));
        r.extraRake = int64_t(std::min<__int128>(fee, kMaxUnits + 1));
    };
    extra(rebuyCost, r.rebuys);
    extra(addonCost, r.addons);
    return Finish(r);
}
} // namespace

namespace {
Result ReadLines(const std::vector<std::string_view>& lines, bool complete, const SummaryPlayers& players) {
    size_t first = 0;
    while (first < lines.size() && TrimView(lines[first]).empty())
        ++first;
    if (first == lines.size()) return SummaryRefusal{kEmpty};
    const std::string_view head = TrimView(lines[first]);
    auto numbered = [&](std::string_view prefix) {
        return StartsWith(head, prefix) && head.size() > prefix.size() && IsDigit(head[prefix.size()]);
    };
    if (numbered("Tournament #")) return ReadGGPoker(lines, first, complete);
    if (numbered("PokerStars Tournament #")) return ReadPokerStars(lines, first, complete, players);
    if (StartsWith(head, "Winamax Poker - Tournament summary :")) return ReadWinamax(lines, first, complete);
    return SummaryRefusal{kNotSummary};
}
} // namespace

std::variant<TournamentSummary, SummaryRefusal> ReadSummary(std::string_view bytes,
                                                            const SummaryPlayers& players) {
    const char* refusal = nullptr;
    std::string converted;
    auto text = DecodeText(bytes, converted, refusal);
    if (!text) return SummaryRefusal{refusal};
    std::vector<std::string_view> lines = SplitLines(*text);
    const bool complete = text->back() == '\n';
    Result result = ReadLines(lines, complete, players);
    // A last line broken off in the middle ("You received a total of $1,2") reads as a bad amount or
    // date; when the file reads without it, the file was cut short.
    if (auto* r = std::get_if<SummaryRefusal>(&result);
        r && !complete && r->reason != kCutShort && lines.size() > 1) {
        lines.pop_back();
        Result shorter = ReadLines(lines, true, players);
        auto* again = std::get_if<SummaryRefusal>(&shorter);
        if (!again || again->reason != r->reason) return SummaryRefusal{kCutShort};
    }
    return result;
}

EntryInput SummaryEntryInput(TournamentSummary summary) {
    EntryInput input;
    input.type = std::move(summary.type);
    input.buyInValue = std::move(summary.buyIn);
    input.buyInRake = std::move(summary.rake);
    input.currency = std::move(summary.currency);
    input.entrants = std::move(summary.entrants);
    input.itm = std::move(summary.placesPaid);
    input.placed = std::move(summary.place);
    input.prize = std::move(summary.prize);
    input.time = std::move(summary.minutes);
    input.remarks = std::move(summary.remark);
    input.date = summary.start;
    return input;
}

SummaryRead ReadSummaries(std::string_view bytes, const SummaryPlayers& players, std::string_view) {
    SummaryRead read;
    auto one = ReadSummary(bytes, players);
    if (auto* refusal = std::get_if<SummaryRefusal>(&one)) {
        read.notSummary = refusal->reason == "not a tournament summary";
        if (!read.notSummary) read.refused.push_back(std::move(*refusal));
    } else {
        read.tournaments.push_back(std::move(std::get<TournamentSummary>(one)));
    }
    return read;
}

std::string SummaryKey(const TournamentSummary& s) {
    size_t zeros = 0;
    while (zeros + 1 < s.number.size() && s.number[zeros] == '0') ++zeros;
    return (s.room.empty() ? std::string(SiteName(s.site)) : s.room) + " #" + s.number.substr(zeros);
}
