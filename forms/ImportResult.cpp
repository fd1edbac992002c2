/*
 * Shows what an import would do before anything changes, and lets the player confirm or cancel it.
 * The summary text and whether Import is enabled both come from the two callbacks passed in, each
 * asked with the state of the matching box, and Update asks both again on every toggle. The
 * refused list and the re-add box stay hidden until SetRefused and OfferAgain fill them after
 * construction.
 */
#include "forms/ImportResult.h"
#include "platform/ui/Dialogs.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormImportResult::TFormImportResult(const QString& title, int matchingCount,
                                     std::function<AnsiString(bool)> summary, std::function<int(bool)> toAdd,
                                     QWidget* parent)
    : QDialog(parent), summary_(std::move(summary)), toAdd_(std::move(toAdd)) {
    setWindowTitle(title);
    UseDialogFrame(*this, true);
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("SummaryText"));
    Text->setWordWrap(true);
    Text->setTextFormat(Qt::PlainText);
    Text->setMinimumWidth(460);
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ListRefused = new QListWidget(this);
    ListRefused->setObjectName(QStringLiteral("ListRefused"));
    ListRefused->setVisible(false);
    CheckAgain = new QCheckBox(QStringLiteral("Add the &deleted ones again"), this);
    CheckAgain->setObjectName(QStringLiteral("CheckAgain"));
    CheckAgain->setVisible(false);
    CheckAddMatching = new QCheckBox(QStringLiteral("&Add the matching entries too"), this);
    CheckAddMatching->setObjectName(QStringLiteral("CheckAddMatching"));
    // With no matching entries the box stays hidden and unchecked, so both callbacks are always
    // asked with false.
    CheckAddMatching->setVisible(matchingCount > 0);
    auto* buttons = new QDialogButtonBox(this);
    ButtonImport = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    ButtonImport->setObjectName(QStringLiteral("ButtonImport"));
    ButtonImport->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(int(ModalResult::OK)); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(int(ModalResult::Cancel)); });
    connect(CheckAddMatching, &QCheckBox::toggled, this, [this] { Update(); });
    // The again callback hears the new state before Update runs, so the summary can already
    // reflect it; before OfferAgain the callback is empty and only the rewording runs.
    connect(CheckAgain, &QCheckBox::toggled, this, [this](bool on) {
        if (again_) again_(on);
        Update();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    layout->addWidget(ListRefused, 1);
    layout->addWidget(CheckAgain);
    layout->addWidget(CheckAddMatching);
    layout->addWidget(buttons);
    // The first Update fills the text and sets the button before the dialog is shown.
    Update();
}

bool TFormImportResult::IncludeMatching() const {
    return CheckAddMatching->isChecked();
}

void TFormImportResult::SetRefused(const QStringList& lines) {
    ListRefused->clear();
    ListRefused->addItems(lines);
    ListRefused->setVisible(!lines.isEmpty());
}

void TFormImportResult::OfferAgain(int deleted, std::function<void(bool)> again) {
    again_ = std::move(again);
    CheckAgain->setVisible(deleted > 0);
}

void TFormImportResult::Update() {
    Text->setText(ToUnicode(summary_(IncludeMatching())));
    // Import is enabled only while toAdd reports more than zero: with 0 new and 3 matching entries
    // it stays off until the matching box is ticked.
    ButtonImport->setEnabled(toAdd_(IncludeMatching()) > 0);
}
