// The type and currency boxes: the player's own types and currencies beside the lists', and the
// currency filter that shows one currency at a time.
#include "FormsFixture.h"
#include "platform/ui/Clipboard.h"
#include "records/EntryTable.h"
#include <QPushButton>
#include <QTest>

namespace {
// Builds one stored entry whose texts, amounts and counts agree: buy-in 10 + 1 in `currency`, then
// 9, 3, 2 and 60 minutes. Only the type, the currency and the prize vary between entries.
StoredEntry Entry(const char* type, const char* currency, double prize = 10) {
    StoredEntry e;
    const AnsiString buyIn = AnsiString("10 + 1 ") + currency;
    e.texts = {"7/1/2006", type, buyIn, "9", "3", "2", "", "60 mins", ""};
    e.amounts = {10, 1, prize, 60};
    e.counts = {DateTimeToFileDate({QDate(2006, 7, 1), QTime(0, 0)}), 9, 3, 2};
    return e;
}

const std::vector<AnsiString> kDesignedTypes = {"Sit and Go", "Online tournament", "Live tournament"};
const std::vector<AnsiString> kDesignedCurrencies = {"US$", "R$", "\x80", ""};

class FilterBoxesTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() { return FormRevivEvazirirMain; }
    int Shown() { return EntryCount(Main()->ViewTable); }
    // `list` is taken by value, so the constant passed in stays unchanged and the copy comes back
    // with `more` appended.
    static std::vector<AnsiString> Plus(std::vector<AnsiString> list, const std::vector<AnsiString>& more) {
        list.insert(list.end(), more.begin(), more.end());
        return list;
    }
};

TEST_F(FilterBoxesTest, BoxesOfferTheListsThenTheEntriesOwnMostUsedFirstAndTheListFilesKeepTheLists) {
    // "NLHE MTT" is used three times and "Sit & Go 9-max" twice; "Sit and Go" is already in the
    // list. EUR is used twice and the other new currency once. Each box therefore adds its new
    // items, most used first.
    WriteEntries({Entry("Sit & Go 9-max", "\xA3"), Entry("NLHE MTT", "US$"), Entry("NLHE MTT", "EUR"),
                  Entry("Sit and Go", "EUR"), Entry("NLHE MTT", "US$"), Entry("Sit & Go 9-max", "")});
    Start();
    const std::vector<AnsiString> types = Plus(kDesignedTypes, {"NLHE MTT", "Sit & Go 9-max"});
    const std::vector<AnsiString> currencies = Plus(kDesignedCurrencies, {"EUR", "\xA3"});
    EXPECT_EQ(Main()->ComboTourneyType->Items(), types);
    EXPECT_EQ(FormAddGame->ComboTourneyType->Items(), types);
    for (TComboBox* box : {Main()->ComboCoin, FormAddGame->ComboCoin})
        EXPECT_EQ(box->Items(), currencies);
    // The currency filter offers no empty item, though the list and an entry hold one.
    EXPECT_EQ(Main()->ComboCurrency->Items(), (std::vector<AnsiString>{"US$", "R$", "\x80", "EUR", "\xA3"}));
    EXPECT_EQ(Main()->ComboTourneyType->Text(), "Sit and Go") << "the texts stay";

    // An entry of a new type and currency comes up in the boxes at once.
    modalSteps.push_back([](QDialog& dialog) {
        Fields f;
        f.type = "Bounty";
        f.currency = "CHF";
        PutFields(static_cast<TFormAddGame&>(dialog), f);
        return ModalResult::OK;
    });
    Main()->Addtournament1->trigger();
    ASSERT_EQ(EntryCount(Saver->StringGrid1), 7);
    EXPECT_EQ(Main()->ComboTourneyType->Items(), Plus(types, {"Bounty"}));
    // CHF and the other single-use currency tie at one use each, so text order decides. 'C' sorts
    // before byte 0xA3.
    EXPECT_EQ(FormAddGame->ComboCoin->Items(), Plus(kDesignedCurrencies, {"EUR", "CHF", "\xA3"}))
        << "once each, ties in text order";
    EXPECT_EQ(Main()->ComboCurrency->Items(),
              (std::vector<AnsiString>{"US$", "R$", "\x80", "EUR", "CHF", "\xA3"}));

    // An edited list comes first, the entries' own after it; what the list now holds is not repeated.
    modalSteps.push_back([](QDialog& dialog) {
        // The two edited lines come first. After them come the entries' own items not in the list:
        // "Sit & Go 9-max" with 2 uses, then "Bounty" and "Sit and Go" with 1 each, in text order.
        static_cast<TListEditor&>(dialog).Memo1->SetText("NLHE MTT\r\nFreeroll\r\n");
        return ModalResult::OK;
    });
    FormAddGame->ButtonAddTourneyType->click();
    const std::vector<AnsiString> edited = {"NLHE MTT", "Freeroll", "Sit & Go 9-max", "Bounty", "Sit and Go"};
    EXPECT_EQ(Main()->ComboTourneyType->Items(), edited);
    EXPECT_EQ(FormAddGame->ComboTourneyType->Items(), edited);

    Main()->close();
    EXPECT_EQ(ReadFile("types1.txt"), "NLHE MTT\r\nFreeroll\r\n");
    // The currency list file keeps the empty item as an empty line.
    EXPECT_EQ(ReadFile("types2.txt"), "US$\r\nR$\r\n\x80\r\n\r\n");
}

TEST_F(FilterBoxesTest, CurrencyFilterShowsOneCurrencyWhateverTheBuyInFilter) {
    WriteEntries({Entry("STT", "US$"), Entry("STT", "R$"), Entry("MTT", "US$"), Entry("MTT", "\x80")});
    Start();
    TCheckBox* check = Main()->CheckCurrencyFilter;
    TComboBox* box = Main()->ComboCurrency;
    EXPECT_EQ(Main()->LabelCurrencyFilter->Caption(), "&Currency:");
    EXPECT_EQ(Main()->LabelCurrencyFilter->buddy(), check);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->Text(), "US$");
    // With the filter off, all 4 entries show. Ticking it with US$ leaves 2; R$ leaves 1, and so
    // does the last currency.
    EXPECT_EQ(Shown(), 4);

    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(Main()->ComboCoin->isEnabled()) << "the buy-in filter's fields stay as they were";
    EXPECT_EQ(Shown(), 2);
    box->setFocus();
    box->SetText("");
    TypeText(box, QStringLiteral("R$"));
    EXPECT_EQ(Shown(), 1);
    box->SetText("\x80");
    Main()->ApplyFilters();
    EXPECT_EQ(Shown(), 1);

    // The buy-in filter compares its own currency: both must pass.
    box->SetText("US$");
    Main()->CheckBuyInFilter->SetChecked(true);
    // Both filters are ticked and both are on US$: 2 entries pass. With the buy-in currency on R$,
    // no entry passes both filters.
    EXPECT_EQ(Shown(), 2) << "10 + 1 US$";
    Main()->ComboCoin->SetText("R$");
    Main()->ApplyFilters();
    EXPECT_EQ(Shown(), 0);
    Main()->CheckBuyInFilter->SetChecked(false);
    Main()->CheckTourneyTypeFilter->SetChecked(true);
    Main()->ComboTourneyType->SetText("MTT");
    Main()->ApplyFilters();
    // The type filter on MTT, with the currency on US$, leaves the one MTT entry in US$.
    EXPECT_EQ(Shown(), 1);

    // The report names the currency, after the other filters.
    Main()->Copystatistics1->trigger();
    const AnsiString report = GetClipboardText();
    // rfind(..., 0) returns 0 only when the report starts with this text.
    EXPECT_EQ(report.rfind("\r\nStatistics\r\n\r\nMTT\r\nCurrency: US$\r\n\r\nTotal Buy-Ins: ", 0), 0u) << report;
}

TEST_F(FilterBoxesTest, StatusLineSaysTheViewMixesCurrenciesUntilCurrencyIsTicked) {
    WriteEntries({Entry("STT", "US$"), Entry("STT", "R$")});
    Start();
    Main()->show();
    TLabel* status = Main()->LabelMixedCurrencies;
    EXPECT_TRUE(status->isVisible());
    EXPECT_NE(status->Caption().find("Tick Currency to see one at a time"), AnsiString::npos) << status->Caption();
    Main()->CheckCurrencyFilter->SetChecked(true);
    EXPECT_FALSE(status->isVisible());
}

TEST_F(FilterBoxesTest, CurrencyFilterIsKeptInASectionOfItsOwn) {
    Start();
    Main()->CheckCurrencyFilter->SetChecked(true);
    Main()->ComboCurrency->SetText("\x80");
    Main()->close();
    const std::string ini = ReadFile("options.ini");
    // The whole block is searched at once, so the order of its lines and their CRLF endings are
    // checked too.
    EXPECT_NE(ini.find("\r\n[CurrencyFilter]\r\ncurrency_filter=1\r\ncurrency=\x80\r\n"), std::string::npos) << ini;
    EXPECT_LT(ini.find("[Windows]"), ini.find("[CurrencyFilter]")) << "after the sections the file always held";

    // The forms are destroyed and `started` is reset, so Start builds them again and reads
    // options.ini back in.
    DestroyForms();
    started = false;
    Start();
    EXPECT_TRUE(Main()->CheckCurrencyFilter->Checked());
    EXPECT_TRUE(Main()->ComboCurrency->isEnabled());
    EXPECT_EQ(Main()->ComboCurrency->Text(), "\x80");
    EXPECT_FALSE(Main()->CheckBuyInFilter->Checked());
}
} // namespace
