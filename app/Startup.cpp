#include "app/Startup.h"
#include "app/Commands.h"
#include "app/DataFolder.h"
#include "app/Signals.h"
#include "forms/About.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/Backer.h"
#include "forms/Initialize.h"
#include "forms/PokerMain.h"
#include "forms/Settings.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FolderLock.h"
#include "platform/core/Locale.h"
#include "platform/ui/Dialogs.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#ifndef KELVORN_VERSION
#define KELVORN_VERSION "0"
#endif

namespace {
// The reference is set before the constructor runs: the constructors of the later windows look for
// the earlier ones, and the one-time initialisation waits until all that it fills exist.
template <class T, class... Args> void CreateForm(T*& reference, Args&&... args) {
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
        new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
}

template <class T> void DestroyForm(T*& reference) {
    delete reference;
    reference = nullptr;
}

const char kAppId[] = "org.example.kelvorn";

const char kHelp[] = "Usage: kelvorn [--data DIR]\n"
                     "       kelvorn report [--data DIR] [--currency TEXT] [--in CODE]\n"
                     "       kelvorn export [--data DIR] [--filtered] FILE\n"
                     "       kelvorn import [--data DIR] [--skip-matching] FILE\n"
                     "       kelvorn import-summaries [--data DIR] [--player NAME]... [--type TEXT] [--again]\n"
                     "                                PATH...\n"
                     "       kelvorn update-rates [--data DIR] [FILE]\n"
                     "\n"
                     "Kelvorn records the poker tournaments you play and shows your results.\n"
                     "Without a command it opens its window on the data folder.\n"
                     "\n"
                     "Options:\n"
                     "  --data DIR       the data folder; without it, the folder named by the\n"
                     "                   KELVORN_DATA environment variable, else ~/Kelvorn\n"
                     "  --help           show this help and end\n"
                     "  --version        show the version and end\n"
                     "\n"
                     "Commands (no window, no display needed):\n"
                     "  report           print the statistics report of the entries that the\n"
                     "                   saved filters show; --currency TEXT: of that currency\n"
                     "                   alone, whatever the saved currency filter; --in CODE:\n"
                     "                   every amount converted into that currency (EUR, USD...)\n"
                     "                   at the rate of its day\n"
                     "  export FILE      write the entries to a CSV file (- for standard output);\n"
                     "                   --filtered: only the entries that the saved filters show\n"
                     "  import FILE      add the entries of a CSV file; with any refused line\n"
                     "                   nothing is imported; --skip-matching: leave out the\n"
                     "                   entries that are there already\n"
                     "  import-summaries PATH...\n"
                     "                   add the tournaments of the summary files (GGPoker,\n"
                     "                   PokerStars, Winamax, Winning Poker Network, 888poker,\n"
                     "                   Unibet, Betfair; iPoker hand histories), folders and\n"
                     "                   .zip archives named; every file that reads is imported,\n"
                     "                   each refused one is named on a line of its own (exit\n"
                     "                   code 1); tournaments already here or deleted here before\n"
                     "                   are skipped; --again: add the deleted ones; --player NAME:\n"
                     "                   your screen name, for files that name you only in their\n"
                     "                   ranking; --type TEXT: one type for every entry\n"
                     "\n"
                     "report, export and update-rates need a data folder that is there; import creates one inside\n"
                     "a folder that is there.\n"
                     "\n"
                     "Exit codes: 0 done, 1 refused input, 2 a file or folder that cannot be read or\n"
                     "written, a command line that cannot be understood, or a start that fails.\n";

// The icon of the window and of the task bar; the installed theme's when the program carries none.
QIcon AppIcon() {
    QIcon icon;
    for (const char* file : {":/icons/kelvorn-48.png", ":/icons/kelvorn-256.png"})
        if (QFileInfo::exists(QString::fromLatin1(file))) icon.addFile(QString::fromLatin1(file));
    return icon.isNull() ? QIcon::fromTheme(QString::fromLatin1(kAppId)) : icon;
}

bool IsDefaultDataFolder(const QString& folder) {
    const QString home = QDir::home().filePath(QStringLiteral("Kelvorn"));
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return QDir::cleanPath(folder) == QDir::cleanPath(home) ||
           (!canonical.isEmpty() && canonical == QFileInfo(home).canonicalFilePath());
}

// The folder that File > "Open data folder..." picked, with its lock, once the windows have closed.
struct NextFolder {
    QString folder;
    std::unique_ptr<FolderLock> lock; // null when it is the folder held already
};

// Takes the chosen folder's lock first, so that a folder open in another Kelvorn is refused while
// this one stays as it is; then closes as File > Exit does. A close refused (a setting that does not
// convert) keeps the program on its folder.
void SwitchDataFolder(const QString& chosen, const QString& current, std::optional<NextFolder>& next) {
    NextFolder candidate{QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()), nullptr};
    const QString canonical = QFileInfo(candidate.folder).canonicalFilePath();
    if ((canonical.isEmpty() || canonical != QFileInfo(current).canonicalFilePath()) &&
        FolderLock::Writable(candidate.folder))
        candidate.lock = std::make_unique<FolderLock>(candidate.folder);
    if (FormRevivEvazirirMain->close()) next = std::move(candidate);
}

void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream);
}

// The index of the first word of `args` that is no option nor an option's value, or -1.
qsizetype FirstPositional(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) return i + 1 < args.size() ? i + 1 : -1;
        if (args[i] == QLatin1String("--data")) {
            ++i;
            continue;
        }
        if (!args[i].startsWith(QLatin1Char('-')) || args[i] == QLatin1String("-")) return i;
    }
    return -1;
}

bool OnlyDataOptions(const QStringList& words) {
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == QLatin1String("--data") && i + 1 < words.size())
            ++i;
        else if (!words[i].startsWith(QLatin1String("--data=")))
            return false;
    }
    return true;
}
} // namespace

void CreateForms(const QString& dataFolder, bool readOnly) {
    CreateForm(FormRevivEvazirirMain);
    if (readOnly) FormRevivEvazirirMain->SetReadOnly();
    if (!dataFolder.isEmpty())
        FormRevivEvazirirMain->SetDataFolder(dataFolder, IsDefaultDataFolder(dataFolder));
    FormRevivEvazirirMain->show(); // designed visible: shown as soon as it is built
    CreateForm(Saver);
    CreateForm(FormAddGame);
    CreateForm(FormAbout, FormRevivEvazirirMain);
    CreateForm(FormAdder);
    CreateForm(FormAddCurrencyStrings);
}

void DestroyForms() {
    DestroyForm(FormAddCurrencyStrings);
    DestroyForm(FormAdder);
    DestroyForm(FormAbout);
    DestroyForm(FormAddGame);
    // The view shares the master table's records: it goes before them.
    DestroyForm(FormRevivEvazirirMain);
    DestroyForm(Saver);
    ResetInitializeOnce();
}

static void CloseFromOutside() {
    // Once the settings are read, the close writes them, also while the start-up's warning is shown.
    // Before that there is nothing to keep: the start ends.
    if (FormRevivEvazirirMain && IsInitialized()) FormRevivEvazirirMain->CloseWithoutQuestions();
    // Before the message loop runs, quit() does nothing: a message shown during the start (its own
    // event loop) is ended here.
    QCoreApplication::exit(0);
}

void SaveForSession() {
    if (!FormRevivEvazirirMain || !IsInitialized()) return;
    try {
        WriteSettings();
    } catch (const Exception&) { // nobody to tell: the close, later, says it
    }
}

int RunWindows(const QString& dataOption) {
    QString folder;
    std::unique_ptr<FolderLock> lock;
    std::optional<NextFolder> next;
    // Before the first window or message; the close reaches whichever main window is open then.
    CloseOnSignals(CloseFromOutside);
    SaveOnSessionRequests(SaveForSession);
    for (;;) {
        try {
            if (folder.isEmpty()) folder = ResolveDataFolder(dataOption);
            // Held before any file of the folder is read or cleaned up, until the windows are gone.
            // A folder that cannot be written opens read-only, without one.
            const bool readOnly = !FolderLock::Writable(folder);
            if (readOnly) lock.reset();
            if (!lock && !readOnly) lock = std::make_unique<FolderLock>(folder);
            EnterDataFolder(folder);
            CreateForms(folder, readOnly);
        } catch (const Exception& e) {
            ShowErrorBox(e.Message());
            DestroyForms();
            return 2;
        }
        // Closed already, from outside, while the start-up's warning was shown.
        if (!FormRevivEvazirirMain->isVisible()) {
            DestroyForms();
            return 0;
        }
        next.reset();
        QObject::connect(
            FormRevivEvazirirMain, &TFormRevivEvazirirMain::DataFolderChosen, FormRevivEvazirirMain,
            [&](const QString& chosen) { Guarded([&] { SwitchDataFolder(chosen, folder, next); }); });
        QApplication::exec();
        DestroyForms();
        if (!next) return 0;
        folder = next->folder;
        if (next->lock) lock = std::move(next->lock); // the old folder's lock goes only now
    }
}

CommandLine ParseCommandLine(const QStringList& args, const std::function<bool(const QString&)>& isCommand) {
    auto usage = [](const QString& reason) { return CommandLine{CommandLine::Usage, {}, {}, reason}; };
    // A command runs without a window: everything from its name on is its own, and a --data given
    // before the name goes with it. Other options before the name are the program's own.
    QStringList options = args;
    const qsizetype first = FirstPositional(args);
    const bool command = first >= 0 && isCommand(args[first]);
    if (command) {
        QStringList leading = args.mid(1, first - 1);
        leading.removeAll(QStringLiteral("--"));
        if (OnlyDataOptions(leading))
            return {CommandLine::Command, {}, QStringList{args[first]} + leading + args.mid(first + 1), {}};
        options = args.mid(0, first);
    }

    QCommandLineParser parser;
    const QCommandLineOption help(QStringLiteral("help")), version(QStringLiteral("version"));
    const QCommandLineOption data(QStringLiteral("data"), QString(), QStringLiteral("DIR"));
    parser.addOptions({help, version, data});
    if (!parser.parse(options)) return usage(parser.errorText());
    if (parser.isSet(help)) return {CommandLine::Help, {}, {}, {}};
    if (parser.isSet(version)) return {CommandLine::Version, {}, {}, {}};
    if (command) return usage(QStringLiteral("put the options of a command after its name"));
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unknown command: ") + parser.positionalArguments().first());
    if (parser.values(data).size() > 1) return usage(QStringLiteral("--data is given more than once"));
    if (parser.isSet(data) && parser.value(data).isEmpty())
        return usage(QStringLiteral("--data names no folder"));
    return {CommandLine::Windows, parser.value(data), {}, {}};
}

int RunKelvorn(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(args, IsCommandName);
    switch (line.action) {
    case CommandLine::Usage:
        Print(stderr,
              QStringLiteral("kelvorn: ") + line.error + QLatin1Char('\n') + QString::fromLatin1(kHelp));
        return 2;
    case CommandLine::Help:
        Print(stdout, QString::fromLatin1(kHelp));
        return 0;
    case CommandLine::Version:
        Print(stdout, QStringLiteral("Kelvorn " KELVORN_VERSION "\n"));
        return 0;
    case CommandLine::Command: {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kelvorn"));
        QCoreApplication::setApplicationVersion(QStringLiteral(KELVORN_VERSION));
        SetUserLocale(SystemUserLocale());
        return RunCommand(line.command);
    }
    case CommandLine::Windows:
        break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvorn"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORN_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    QApplication::setWindowIcon(AppIcon());
    SetUserLocale(SystemUserLocale());
    return RunWindows(line.dataFolder);
}
