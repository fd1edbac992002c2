#include "forms/ImportSummaries.h"
#include "forms/Adder.h"
#include "platform/ui/Dialogs.h"
#include "records/SummaryImport.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString LastFolder() {
    return QDir::homePath();
}

QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit* NamesField(const char* name, const std::vector<std::string>& names, QWidget* parent) {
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
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(minimumWidth, 120);
    return list;
}

void AddUnique(QListWidget* list, const QString& path) {
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (list->findItems(native, Qt::MatchExactly).isEmpty()) list->addItem(native);
}

std::vector<std::string> Paths(const QListWidget* list) {
    std::vector<std::string> paths;
    for (int i = 0; i < list->count(); ++i)
        paths.push_back(QDir::fromNativeSeparators(list->item(i)->text()).toStdString());
    return paths;
}
} // namespace

SummarySettings& CurrentSummarySettings() {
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

    ListSources = PathList("ListSources", 460, this);
    ButtonAddFiles = Button("Add &files...", "ButtonAddFiles", this);
    ButtonAddFolder = Button("Add f&older...", "ButtonAddFolder", this);
    ButtonRemove = Button("&Remove", "ButtonRemove", this);
    auto* sourceButtons = new QVBoxLayout;
    sourceButtons->addWidget(ButtonAddFiles);
    sourceButtons->addWidget(ButtonAddFolder);
    sourceButtons->addWidget(ButtonRemove);
    sourceButtons->addStretch(1);
    auto* sources = new QHBoxLayout;
    sources->addWidget(ListSources, 1);
    sources->addLayout(sourceButtons);
    layout->addLayout(sources);

    const SummaryPlayers& players = CurrentSummarySettings().players;
    auto* names = new QGroupBox(
        QStringLiteral("Your screen names, for files that name you only in their ranking"), this);
    auto* form = new QFormLayout(names);
    EditGGPoker = NamesField("EditGGPoker", players.ggpoker, names);
    EditPokerStars = NamesField("EditPokerStars", players.pokerstars, names);
    EditWinamax = NamesField("EditWinamax", players.winamax, names);
    EditWpn = NamesField("EditWpn", players.wpn, names);
    EditUnibet = NamesField("EditUnibet", players.unibet, names);
    EditBetfair = NamesField("EditBetfair", players.betfair, names);
    form->addRow(QStringLiteral("&GGPoker:"), EditGGPoker);
    form->addRow(QStringLiteral("&PokerStars:"), EditPokerStars);
    form->addRow(QStringLiteral("&Winamax:"), EditWinamax);
    form->addRow(QStringLiteral("Winning Poker &Network:"), EditWpn);
    form->addRow(QStringLiteral("&Unibet:"), EditUnibet);
    form->addRow(QStringLiteral("&Betfair:"), EditBetfair);
    layout->addWidget(names);

    CheckOneType = new QCheckBox(QStringLiteral("One &type for every entry:"), this);
    CheckOneType->setObjectName(QStringLiteral("CheckOneType"));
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
    connect(ButtonAddFiles, &QPushButton::clicked, this, [this] { Guarded([&] { AddFilesClick(); }); });
    connect(ButtonAddFolder, &QPushButton::clicked, this, [this] { Guarded([&] { AddFolderClick(); }); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] {
        qDeleteAll(ListSources->selectedItems());
        UpdateButtons();
    });
    connect(ListSources, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(CheckOneType, &QCheckBox::toggled, ComboType, &QWidget::setEnabled);
    UpdateButtons();
}

void TFormImportSummaries::UpdateButtons() {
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
    SummaryPlayers players;
    players.ggpoker = Names(EditGGPoker);
    players.pokerstars = Names(EditPokerStars);
    players.winamax = Names(EditWinamax);
    players.wpn = Names(EditWpn);
    players.unibet = Names(EditUnibet);
    players.betfair = Names(EditBetfair);
    return players;
}

AnsiString TFormImportSummaries::TypeForAll() const {
    return CheckOneType->isChecked() ? ComboType->Text() : AnsiString();
}

void TFormImportSummaries::AddFilesClick() {
    QFileDialog dialog(this, QStringLiteral("Add summary files"));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // a native one cannot be shown through the modal seam
    dialog.setNameFilters(
        {QStringLiteral("Summaries and archives (*.txt *.zip)"), QStringLiteral("All files (*)")});
    dialog.setDirectory(LastFolder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (ShowModal(dialog) != ModalResult::OK) return;
    for (const QString& file : dialog.selectedFiles())
        AddSource(file);
}

void TFormImportSummaries::AddFolderClick() {
    QFileDialog dialog(this, QStringLiteral("Add a summary folder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(LastFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ShowModal(dialog) != ModalResult::OK) return;
    for (const QString& folder : dialog.selectedFiles())
        AddSource(folder);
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
    ListFolders = PathList("ListFolders", 420, this);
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
        qDeleteAll(ListFolders->selectedItems());
        ButtonRemove->setEnabled(false);
    });
    connect(ListFolders, &QListWidget::itemSelectionChanged, this,
            [this] { ButtonRemove->setEnabled(!ListFolders->selectedItems().isEmpty()); });
    ButtonRemove->setEnabled(false);
}

void TFormWatchFolders::AddFolder(const QString& path) {
    // Its own files would be read as summaries, and every save would set the watch off again.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QDir::current().canonicalPath()) {
        const QString shown = QDir::toNativeSeparators(path);
        throw Exception(FromUnicode(shown).value_or(shown.toStdString()) +
                        ": the data folder itself cannot be watched");
    }
    AddUnique(ListFolders, path);
}

std::vector<std::string> TFormWatchFolders::Folders() const {
    return Paths(ListFolders);
}

void TFormWatchFolders::AddClick() {
    QFileDialog dialog(this, QStringLiteral("Add a summary folder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(LastFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ShowModal(dialog) != ModalResult::OK) return;
    for (const QString& folder : dialog.selectedFiles())
        AddFolder(folder);
}
