#include "platform/ui/Controls.h"
#include "platform/core/Locale.h"
#include "platform/ui/Dialogs.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QTextBlock>
#include <QValidator>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
// Counts the program's own changes in progress, also when a callback throws.
class Nested {
  public:
    explicit Nested(int& depth) : depth_(depth) { ++depth_; }
    ~Nested() { --depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

  private:
    int& depth_;
};

// Gives a variable a value for the length of a scope.
template <class T> class Scoped {
  public:
    Scoped(T& ref, T value) : ref_(ref), was_(std::exchange(ref, value)) {}
    ~Scoped() { ref_ = was_; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

  private:
    T& ref_;
    T was_;
};

// A character that Windows-1252 cannot hold never gets into a widget; '?' only guards the
// conversion should one ever slip through.
AnsiString ToAnsi(const QString& text) {
    AnsiString out;
    out.reserve(size_t(text.size()));
    for (char32_t ch : text.toUcs4())
        out.push_back(AnsiByteOf(ch).value_or('?'));
    return out;
}

// Why `text` cannot go into a field, or nothing when it can.
std::optional<QString> Refusal(const QString& text, bool forbidPipe, bool oneLine = false) {
    for (char32_t ch : text.toUcs4()) {
        // A line break in a one-line text would split its entry's line in the data file.
        if (oneLine && (ch == U'\r' || ch == U'\n'))
            return QStringLiteral("A line break cannot be typed here");
        if (!AnsiByteOf(ch) || (forbidPipe && ch == U'|'))
            return QStringLiteral("'%1' cannot be stored in Kelvorn's files").arg(QString::fromUcs4(&ch, 1));
    }
    return std::nullopt;
}

// The part of `now` that an edit of `before` put in: `now` without the longest common prefix
// and suffix, as the positions [from, to).
struct Span {
    qsizetype from, to;
};
Span Inserted(const QString& before, const QString& now) {
    qsizetype prefix = 0;
    qsizetype most = std::min(before.size(), now.size());
    while (prefix < most && before[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < most - prefix && before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    return {prefix, now.size() - suffix};
}

template <class T> void Call(const std::function<void(T*)>& callback, T* sender, bool byProgram) {
    if (!callback) return;
    if (byProgram) {
        callback(sender);
    } else {
        Guarded([&] { callback(sender); });
    }
}
} // namespace

// Checks the one change that the user's typing, pasting or dropping makes. Changes made by the
// program are never refused: they pass while no typing is under way, and a change that a key
// brings about after its own (an inline completion) passes too. A refusal beeps, and Qt puts
// the text back as it was without a change signal.
class TypedTextFilter final : public QValidator {
  public:
    explicit TypedTextFilter(QLineEdit* edit) : QValidator(edit), edit_(edit), lastText_(edit->text()) {
        // The current text rather than the signal's: a handler may change the text again
        // before every receiver of the first change has run.
        connect(edit, &QLineEdit::textChanged, this, [this] { lastText_ = edit_->text(); });
    }

    bool forbidPipe = false;
    bool decimal = false; // a typed '.' or ',' becomes the user's decimal separator

    class Typing {
      public:
        explicit Typing(TypedTextFilter* filter) : filter_(filter), was_(filter->armed_) {
            filter_->armed_ = true;
        }
        ~Typing() { filter_->armed_ = was_; }
        Typing(const Typing&) = delete;
        Typing& operator=(const Typing&) = delete;

      private:
        TypedTextFilter* filter_;
        bool was_;
    };

    State validate(QString& input, int&) const override {
        if (!armed_) return Acceptable;
        armed_ = false;
        const Span typed = Inserted(lastText_, input);
        if (decimal) {
            // Keyboards and habits differ; the number is meant either way.
            const QChar separator = QLatin1Char(CurrentLocale().decimalSeparator);
            for (qsizetype i = typed.from; i < typed.to; ++i)
                if (input[i] == QLatin1Char('.') || input[i] == QLatin1Char(',')) input[i] = separator;
        }
        if (auto why = Refusal(input.mid(typed.from, typed.to - typed.from), forbidPipe, true)) {
            Refuse(edit_, *why);
            return Invalid;
        }
        return Acceptable;
    }

  private:
    QLineEdit* edit_;
    QString lastText_;
    mutable bool armed_ = false;
};

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), filter_(new TypedTextFilter(this)) {
    setValidator(filter_);
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int now) { lastCursor_ = now; });
    connect(this, &QLineEdit::textChanged, this, &TEdit::TextChanged);
}

TEdit::~TEdit() = default;

AnsiString TEdit::Text() const {
    return ToAnsi(text());
}

void TEdit::SetText(const AnsiString& text) {
    Scoped<Origin> program(origin_, Origin::Program);
    setText(ToUnicode(text));
}

void TEdit::Undo() {
    if (!undo_) return;
    Snapshot back = std::move(*undo_);
    undo_.reset();
    undoCursor_ = back.cursor;
    Scoped<Origin> undoing(origin_, Origin::Undo);
    setText(back.text);
}

void TEdit::ClearUndo() {
    undo_.reset();
}

void TEdit::SetForbidPipe(bool forbid) {
    filter_->forbidPipe = forbid;
}

void TEdit::SetDecimal(bool decimal) {
    filter_->decimal = decimal;
}

void TEdit::TextChanged(const QString&) {
    switch (origin_) {
    case Origin::User:
        undo_ = Snapshot{lastText_, lastCursor_};
        break;
    case Origin::Program:
        undo_.reset();
        break;
    case Origin::Undo:
        setCursorPosition(undoCursor_);
        break;
    }
    lastText_ = text();
    Call(OnChange, this, origin_ != Origin::User);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    // Our own one-step undo replaces the field's many-step history.
    if (event->matches(QKeySequence::Undo)) {
        if (!isReadOnly()) Guarded([&] { Undo(); });
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    TypedTextFilter::Typing typing(filter_);
    QLineEdit::keyPressEvent(event);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
    TypedTextFilter::Typing typing(filter_);
    QLineEdit::inputMethodEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    TypedTextFilter::Typing typing(filter_); // the middle button pastes the selection
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::dropEvent(QDropEvent* event) {
    TypedTextFilter::Typing typing(filter_);
    QLineEdit::dropEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's Undo and Redo are known by what they are wired to, which is cut here; Qt names
    // them only in some versions and wires them in one of two ways.
    auto unwire = [this](QAction* action, void (QLineEdit::*slot)(), const char* slotSignature) {
        bool byPointer = disconnect(action, &QAction::triggered, this, slot);
        bool byName = disconnect(action, SIGNAL(triggered()), this, slotSignature);
        return byPointer || byName;
    };
    for (QAction* action : menu->actions()) {
        if (unwire(action, &QLineEdit::undo, SLOT(undo()))) {
            action->setEnabled(CanUndo() && !isReadOnly());
            connect(action, &QAction::triggered, this, [this] { Guarded([&] { Undo(); }); });
        } else if (unwire(action, &QLineEdit::redo, SLOT(redo()))) {
            action->setVisible(false);
        }
    }
    TypedTextFilter::Typing typing(filter_);
    menu->exec(event->globalPos());
}

// ---------------------------------------------------------------------------------------------
// TComboBox

namespace {
// The edit field inside a TComboBox. The combo box hands it the keys that it does not use
// itself (not the arrows, which pick items) and its context menu.
class ComboEdit final : public QLineEdit {
  public:
    TypedTextFilter* filter = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (auto* combo = qobject_cast<TComboBox*>(parentWidget()); combo && combo->PassesOnEnter(event)) {
            deselect();
            event->ignore(); // on to the combo box, and from there to the dialog's default button
            return;
        }
        TypedTextFilter::Typing typing(filter);
        QLineEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override {
        TypedTextFilter::Typing typing(filter);
        QLineEdit::inputMethodEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        TypedTextFilter::Typing typing(filter);
        QLineEdit::mouseReleaseEvent(event);
    }
    void dropEvent(QDropEvent* event) override {
        TypedTextFilter::Typing typing(filter);
        QLineEdit::dropEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        TypedTextFilter::Typing typing(filter);
        QLineEdit::contextMenuEvent(event);
    }
};
} // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    auto* edit = new ComboEdit;
    setLineEdit(edit);
    filter_ = new TypedTextFilter(edit);
    edit->filter = filter_;
    edit->setValidator(filter_);
    setInsertPolicy(NoInsert);
    // Exact matching also stops Qt from swapping a typed text for an item that differs in case.
    if (completer()) completer()->setCaseSensitivity(Qt::CaseSensitive);
    connect(this, &QComboBox::editTextChanged, this, &TComboBox::EditTextChanged);
}

TComboBox::~TComboBox() = default;

AnsiString TComboBox::Text() const {
    return ToAnsi(currentText());
}

void TComboBox::SetText(const AnsiString& text) {
    Nested program(programChange_);
    ShowText(ToUnicode(text));
}

// The arrow keys step on from the item that matches the text exactly, if any.
void TComboBox::ShowText(const QString& text) {
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setEditText(text);
}

void TComboBox::SetItems(const std::vector<AnsiString>& items) {
    Nested program(programChange_);
    QString text = currentText();
    int cursor = lineEdit()->cursorPosition();
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (const AnsiString& item : items)
        list.append(ToUnicode(item));
    clear();
    addItems(list);
    ShowText(text);
    lineEdit()->setCursorPosition(cursor);
}

std::vector<AnsiString> TComboBox::Items() const {
    std::vector<AnsiString> items;
    items.reserve(size_t(count()));
    for (int i = 0; i < count(); ++i)
        items.push_back(ToAnsi(itemText(i)));
    return items;
}

void TComboBox::SetForbidPipe(bool forbid) {
    filter_->forbidPipe = forbid;
}

// Enter goes on to the dialog's default button at the first press, taking the text as it stands;
// Qt would first spend it on accepting the selected inline completion. Not while the list is open:
// there Enter picks the item.
bool TComboBox::PassesOnEnter(const QKeyEvent* event) const {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter && !(event->modifiers() & ~Qt::KeypadModifier) && !(view() && view()->isVisible());
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    if (PassesOnEnter(event)) {
        lineEdit()->deselect();
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TComboBox::EditTextChanged() {
    if (programChange_) return;
    Call(OnChange, this, false);
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::toggled, this, [this] { Call(OnClick, this, programChange_ > 0); });
}

void TCheckBox::SetChecked(bool checked) {
    Nested program(programChange_);
    setChecked(checked);
}

// ---------------------------------------------------------------------------------------------
// TDateTimePicker

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    setDisplayFormat(CurrentLocale().shortDatePattern);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!programChange_) Call(OnChange, this, false);
    });
}

TDateTime TDateTimePicker::Value() const {
    return TDateTime{date(), time_};
}

void TDateTimePicker::SetValue(const TDateTime& value) {
    time_ = value.time;
    SetDate(value.date);
}

void TDateTimePicker::SetDate(const QDate& date) {
    Nested program(programChange_);
    setDate(date);
}

bool TDateTimePicker::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Scoped<bool> tab(tabbing_, key == Qt::Key_Tab || key == Qt::Key_Backtab);
        return QDateEdit::event(event);
    }
    return QDateEdit::event(event);
}

// Tab and Shift+Tab leave the picker, as from any other field. Everything else that moves on (a
// separator, Ctrl+arrow) steps through the date's parts and never out of the picker.
bool TDateTimePicker::focusNextPrevChild(bool next) {
    if (tabbing_) return QWidget::focusNextPrevChild(next);
    const int to = currentSectionIndex() + (next ? 1 : -1);
    if (to < 0 || to >= sectionCount()) return true;
    QDateEdit::focusNextPrevChild(next);
    return true;
}

void TDateTimePicker::SelectSection(int index) {
    setCurrentSectionIndex(index);
    lineEdit()->setSelection(lineEdit()->cursorPosition(), int(sectionText(sectionAt(index)).size()));
}

void TDateTimePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool digit = typed && text.at(0).isDigit();
    const bool separator = typed && !text.at(0).isLetterOrNumber();
    // A part filled up moves on by itself; the separator typed after it has been answered already.
    const bool advanced = std::exchange(advancedAt_, -1) == lineEdit()->cursorPosition();
    if (separator && advanced) {
        event->accept();
        return;
    }
    // A new date typed over the whole text starts at its first part.
    if (digit && lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text())
        SelectSection(0);

    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    if (digit && currentSectionIndex() != before) advancedAt_ = lineEdit()->cursorPosition();
}

// ---------------------------------------------------------------------------------------------
// TMemo

namespace {
QString UnifyLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

AnsiString TMemo::Text() const {
    // Read block by block: the document's plain text turns no-break spaces into blanks.
    AnsiString out;
    bool first = true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!first) out += "\r\n";
        first = false;
        for (char32_t ch : block.text().toUcs4()) {
            if (ch == QChar::LineSeparator) {
                out += "\r\n";
            } else {
                out.push_back(AnsiByteOf(ch).value_or('?'));
            }
        }
    }
    return out;
}

void TMemo::SetText(const AnsiString& text) {
    setPlainText(UnifyLineBreaks(ToUnicode(text)));
}

std::vector<AnsiString> TMemo::Lines() const {
    AnsiString text = Text();
    std::vector<AnsiString> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == AnsiString::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (auto why = Refusal(event->text(), false)) {
        Refuse(this, *why);
        event->accept();
        return;
    }
    // Shift+Enter would put in a line separator of its own; every line break is the same here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (auto why = Refusal(event->commitString(), false)) {
        Refuse(this, *why);
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&withoutCommit);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    QString text = source->text();
    if (auto why = Refusal(text, false)) {
        Refuse(this, *why);
        return;
    }
    insertPlainText(UnifyLineBreaks(text));
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

AnsiString TLabel::Caption() const {
    return ToAnsi(text());
}

void TLabel::SetCaption(const AnsiString& caption) {
    setText(ToUnicode(caption));
}

void TLabel::SetTextColour(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

QColor TLabel::TextColour() const {
    return palette().color(QPalette::WindowText);
}

QColor WindowTextColour() {
    return QApplication::palette().color(QPalette::WindowText);
}
