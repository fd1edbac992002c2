/*
 * Two dialogs built on shared helpers: one gathers the files, folders and archives a summary
 * import reads, the screen names for four sites and an optional type for every entry; the other
 * edits the list of watched folders. Both keep their paths in list widgets, cleaned, in native
 * separators and without exact duplicates, and return them with forward slashes as UTF-8 strings.
 * Their choosers start in the folder kept in the shared settings, and the import dialog's chooser
 * stores the folder it ended in back there. The import chooser is reworked so that files and
 * folders can be selected together.
 */
#include "forms/ImportSummaries.h"
#include "forms/Adder.h"
#include "platform/ui/Dialogs.h"
#include "records/SummaryImport.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The stored folder when one is set and still is a directory; otherwise the home folder, so an
// empty or vanished setting never opens the chooser on a missing path.
QString LastFolder() {
    const std::string& last = CurrentSummarySettings().lastFolder;
    const QString folder = QString::fromStdString(last);
    return !last.empty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// A chooser as large as the window over it allows: long file names and many files fit.
void SizeLike(QFileDialog& dialog, const QWidget* parent) {
    // Starts from the parent's top-level window and steps once more to the window above it when
    // there is one, so a chooser opened from a dialog takes the main window's size; expandedTo
    // keeps it no smaller than its own size hint.
    const QWidget* window = parent ? parent->window() : nullptr;
    if (window && window->parentWidget()) window = window->parentWidget()->window();
    if (window) dialog.resize(dialog.sizeHint().expandedTo(window->size()));
}

QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so Enter goes to the dialog's default button rather than to the last
    // focused push button.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* NamesField(const char* name, const std::vector<std::string>& names, QWidget* parent) {
    // The stored names are joined into one text here, and Names splits the edited text back into a
    // list.
    auto* edit = new QLineEdit(QString::fromStdString(JoinNames(names)), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(QStringLiteral("names separated by commas"));
    return edit;
}

std::vector<std::string> Names(const QLineEdit* edit) {
    return SplitNames(edit->text().toStdString());
}

// The dialog's first lines: what it is for, above a list of paths.
void AddIntro(QVBoxLayout* layout, const QString& text, QWidget* parent) {
    auto* intro = new QLabel(text, parent);
    intro->setWordWrap(true);
    layout->addWidget(intro);
}

QListWidget* PathList(const char* name, int minimumWidth, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Several rows can be selected at once, so Remove can take them together.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(minimumWidth, 120);
    return list;
}

void AddUnique(QListWidget* list, const QString& path) {
    // Cleaned and put in native separators before the exact lookup, so two spellings of one path,
    // such as one with a trailing or doubled separator, end as a single row.
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (list->findItems(native, Qt::MatchExactly).isEmpty()) list->addItem(native);
}

std::vector<std::string> Paths(const QListWidget* list) {
    std::vector<std::string> paths;
    // Each row is turned back into forward slashes, so callers get one form of path whatever the
    // platform shows.
    for (int i = 0; i < list->count(); ++i)
        paths.push_back(QDir::fromNativeSeparators(list->item(i)->text()).toStdString());
    return paths;
}
} // namespace

SummarySettings& CurrentSummarySettings() {
    // A function-local static, built on the first call and shared by all callers for the rest of
    // the run.
    static SummarySettings settings;
    return settings;
}

// --- The files to read ---

TFormImportSummaries::TFormImportSummaries(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import tournament summaries"));
    UseDialogFrame(*this, true);
    auto* layout = new QVBoxLayout(this);
    AddIntro(layout,
             QStringLiteral("The tournament summaries of GGPoker, PokerStars, Winamax, the Winning Poker "
                            "Network, 888poker, Unibet and Betfair, and iPoker's hand histories: files, "
                            "folders (with their subfolders) and .zip archives."),
             this);

    // The list is at least 460 pixels wide and 120 high; the buttons stand in a column to its
    // right, pushed to the top by a stretch.
    ListSources = PathList("ListSources", 460, this);
    ButtonAdd = Button("&Add...", "ButtonAdd", this);
    ButtonRemove = Button("&Remove", "ButtonRemove", this);
    auto* sourceButtons = new QVBoxLayout;
    sourceButtons->addWidget(ButtonAdd);
    sourceButtons->addWidget(ButtonRemove);
    sourceButtons->addStretch(1);
    auto* sources = new QHBoxLayout;
    sources->addWidget(ListSources, 1);
    sources->addLayout(sourceButtons);
    layout->addLayout(sources);

    // Only the sites whose files can name the player in their ranking alone ask for a name.
    const SummaryPlayers& players = CurrentSummarySettings().players;
    auto* names = new QGroupBox(
        QStringLiteral("Your screen names, for files that name you only in their ranking"), this);
    auto* form = new QFormLayout(names);
    EditPokerStars = NamesField("EditPokerStars", players.pokerstars, names);
    form->addRow(QStringLiteral("&PokerStars:"), EditPokerStars);
    EditWpn = NamesField("EditWpn", players.wpn, names);
    EditUnibet = NamesField("EditUnibet", players.unibet, names);
    EditBetfair = NamesField("EditBetfair", players.betfair, names);
    form->addRow(QStringLiteral("Winning Poker &Network:"), EditWpn);
    form->addRow(QStringLiteral("&Unibet:"), EditUnibet);
    form->addRow(QStringLiteral("&Betfair:"), EditBetfair);
    layout->addWidget(names);

    CheckOneType = new QCheckBox(QStringLiteral("One &type for every entry:"), this);
    CheckOneType->setObjectName(QStringLiteral("CheckOneType"));
    // The type box takes its items from the entry dialog's list when that window exists, and stays
    // disabled until the check box is ticked; the toggled connection below keeps the two in step.
    ComboType = new TComboBox(this);
    ComboType->setObjectName(QStringLiteral("ComboType"));
    ComboType->SetForbidPipe(true);
    if (FormAdder) ComboType->SetItems(FormAdder->Memo1->Lines());
    ComboType->setEnabled(false);
    auto* type = new QHBoxLayout;
    type->addWidget(CheckOneType);
    type->addWidget(ComboType, 1);
    layout->addLayout(type);

    auto* buttons = new QDialogButtonBox(this);
    ButtonCheck = buttons->addButton(QStringLiteral("Check..."), QDialogButtonBox::AcceptRole);
    ButtonCheck->setObjectName(QStringLiteral("ButtonCheck"));
    ButtonCheck->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(int(ModalResult::OK)); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(int(ModalResult::Cancel)); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { Guarded([&] { AddClick(); }); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] {
        // qDeleteAll deletes the selected items, which takes them out of the list; UpdateButtons
        // then disables Check once the list is empty.
        qDeleteAll(ListSources->selectedItems());
        UpdateButtons();
    });
    connect(ListSources, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(CheckOneType, &QCheckBox::toggled, ComboType, &QWidget::setEnabled);
    UpdateButtons();
}

void TFormImportSummaries::UpdateButtons() {
    // Check needs at least one source, and Remove at least one selected row.
    ButtonCheck->setEnabled(ListSources->count() > 0);
    ButtonRemove->setEnabled(!ListSources->selectedItems().isEmpty());
}

void TFormImportSummaries::AddSource(const QString& path) {
    AddUnique(ListSources, path);
    UpdateButtons();
}

std::vector<std::string> TFormImportSummaries::Sources() const {
    return Paths(ListSources);
}

SummaryPlayers TFormImportSummaries::Players() const {
    // Starts from the stored players, so any site without a field here keeps its names; only the
    // four edited sites are replaced.
    SummaryPlayers players = CurrentSummarySettings().players;
    players.pokerstars = Names(EditPokerStars);
    players.wpn = Names(EditWpn);
    players.unibet = Names(EditUnibet);
    players.betfair = Names(EditBetfair);
    return players;
}

AnsiString TFormImportSummaries::TypeForAll() const {
    // An empty text while unticked, whatever the box holds.
    return CheckOneType->isChecked() ? ComboType->Text() : AnsiString();
}

void TFormImportSummaries::AddClick() {
    // Qt's own chooser, in its folder mode with files shown and several rows selectable, takes files,
    // archives and folders at once; its Choose button takes what is selected, or the folder it shows.
    QFileDialog dialog(this, QStringLiteral("Add summary files, archives and folders"));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // a native one cannot be shown through the modal seam
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setDirectory(LastFolder());
    SizeLike(dialog, this);
    QStringList chosen;
    // Only the chooser's file views, found by their object names, get several rows selectable; any
    // other item view in it keeps its mode.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (!qobject_cast<QListView*>(view) && !qobject_cast<QTreeView*>(view)) continue;
        if (view->objectName() != QLatin1String("listView") &&
            view->objectName() != QLatin1String("treeView"))
            continue; // the sidebar's places stay as they are
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    // Takes the place of the Choose button's own handler: it collects the full paths of the
    // selected rows in whichever file view is visible, or the shown folder when nothing is
    // selected, and then ends the chooser as accepted. The hidden view is skipped so that its
    // stale selection is not added.
    const auto takeSelection = [&dialog, &chosen] {
        chosen.clear();
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
            if (view->objectName() != QLatin1String("listView") &&
                view->objectName() != QLatin1String("treeView"))
                continue;
            if (!view->isVisible() || !view->selectionModel()) continue;
            for (const QModelIndex& index : view->selectionModel()->selectedRows())
                chosen << index.data(QFileSystemModel::FilePathRole).toString();
        }
        // For example, opening a folder and pressing Choose with no row selected adds that folder
        // itself.
        if (chosen.isEmpty()) chosen << dialog.directory().absolutePath();
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    };
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        QPushButton* choose = box->button(QDialogButtonBox::Open);
        if (!choose) continue;
        // Every connection made to the button is dropped, so only takeSelection runs on a click.
        choose->disconnect();
        connect(choose, &QPushButton::clicked, &dialog, takeSelection);
        // The folder mode disables it while a file is selected: a file is as welcome as a folder.
        const auto enable = [choose] {
            // A zero-delay timer runs after the chooser's own handling of the same change has
            // disabled the button, and turns it back on.
            QTimer::singleShot(0, choose, [choose] { choose->setEnabled(true); });
        };
        // Every selection change and every edit of a text field in the chooser re-enables the
        // button.
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, choose, enable);
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            connect(edit, &QLineEdit::textChanged, choose, enable);
    }
    // On Cancel nothing is added and the remembered folder stays as it was.
    if (ShowModal(dialog) != ModalResult::OK) return;
    if (chosen.isEmpty()) chosen = dialog.selectedFiles(); // accepted another way (Enter, a test)
    // The folder shown at acceptance becomes the start of the next chooser in either dialog.
    CurrentSummarySettings().lastFolder = dialog.directory().absolutePath().toStdString();
    // Each path goes through AddSource, so duplicates are dropped and the buttons follow.
    for (const QString& path : chosen)
        AddSource(path);
}

// --- Watched folders ---

TFormWatchFolders::TFormWatchFolders(const std::vector<std::string>& folders, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Watch summary folders"));
    UseDialogFrame(*this, true);
    auto* layout = new QVBoxLayout(this);
    AddIntro(layout,
             QStringLiteral("While Kelvorn runs, a new or changed tournament summary in one of these "
                            "folders is imported by itself, and so is what arrived while it was closed."),
             this);
    // The list is at least 420 pixels wide.
    ListFolders = PathList("ListFolders", 420, this);
    // The given folders go straight to AddUnique, so only folders added through AddFolder are
    // checked against the data folder.
    for (const std::string& folder : folders)
        AddUnique(ListFolders, QString::fromStdString(folder));
    ButtonAdd = Button("&Add folder...", "ButtonAdd", this);
    ButtonRemove = Button("&Remove", "ButtonRemove", this);
    auto* side = new QVBoxLayout;
    side->addWidget(ButtonAdd);
    side->addWidget(ButtonRemove);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(ListFolders, 1);
    row->addLayout(side);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(int(ModalResult::OK)); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(int(ModalResult::Cancel)); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { Guarded([&] { AddClick(); }); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] {
        // After the removal no row is selected, so Remove is turned off directly.
        qDeleteAll(ListFolders->selectedItems());
        ButtonRemove->setEnabled(false);
    });
    connect(ListFolders, &QListWidget::itemSelectionChanged, this,
            [this] { ButtonRemove->setEnabled(!ListFolders->selectedItems().isEmpty()); });
    // Nothing is selected at first.
    ButtonRemove->setEnabled(false);
}

void TFormWatchFolders::AddFolder(const QString& path) {
    // Its own files would be read as summaries, and every save would set the watch off again.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Both sides are canonical, so a link or a relative spelling of the current folder is refused
    // too; a path that does not exist has an empty canonical form and is let through.
    if (!canonical.isEmpty() && canonical == QDir::current().canonicalPath()) {
        const QString shown = QDir::toNativeSeparators(path);
        // FromUnicode's result when it gives one, otherwise the path's UTF-8 bytes.
        throw Exception(FromUnicode(shown).value_or(shown.toStdString()) +
                        ": the data folder itself cannot be watched");
    }
    AddUnique(ListFolders, path);
}

std::vector<std::string> TFormWatchFolders::Folders() const {
    return Paths(ListFolders);
}

// A plain folder chooser; unlike the import one, its Choose button keeps its own behaviour.
void TFormWatchFolders::AddClick() {
    QFileDialog dialog(this, QStringLiteral("Add a summary folder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(LastFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ShowModal(dialog) != ModalResult::OK) return;
    // A refused folder throws out of the loop, so folders after it in the same choice are not
    // added.
    for (const QString& folder : dialog.selectedFiles())
        AddFolder(folder);
}
