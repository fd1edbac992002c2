#include "records/summaries/Common.h"
#include "platform/core/Convert.h"
#include <QString>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace summaries {
// The file's text is quoted in the program's code page, as every message is written.
SummaryRefusal AmountRefusal(std::string_view text) {
    return SummaryRefusal{"an amount that does not read: '" + ToAnsi(text) + "'"};
}
SummaryRefusal DateRefusal(std::string_view text) {
    return SummaryRefusal{"a date that does not exist: '" + ToAnsi(text) + "'"};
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
    // Stray control characters before the first line (a NUL or a SUB left by a copy) are passed over;
    // a text in UTF-16 or UTF-32 still holds zero bytes after them.
    while (!bytes.empty() && static_cast<unsigned char>(bytes[0]) < 0x20)
        bytes.remove_prefix(1);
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

void Lines::Iterator::Find() {
    if (at_ >= text_.size()) {
        at_ = end_ = next_ = text_.size();
        return;
    }
    end_ = at_;
    while (end_ < text_.size() && text_[end_] != '\n' && text_[end_] != '\r')
        ++end_;
    if (end_ == text_.size()) {
        next_ = end_;
        return;
    }
    next_ = end_ + (text_[end_] == '\r' && end_ + 1 < text_.size() && text_[end_ + 1] == '\n' ? 2 : 1);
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

std::optional<Money> ReadMoneyEitherForm(std::string_view s) {
    if (auto m = ReadMoney(s)) return m;
    // "4,50 €", "1.234,50 €": a comma before the last one or two digits is the decimal point, and
    // points before it group thousands.
    const std::string_view t = TrimView(s);
    const size_t comma = t.rfind(',');
    if (comma == std::string_view::npos) return std::nullopt;
    size_t decimals = 0;
    while (comma + 1 + decimals < t.size() && IsDigit(t[comma + 1 + decimals]))
        ++decimals;
    if (decimals == 0 || decimals > 2) return std::nullopt;
    std::string plain;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i < comma && t[i] == ',') return std::nullopt;
        if (i < comma && t[i] == '.') {
            if (i == 0 || !IsDigit(t[i - 1]) || i + 4 > comma ||
                t.substr(i + 1, 3).find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            continue;
        }
        plain += i == comma ? '.' : t[i];
    }
    return ReadMoney(plain);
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
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32)
            c = ' '; // a line break inside a name would break the data file's line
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

namespace {

// The zones the sites write after a stamp: a region where its summer time follows its own rules,
// else the offset the abbreviation itself names.
std::optional<QTimeZone> ZoneOf(std::string_view abbreviation) {
    struct Named {
        std::string_view abbreviation;
        const char* region; // nullptr: the fixed offset below
        int hours;
    };
    static constexpr Named zones[] = {
        {"ET", "America/New_York", 0}, {"CT", "America/Chicago", 0},
        {"MT", "America/Denver", 0},   {"PT", "America/Los_Angeles", 0},
        {"EST", nullptr, -5},          {"EDT", nullptr, -4},
        {"UTC", nullptr, 0},           {"GMT", nullptr, 0},
        {"WET", nullptr, 0},           {"WEST", nullptr, 1},
        {"BST", nullptr, 1},           {"CET", nullptr, 1},
        {"CEST", nullptr, 2},          {"EET", nullptr, 2},
        {"EEST", nullptr, 3},          {"MSK", nullptr, 3},
        {"BRT", nullptr, -3},          {"BRST", nullptr, -2},
        {"ART", nullptr, -3},          {"JST", nullptr, 9},
        {"KST", nullptr, 9},           {"HKT", nullptr, 8},
        {"AWST", nullptr, 8},          {"AEST", nullptr, 10},
        {"AEDT", nullptr, 11},         {"NZST", nullptr, 12},
        {"NZDT", nullptr, 13},
    };
    for (const Named& z : zones) {
        if (z.abbreviation != abbreviation) continue;
        if (!z.region) return QTimeZone(z.hours * 3600);
        QTimeZone zone(z.region);
        if (zone.isValid()) return zone;
        return std::nullopt;
    }
    return std::nullopt;
}

// "2025/05/15 11:03:33" or the older "2007/08/13 - 08:15:00" at the front of `t`, taken off it.
std::variant<std::monostate, QDateTime, SummaryRefusal> TakeWritten(std::string_view& t) {
    const std::string_view all = t;
    auto y = TakeCount(t);
    if (!y || !Take(t, "/")) return std::monostate{};
    auto mo = TakeCount(t);
    if (!mo || !Take(t, "/")) return std::monostate{};
    auto d = TakeCount(t);
    if (!d || !(Take(t, " - ") || Take(t, " "))) return std::monostate{};
    auto h = TakeCount(t);
    if (!h || !Take(t, ":")) return std::monostate{};
    auto mi = TakeCount(t);
    if (!mi || !Take(t, ":")) return std::monostate{};
    auto se = TakeCount(t);
    if (!se) return std::monostate{};
    const QDate date(*y, *mo, *d);
    const QTime time(*h, *mi, *se);
    if (!date.isValid() || !time.isValid()) return DateRefusal(all.substr(0, all.size() - t.size()));
    return QDateTime(date, time, Qt::UTC);
}

// The zone named after a stamp: " ET", " (ET)", " CET [2020/05/05 18:00:00 ET]" (the bracketed
// stamp is the site's own, in a zone the program knows).
std::optional<QDateTime> Zoned(QDateTime written, std::string_view rest) {
    rest = TrimView(rest);
    std::string_view abbreviation = rest.substr(0, rest.find_first_of(" [)"));
    if (Take(rest, "(")) abbreviation = rest.substr(0, rest.find(')'));
    const size_t open = rest.find('[');
    if (open != std::string_view::npos) {
        std::string_view bracket = rest.substr(open + 1);
        auto site = TakeWritten(bracket);
        if (auto* at = std::get_if<QDateTime>(&site)) {
            const size_t close = bracket.find(']');
            if (close != std::string_view::npos)
                if (auto zone = ZoneOf(TrimView(bracket.substr(0, close))))
                    return QDateTime(at->date(), at->time(), *zone);
        }
    }
    if (auto zone = ZoneOf(abbreviation)) return QDateTime(written.date(), written.time(), *zone);
    return std::nullopt;
}

} // namespace

std::variant<std::monostate, Stamp, SummaryRefusal> ReadStamp(std::string_view s) {
    std::string_view t = TrimView(s);
    Take(t, "- ");
    auto written = TakeWritten(t);
    if (auto* refusal = std::get_if<SummaryRefusal>(&written)) return *refusal;
    auto* at = std::get_if<QDateTime>(&written);
    if (!at) return std::monostate{};
    Stamp stamp;
    stamp.at = TDateTime{at->date(), at->time()};
    stamp.instant = *at;
    if (auto zoned = Zoned(*at, t)) {
        const QDateTime local = zoned->toTimeZone(QTimeZone::systemTimeZone());
        stamp.at = TDateTime{local.date(), local.time()};
        stamp.instant = zoned->toUTC();
        stamp.zoned = true;
    }
    return stamp;
}

int64_t MinutesBetween(const Stamp& from, const Stamp& to) {
    QDateTime a = from.instant, b = to.instant;
    if (from.zoned != to.zoned) // one zone not known: the times as written
        a = QDateTime(from.instant.date(), from.instant.time(), Qt::UTC),
        b = QDateTime(to.instant.date(), to.instant.time(), Qt::UTC);
    const qint64 secs = a.secsTo(b);
    return secs > 0 ? (secs + 30) / 60 : 0;
}

// The tournament's start, which every summary gives: a line whose time stamp does not read is refused.
std::optional<SummaryRefusal> ReadStart(std::string_view line, Reading& r) {
    auto st = ReadStamp(line);
    if (auto* refusal = std::get_if<SummaryRefusal>(&st)) return *refusal;
    if (auto* stamp = std::get_if<Stamp>(&st)) {
        r.start = stamp->at;
        r.startStamp = *stamp;
        return std::nullopt;
    }
    return DateRefusal(line);
}

std::optional<AnsiString> Currency(const Reading& r) {
    return CurrencyOf(r.unit);
}

void Hold(Result result, SummaryRead& read) {
    if (auto* s = std::get_if<TournamentSummary>(&result))
        read.tournaments.push_back(std::move(*s));
    else
        read.refused.push_back(std::get<SummaryRefusal>(std::move(result)));
}

Result Finish(Reading& r) {
    // The number leads the remark and tells tournaments apart: digits, or no tournament at all.
    if (r.number.empty() || r.number.find_first_not_of("0123456789") != std::string::npos)
        return SummaryRefusal{kNotSummary};
    // Bounds far above any real tournament, so that a hostile file cannot make a absurd entry.
    if (r.number.size() > 20) return AmountRefusal(r.number);
    for (int32_t count : {r.entries - 1, r.rebuys, r.addons})
        if (count > 10000) return AmountRefusal(std::to_string(count));
    if (r.minutes > 100000) return AmountRefusal(std::to_string(r.minutes) + " minutes");
    TournamentSummary s;
    s.site = r.site;
    s.number = r.number;
    s.room = ToAnsi(r.room); // as the remark writes it, so that the key leads the remark
    auto currency = Currency(r);
    if (r.notMoney || !currency) {
        s.outcome = TournamentSummary::Outcome::NotMoney;
        return s;
    }
    if (r.notFinished || !r.place) {
        s.outcome = TournamentSummary::Outcome::NotFinished;
        return s;
    }
    if (*r.place == 0) return SummaryRefusal{"a place of 0"};
    if (r.players.value_or(0) == 0) return SummaryRefusal{"0 players"};
    if (*r.place > *r.players)
        return SummaryRefusal{"place " + std::to_string(*r.place) + " in a field of " +
                              std::to_string(*r.players)};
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
    s.entrants = std::to_string(*r.players);
    // Where the file does not list the paid places: the player's place when a place prize or a ticket
    // came, else none; so a tournament is never counted in the money when it was not.
    int32_t paid = 0;
    if (r.placesPaid)
        paid = *r.placesPaid;
    else if (r.ticket > 0 || r.ticketWithoutValue)
        paid = *r.place;
    else if (r.bountiesApart || r.bountyPart == 0) {
        if (r.cash > 0) paid = *r.place;
    } else if (*r.place == 1 || r.cash > 0) {
        // A file that gives one amount for the place prize and the bounties: the winner is in the
        // money; so is an amount within the top tenth of the field (bounty tournaments pay more than
        // a tenth), or more than every bounty of the tournament together could be.
        const int64_t allBounties = r.bountyPart * std::max<int64_t>(*r.players, 1);
        const bool topTenth = int64_t(*r.place) * 10 <= int64_t(*r.players) + 9;
        if (*r.place == 1 || topTenth || r.cash > allBounties) paid = *r.place;
    }
    s.placesPaid = std::to_string(paid);
    s.place = std::to_string(*r.place);
    s.prize = AmountText(int64_t(prize));
    s.minutes = std::to_string(r.minutes);

    s.remark = SummaryKey(s);
    auto add = [&](const std::string& extra) { s.remark += "; " + extra; };
    if (r.entries > 1) add(std::to_string(r.entries) + " entries");
    if (r.rebuys > 0) add(std::to_string(r.rebuys) + (r.rebuys == 1 ? " rebuy" : " rebuys"));
    if (r.addons > 0) add(std::to_string(r.addons) + (r.addons == 1 ? " add-on" : " add-ons"));
    if (r.enteredWithTicket) add("entered with a ticket");
    if (r.bounties > 0) add("bounties " + FixedText(r.bounties));
    if (r.ticket > 0)
        add("ticket " + FixedText(r.ticket));
    else if (r.ticketWithoutValue)
        add("ticket (no value in the file)");
    return s;
}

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

// The tournament's number at the start of a heading's rest, taken off it.
std::string TakeNumber(std::string_view& head) {
    size_t n = 0;
    while (n < head.size() && IsDigit(head[n]))
        ++n;
    std::string number(head.substr(0, n));
    head.remove_prefix(n);
    return number;
}

} // namespace summaries
