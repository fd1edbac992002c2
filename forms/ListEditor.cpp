#include "forms/ListEditor.h"
#include "forms/DesignedFont.h"
#include "platform/ui/Dialogs.h"
#include <QPushButton>
#include <algorithm>

TListEditor::TListEditor(QWidget* parent, const char* caption, const char* prompt, const char* designedText,
                         int clientWidth)
    : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(caption));
    UseDialogFrame(*this, true); // the close box gives Cancel
    UseDesignedFont(this);
    // Its controls stand where designed: a larger window would only gain empty space.
    setFixedSize(clientWidth, 278);
    Label1 = new TLabel(this);
    Label1->SetCaption(prompt);
    Label1->setGeometry(8, 6, std::max(clientWidth - 16, Label1->sizeHint().width()), 16);
    Memo1 = new TMemo(this);
    Memo1->setGeometry(8, 25, 235, 217);
    Memo1->SetText(designedText);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(136, 248, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(47, 248, 75, 25);
    // Both buttons close with OK; only the title bar's close box gives Cancel.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button2);
}
