/*
 * Checks how the currency of a buy-in cell is read. CurrencyOfBuyIn returns the text after the
 * blank that follows the rake, and RowCurrency reads that currency from a row's buy-in cell.
 */
#include "records/Currency.h"
#include <gtest/gtest.h>

struct CurrencyCase {
    const char* cell;
    const char* currency;
};

class CurrencyOfBuyInTest : public testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyOfBuyInTest, ReadsTheTextAfterTheRakesBlank) {
    EXPECT_EQ(CurrencyOfBuyIn(GetParam().cell), GetParam().currency);
}

// Only the first " + " is used. For "1 + 2 + 3 X" the rake is "2" and everything after its blank,
// "+ 3 X", is the currency. A cell with no " + ", or no blank after the rake, yields an empty
// currency.
INSTANTIATE_TEST_SUITE_P(Cells, CurrencyOfBuyInTest,
                         testing::Values(CurrencyCase{"10 + 1 US$", "US$"},
                                         CurrencyCase{"10 + 1 ", ""},            // an empty currency
                                         CurrencyCase{"10 + 1 US $", "US $"},    // a blank inside
                                         CurrencyCase{"5.5 + 0.5 \x80", "\x80"}, // the euro sign
                                         CurrencyCase{"10 +  R$", "R$"},         // an empty rake
                                         CurrencyCase{"10 + 1", ""},             // no blank after the rake
                                         CurrencyCase{"10+1 US$", ""},           // no " + " at all
                                         CurrencyCase{"", ""},
                                         CurrencyCase{"1 + 2 + 3 X", "+ 3 X"})); // the first " + " counts

TEST(RowCurrency, ReadsTheBuyInCellOfTheRow) {
    TStringGrid table;
    WriteTitles(table);
    // "7+1 R$" has no " + ", so row 3 reads empty even though it names a currency. "5 + 0 " has
    // the blank after the rake but nothing after it, so row 2 reads empty too.
    for (const char* buyIn : {"10 + 1 US$", "5 + 0 ", "7+1 R$"}) {
        AnsiString texts[kColumnCount];
        texts[ColBuyIn] = buyIn;
        texts[ColPrize] = "0 X"; // the prize cell's currency is never read
        AppendMasterRow(table, texts, std::make_unique<EntryRecord>());
    }
    EXPECT_EQ(RowCurrency(table, 1), "US$");
    EXPECT_EQ(RowCurrency(table, 2), "");
    EXPECT_EQ(RowCurrency(table, 3), "");
    // Releases the records handed to AppendMasterRow before the table goes out of scope, as every
    // test here does.
    ReleaseEntries(table);
}
