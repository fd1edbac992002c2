/*
 * Builds and runs the tournament entry dialog. BuildControls creates the fields, hooks character
 * checks onto the number fields and lays everything out in a four-column grid. Execute is the
 * single way to show the dialog: it clears the result fields through FormShow when ClearOnShow is
 * set, refreshes the prize label and reopens the dialog where it was last hidden.
 * ValidateEntryDialog reads the controls through Input and tests them with ProblemOf. On a problem
 * it reports the message and reshows the dialog with the focus in the control that FieldControl
 * maps the field to. ClearOnShow is held false while this happens, so the typed values survive.
 */
#include "forms/AddTourney.h"
#include "analysis/Filters.h"
#include "forms/DesignedFont.h"
#include "forms/Initialize.h"
#include "forms/PokerMain.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

// Global pointer to the dialog. It stays null until code outside this file assigns it.
TFormAddGame* FormAddGame = nullptr;

namespace {
TLabel* MakeLabel(const char* caption, QWidget* parent) {
    auto* label = new TLabel(parent);
    label->SetCaption(caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The design counts on a narrow font: a field is never narrower than designed, nor too narrow to show
// `sample` whole in the font it has here.
int FieldWidth(const QWidget* field, int designed, const char* sample) {
    // Example: if "000000" measures 40 px in this font, the result is max(41, 40 + 12) = 52. If it
    // measures 25 px, the designed 41 is kept.
    return std::max(designed, field->fontMetrics().horizontalAdvance(QLatin1String(sample)) + 12);
}

QPushButton* MakePlusButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("+"), parent);
    QFont font = button->font();
    font.setPixelSize(16);
    button->setFont(font);
    // The button is square and at least 16 px on a side. It grows to the font's line height plus
    // 4, so a taller font still fits the "+".
    const int side = std::max(16, QFontMetrics(font).height() + 4);
    button->setFixedSize(side, side);
    return button;
}

QPushButton* MakeButton(const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setMinimumSize(75, 25);
    return button;
}

} // namespace

TFormAddGame::TFormAddGame() : QDialog(FormRevivEvazirirMain) {
    setWindowTitle(QStringLiteral("Add tournament"));
    // A dialog frame without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    UseDesignedFont(this);
    BuildControls();

    // The date starts at today with a midnight time. Later showings keep whatever date was last
    // picked, because FormShow does not clear it.
    DateTimePicker1->SetValue(TDateTime{Today(), QTime(0, 0)});
    // With this set, the first Execute clears the result fields.
    ClearOnShow = true;
    InitializeOnce(FormRevivEvazirirMain);
}

void TFormAddGame::BuildControls() {
    Label1 = MakeLabel("Tournament type:", this);
    Label5 = MakeLabel("Buy-in:", this);
    Label6 = MakeLabel("+", this);
    Label2 = MakeLabel("Entrants:", this);
    Label3 = MakeLabel("In the money:", this);
    Label8 = MakeLabel("Date:", this);
    Label4 = MakeLabel("Placed:", this);
    Label7 = MakeLabel("Prize:", this);
    LabelPrize = MakeLabel("USD$", this);
    Label9 = MakeLabel("Time:", this);
    Label10 = MakeLabel("minutes", this);
    Label11 = MakeLabel("Remarks:", this);

    ComboTourneyType = new TComboBox(this);
    ComboTourneyType->SetItems({"Sit and Go", "Online tournament", "Live tournament"});
    ComboTourneyType->SetText("Sit and Go");
    ComboTourneyType->setMinimumWidth(145);
    ButtonAddTourneyType = MakePlusButton(this);
    EditBuyIn1 = new TEdit(this);
    EditBuyIn2 = new TEdit(this);
    ComboCoin = new TComboBox(this);
    ComboCoin->SetItems({"US$", "R$", "\x80", ""});
    ComboCoin->SetText("USD$");
    ComboCoin->setMinimumWidth(57);
    ButtonAddCurrency = MakePlusButton(this);
    EditEntrants = new TEdit(this);
    EditITM = new TEdit(this);
    DateTimePicker1 = new TDateTimePicker(this);
    DateTimePicker1->setMinimumWidth(145);
    EditPlaced = new TEdit(this);
    EditPrize = new TEdit(this);
    EditTime = new TEdit(this);
    EditOBS = new TEdit(this);
    Button2 = MakeButton("Cancel", this);
    Button1 = MakeButton("OK", this);
    Button1->setDefault(true);

    EditBuyIn1->setFixedWidth(FieldWidth(EditBuyIn1, 30, "00000"));
    EditBuyIn2->setFixedWidth(FieldWidth(EditBuyIn2, 22, "000"));
    // The three count fields and the prize and time fields all get the same width rule.
    for (TEdit* edit : {EditEntrants, EditITM, EditPlaced, EditPrize, EditTime})
        edit->setFixedWidth(FieldWidth(edit, 41, "000000"));

    // The type, the currency and the remark end up in the text data file, where "|" separates fields.
    ComboTourneyType->SetForbidPipe(true);
    ComboCoin->SetForbidPipe(true);
    EditOBS->SetForbidPipe(true);

    // Count fields accept digits only. Each handler runs inside Guarded.
    for (TEdit* edit : {EditEntrants, EditITM, EditPlaced})
        edit->OnChange = [this](TEdit* e) { Guarded([&] { CheckInt(e); }); };
    for (TEdit* edit : {EditBuyIn1, EditBuyIn2, EditPrize, EditTime}) {
        // Buy-in, rake, prize and time allow the locale's decimal separator, which CheckFloat
        // passes on to CheckDigits.
        edit->SetDecimal(true);
        edit->OnChange = [this](TEdit* e) { Guarded([&] { CheckFloat(e); }); };
    }
    ComboCoin->OnChange = [this](TComboBox*) { Guarded([&] { ComboCoinChange(); }); };
    connect(ButtonAddTourneyType, &QPushButton::clicked, this,
            [this] { Guarded([&] { ButtonAddTourneyTypeClick(); }); });
    connect(ButtonAddCurrency, &QPushButton::clicked, this,
            [this] { Guarded([&] { ButtonAddCurrencyClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The default buy-in is 10 plus 1. FormShow never clears these two fields.
    EditBuyIn1->SetText("10");
    EditBuyIn2->SetText("1");

    // Four columns as designed: type and date; buy-in, place and prize; entrants and time; places paid.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // The dialog takes the layout's size hint and cannot be resized. Wider fields, for example
    // from FieldWidth, therefore widen the whole window.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    auto* type = new QHBoxLayout;
    type->setSpacing(2);
    type->addWidget(ComboTourneyType, 1);
    type->addWidget(ButtonAddTourneyType);

    auto* buyIn = new QHBoxLayout;
    buyIn->setSpacing(3);
    buyIn->addWidget(EditBuyIn1);
    buyIn->addWidget(Label6);
    buyIn->addWidget(EditBuyIn2);
    buyIn->addSpacing(3);
    buyIn->addWidget(ComboCoin, 1);
    buyIn->addWidget(ButtonAddCurrency);

    auto* result = new QGridLayout;
    result->setHorizontalSpacing(6);
    result->setVerticalSpacing(3);
    result->addWidget(Label4, 0, 0);
    result->addWidget(Label7, 0, 1, 1, 2);
    result->addWidget(EditPlaced, 1, 0);
    result->addWidget(EditPrize, 1, 1);
    result->addWidget(LabelPrize, 1, 2);
    result->setColumnStretch(2, 1);

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label5, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Label3, 0, 3);
    grid->addLayout(type, 1, 0);
    grid->addLayout(buyIn, 1, 1);
    grid->addWidget(EditEntrants, 1, 2, Qt::AlignLeft);
    grid->addWidget(EditITM, 1, 3, Qt::AlignLeft);
    // Empty row used as a 12 px gap between the first block and the date row. Rows 5 and 8 are
    // used the same way.
    grid->setRowMinimumHeight(2, 12);
    grid->addWidget(Label8, 3, 0);
    // The placed and prize sub-grid fills rows 3 and 4 of column 1, beside the date label and the
    // date picker.
    grid->addLayout(result, 3, 1, 2, 1);
    grid->addWidget(Label9, 3, 2);
    grid->addWidget(DateTimePicker1, 4, 0);
    grid->addWidget(EditTime, 4, 2, Qt::AlignLeft);
    grid->addWidget(Label10, 4, 3);
    grid->setRowMinimumHeight(5, 8);
    grid->addWidget(Label11, 6, 0, 1, 4);
    grid->addWidget(EditOBS, 7, 0, 1, 4);
    grid->setRowMinimumHeight(8, 8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addSpacing(15);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    grid->addLayout(buttons, 9, 0, 1, 4);

    QWidget* order[] = {ComboTourneyType, ButtonAddTourneyType,
                        EditBuyIn1,       EditBuyIn2,
                        ComboCoin,        ButtonAddCurrency,
                        EditEntrants,     EditITM,
                        DateTimePicker1,  EditPlaced,
                        EditPrize,        EditTime,
                        EditOBS,          Button2,
                        Button1};
    // Chains each widget to the next one. With fifteen widgets this makes fourteen setTabOrder
    // calls, from the type box to OK.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

ModalResult TFormAddGame::Execute(QWidget* focus) {
    // Stored here because showEvent, not this method, moves the focus once the window is visible.
    focusOnShow_ = focus ? focus : ComboTourneyType;
    FormShow();
    // The currency may have been set by the program (the settings, a modify) since the user last chose.
    LabelPrize->SetCaption(ComboCoin->Text());
    // The first showing skips this, so Qt places the dialog. After that, hideEvent has recorded a
    // position.
    if (shownBefore_) move(lastPos_); // later showings open where the last one was left
    return ShowModal(*this);
}

void TFormAddGame::FormShow() {
    // ValidateEntryDialog turns this off while it reshows the dialog, so the values being
    // corrected are not erased. Type, buy-in, currency, entrants, paid places and date are never
    // cleared here.
    if (!ClearOnShow) return;
    for (TEdit* edit : {EditPlaced, EditPrize, EditTime, EditOBS})
        edit->SetText("");
}

void TFormAddGame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event); // centres on the main window unless the dialog was placed
    // This falls back to the type box when the dialog was shown without a focus being chosen.
    QWidget* focus = focusOnShow_ ? focusOnShow_ : ComboTourneyType;
    focus->setFocus();
    // Selected, so that what is typed replaces a value that was refused.
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
}

void TFormAddGame::hideEvent(QHideEvent* event) {
    // Recorded on every hide, so whichever way the dialog closed, the next Execute reopens it at
    // this spot.
    lastPos_ = pos();
    shownBefore_ = true;
    QDialog::hideEvent(event);
}

void TFormAddGame::ComboCoinChange() {
    LabelPrize->SetCaption(ComboCoin->Text());
}

void TFormAddGame::CheckInt(TEdit* edit) {
    CheckDigits(edit, false);
}

void TFormAddGame::CheckFloat(TEdit* edit) {
    CheckDigits(edit, true);
}

// Example: the user types "a" after "12". Positions 0 and 1 pass. Position 2 is refused, and Undo
// brings the text back to "12". The index then moves to 3, which is past the new length of 2, so
// the loop ends.
void TFormAddGame::CheckDigits(TEdit* edit, bool allowSeparator) {
    const char separator = CurrentLocale().decimalSeparator;
    const QString why = NumberFieldTip(allowSeparator, separator);
    // The text is read anew at every position: an undo restores the text before the change, and the
    // walk goes on over that. An undo with nothing to undo leaves the character, one beep for each.
    for (size_t i = 0;; ++i) {
        const AnsiString text = edit->Text();
        if (i >= text.size()) break;
        // The test runs on a one-character slice. A negative result means that character is
        // allowed.
        if (FirstForbiddenChar(std::string_view(text).substr(i, 1), allowSeparator, separator) < 0) continue;
        Refuse(edit, why);
        edit->Undo();
        // Clearing right after each undo means a later refusal in the same walk cannot roll the
        // text back past the state just restored.
        edit->ClearUndo();
    }
    // This also runs when nothing was refused, so an accepted keystroke never leaves an undo step
    // behind.
    edit->ClearUndo();
}

// Copies the raw texts without converting them. Conversion and range checks happen in ProblemOf
// through BuildEntry.
EntryInput TFormAddGame::Input() const {
    EntryInput in;
    in.type = ComboTourneyType->Text();
    in.buyInValue = EditBuyIn1->Text();
    in.buyInRake = EditBuyIn2->Text();
    in.currency = ComboCoin->Text();
    in.entrants = EditEntrants->Text();
    in.itm = EditITM->Text();
    in.placed = EditPlaced->Text();
    in.prize = EditPrize->Text();
    in.time = EditTime->Text();
    in.remarks = EditOBS->Text();
    in.date = DateTimePicker1->Value();
    return in;
}

QWidget* TFormAddGame::FieldControl(EntryField field) const {
    switch (field) {
    case EntryField::Type:
        return ComboTourneyType;
    case EntryField::BuyInValue:
        return EditBuyIn1;
    case EntryField::BuyInRake:
        return EditBuyIn2;
    case EntryField::Currency:
        return ComboCoin;
    case EntryField::Entrants:
        return EditEntrants;
    case EntryField::ITM:
        return EditITM;
    case EntryField::Date:
        return DateTimePicker1;
    case EntryField::Placed:
        return EditPlaced;
    case EntryField::Prize:
        return EditPrize;
    case EntryField::Time:
        return EditTime;
    case EntryField::Remarks:
        return EditOBS;
    }
    // Reached only for a value outside the enumerators. The type box is the fallback.
    return ComboTourneyType;
}

namespace {
// What keeps the entry from being stored: a field still to fill, or a value that does not convert,
// named after the platform's message ("'1.2.3' is not a valid floating point value (Prize).").
std::optional<EntryProblem> ProblemOf(const EntryInput& input) {
    // CheckEntryInput reports missing fields. BuildEntry's result is thrown away: only its
    // exception matters, because it is what flags a value that does not convert.
    try {
        if (std::optional<EntryProblem> problem = CheckEntryInput(input)) return problem;
        BuildEntry(input);
        return std::nullopt;
    } catch (const EEntryValueError& e) {
        // Example: a value error on the prize yields "<message> (Prize)." and carries the Prize
        // field, so the focus returns to the prize box.
        return EntryProblem{e.Message() + " (" + FieldName(e.Field()) + ").", e.Field()};
    }
}
} // namespace

bool TFormAddGame::ValidateEntryDialog() {
    for (;;) {
        // Set false before every check, so each Execute below keeps what the user typed. Only a
        // passing check sets it true again.
        ClearOnShow = false;
        const std::optional<EntryProblem> problem = ProblemOf(Input());
        if (!problem) {
            ClearOnShow = true;
            return true;
        }
        MessageBox(
            MessageBoxRequest{problem->message, "Error", MessageBoxRequest::Ok, MessageBoxRequest::None});
        // Any result other than OK ends the loop with false. OK goes round again and checks the
        // corrected input afresh.
        if (Execute(FieldControl(problem->field)) != ModalResult::OK) return false;
    }
}
