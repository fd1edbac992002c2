/*
 * Shows modal dialogs and message boxes, either through Qt or through a handler that answers in
 * its place. With a handler set, the dialog is only shown and hidden around the handler's call,
 * and message boxes are never built at all. Refuse beeps and shows its reason under the field. The
 * handlers and the beep count live in function-local statics shared by every call.
 */
#include "platform/ui/Dialogs.h"
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QToolTip>
#include <QWindow>

namespace {
// An empty handler means Qt runs each dialog itself through exec.
std::function<ModalResult(QDialog&)>& ModalHandler() {
    static std::function<ModalResult(QDialog&)> handler;
    return handler;
}

std::function<ModalResult(const MessageBoxRequest&)>& MessageBoxHandler() {
    static std::function<ModalResult(const MessageBoxRequest&)> handler;
    return handler;
}

// Raised by every Beep, including each refusal; read by BeepCount and set back to zero by
// ResetBeepCount.
int& Beeps() {
    static int count = 0;
    return count;
}

QMessageBox::Icon QtIcon(MessageBoxRequest::Icon icon) {
    switch (icon) {
    case MessageBoxRequest::Information:
        return QMessageBox::Information;
    case MessageBoxRequest::Warning:
        return QMessageBox::Warning;
    case MessageBoxRequest::Error:
        return QMessageBox::Critical;
    case MessageBoxRequest::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The window that a message box belongs to, for the window manager: the main window while it is shown.
QWindow* OwnerWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget->windowHandle();
    return nullptr;
}

// The customize hint drops the title bar's default buttons, so only the title stays, plus the
// system menu and close button when closeBox is set.
Qt::WindowFlags DialogFlags(bool closeBox) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}
} // namespace

void UseDialogFrame(QDialog& dialog, bool closeBox) {
    dialog.setWindowFlags(DialogFlags(closeBox));
}

ModalResult ShowModal(QDialog& dialog) {
    if (auto handler = ModalHandler()) { // a copy: the handler may replace itself
        // The handler sees the dialog shown and answers instead of an event loop; hiding it
        // afterwards leaves it as exec would.
        dialog.show();
        ModalResult result = handler(dialog);
        dialog.hide();
        return result;
    }
    int code = dialog.exec();
    // Rejected, which Escape and the close box give, becomes Cancel; any other code is taken as a
    // ModalResult value as it stands.
    return code == QDialog::Rejected ? ModalResult::Cancel : ModalResult(code);
}

void SetModalHandler(std::function<ModalResult(QDialog&)> handler) {
    ModalHandler() = std::move(handler);
}

ModalResult MessageBox(const MessageBoxRequest& request) {
    if (auto handler = MessageBoxHandler()) return handler(request);

    QMessageBox::StandardButtons buttons =
        request.buttons == MessageBoxRequest::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(QtIcon(request.icon), ToUnicode(request.title), ToUnicode(request.text), buttons);
    box.setTextFormat(Qt::PlainText); // a message may hold '<' or '&'
    if (request.noByDefault && request.buttons == MessageBoxRequest::YesNo) box.setDefaultButton(QMessageBox::No);
    box.setWindowFlags(DialogFlags(true));
    if (QWindow* owner = OwnerWindow()) {
        box.winId(); // the native window, to tell the window manager whose dialog it is
        box.windowHandle()->setTransientParent(owner);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ModalResult::Yes;
    case QMessageBox::No:
        return ModalResult::No;
    // Any other result, such as the box being closed without a button, counts as No in a Yes/No
    // box and as OK otherwise.
    default:
        return request.buttons == MessageBoxRequest::YesNo ? ModalResult::No : ModalResult::OK;
    }
}

void SetMessageBoxHandler(std::function<ModalResult(const MessageBoxRequest&)> handler) {
    MessageBoxHandler() = std::move(handler);
}

void ShowErrorBox(const AnsiString& message) {
    MessageBox({ErrorBoxText(message), "Kelvorn", MessageBoxRequest::Ok, MessageBoxRequest::Error});
}

void Beep() {
    ++Beeps();
    QApplication::beep();
}

void Refuse(QWidget* field, const QString& why) {
    Beep();
    // Nothing to show while the program itself fills a hidden field.
    if (!field || !field->isVisible()) return;
    // The point (0, height) is the field's bottom-left corner, so the tip opens just below the
    // field.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field);
}

int BeepCount() {
    return Beeps();
}

void ResetBeepCount() {
    Beeps() = 0;
}

// With allowSeparator and ',' this gives "Only digits and ',' can be typed here".
QString NumberFieldTip(bool allowSeparator, char separator) {
    return allowSeparator
               ? QStringLiteral("Only digits and '%1' can be typed here").arg(QLatin1Char(separator))
               : QStringLiteral("Only digits can be typed here");
}
