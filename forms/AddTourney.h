#pragma once
// The entry dialog: the fields of one tournament entry, for the add and modify commands.
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "records/EntryInput.h"
#include <QDialog>
#include <QPoint>

class QPushButton;

class TFormAddGame : public QDialog {
    Q_OBJECT
  public:
    TFormAddGame();

    TComboBox* ComboTourneyType;
    QPushButton* ButtonAddTourneyType;
    TEdit* EditBuyIn1;
    TEdit* EditBuyIn2;
    TComboBox* ComboCoin;
    QPushButton* ButtonAddCurrency;
    TEdit* EditEntrants;
    TEdit* EditITM;
    TDateTimePicker* DateTimePicker1;
    TEdit* EditPlaced;
    TEdit* EditPrize;
    TEdit* EditTime;
    TEdit* EditOBS;
    QPushButton* Button2; // Cancel
    QPushButton* Button1; // OK
    TLabel *Label1, *Label5, *Label6, *Label2, *Label3, *Label8, *Label4, *Label7, *LabelPrize, *Label9,
        *Label10, *Label11;

    bool ClearOnShow = true;

    // Every showing goes through here: FormShow, then the modal loop, the same on every path (the
    // commands, the validation's showing again, and tests through the modal seam). The focus starts
    // in `focus`, or in the type.
    ModalResult Execute(QWidget* focus = nullptr);

    // True when the required fields are filled and every value converts; otherwise tells the first
    // problem and shows the dialog again, the focus in that field, until they are or the user
    // cancels (false).
    bool ValidateEntryDialog();

    // The control in which the field is typed.
    QWidget* FieldControl(EntryField field) const;

    // The entry as the controls hold it now.
    EntryInput Input() const;

    void FormShow();
    void ComboCoinChange();
    void CheckInt(TEdit* edit);
    void CheckFloat(TEdit* edit);
    void ButtonAddTourneyTypeClick();
    void ButtonAddCurrencyClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void BuildControls();
    void CheckDigits(TEdit* edit, bool allowSeparator);

    QWidget* focusOnShow_ = nullptr;
    bool shownBefore_ = false;
    QPoint lastPos_; // where the dialog stood when it was last hidden
};

extern TFormAddGame* FormAddGame;
