#pragma once
// The clipboard, as plain text.
#include "platform/core/AnsiString.h"

void PutClipboardText(const AnsiString& text);
// The clipboard's plain text; a character that Windows-1252 cannot hold comes back as '?',
// as a Windows program reading the clipboard's 8-bit text sees it.
AnsiString GetClipboardText();
