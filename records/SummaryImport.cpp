#include "records/SummaryImport.h"
#include "platform/core/Exception.h"
#include "platform/core/InBatches.h"
#include "platform/core/Locale.h"

namespace {
constexpr SummarySite kSites[] = {SummarySite::GGPoker, SummarySite::PokerStars, SummarySite::Winamax};

AnsiString Tournaments(int n) { return n == 1 ? "1 tournament" : Grouped(n) + " tournaments"; }

// A file as the summary names it: its own name, or the archive's name with the member's.
AnsiString ShownSource(const std::string& source) {
    size_t member = std::string::npos;
    for (size_t at = source.find(": "); at != std::string::npos; at = source.find(": ", at + 1)) {
        if (at >= 4) {
            std::string ext = source.substr(at - 4, 4);
            for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (ext == ".zip") {
                member = at;
                break;
            }
        }
    }
    const std::string file = source.substr(0, member);
    const size_t slash = file.find_last_of('/');
    std::string shown = slash == std::string::npos || slash + 1 == file.size() ? file : file.substr(slash + 1);
    if (member != std::string::npos) shown += source.substr(member);
    return SourceText(shown);
}
} // namespace

std::string SummaryKeyOfRemark(std::string_view remark) {
    for (SummarySite site : kSites) {
        const std::string_view name = SiteName(site);
        if (!remark.starts_with(name) || remark.substr(name.size(), 2) != " #") continue;
        size_t end = name.size() + 2;
        while (end < remark.size() && remark[end] >= '0' && remark[end] <= '9') ++end;
        if (end == name.size() + 2) return {};
        return std::string(remark.substr(0, end));
    }
    return {};
}

SummaryImport::SummaryImport(const TStringGrid& master, SummaryImportOptions options)
    : options_(std::move(options)) {
    entries_.MatchWith(master);
    for (int row = 1; row < master.RowCount() - 1; ++row) {
        std::string key = SummaryKeyOfRemark(master.Cell(ColRemarks, row));
        if (!key.empty()) here_.insert(std::move(key));
    }
}

void SummaryImport::Read(const std::vector<std::string>& paths, const SummaryFileLimits& limits) {
    GatherSummaryFiles(
        paths, [this](const std::vector<SummaryFile>& files) { ReadFiles(files); },
        [this](const std::string& source, const AnsiString& reason) { Refuse(source, reason); }, limits);
}

void SummaryImport::Refuse(const std::string& source, const AnsiString& reason) {
    entries_.Refuse(EntrySource{source, 0}, reason);
}

void SummaryImport::ReadFiles(const std::vector<SummaryFile>& files) {
    // The files are read by their sites' readers, and their entries built, on every processor, a
    // batch at a time; this thread takes each batch in order as soon as it is read, while later ones
    // are read. With the unpacking shared out alike (SummaryFiles.cpp), a zip of 10,000 summaries
    // imports in 44 ms on two processors, beside 17 ms for the CSV import of the same entries
    // (SummaryBench, BM_ZipOverCsv); taking the files only once all were read, in 50 ms. On one
    // processor it takes about four times the CSV import. What the files read to is held until all
    // are taken: about as much memory as the entries themselves.
    CurrentLocale(); // settled here, before the threads read it
    std::vector<FileRead> read(files.size());
    InOrder(
        files.size(), 64,
        [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                ReadOne(files[i].bytes, read[i]);
        },
        [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                Take(files[i].source, read[i]);
        });
}

void SummaryImport::ReadOne(std::string_view bytes, FileRead& read) const {
    auto summary = ReadSummary(bytes, options_.players);
    if (auto* refusal = std::get_if<SummaryRefusal>(&summary)) {
        read.refused = std::move(refusal->reason);
        return;
    }
    TournamentSummary& s = std::get<TournamentSummary>(summary);
    read.site = s.site;
    read.key = std::string(SiteName(s.site)) + " #" + s.number;
    read.outcome = s.outcome;
    if (s.outcome != TournamentSummary::Outcome::Finished) return;
    EntryInput input = SummaryEntryInput(std::move(s));
    if (!options_.type.empty()) input.type = options_.type;
    read.entry = PrepareEntry(input);
}

void SummaryImport::Take(const std::string& source, FileRead& read) {
    if (read.refused) {
        Refuse(source, *read.refused);
        return;
    }
    switch (read.outcome) {
    case TournamentSummary::Outcome::NotMoney: ++notMoney_; return;
    case TournamentSummary::Outcome::NotFinished: ++notFinished_; return;
    case TournamentSummary::Outcome::Finished: break;
    }
    const auto [key, first] = seen_.insert(std::move(read.key));
    if (!first) {
        ++twice_;
        return;
    }
    if (here_.count(*key)) {
        ++alreadyHere_;
        return;
    }
    if (!read.entry.built) {
        Refuse(source, read.entry.refusal);
        return;
    }
    entries_.Add(*read.entry.built);
    sites_.push_back(read.site);
}

int SummaryImport::ToAdd(SummarySite site, bool includeMatching) const {
    int n = 0;
    for (size_t i = 0; i < sites_.size(); ++i)
        if (sites_[i] == site && (includeMatching || !entries_.Matches(int(i)))) ++n;
    return n;
}

AnsiString SummaryImport::Summary(bool includeMatching) const {
    ImportWording wording;
    wording.place = [](const EntrySource& source) { return ShownSource(source.file); };
    wording.refusedOne = "1 file refused: ";
    wording.refusedMany = " files refused: ";
    wording.matchingOne = "1 tournament matches an entry already here";
    wording.matchingMany = " tournaments match entries already here";
    if (ToAdd(includeMatching) > 0) {
        AnsiString perSite;
        for (SummarySite site : kSites) {
            const int n = ToAdd(site, includeMatching);
            if (n == 0) continue;
            perSite += (perSite.empty() ? "" : ", ") + Grouped(n) + " from " + SiteName(site);
        }
        wording.notes.push_back(perSite + ".");
    }
    const std::pair<int, const char*> skipped[] = {{alreadyHere_, "already here"},
                                                   {twice_, "found twice in these files"},
                                                   {notFinished_, "not finished yet"},
                                                   {notMoney_, "not played for money"}};
    for (const auto& [count, why] : skipped)
        if (count > 0) wording.notes.push_back(Tournaments(count) + " skipped: " + why + ".");
    return entries_.Summary(includeMatching, wording);
}

AnsiString SummaryImport::StatusText(bool includeMatching) const {
    AnsiString text;
    for (SummarySite site : kSites) {
        const int n = ToAdd(site, includeMatching);
        if (n == 0) continue;
        text += text.empty() ? "Imported " + Tournaments(n) : " and " + Grouped(n);
        text += " from " + AnsiString(SiteName(site));
    }
    for (const ImportRefusal& refusal : Refused()) {
        if (!text.empty()) text += "; ";
        text += "Not imported: " + ShownSource(refusal.source.file) + ": " + refusal.reason;
    }
    return text;
}

int SummaryImport::Commit(TStringGrid& master, DataFiles& files, bool includeMatching, bool allOrNothing,
                          const std::function<void()>& added) {
    return entries_.Commit(master, files, includeMatching, allOrNothing, added);
}
