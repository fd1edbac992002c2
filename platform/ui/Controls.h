#pragma once
// Qt widgets with the event rules the windows rely on. Texts cross as AnsiString.
//
// Callbacks run straight away when the program itself made the change (SetText, SetChecked,
// Undo ...), so an exception reaches the code that made it. A change made by the user runs
// its callback inside Guarded, so no exception ever crosses Qt's event loop.
#include "platform/core/AnsiString.h"
#include "platform/core/DateTime.h"
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <optional>
#include <vector>

class TypedTextFilter; // refuses what a text cannot hold where it is typed or pasted

// One-line edit field.
class TEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TEdit(QWidget* parent = nullptr);
    ~TEdit() override;

    AnsiString Text() const;
    // A change by the program: fires OnChange and leaves nothing to undo.
    void SetText(const AnsiString& text);

    // On every change of the text: typing, paste, SetText, Undo.
    std::function<void(TEdit*)> OnChange;

    // Back to the text before the user's last change. That is a change too (OnChange runs, at
    // once), and it leaves nothing to undo: a handler that undoes what it refuses cannot loop.
    void Undo();
    void ClearUndo();
    bool CanUndo() const { return undo_.has_value(); }

    // Also refuse '|' where it is typed or pasted.
    void SetForbidPipe(bool forbid);
    // A field for a decimal number: a typed '.' or ',' becomes the user's decimal separator.
    void SetDecimal(bool decimal);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    enum class Origin { User, Program, Undo };
    struct Snapshot {
        QString text;
        int cursor = 0;
    };
    void TextChanged(const QString& text);

    TypedTextFilter* filter_;
    Origin origin_ = Origin::User;
    std::optional<Snapshot> undo_;
    QString lastText_;
    int lastCursor_ = 0;
    int undoCursor_ = 0;
};

// Editable drop-down combo box. Enter never adds an item; texts compare exactly.
class TComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TComboBox(QWidget* parent = nullptr);
    ~TComboBox() override;

    AnsiString Text() const;
    void SetText(const AnsiString& text); // no OnChange

    // Replaces the items; the text stays as it was and no OnChange runs.
    void SetItems(const std::vector<AnsiString>& items);
    std::vector<AnsiString> Items() const;

    // The user typed in it or picked an item; never a change by the program.
    std::function<void(TComboBox*)> OnChange;

    void SetForbidPipe(bool forbid);

    // Enter that passes on to the window rather than being used here.
    bool PassesOnEnter(const QKeyEvent* event) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowText(const QString& text);
    void EditTextChanged();

    TypedTextFilter* filter_;
    int programChange_ = 0;
};

class TCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit TCheckBox(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    // On every change of the ticked state, by the user or by the program.
    std::function<void(TCheckBox*)> OnClick;

  private:
    int programChange_ = 0;
};

// Holds a date and a time of day; only the date is shown and edited. A date can be typed whole
// in the short date format: the separator moves on to the next part.
class TDateTimePicker : public QDateEdit {
    Q_OBJECT
  public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    TDateTime Value() const;
    void SetValue(const TDateTime& value); // no OnChange
    void SetDate(const QDate& date);       // keeps the time of day; no OnChange

    // The user changed the date.
    std::function<void(TDateTimePicker*)> OnChange;

  protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SelectSection(int index);

    QTime time_{0, 0};
    int programChange_ = 0;
    bool tabbing_ = false; // a Tab or Shift+Tab is being handled
    int advancedAt_ = -1;  // where the cursor was left when the last digit filled its part and moved on
};

// Multi-line plain text. Enter starts a new line; Tab moves the focus.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TMemo(QWidget* parent = nullptr);

    // The lines joined with CR LF; it ends with CR LF exactly when the text ends with a line break.
    AnsiString Text() const;
    // CR LF, LF and CR alone all break lines.
    void SetText(const AnsiString& text);
    // A line break at the very end starts no further line; an empty line before it is one.
    std::vector<AnsiString> Lines() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

class TLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TLabel(QWidget* parent = nullptr);

    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
    void SetTextColour(const QColor& colour);
    QColor TextColour() const;
};

inline const QColor kNavy(0, 0, 128);
inline const QColor kMaroon(128, 0, 0);
// The system's colour of text on a window.
QColor WindowTextColour();
