/*
 * Copies text to and from the system clipboard through Qt, converting between AnsiString and
 * Unicode.
 */
#include "platform/ui/Clipboard.h"
#include <QClipboard>
#include <QGuiApplication>

void PutClipboardText(const AnsiString& text) {
    QGuiApplication::clipboard()->setText(ToUnicode(text));
}

AnsiString GetClipboardText() {
    AnsiString out;
    // Each code point becomes its byte; one with no byte becomes '?'.
    for (char32_t ch : QGuiApplication::clipboard()->text().toUcs4())
        out.push_back(AnsiByteOf(ch).value_or('?'));
    return out;
}
