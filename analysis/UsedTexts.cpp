/*
 * Counts each type and currency text over the entry rows 1 to RowCount-2, lists each most used
 * first, and adds such a list after a fixed list. The counters keep string views and a pointer to
 * the current run's count, so counting must end before the texts change.
 */
#include "analysis/UsedTexts.h"
#include "records/Currency.h"
#include "records/EntryTable.h"
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {
struct Counter {
    std::unordered_map<std::string_view, int64_t> counts;
    std::string_view last;
    int64_t* lastCount = nullptr;

    // Entries come in runs of the same text: most rows are counted without a look-up.
    void Add(std::string_view text) {
        if (lastCount && text == last) {
            ++*lastCount;
            return;
        }
        last = text;
        // An unordered_map keeps its elements in place on rehash, so this pointer stays valid
        // through later inserts until a different text comes.
        lastCount = &counts[text];
        ++*lastCount;
    }

    std::vector<AnsiString> MostUsedFirst() const {
        std::vector<std::pair<std::string_view, int64_t>> sorted(counts.begin(), counts.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
        std::vector<AnsiString> texts;
        for (const auto& [text, count] : sorted)
            if (!text.empty()) texts.emplace_back(text);
        return texts;
    }
};
} // namespace

UsedTexts CountUsedTexts(const TStringGrid& table) {
    // The views point into the table's rows, which do not change while this runs.
    Counter types, currencies;
    for (int r = 1; r <= table.RowCount() - 2; ++r) {
        types.Add(table.Cell(ColType, r));
        currencies.Add(RowCurrency(table, r));
    }
    return {types.MostUsedFirst(), currencies.MostUsedFirst()};
}

std::vector<AnsiString> OfferedItems(const std::vector<AnsiString>& list, const std::vector<AnsiString>& used) {
    std::vector<AnsiString> items = list;
    const std::unordered_set<std::string_view> listed(list.begin(), list.end());
    for (const AnsiString& text : used)
        if (!listed.count(text)) items.push_back(text);
    return items;
}
