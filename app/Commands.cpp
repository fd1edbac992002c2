#include "app/Commands.h"
#include "analysis/Conversion.h"
#include "analysis/Filters.h"
#include "analysis/Reports.h"
#include "analysis/Results.h"
#include "analysis/SavedFilters.h"
#include "analysis/Statistics.h"
#include "app/DataFolder.h"
#include "platform/core/Convert.h"
#include "platform/core/Exception.h"
#include "platform/core/FolderLock.h"
#include "platform/core/IniFile.h"
#include "platform/core/SafeFile.h"
#include "records/Csv.h"
#include "records/DataFiles.h"
#include "records/RatesDownload.h"
#include "records/SummaryImport.h"
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace {
enum ExitCode { kDone = 0, kRefused = 1, kFileError = 2 };

const char* const kUsage =
    "Usage: kelvorn report [--data DIR] [--currency TEXT] [--in CODE]\n"
    "       kelvorn export [--data DIR] [--filtered] FILE\n"
    "       kelvorn import [--data DIR] [--add-matching] FILE\n"
    "       kelvorn import-summaries [--data DIR] [--player NAME]... [--type TEXT] [--again] PATH...\n"
    "       kelvorn update-rates [--data DIR] [FILE]\n"
    "FILE \"-\" stands for standard output (export) or standard input (import).\n";

// A file that cannot be read or written, or a folder that cannot be used: exit code 2.
class CommandFailure : public Exception {
  public:
    using Exception::Exception;
};

void Tell(const AnsiString& message) {
    const QByteArray utf8 = ToUnicode(message).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fputc('\n', stderr);
}

// Everything goes out or the command fails: a full disk behind a pipe is no success.
void Out(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        throw CommandFailure("Cannot write to standard output");
}

void FinishOut() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw CommandFailure("Cannot write to standard output");
}

struct CommandLine {
    QString command;
    QString data;
    bool filtered = false, addMatching = false;
    std::optional<AnsiString> currency; // report --currency: one currency, whatever the saved filter
    AnsiString amountsIn;               // report --in: the code every amount is converted into
    QStringList files;
    QStringList players; // import-summaries: the player's screen names
    QString type;        // import-summaries: one type for every entry
    bool typeGiven = false;
    bool again = false; // import-summaries: adds the tournaments deleted here before
};

// Returns false, having said why, for arguments the command does not take.
bool Parse(const QStringList& arguments, CommandLine& line) {
    line.command = arguments.value(0);
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && a == QLatin1String("--data")) {
            if (++i == arguments.size()) {
                Tell("The option --data needs a folder.");
                return false;
            }
            line.data = arguments[i];
            if (line.data.isEmpty()) { // else the default folder would stand in for it unasked
                Tell("The option --data needs a folder.");
                return false;
            }
        } else if (options && a.startsWith(QLatin1String("--data="))) {
            line.data = a.mid(7);
            if (line.data.isEmpty()) {
                Tell("The option --data needs a folder.");
                return false;
            }
        } else if (options && line.command == QLatin1String("report") &&
                   (a == QLatin1String("--currency") || a.startsWith(QLatin1String("--currency=")))) {
            QString text;
            if (a.startsWith(QLatin1String("--currency="))) {
                text = a.mid(11);
            } else if (++i < arguments.size()) {
                text = arguments[i];
            } else {
                Tell("The option --currency needs a currency.");
                return false;
            }
            line.currency = FromUnicode(text);
            if (!line.currency) {
                Tell("The currency of --currency holds a character that Windows-1252 cannot hold.");
                return false;
            }
        } else if (options && line.command == QLatin1String("report") &&
                   (a == QLatin1String("--in") || a.startsWith(QLatin1String("--in=")))) {
            QString text;
            if (a.startsWith(QLatin1String("--in="))) {
                text = a.mid(5);
            } else if (++i < arguments.size()) {
                text = arguments[i];
            } else {
                Tell("The option --in needs a currency code, such as EUR.");
                return false;
            }
            line.amountsIn = text.trimmed().toUpper().toStdString();
            if (!IsCurrencyCode(line.amountsIn)) {
                Tell("The option --in needs a currency code of three letters, such as EUR.");
                return false;
            }
        } else if (options && a == QLatin1String("--filtered") && line.command == QLatin1String("export")) {
            line.filtered = true;
        } else if (options && a == QLatin1String("--add-matching") &&
                   line.command == QLatin1String("import")) {
            line.addMatching = true;
        } else if (options && a == QLatin1String("--skip-matching") &&
                   line.command == QLatin1String("import")) {
            // What an import does anyway; still taken, as scripts written for earlier versions pass it.
            line.addMatching = false;
        } else if (options && line.command == QLatin1String("import-summaries") &&
                   (a == QLatin1String("--player") || a == QLatin1String("--type") ||
                    a.startsWith(QLatin1String("--player=")) || a.startsWith(QLatin1String("--type=")))) {
            const bool player = a.startsWith(QLatin1String("--player"));
            QString value;
            if (a.contains(QLatin1Char('='))) {
                value = a.section(QLatin1Char('='), 1);
            } else if (++i == arguments.size()) {
                Tell(player ? "The option --player needs a name." : "The option --type needs a text.");
                return false;
            } else {
                value = arguments[i];
            }
            if (player) {
                line.players << value;
            } else {
                line.type = value;
                line.typeGiven = true;
            }
        } else if (options && a == QLatin1String("--again") &&
                   line.command == QLatin1String("import-summaries")) {
            line.again = true;
        } else if (options && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            Tell("kelvorn " + line.command.toStdString() + " does not take the option " + a.toStdString() +
                 ".");
            return false;
        } else {
            line.files << a;
        }
    }
    if (line.command == QLatin1String("import-summaries")) {
        if (line.files.isEmpty()) {
            Tell("kelvorn import-summaries needs at least one PATH.");
            return false;
        }
        if (line.typeGiven && Trim(FromUnicode(line.type).value_or("")).empty()) {
            Tell("The option --type needs a text that Kelvorn can store.");
            return false;
        }
        return true;
    }
    if (line.command == QLatin1String("update-rates")) {
        if (line.files.size() > 1) {
            Tell("kelvorn update-rates takes at most one FILE.");
            return false;
        }
        return true;
    }
    const qsizetype wanted = line.command == QLatin1String("report") ? 0 : 1;
    if (line.files.size() != wanted) {
        Tell(wanted == 0 ? "kelvorn report takes no file."
                         : "kelvorn " + line.command.toStdString() + " needs one FILE.");
        return false;
    }
    return true;
}

AnsiString PathText(const QString& path) {
    return FromUnicode(path).value_or(path.toStdString());
}

// Whether the command adds entries and saves them.
bool Saves(const CommandLine& line) {
    return line.command == QLatin1String("import") || line.command == QLatin1String("import-summaries");
}

// The data folder, which report and export never create: a mistyped name would give a report of
// nothing. An import creates it, but only inside a folder that is there, and says so.
QString CommandFolder(const CommandLine& line) {
    const QString folder = DataFolderPath(line.data);
    const QFileInfo info(folder);
    if (info.isDir()) return folder;
    if (Saves(line) && !info.exists() && !info.isSymLink() && QFileInfo(info.absolutePath()).isDir()) {
        if (!QDir().mkdir(folder))
            throw CommandFailure("Cannot create the data folder " + PathText(folder) + ".");
        Tell("Created the data folder " + PathText(folder) + ".");
        return folder;
    }
    throw CommandFailure("There is no data folder " + PathText(folder) + ".");
}

// All of standard input. Raises CommandFailure when it cannot be read (closed, or a folder).
std::string ReadStandardInput() {
    std::string content;
    char piece[1 << 16];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw CommandFailure("Cannot read standard input: " + SystemErrorText(errno));
        if (n == 0) return content;
        content.append(piece, size_t(n));
    }
}

// The folder's entries into `master`. A pair that does not belong together or cannot be read is
// refused in the words of the program's start, and nothing is written. A pair with records beyond
// its lines is loaded as the window loads it, with the window's warning; an import, which saves,
// first keeps copies of the files as the window does.
void LoadFolder(DataFiles& files, TStringGrid& master, bool willSave) {
    WriteTitles(master);
    files.SetKeepCopies(false);
    AnsiString notice = files.LoadData(master);
    if (notice.empty()) return;
    if (!files.SurplusRecords()) throw CommandFailure(notice);
    if (willSave) { // again, now keeping the copies
        ReleaseEntries(master);
        files = DataFiles(files.Folder());
        notice = files.LoadData(master);
        if (!files.SurplusRecords()) throw CommandFailure(notice);
    }
    Tell(notice);
}

// The pair as one save left it, read without the lock while the window may be saving: the commit mark
// and the files' stamps (inode, size, time) taken before and after the read tell whether a save ran
// meanwhile; then it is read again. A mark that stays (a save whose renames failed, which the window's
// next save or start finishes) is waited for a while, then the pair is read as it stands.
void LoadFolderUnlocked(DataFiles& files, TStringGrid& master) {
    const std::string mark = MarkerPath(files.TextPath());
    struct State {
        bool marked;
        FileStamp text, binary;
        bool operator==(const State&) const = default;
    };
    const auto state = [&] {
        try {
            return State{StampOf(mark).exists, StampOf(files.TextPath()), StampOf(files.BinaryPath())};
        } catch (const Exception& e) {
            throw CommandFailure(e.Message());
        }
    };
    files.SetReadOnly();        // tidies nothing: the window may be in the middle of a save
    constexpr int kTries = 200; // 10 ms apart: a save of 100,000 entries takes well under a second
    for (int attempt = 1;; ++attempt) {
        const State before = state();
        if (before.marked && attempt < kTries) {
            usleep(10'000);
            continue;
        }
        try {
            LoadFolder(files, master, false);
        } catch (const CommandFailure&) {
            if (state() == before || attempt >= kTries) throw;
            ReleaseEntries(master);
            continue;
        }
        if (state() == before || attempt >= kTries) return;
        ReleaseEntries(master);
    }
}

// The view that the saved filters show, as the main window builds it at its start; `currency` in
// place of the saved currency filter.
void ApplySavedFilters(const std::string& folder, const TStringGrid& master, TStringGrid& view,
                       FilterValues& filters, const std::optional<AnsiString>& currency = std::nullopt) {
    TIniFile ini(folder + "/options.ini");
    filters = ReadSavedFilters(ini);
    if (currency) {
        filters.currencyActive = true;
        filters.currencyText = *currency;
    }
    WriteTitles(view);
    ApplyFilters(master, view, filters);
}

// The rates of the folder for a report in one currency; raises CommandFailure without them.
ExchangeRates RatesFor(const std::string& folder, const AnsiString& code) {
    std::optional<ExchangeRates> rates;
    try {
        rates = LoadRates(folder);
    } catch (const Exception& e) {
        throw CommandFailure(e.Message());
    }
    if (!rates)
        throw CommandFailure("There are no exchange rates in " + folder +
                             " to convert into " + code + ": run kelvorn update-rates first.");
    if (!rates->Quotes(code))
        throw CommandFailure("The exchange rates have no rate for " + code + ".");
    return std::move(*rates);
}

int Report(const std::string& folder, TStringGrid& master, const CommandLine& line) {
    TStringGrid view(kColumnCount, 2);
    ReportInput input;
    std::optional<ExchangeRates> rates;
    if (!line.amountsIn.empty()) rates = RatesFor(folder, line.amountsIn);
    ApplySavedFilters(folder, master, view, input.filters, line.currency);
    if (const std::optional<AnsiString>& currency = line.currency) {
        // A currency mistyped or of another site's spelling: say which the entries have.
        const std::vector<CurrencyCount> held = ViewCurrencies(master);
        if (std::none_of(held.begin(), held.end(),
                         [&](const CurrencyCount& c) { return c.currency == *currency; })) {
            AnsiString names;
            for (const CurrencyCount& c : held)
                names += (names.empty() ? "" : ", ") +
                         (c.currency.empty() ? AnsiString("(no currency)") : c.currency);
            Tell(
                "No entry has the currency " + *currency +
                (held.empty() ? AnsiString("; there are no entries.") : "; the entries have " + names + "."));
        }
    }
    Statistics s;
    if (rates) {
        const CurrencyCodes codes = ReadCurrencyCodes(TIniFile(folder + "/options.ini"));
        Converter converter(*rates, codes, line.amountsIn);
        s = FormatStatistics(ConvertedTotals(view, converter), MoneyLabel(line.amountsIn));
        input.amountsIn = line.amountsIn;
        Tell(converter.Explanation());
    } else {
        s = ComputeStatistics(view);
    }
    const StatLabel* ordered[9] = {&s.buyIns, &s.totalGains, &s.netGains, &s.itm,          &s.roi,
                                   &s.games,  &s.hours,      &s.hourly,   &s.itmFromBubble};
    for (int i = 0; i < 9; ++i) {
        input.labels[i] = ordered[i]->text;
        input.places[i] = s.places[i];
    }
    // The clipboard's CR LF become the terminal's line ends.
    QString text = ToUnicode(StatisticsReport(input));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QByteArray utf8 = text.toUtf8();
    Out(std::string_view(utf8.constData(), size_t(utf8.size())));
    FinishOut();
    return kDone;
}

int Export(const std::string& folder, TStringGrid& master, const CommandLine& line) {
    TStringGrid view(kColumnCount, 2);
    const TStringGrid* table = &master;
    if (line.filtered) {
        FilterValues filters;
        ApplySavedFilters(folder, master, view, filters);
        table = &view;
    }
    const QString& file = line.files[0];
    if (file == QLatin1String("-")) {
        WriteCsv(*table, Out);
        FinishOut();
    } else {
        try {
            ExportCsv(*table, file.toStdString());
        } catch (const Exception& e) {
            throw CommandFailure(e.Message());
        }
    }
    return kDone;
}

// What an import did: "Added 2,000 entries.", and the lines left out as entries already here.
AnsiString ImportedText(int added, int skipped) {
    AnsiString text = added == 0   ? "No entries were added."
                      : added == 1 ? "Added 1 entry."
                                   : "Added " + Grouped(added) + " entries.";
    if (skipped > 0)
        text += skipped == 1 ? " Skipped 1 line that matches an entry already here."
                             : " Skipped " + Grouped(skipped) + " lines that match entries already here.";
    return text;
}

int Import(DataFiles& files, TStringGrid& master, const CommandLine& line) {
    const QString& file = line.files[0];
    CsvImport import;
    try {
        if (file == QLatin1String("-")) {
            ReadCsv(ReadStandardInput(), master, import);
        } else {
            ImportCsvFile(file.toStdString(), master, import);
        }
    } catch (const Exception& e) {
        throw CommandFailure(e.Message());
    }
    // Entries that match one already here are left out, as the window's import does; never one
    // that matches another line of the same file.
    const bool includeMatching = line.addMatching;
    if (!import.Refused().empty()) {
        Tell(import.Summary(includeMatching));
        Tell("Nothing was imported.");
        return kRefused;
    }
    const int skipped = includeMatching ? 0 : import.MatchingCount();
    const int toAdd = import.ToAdd(includeMatching);
    int added = 0;
    try {
        added = import.Commit(master, files, includeMatching, /*allOrNothing=*/true);
    } catch (const ESaveFinishedLater& e) { // written: the next save or start puts them in place
        Tell(e.Message());
        added = toAdd;
    } catch (const Exception& e) {
        throw CommandFailure(e.Message());
    }
    // Told once it is done: a save that fails has said so instead.
    Tell(ImportedText(added, skipped));
    return kDone;
}
// Every summary under the paths: each file that reads is imported, each refused one is named on a
// line of its own, and the exit code says whether any was refused.
int ImportSummaries(DataFiles& files, TStringGrid& master, const CommandLine& line) {
    SummaryImportOptions options;
    for (const QString& name : line.players) {
        const std::string utf8 = name.toStdString();
        options.players.ggpoker.push_back(utf8);
        options.players.pokerstars.push_back(utf8);
        options.players.winamax.push_back(utf8);
        options.players.wpn.push_back(utf8);
        options.players.unibet.push_back(utf8);
        options.players.betfair.push_back(utf8);
    }
    if (line.typeGiven) options.type = *FromUnicode(line.type);
    options.again = line.again;
    std::optional<SummaryImport> import;
    std::vector<std::string> paths;
    for (const QString& path : line.files)
        paths.push_back(path.toStdString());
    try {
        import.emplace(master, std::move(options), files.Folder());
        import->Read(paths);
    } catch (const Exception& e) {
        throw CommandFailure(e.Message());
    }
    // Entries that match one already here are left out: the same tournament, however it came in.
    const bool includeMatching = false;
    Tell(import->Summary(includeMatching));
    const size_t refused = import->Refused().size();
    for (const ImportRefusal& refusal : import->Refused())
        Tell("  " + SummaryImport::RefusalLine(refusal));
    const int toAdd = import->ToAdd(includeMatching) + import->Updates();
    int added = 0;
    try {
        added = import->Commit(master, files, includeMatching, false);
    } catch (const ESaveFinishedLater& e) { // written: the next save or start puts them in place
        Tell(e.Message());
        added = toAdd;
    } catch (const Exception& e) {
        throw CommandFailure(e.Message());
    }
    // Told once it is done: a save that fails has said so instead.
    AnsiString done = ImportedText(added, 0);
    if (refused > 0) {
        done.pop_back(); // its full stop
        done +=
            "; " + (refused == 1 ? AnsiString("1 file") : Grouped(int64_t(refused)) + " files") + " refused.";
    }
    Tell(done);
    return refused > 0 ? kRefused : kDone;
}
} // namespace

// The rates from a file when one is named, else from the address in the settings.
int UpdateRates(const std::string& folder, const CommandLine& line) {
    if (!line.files.isEmpty()) {
        const std::string path = line.files[0].toStdString();
        try {
            FileReader reader;
            if (!reader.Open(path)) throw CommandFailure("There is no file " + PathText(line.files[0]) + ".");
            if (reader.Size() > (size_t(64) << 20))
                throw CommandFailure("The file " + PathText(line.files[0]) + " is larger than 64 MB: no rates file.");
            std::string bytes;
            ReadWholeFile(path, bytes);
            const ExchangeRates rates = InstallRates(folder, std::move(bytes));
            Tell("The exchange rates now run to " + rates.LastDayText() + ".");
            return kDone;
        } catch (const CommandFailure&) {
            throw;
        } catch (const Exception& e) {
            throw CommandFailure(e.Message());
        }
    }
    RatesDownload download(folder, RatesUrl(folder + "/options.ini"));
    QEventLoop loop;
    QObject::connect(&download, &RatesDownload::Finished, &loop, &QEventLoop::quit);
    download.Start();
    if (download.Running()) loop.exec();
    if (!download.Rates()) throw CommandFailure(download.Message());
    Tell("The exchange rates now run to " + download.Rates()->LastDayText() + ".");
    return kDone;
}

bool IsCommandName(const QString& word) {
    return word == QLatin1String("report") || word == QLatin1String("export") || word == QLatin1String("update-rates") ||
           word == QLatin1String("import") || word == QLatin1String("import-summaries");
}

int RunCommand(const QStringList& arguments) {
    CommandLine line;
    if (!IsCommandName(arguments.value(0)) || !Parse(arguments, line)) {
        std::fputs(kUsage, stderr);
        return kFileError;
    }
    TStringGrid master(kColumnCount, 2);
    try {
        const QString folder = CommandFolder(line);
        const std::string path = folder.toStdString();
        DataFiles files(path);
        // An import takes the same lock as the program's, held until the command ends. A report or
        // an export takes none: it changes nothing, and runs while the window is open on the folder.
        std::optional<FolderLock> lock;
        const bool updatesRates = line.command == QLatin1String("update-rates");
        if (Saves(line) || updatesRates) {
            if (!FolderLock::Writable(folder)) {
                files.SetReadOnly();
                throw CommandFailure(files.SaveBlockedReason());
            }
            lock.emplace(folder);
            if (updatesRates) return UpdateRates(path, line); // writes rates.csv, not the entries
            LoadFolder(files, master, true);
        } else {
            // A save whose mark stayed (the folder could not be synced) is done: with nobody at work on
            // the folder, it is put in place as a start would, so that the command shows it. While the
            // window holds the folder, the window finishes it.
            bool marked = false;
            try {
                marked = StampOf(MarkerPath(files.TextPath())).exists;
            } catch (const Exception&) {
            }
            if (marked && FolderLock::Writable(folder)) {
                try {
                    lock.emplace(folder);
                } catch (const Exception&) {
                }
            }
            if (lock)
                LoadFolder(files, master, false);
            else
                LoadFolderUnlocked(files, master);
        }
        int code = kDone;
        if (line.command == QLatin1String("report")) code = Report(path, master, line);
        if (line.command == QLatin1String("export")) code = Export(path, master, line);
        if (line.command == QLatin1String("import")) code = Import(files, master, line);
        if (line.command == QLatin1String("import-summaries")) code = ImportSummaries(files, master, line);
        ReleaseEntries(master);
        return code;
    } catch (const Exception& e) {
        ReleaseEntries(master);
        Tell(e.Message());
        return kFileError;
    }
}
