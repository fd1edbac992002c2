#include "forms/ImportResult.h"
#include "platform/ui/Dialogs.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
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
    CheckAddMatching = new QCheckBox(QStringLiteral("&Add the matching entries too"), this);
    CheckAddMatching->setObjectName(QStringLiteral("CheckAddMatching"));
    CheckAddMatching->setVisible(matchingCount > 0);
    auto* buttons = new QDialogButtonBox(this);
    ButtonImport = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    ButtonImport->setObjectName(QStringLiteral("ButtonImport"));
    ButtonImport->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(int(ModalResult::OK)); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(int(ModalResult::Cancel)); });
    connect(CheckAddMatching, &QCheckBox::toggled, this, [this] { Update(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    layout->addWidget(CheckAddMatching);
    layout->addWidget(buttons);
    Update();
}

bool TFormImportResult::IncludeMatching() const { return CheckAddMatching->isChecked(); }

void TFormImportResult::Update() {
    Text->setText(ToUnicode(summary_(IncludeMatching())));
    ButtonImport->setEnabled(toAdd_(IncludeMatching()) > 0);
}
