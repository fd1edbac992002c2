/*
 * Checks the helpers behind the dialog's lists: CountUsedTexts tallies the type and currency texts
 * over a grid's entry rows, and OfferedItems joins a fixed list with texts in use.
 */
#include "analysis/UsedTexts.h"
#include "records/EntryTable.h"
#include <gtest/gtest.h>

namespace {
using Texts = std::vector<AnsiString>;

// The counts are NLHE MTT 3, Bounty 2 and Sit & Go 2, so the tie falls in byte order. Currencies
// run EUR 3, US$ 2, then "US $" before "\xA3", since 'U' is the lower byte. The empty type and the
// empty currency after "5 + 0.5 " are left out.
TEST(UsedTexts, TypesAndCurrenciesMostUsedFirstTiesInTextOrderWithoutTheEmptyText) {
    TStringGrid master(kColumnCount, 2);
    WriteTitles(master);
    const std::pair<const char*, const char*> rows[] = {
        {"Sit & Go 9-max", "10 + 1 \xA3"}, {"NLHE MTT", "5 + 0.5 US$"}, {"NLHE MTT", "5 + 0.5 US$"},
        {"Bounty", "5 + 0.5 EUR"},         {"", "5 + 0.5 "},           {"NLHE MTT", "1 + 0 EUR"},
        {"Sit & Go 9-max", "2 + 0 EUR"},   {"Bounty", "5 + 0.5 US $"}};
    for (const auto& [type, buyIn] : rows) {
        AnsiString texts[kColumnCount] = {"d", type, buyIn, "9", "3", "1", "0", "1 mins", ""};
        AppendMasterRow(master, texts, std::make_unique<EntryRecord>());
    }
    const UsedTexts used = CountUsedTexts(master);
    EXPECT_EQ(used.types, (Texts{"NLHE MTT", "Bounty", "Sit & Go 9-max"}));
    EXPECT_EQ(used.currencies, (Texts{"EUR", "US$", "US $", "\xA3"}));
    ReleaseEntries(master);

    TStringGrid empty(kColumnCount, 2);
    EXPECT_EQ(CountUsedTexts(empty).types, Texts{});
}

// Keeps the first list as given, empty text included, then appends the used texts it lacks, in
// their order.
TEST(UsedTexts, OfferedItemsAreTheListThenWhatItLacks) {
    EXPECT_EQ(OfferedItems({"US$", "R$", "\x80", ""}, {"EUR", "US$", "\xA3"}),
              (Texts{"US$", "R$", "\x80", "", "EUR", "\xA3"}));
    EXPECT_EQ(OfferedItems({}, {"a", "b"}), (Texts{"a", "b"}));
    EXPECT_EQ(OfferedItems({"b", "a"}, {}), (Texts{"b", "a"}));
    EXPECT_EQ(OfferedItems({"US$"}, {"us$"}), (Texts{"US$", "us$"})) << "texts compare exactly";
}
} // namespace
