/*
 * Builds the About dialog, which has a fixed size. A sunken panel holds a read-only text box that
 * shows twenty lines, each centred, and a Close button accepts the dialog.
 */
#include "forms/About.h"
#include "forms/DesignedFont.h"
#include "platform/ui/Dialogs.h"
#include <QFrame>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

// Global pointer to the form. It stays null until code outside this file assigns it.
TFormAbout* FormAbout = nullptr;

namespace {
// The constructor reads these lines as Latin-1 and joins them with newlines, so each entry becomes
// its own paragraph. An empty string makes a blank line.
const char* const kAboutLines[20] = {
    "Kelvorn v1.0",
    "https://kelvorn.example.org/",
    "",
    "2006 the Kelvorn authors, GPL 3 or later",
    "authors@kelvorn.example.org",
    "",
    "Exchange rates: euro reference rates",
    "of the European Central Bank",
    "If you like it, you are encouraged to donate ",
    "whatever you feel is proper.",
    "",
    "Example Pay:",
    "To email: donations@kelvorn.example.org",
    "",
    "Example Poker and Sample Poker players:",
    "Player id: kelvorn-authors",
    "",
    "Please check the Kelvorn home page",
    "https://kelvorn.example.org/",
    "for other donation methods.",
};
} // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    UseDialogFrame(*this, true);
    UseDesignedFont(this);
    setFixedSize(315, 352);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 297, 305);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Memo1 = new QTextEdit(Panel1);
    Memo1->setGeometry(18, 18, 255, 271);
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->document()->setDocumentMargin(0); // the twenty lines fit without scrolling
    QPalette palette = Memo1->palette();
    // The text area takes the button colour as its background, so it blends into the dialog
    // instead of looking like an input field.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    Memo1->setPalette(palette);
    QStringList lines;
    for (const char* line : kAboutLines)
        lines << QString::fromLatin1(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    // setAlignment only changes the paragraphs the selection covers. Selecting everything first
    // makes the centring reach all twenty lines, and the fresh cursor set just after it drops the
    // selection again.
    Memo1->selectAll();
    Memo1->setAlignment(Qt::AlignHCenter); // every line centred
    Memo1->setTextCursor(QTextCursor(Memo1->document()));

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setGeometry(116, 319, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}
