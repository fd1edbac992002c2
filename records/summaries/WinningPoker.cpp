// Winning Poker Network (Americas Cardroom and its skins): one JSON file per tournament, extension
// ".ots", in the published Open Tournament Summary form.
#include "platform/core/Convert.h"
#include "records/summaries/Site.h"
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace summaries {
namespace {

bool Owns(std::string_view text) {
    // The trimmed text must open with "{" and name one of the two keys; any other JSON is left to
    // the other sites.
    const std::string_view t = TrimView(text);
    return !t.empty() && t.front() == '{' &&
           (t.find("\"tournament_number\"") != std::string_view::npos ||
            t.find("\"spec_version\"") != std::string_view::npos);
}

std::string Text(const QJsonValue& v) {
    // Strings stay as written, numbers get two decimals (3.3 gives "3.30"), and anything else is
    // empty.
    if (v.isString()) return v.toString().toStdString();
    if (v.isDouble()) return FormatFixed(v.toDouble(), 2);
    return {};
}

// An amount as the file writes it: a JSON number, or a string of one ("3.30"). Absent: nothing;
// present and not an amount: the refusal.
std::variant<std::monostate, int64_t, SummaryRefusal> Amount(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::monostate{};
    // A number must be at least zero and, once scaled, below kMaxUnits; it is rounded to the
    // nearest unit. A bool, a negative number or an unreadable string falls through to the
    // refusal, which names the key and the value.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d >= 0 && d * kScale < double(kMaxUnits)) return int64_t(std::llround(d * kScale));
    } else if (v.isString()) {
        if (auto m = ReadMoney(v.toString().toStdString())) return m->units;
    }
    return AmountRefusal(std::string(key) + ": " + Text(v));
}

std::optional<int32_t> Count(const QJsonValue& v) {
    // A whole number from 0 up to just under 1e9, or a string WholeCount reads; 2.5, -1 and true
    // give nothing.
    if (v.isDouble() && v.toDouble() >= 0 && v.toDouble() < 1e9 && v.toDouble() == std::floor(v.toDouble()))
        return int32_t(v.toDouble());
    if (v.isString()) return WholeCount(v.toString().toStdString());
    return std::nullopt;
}

// "T#36074377", "36074377" or the number itself: the digits.
std::string TournamentNumber(const QJsonValue& v) {
    // A JSON number must be whole, from 0 up to under 1e15, or the result is empty.
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d >= 0 && d < 1e15 && d == std::floor(d) ? std::to_string(int64_t(d)) : std::string();
    }
    const std::string text = Text(v);
    std::string_view s = TrimView(text);
    // Only what follows the last "#" is kept: "T#36074377" gives "36074377"; anything left that is
    // not all digits gives empty.
    if (const size_t hash = s.rfind('#'); hash != std::string_view::npos) s.remove_prefix(hash + 1);
    const std::string digits(s);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos ? digits
                                                                                          : std::string();
}

// Some clients leave the buy-in out of the JSON and write it at the end of the file's name:
// "Night Owl NL Hold'em $3.00 + $0.30.ots". The name before it, and the parts.
struct NamedBuyIn {
    std::string name;
    std::vector<Money> parts;
};
// Walks the name word by word; at the first word that starts with a currency sign and reads as
// money, everything from it on must split at "+" into one to three amounts with units. For "Night
// Owl NL Hold'em $3.00 + $0.30" that gives the name "Night Owl NL Hold'em" and parts $3.00 and
// $0.30. If that fails the search goes on from the next word; if none holds, the whole name is
// kept with no parts.
NamedBuyIn FromFileName(std::string_view fileName) {
    if (EndsWith(fileName, ".ots")) fileName.remove_suffix(4);
    NamedBuyIn out;
    // The parts run from the first word with a currency sign whose rest is amounts and "+".
    size_t i = 0;
    while (i < fileName.size()) {
        const size_t end = std::min(fileName.find(' ', i), fileName.size());
        std::string_view word = fileName.substr(i, end - i);
        std::string_view sign = word;
        if (TakeSign(sign) && ReadMoney(word)) {
            std::vector<Money> parts;
            bool all = true;
            for (std::string_view p : Split(fileName.substr(i), '+')) {
                auto m = ReadMoney(p);
                if (!m || m->unit.empty()) {
                    all = false;
                    break;
                }
                parts.push_back(*m);
            }
            if (all && parts.size() <= 3) {
                out.name = TrimView(fileName.substr(0, i));
                out.parts = std::move(parts);
                return out;
            }
        }
        // At the last word end is the name's size, so i passes it and the loop stops.
        i = end + 1;
    }
    out.name = TrimView(fileName);
    return out;
}

bool SameName(const QString& a, const std::string& b) {
    return a.compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

Result ReadOts(const QJsonObject& o, std::string_view fileName, const SummaryPlayers& players) {
    Reading r;
    r.site = SummarySite::WinningPokerNetwork;
    r.number = TournamentNumber(o.value(QLatin1String("tournament_number")));
    // Without a readable tournament number the JSON is not taken as a summary.
    if (r.number.empty()) return SummaryRefusal{kNotSummary};
    r.room = Text(o.value(QLatin1String("site_name")));
    r.name = Text(o.value(QLatin1String("tournament_name")));
    r.game = "Poker";

    const NamedBuyIn named = FromFileName(fileName);
    // The tournament's name comes from the file's name only when the JSON has none.
    if (r.name.empty()) r.name = named.name;
    std::string code = Text(o.value(QLatin1String("currency")));
    // Play money, in today's files and in older ones.
    if (code == "XPM" || code == "PPC") r.notMoney = true;

    // Each key fills the part in the same place; any one of them present makes the JSON the
    // buy-in's source, and the file name's parts are then ignored.
    int64_t* const parts[] = {&r.prizePart, &r.feePart, &r.bountyPart};
    const char* const keys[] = {"buyin_amount", "fee_amount", "bounty_fee_amount"};
    bool inJson = false;
    for (int k = 0; k < 3; ++k) {
        auto v = Amount(o, keys[k]);
        if (auto* refusal = std::get_if<SummaryRefusal>(&v)) return *refusal;
        if (auto* units = std::get_if<int64_t>(&v)) *parts[k] = *units, inJson = true;
    }
    if (!inJson && named.parts.empty()) return SummaryRefusal{"no buy-in in the file or its name"};
    if (!inJson) {
        SetParts(r, named.parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee});
        // With the parts from the file's name, its currency sign stands in for a missing currency
        // code.
        if (code.empty()) code = r.unit;
    }
    // The network plays in dollars: a file that names no currency is in them.
    r.unit = code.empty() ? "USD" : code;

    const QString start = o.value(QLatin1String("start_date_utc")).toString();
    const QDateTime started = QDateTime::fromString(start, Qt::ISODate);
    // A missing start is taken as a file cut short; a start that is there but does not read is
    // refused as a date.
    if (!started.isValid())
        return start.isEmpty() ? SummaryRefusal{kCutShort} : DateRefusal(start.toStdString());
    // The UTC start is held in local time.
    const QDateTime local = started.toLocalTime();
    r.start = TDateTime{local.date(), local.time()};
    const QDateTime ended =
        QDateTime::fromString(o.value(QLatin1String("end_date_utc")).toString(), Qt::ISODate);
    // The time played is kept only when the end is after the start, rounded to the nearest minute.
    if (ended.isValid() && ended > started) r.minutes = (started.secsTo(ended) + 30) / 60;

    // The player: the file's hero, else the screen names given for the network.
    std::vector<std::string> names = players.Of(r.site);
    const std::string hero = Text(o.value(QLatin1String("hero_player_name")));
    // The file's hero replaces the given screen names, so only the hero's entries are read.
    if (!hero.empty()) names = {hero};
    const QJsonArray finishes = o.value(QLatin1String("tournament_finishes_and_winnings")).toArray();
    int32_t entries = 0;
    // Every finish line whose player matches counts as an entry of the player.
    for (const QJsonValue& f : finishes) {
        const QJsonObject line = f.toObject();
        const QString who = line.value(QLatin1String("player_name")).toString();
        if (!std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(who, n); }))
            continue;
        ++entries;
        const auto position = Count(line.value(QLatin1String("finish_position")));
        // An entry still playing, with no position, or with position 0 marks the player as not
        // finished.
        if (line.value(QLatin1String("still_playing")).toBool() || !position || *position == 0)
            r.notFinished = true;
        else if (!r.place || *position < *r.place)
            r.place = position; // the best place of the player's entries
        // Prize and ticket value are summed over all the player's entries; an unreadable amount
        // refuses the file.
        for (auto [key, sum] : {std::pair{"prize", &r.cash}, std::pair{"ticket_value", &r.ticket}}) {
            auto v = Amount(line, key);
            if (auto* refusal = std::get_if<SummaryRefusal>(&v)) return *refusal;
            if (auto* units = std::get_if<int64_t>(&v)) *sum += *units;
        }
    }
    // No entry found: without any names to look for, the player must give one; with names, none
    // was in the file.
    if (entries == 0 && names.empty())
        return SummaryRefusal{"Winning Poker Network: give your screen name (this file does not name you)"};
    if (entries == 0) return SummaryRefusal{"the player's screen name is not in the file"};
    r.entries = entries;
    if (r.notFinished) r.place.reset(); // one entry still plays: the tournament is not over for the player

    r.players = Count(o.value(QLatin1String("player_count")));
    // Without a player count, the number of finish lines stands in, held within int32_t.
    if (!r.players) r.players = int32_t(std::min<qsizetype>(finishes.size(), INT32_MAX));

    // Rebuys and add-ons at their own prices, all in the prize pool.
    for (const QJsonValue& v : o.value(QLatin1String("tournament_rebuys")).toArray()) {
        const QJsonObject line = v.toObject();
        const QString who = line.value(QLatin1String("player_name")).toString();
        if (!std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(who, n); }))
            continue;
        r.rebuys += Count(line.value(QLatin1String("rebuys"))).value_or(0);
        r.addons += Count(line.value(QLatin1String("addons"))).value_or(0);
    }
    // Each price times its count goes whole into the extra buy-in, none to the rake, held at
    // kMaxUnits + 1 as in the other readers.
    for (auto [key, count] : {std::pair{"rebuy_cost", r.rebuys}, std::pair{"addon_cost", r.addons}}) {
        auto v = Amount(o, key);
        if (auto* refusal = std::get_if<SummaryRefusal>(&v)) return *refusal;
        if (auto* units = std::get_if<int64_t>(&v); units && count > 0)
            r.extraBuyIn =
                int64_t(std::min<__int128>(__int128(r.extraBuyIn) + __int128(*units) * count, kMaxUnits + 1));
    }
    return Finish(r);
}

SummaryRead ReadFile(std::string_view text, std::string_view fileName, const SummaryPlayers& players) {
    SummaryRead read;
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        // Broken off: the error stands at the end of what is there.
        const size_t used = text.find_last_not_of(" \t\r\n") + 1;
        // An error at or past the last written character, or an unclosed object, array or string,
        // means a file broken off; any other error is refused with Qt's message and offset.
        const bool cut = size_t(error.offset) + 1 >= used ||
                         error.error == QJsonParseError::UnterminatedObject ||
                         error.error == QJsonParseError::UnterminatedArray ||
                         error.error == QJsonParseError::UnterminatedString;
        read.refused.push_back(
            SummaryRefusal{cut ? kCutShort
                               : "a summary that does not read: " + error.errorString().toStdString() +
                                     " at character " + std::to_string(error.offset)});
        return read;
    }
    // Valid JSON that is not an object, such as an array, is not a summary.
    if (!doc.isObject()) {
        read.notSummary = true;
        return read;
    }
    Hold(ReadOts(doc.object(), fileName, players), read);
    return read;
}

} // namespace

// With no Heads or Read, this site is found only through Owns and read whole by ReadFile; a
// refused tournament is named without Number.
extern const SiteReader WinningPoker{
    SummarySite::WinningPokerNetwork, "Winning Poker Network", nullptr, nullptr, nullptr, Owns, ReadFile};

} // namespace summaries
