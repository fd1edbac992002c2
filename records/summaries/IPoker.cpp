// iPoker network: no summary of its own. The XML hand history's <session> opens with a <general>
// block that, for a tournament, holds its name, the player's place, buy-in and win; only that block
// is read.
#include "records/summaries/Site.h"
#include <QDateTime>
#include <QLocale>
#include <QXmlStreamReader>
#include <map>

namespace summaries {
namespace {

bool Owns(std::string_view text) {
    const std::string_view t = TrimView(text);
    return (StartsWith(t, "<?xml") || StartsWith(t, "<session")) &&
           t.substr(0, 4096).find("<session") != std::string_view::npos;
}

// The <general> block's elements, by name; an element inside one ("<br/>") is read as its text.
using General = std::map<std::string, std::string>;
enum class Found { General, NoSession, CutShort, Damaged };

Found ReadGeneral(std::string_view text, General& general, std::string& error) {
    QXmlStreamReader xml(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
    int depth = 0; // 1 inside <session>, 2 inside its <general>
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0 && xml.name() == QLatin1String("session"))
                depth = 1;
            else if (depth == 0)
                return Found::NoSession;
            else if (depth == 1 && xml.name() == QLatin1String("general"))
                depth = 2;
            else if (depth == 1)
                return Found::NoSession; // a session whose first part is not its <general>
            else {
                const std::string name = xml.name().toString().toStdString();
                general[name] =
                    xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
            }
        } else if (token == QXmlStreamReader::EndElement && depth == 2) {
            return Found::General; // the rest of the file is its hands
        }
    }
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError || !xml.hasError())
        return Found::CutShort;
    error = xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber());
    return Found::Damaged;
}

// "2025-01-11 20:00:05", "14/01/2025 21:30" (day first) or "04-Feb-2013 22:12".
std::optional<TDateTime> ReadStartDate(const std::string& s) {
    const QString text = QString::fromStdString(s).trimmed();
    for (const char* form : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "dd/MM/yyyy HH:mm:ss",
                             "dd/MM/yyyy HH:mm", "dd-MMM-yyyy HH:mm:ss", "dd-MMM-yyyy HH:mm"}) {
        const QDateTime at = QLocale::c().toDateTime(text, QLatin1String(form));
        if (at.isValid()) return TDateTime{at.date(), at.time()};
    }
    return std::nullopt;
}

std::string Number(const General& g) {
    auto code = g.find("tournamentcode");
    if (code != g.end() && WholeCount(code->second)) return std::string(TrimView(code->second));
    // "Evening Turbo $11, 88100001" and maybe a code after the number.
    auto table = g.find("tablename");
    if (table == g.end()) return {};
    const size_t comma = table->second.rfind(", ");
    if (comma == std::string::npos) return {};
    std::string_view rest = TrimView(std::string_view(table->second).substr(comma + 2));
    return TakeNumber(rest);
}

// A word of the site's own that ends some names: ten or more capitals and digits, both.
std::string WithoutCode(std::string name) {
    const size_t space = name.rfind(' ');
    if (space == std::string::npos) return name;
    const std::string_view last = std::string_view(name).substr(space + 1);
    const bool letters = last.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos;
    const bool digits = last.find_first_of("0123456789") != std::string_view::npos;
    if (last.size() >= 10 && letters && digits &&
        last.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string_view::npos)
        name.resize(space);
    return name;
}

// "€0,50 NLH Sprint": the buy-in written the European way, which the common rule for names does not read.
std::string WithoutEuropeanBuyIn(std::string_view name, int64_t total) {
    std::string out;
    for (std::string_view word : Split(name, ' ')) {
        auto m = ReadMoneyEitherForm(word);
        if (m && !m->unit.empty() && m->units == total && !ReadMoney(word)) continue;
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

const std::string& Get(const General& g, const char* key) {
    static const std::string none;
    auto it = g.find(key);
    return it == g.end() ? none : it->second;
}

std::optional<std::vector<Money>> Parts(std::string_view s) {
    std::vector<Money> parts;
    for (std::string_view p : Split(s, '+')) {
        auto m = ReadMoneyEitherForm(p);
        if (!m) return std::nullopt;
        parts.push_back(*m);
    }
    return parts;
}

Result ReadTournament(const General& g) {
    Reading r;
    r.site = SummarySite::IPoker;
    r.number = Number(g);
    r.room = Get(g, "site");
    r.name = WithoutCode(Get(g, "tournamentname"));
    r.game = Get(g, "gametype");
    if (!Get(g, "mode").empty() && Get(g, "mode") != "real") r.notMoney = true;

    const std::string& buyIn = Get(g, "buyin");
    auto parts = Parts(buyIn);
    if (!parts || !SetParts(r, *parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Fee, Part::Bounty}))
        return AmountRefusal(buyIn);
    const int64_t entry = r.prizePart + r.bountyPart + r.feePart;
    const std::string& total = Get(g, "totalbuyin");
    if (parts->size() == 1) {
        // "€0,50" with its parts in the total's brackets: "Iscriviti[ €0,46 + €0,10 N2EF ]".
        const size_t open = total.find('['), close = total.find(']');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            std::vector<Money> inner;
            for (std::string_view p :
                 Split(std::string_view(total).substr(open + 1, close - open - 1), '+')) {
                std::string_view amount = p.substr(0, p.find(' '));
                if (auto m = ReadMoneyEitherForm(amount)) inner.push_back(*m);
            }
            Reading split;
            if (inner.size() == 2 && inner[0].units + inner[1].units == entry &&
                SetParts(split, inner, {Part::Prize, Part::Fee}, {}))
                r.prizePart = split.prizePart, r.feePart = split.feePart;
        }
    } else if (auto paid = ReadMoneyEitherForm(total); paid && paid->units > entry) {
        r.extraBuyIn = paid->units - entry; // rebuys and add-ons, whose fee the file does not part
    }
    r.name = WithoutEuropeanBuyIn(r.name, entry);
    if (const std::string& code = Get(g, "currency"); IsCode(code) && code != "PLAY") r.unit = code;

    if (auto start = ReadStartDate(Get(g, "startdate")))
        r.start = start;
    else
        return DateRefusal(Get(g, "startdate"));
    // The player's time at the tables: "01:23"; "N/D" where the site does not say.
    std::string_view duration = Get(g, "duration");
    if (auto h = TakeCount(duration); h && Take(duration, ":"))
        if (auto m = WholeCount(duration)) r.minutes = int64_t(*h) * 60 + *m;

    const std::string& place = Get(g, "place");
    if (TrimView(place).empty()) {
        r.notFinished = true; // the tournament was still on when the file was written
        return Finish(r);
    }
    r.place = WholeCount(place);
    if (!r.place || *r.place == 0) return AmountRefusal(place);
    r.players = r.place; // the block gives no count of players: the place is the least there were
    const std::string& win = Get(g, "win");
    if (!TrimView(win).empty()) {
        if (auto m = ReadMoneyEitherForm(win))
            r.cash = m->units;
        else if (win.find("icket") != std::string::npos)
            r.ticketWithoutValue = true;
        else
            return AmountRefusal(win);
    }
    return Finish(r);
}

SummaryRead ReadFile(std::string_view text, std::string_view, const SummaryPlayers&) {
    SummaryRead read;
    General general;
    std::string error;
    switch (ReadGeneral(text, general, error)) {
    case Found::NoSession:
        read.notSummary = true;
        return read;
    case Found::CutShort:
        read.refused.push_back(SummaryRefusal{kCutShort});
        return read;
    case Found::Damaged:
        read.refused.push_back(SummaryRefusal{"a summary that does not read: " + error});
        return read;
    case Found::General:
        break;
    }
    // A cash game's hands, or a tournament's without its name: a hand history, passed over.
    if (general.find("tournamentname") == general.end() && general.find("tournamentcode") == general.end()) {
        read.notSummary = read.handHistory = true;
        return read;
    }
    if (Number(general).empty()) {
        read.refused.push_back(SummaryRefusal{kNotSummary});
        return read;
    }
    Hold(ReadTournament(general), read);
    return read;
}

} // namespace

extern const SiteReader IPoker{SummarySite::IPoker, "iPoker", nullptr, nullptr, nullptr, Owns, ReadFile};

} // namespace summaries
