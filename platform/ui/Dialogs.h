#pragma once
// Everything modal goes through here, so that tests can answer it and never hang.
#include "platform/core/AnsiString.h"
#include "platform/core/Exception.h"
#include <QDialog>
#include <functional>
#include <utility>

enum class ModalResult { None = 0, OK = 1, Cancel = 2, Yes = 6, No = 7 };

// Gives a dialog the window type and hints of one: no minimise or maximise button, and a close box only
// where `closeBox`. Set before the first showing.
void UseDialogFrame(QDialog& dialog, bool closeBox);

// Shows the dialog modally and returns how it closed. A dialog ends with done(int(result));
// a rejection (Esc, the title bar's close box) counts as Cancel.
ModalResult ShowModal(QDialog& dialog);
// Tests: the handler gets the dialog while it is shown (not modally), acts on it and returns
// the result; the dialog is hidden again afterwards. An empty handler restores the real thing.
void SetModalHandler(std::function<ModalResult(QDialog&)> handler);

struct MessageBoxRequest {
    AnsiString text;
    AnsiString title;
    enum Buttons { Ok, YesNo } buttons = Ok;
    enum Icon { None, Information, Warning, Error } icon = None;
    bool noByDefault = false; // Yes/No: Enter answers No
};

// A message box under exactly the given title, with no owner window among the widgets; the window
// manager sees it as a dialog of the main window. Returns OK, Yes or No.
ModalResult MessageBox(const MessageBoxRequest& request);
void SetMessageBoxHandler(std::function<ModalResult(const MessageBoxRequest&)> handler);

// The error box: title "Kelvorn", the message with a full stop, an OK button.
void ShowErrorBox(const AnsiString& message);

// Runs f; an Exception escaping it is shown in the error box and goes no further.
// Everything that Qt calls on an event runs inside one of these.
template <class F> void Guarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const Exception& e) {
        ShowErrorBox(e.Message());
    }
}

// The system's beep. Tests count them.
void Beep();
// A refused keystroke: the beep, which many desktops keep silent, and a short tip at the field that
// says why.
void Refuse(QWidget* field, const QString& why);
// Why a number field refused a character: "Only digits and ',' can be typed here".
QString NumberFieldTip(bool allowSeparator, char separator);
int BeepCount();
void ResetBeepCount();
