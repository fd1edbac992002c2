/*
 * Turns gathered summary files into entries to add, rows to update and counts of what was skipped,
 * then writes them into the master table. Read feeds GatherSummaryFiles, whose sinks call
 * ReadFiles and Refuse; Take turns each tournament into a Tournament with a rank and a prepared
 * entry. Settle runs lazily through Settled whenever settled_ is false. It keeps one read per key,
 * checks it against the remark keys in here_ and the fingerprints in imported_, and fills outcome_
 * and entries_. Summary, StatusText and ToAdd only report that result. Commit applies it, records
 * the fingerprints and clears everything read.
 */
#include "records/SummaryImport.h"
#include "platform/core/Exception.h"
#include "records/DataFiles.h"
#include "records/EntryHistory.h"
#include <algorithm>

namespace {
AnsiString Tournaments(int n) {
    return n == 1 ? "1 tournament" : Grouped(n) + " tournaments";
}

// A file as the summary names it: its own name, or the archive's name with the member's.
AnsiString ShownSource(const std::string& source) {
    // Folder sources also use ": ", so only a ": " that directly follows ".zip" (in any case)
    // marks where the archive's member begins.
    size_t member = std::string::npos;
    for (size_t at = source.find(": "); at != std::string::npos; at = source.find(": ", at + 1)) {
        if (at >= 4) {
            std::string ext = source.substr(at - 4, 4);
            for (char& c : ext)
                c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (ext == ".zip") {
                member = at;
                break;
            }
        }
    }
    const std::string file = source.substr(0, member);
    const size_t slash = file.find_last_of('/');
    // "Downloads/stars: 2019/TS.txt" has no archive, so it shows as "TS.txt". "Downloads/gg.ZIP:
    // 2019/GG1.txt" shows as "gg.ZIP: 2019/GG1.txt". A file part ending in '/' is kept whole.
    std::string shown =
        slash == std::string::npos || slash + 1 == file.size() ? file : file.substr(slash + 1);
    if (member != std::string::npos) shown += source.substr(member);
    return SourceText(shown);
}

// The file's name without its folders or the archive that holds it.
std::string_view FileName(std::string_view source) {
    // Cuts at the last '/' or ':', then drops the space that follows ": ". For example, "gg.zip:
    // 2019/GG1.txt" gives "GG1.txt".
    const size_t cut = source.find_last_of("/:");
    source = cut == std::string_view::npos ? source : source.substr(cut + 1);
    while (!source.empty() && source.front() == ' ')
        source.remove_prefix(1);
    return source;
}

// An entry at `row` of a table of its own, record and all, as undo holds entries.
void PutEntry(TStringGrid& table, int row, const BuiltEntry& built) {
    std::string_view texts[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        texts[c] = built.texts[c];
    table.SetRowTexts(row, texts);
    // The row carries amounts and counts in a record at column 0, as master rows do, so the held
    // table can stand in for them.
    auto* record = new EntryRecord;
    record->amounts = built.amounts;
    record->counts = built.counts;
    table.SetObject(0, row, record);
}

// True when a nonzero digit appears: "0.00" and "" give no prize, "0,50" does.
bool GivesPrize(std::string_view prize) {
    return std::any_of(prize.begin(), prize.end(), [](char c) { return c >= '1' && c <= '9'; });
}
} // namespace

SummaryImport::SummaryImport(const TStringGrid& master, SummaryImportOptions options, std::string dataFolder)
    : master_(master), options_(std::move(options)), dataFolder_(std::move(dataFolder)) {
    // Maps each remark key to its row. For a key in two remarks, emplace keeps the first row.
    for (int row = 1; row <= EntryCount(master); ++row) {
        std::string key = SummaryKeyOfRemark(master.Cell(ColRemarks, row));
        if (!key.empty()) here_.emplace(std::move(key), row);
    }
    // Without a data folder the list is neither loaded nor saved.
    if (!dataFolder_.empty()) imported_.Load(dataFolder_, master);
}

SummaryImport::~SummaryImport() = default;

void SummaryImport::Read(const std::vector<std::string>& paths, const SummaryFileLimits& limits) {
    // EFileError for a missing path comes out of here. Files handed to the sinks before it stay
    // recorded.
    GatherSummaryFiles(
        paths, [this](const std::vector<SummaryFile>& files) { ReadFiles(files); },
        [this](const std::string& source, const AnsiString& reason) { Refuse(source, reason); }, limits);
}

void SummaryImport::Refuse(const std::string& source, const AnsiString& reason) {
    refused_.push_back({EntrySource{source, 0}, reason});
    // Any new input clears settled_, so the next report settles again.
    settled_ = false;
}

void SummaryImport::SetAgain(bool again) {
    options_.again = again;
    settled_ = false;
}

void SummaryImport::ReadFiles(const std::vector<SummaryFile>& files) {
    for (const SummaryFile& file : files) {
        const std::string_view name = FileName(file.source);
        SummaryRead read = ReadSummaries(file.bytes, options_.players, name);
        // A file that is not a summary is only counted when it was found in a folder or archive,
        // or when options_.inFolder is set. Otherwise it is refused.
        if (read.notSummary && (!file.named || options_.inFolder)) {
            // A client's folder holds its hand histories beside the summaries.
            ++passedOver_;
            handHistories_ += read.handHistory;
            continue;
        }
        if (read.notSummary && read.refused.empty()) Refuse(file.source, "not a tournament summary");
        for (SummaryRefusal& refusal : read.refused)
            Refuse(file.source, refusal.reason);
        // Refused tournaments count too: a file with one readable and one refused tournament still
        // prefixes its messages with the tournament number.
        const size_t count = read.tournaments.size() + read.refused.size();
        for (TournamentSummary& summary : read.tournaments)
            Take(file.source, name, std::move(summary), count);
    }
    settled_ = false;
}

void SummaryImport::Take(const std::string& source, std::string_view, TournamentSummary summary,
                         size_t count) {
    Tournament t;
    t.source = source;
    t.key = SummaryKey(summary);
    t.site = summary.room.empty() ? SiteName(summary.site) : summary.room;
    t.outcome = summary.outcome;
    if (count > 1) t.where = "tournament #" + summary.number + ": ";
    // Ranks reads of one tournament: finished gives 4, a place 1, a prize 1. For example,
    // finished, placed "12", prize "0.00" gives 5; not finished with a place gives 1.
    t.rank = (summary.outcome == TournamentSummary::Outcome::Finished ? 4 : 0) +
             (TrimView(summary.place).empty() ? 0 : 1) + (GivesPrize(summary.prize) ? 1 : 0);
    if (summary.outcome == TournamentSummary::Outcome::Finished) {
        EntryInput input = SummaryEntryInput(std::move(summary));
        if (!options_.type.empty()) input.type = options_.type;
        // The prepared entry holds either a built entry or a refusal; only finished tournaments
        // have one.
        t.entry = PrepareEntry(input);
    }
    tournaments_.push_back(std::move(t));
}

const SummaryImport::Outcome& SummaryImport::Settled() const {
    if (!settled_) Settle();
    return outcome_;
}

const EntryImport& SummaryImport::Entries() const {
    Settled();
    return entries_;
}

void SummaryImport::Settle() const {
    // Rebuilt from scratch each time, so calling it again with the same input gives the same
    // outcome.
    outcome_ = Outcome();
    entries_.Clear();
    entries_.MatchWith(master_);
    entries_.SetDateOrder(true);
    for (const ImportRefusal& refusal : refused_)
        entries_.Refuse(refusal.source, refusal.reason);

    // One read of each tournament: the finished one, else the one that gives a place and a prize,
    // else the first.
    std::unordered_map<std::string_view, size_t> kept;
    // Two reads agree when outcome, refusal text and every column but the remarks match.
    const auto sameResult = [](const Tournament& a, const Tournament& b) {
        if (a.outcome != b.outcome || a.entry.built.has_value() != b.entry.built.has_value()) return false;
        if (!a.entry.built) return a.entry.refusal == b.entry.refusal;
        // The remark repeats the number as the file writes it.
        for (int c = 0; c < kColumnCount; ++c)
            if (c != ColRemarks && a.entry.built->texts[c] != b.entry.built->texts[c]) return false;
        return true;
    };
    for (size_t i = 0; i < tournaments_.size(); ++i) {
        // kept maps a key to the index of the read kept; its views point into tournaments_, which
        // Settle does not change. Read 0 at rank 4 and read 3 at rank 6 with different results
        // keep read 3 and add "kept B, left A". At equal ranks the earlier read stays.
        const auto [at, first] = kept.emplace(tournaments_[i].key, i);
        if (first) continue;
        const Tournament &old = tournaments_[at->second], &now = tournaments_[i];
        if (sameResult(old, now)) {
            ++outcome_.twice;
            continue;
        }
        const bool better = now.rank > old.rank;
        outcome_.differing.push_back("kept " + ShownSource(better ? now.source : old.source) + ", left " +
                                     ShownSource(better ? old.source : now.source));
        if (better) at->second = i;
    }

    // A second pass in file order looks only at the kept read of each key.
    for (size_t i = 0; i < tournaments_.size(); ++i) {
        const Tournament& t = tournaments_[i];
        if (kept.at(t.key) != i) continue;
        switch (t.outcome) {
        case TournamentSummary::Outcome::NotMoney:
            ++outcome_.notMoney;
            continue;
        case TournamentSummary::Outcome::NotFinished:
            ++outcome_.notFinished;
            continue;
        case TournamentSummary::Outcome::Finished:
            break;
        }
        // The fingerprint of what this import made for the key, or null when it made nothing.
        const uint64_t* made = imported_.Find(t.key);
        if (const auto here = here_.find(t.key); here != here_.end()) {
            const int row = here->second;
            // An entry as this import made it, which a fuller summary now tells otherwise.
            // Never back to less: an earlier part of a file read again leaves the fuller entry.
            const int rank = 4 + (TrimView(master_.Cell(ColPlaced, row)).empty() ? 0 : 1) +
                             (RecordOf(master_, row)->amounts.prize > 0 ? 1 : 0);
            // Updates only a row this import made and nobody has changed since (fingerprints
            // equal), with a built entry of no lower rank that differs. A row made at rank 4 and
            // read again at rank 6 is updated; a row the player edited counts as already here.
            if (made && t.entry.built && t.rank >= rank && *made == EntryFingerprint(master_, row) &&
                *made != EntryFingerprint(*t.entry.built)) {
                outcome_.updates.emplace_back(row, i);
                continue;
            }
            ++outcome_.alreadyHere;
            // At most three examples are kept for the summary line; the count goes on.
            if (outcome_.alreadyHereEntries.size() < 3)
                outcome_.alreadyHereEntries.push_back(t.key + " in the entry of " +
                                                      master_.Cells(ColDate, row) + " \"" +
                                                      master_.Cells(ColRemarks, row) + "\"");
            continue;
        }
        // Made before but no longer in the table means it was deleted; it comes back only with
        // options_.again.
        if (made && !options_.again) {
            ++outcome_.deleted;
            continue;
        }
        if (!t.entry.built) {
            entries_.Refuse(EntrySource{t.source, 0}, t.where + t.entry.refusal);
            continue;
        }
        // Index k of entries_, sites and accepted stays the same, as ToAdd and Commit look up
        // entries_.Matches(k) by it.
        entries_.Add(*t.entry.built);
        outcome_.sites.push_back(t.site);
        outcome_.accepted.push_back(i);
    }
    settled_ = true;
}

int SummaryImport::ToAdd(const std::string& site, bool includeMatching) const {
    const Outcome& o = Settled();
    int n = 0;
    for (size_t i = 0; i < o.sites.size(); ++i)
        if (o.sites[i] == site && (includeMatching || !entries_.Matches(int(i)))) ++n;
    return n;
}

namespace {
// The sites in the order they first come, each once.
std::vector<std::string> SitesOf(const std::vector<std::string>& sites) {
    std::vector<std::string> order;
    for (const std::string& site : sites)
        if (std::find(order.begin(), order.end(), site) == order.end()) order.push_back(site);
    return order;
}
} // namespace

AnsiString SummaryImport::RefusalLine(const ImportRefusal& refusal) {
    // The path as the player named it and the path below it: two files of one name stay apart.
    return SourceText(refusal.source.file) + ": " + refusal.reason;
}

AnsiString SummaryImport::Summary(bool includeMatching) const {
    const Outcome& o = Settled();
    std::vector<AnsiString> lines;
    const int add = ToAdd(includeMatching);
    lines.push_back(add == 0   ? "No entries to add."
                    : add == 1 ? "1 entry to add:"
                               : Grouped(add) + " entries to add:");
    for (const std::string& site : SitesOf(o.sites))
        if (const int n = ToAdd(site, includeMatching); n > 0)
            lines.push_back("  " + Grouped(n) + " from " + site);
    if (!o.updates.empty())
        lines.push_back(Tournaments(int(o.updates.size())) + " to update from a fuller summary.");
    const std::pair<int, const char*> skipped[] = {{o.alreadyHere, "already here"},
                                                   {o.deleted, "deleted here before"},
                                                   {o.twice, "found twice in these files"},
                                                   {o.notFinished, "not finished yet"},
                                                   {o.notMoney, "not played for money"}};
    for (const auto& [count, why] : skipped) {
        if (count == 0) continue;
        AnsiString line = Tournaments(count) + " skipped: " + why;
        // Only "already here" lists its examples, ending with "; ..." when more were counted than
        // kept.
        if (why == skipped[0].second) {
            line += " (";
            for (size_t i = 0; i < o.alreadyHereEntries.size(); ++i)
                line += (i > 0 ? "; " : "") + o.alreadyHereEntries[i];
            if (count > int(o.alreadyHereEntries.size())) line += "; ...";
            line += ")";
        }
        lines.push_back(line + ".");
    }
    for (const AnsiString& differing : o.differing)
        lines.push_back("1 tournament found twice with different results: " + differing + ".");
    if (passedOver_ > 0) {
        // When every file passed over was a hand history, it says so; otherwise it says they were
        // not summaries.
        lines.push_back(passedOver_ == handHistories_
                            ? Grouped(passedOver_) +
                                  (passedOver_ == 1 ? " hand history" : " hand histories") + " passed over."
                            : Grouped(passedOver_) + (passedOver_ == 1 ? " file" : " files") +
                                  " passed over: not tournament summaries.");
    }
    // Counts both the files refused and the tournaments whose entries were refused.
    const size_t refused = entries_.Refused().size();
    if (refused > 0)
        lines.push_back(refused == 1 ? AnsiString("1 file refused:")
                                     : Grouped(int64_t(refused)) + " files refused:");
    if (const int matching = entries_.MatchingCount(); matching > 0) {
        lines.push_back((matching == 1 ? AnsiString("1 tournament matches an entry already here")
                                       : Grouped(matching) + " tournaments match entries already here") +
                        " (same date, type, buy-in, place and prize) and will be " +
                        (includeMatching ? "added too." : "skipped."));
    }
    AnsiString text;
    for (const AnsiString& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

AnsiString SummaryImport::StatusText(bool includeMatching) const {
    const Outcome& o = Settled();
    AnsiString text;
    if (const int add = ToAdd(includeMatching); add > 0) text = "Imported " + Tournaments(add);
    const std::vector<std::string> sites = SitesOf(o.sites);
    // A site is named only when all additions come from one site; updates follow the same rule.
    if (sites.size() == 1 && !text.empty()) text += " from " + sites[0];
    if (!o.updates.empty()) {
        std::vector<std::string> updated;
        for (const auto& [row, i] : o.updates)
            updated.push_back(tournaments_[i].site);
        updated = SitesOf(updated);
        if (!text.empty()) text += "; ";
        text += "Updated " + Tournaments(int(o.updates.size()));
        if (updated.size() == 1) text += " from " + updated[0];
    }
    for (const ImportRefusal& refusal : entries_.Refused()) {
        if (!text.empty()) text += "; ";
        text += "Not imported: " + RefusalLine(refusal);
    }
    return text;
}

int SummaryImport::Commit(TStringGrid& master, DataFiles& files, bool includeMatching, bool allOrNothing,
                          const std::function<void()>& changed) {
    Settled();
    updatedRows_.clear();
    replaced_.reset();
    // With allOrNothing, a single refusal adds nothing and leaves what was read in place for
    // another try.
    if (allOrNothing && !entries_.Refused().empty()) return 0;
    // The list names what this import made of each tournament, once the pair holds it.
    std::vector<std::pair<std::string, uint64_t>> made;
    if (!outcome_.updates.empty()) {
        auto held = std::make_unique<TStringGrid>(kColumnCount, int(outcome_.updates.size()));
        // Sorted by row, so held row k goes with the k-th ascending master row.
        std::sort(outcome_.updates.begin(), outcome_.updates.end());
        for (size_t k = 0; k < outcome_.updates.size(); ++k) {
            const auto [row, i] = outcome_.updates[k];
            const BuiltEntry& built = *tournaments_[i].entry.built;
            PutEntry(*held, int(k), built);
            updatedRows_.push_back(row);
            made.emplace_back(tournaments_[i].key, EntryFingerprint(built));
        }
        // After the exchange, held holds the master's former rows and the master holds the fuller
        // entries.
        ExchangeRows(master, updatedRows_, held, updatedRows_);
        replaced_ = std::move(held); // the entries as they were
    }
    for (size_t k = 0; k < outcome_.accepted.size(); ++k)
        if (includeMatching || !entries_.Matches(int(k))) {
            const Tournament& t = tournaments_[outcome_.accepted[k]];
            made.emplace_back(t.key, EntryFingerprint(*t.entry.built));
        }
    // Entries added plus rows updated.
    const int count = entries_.AddTo(master, includeMatching) + int(updatedRows_.size());
    entries_.Clear();
    // What was counted goes with the entries it counted.
    tournaments_.clear();
    refused_.clear();
    outcome_ = Outcome();
    settled_ = true;
    for (const auto& [key, fingerprint] : made)
        imported_.Set(key, fingerprint);
    const auto saveList = [&] {
        if (!dataFolder_.empty() && imported_.Changed()) imported_.Save(dataFolder_);
    };
    if (count == 0) {
        saveList(); // a list started from the remarks
        return 0;
    }
    if (changed) changed();
    // The list is saved only after the data is saved, or once ESaveFinishedLater says it will be.
    // On any other exception imported_ in memory already holds the new fingerprints, but its file
    // is not written.
    try {
        files.SaveData(master);
    } catch (const ESaveFinishedLater&) { // the pair is written: the list follows it
        saveList();
        throw;
    }
    saveList();
    return count;
}
