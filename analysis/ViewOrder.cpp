#include "analysis/ViewOrder.h"
#include "records/EntryTable.h"
#include <QCollator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
const char* const kSection = "Sort";

struct Keyed {
    double key;
    int32_t masterRow;
    int row; // in the view
};

double NumberKey(const EntryRecord& e, int column) {
    switch (column) {
    case ColDate: return double(e.counts.packedDate);
    case ColBuyIn: return e.amounts.buyInValue + e.amounts.buyInRake;
    case ColEntrants: return double(e.counts.entrants);
    case ColITM: return double(e.counts.itmPlaces);
    case ColPlaced: return double(e.counts.placeFinished);
    case ColPrize: return e.amounts.prize;
    case ColTime: return e.amounts.minutes;
    default: return double(e.masterRow); // file order
    }
}

bool IsTextColumn(int column) { return column == ColType || column == ColRemarks; }

// The rank of each row's text in collation order; texts that collate alike share a rank. Only the
// distinct texts are collated: a history holds few types, and far fewer remarks than entries.
std::vector<double> TextRanks(const TStringGrid& view, int column, int entries) {
    std::unordered_map<std::string_view, int> index;
    std::vector<std::string_view> distinct;
    std::vector<int> ofRow(static_cast<size_t>(entries));
    for (int r = 1; r <= entries; ++r) {
        auto [it, added] = index.try_emplace(view.Cell(column, r), int(distinct.size()));
        if (added) distinct.push_back(it->first);
        ofRow[size_t(r - 1)] = it->second;
    }
    QCollator collator; // the user's locale
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (std::string_view text : distinct) keys.push_back(collator.sortKey(ToUnicode(text)));
    std::vector<int> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return c != 0 ? c < 0 : distinct[size_t(a)] < distinct[size_t(b)];
    });
    std::vector<int> rank(distinct.size());
    int current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0) ++current;
        rank[size_t(order[i])] = current;
    }
    std::vector<double> ranks(static_cast<size_t>(entries));
    for (int r = 0; r < entries; ++r) ranks[size_t(r)] = rank[size_t(ofRow[size_t(r)])];
    return ranks;
}
} // namespace

void SortView(TStringGrid& view, const ViewOrder& order) {
    const int entries = EntryCount(view);
    if (entries < 2) return;
    const int column = order.column >= 0 && order.column < kColumnCount ? order.column : -1;
    std::vector<Keyed> rows(static_cast<size_t>(entries));
    std::vector<double> ranks;
    if (IsTextColumn(column)) ranks = TextRanks(view, column, entries);
    for (int r = 1; r <= entries; ++r) {
        const EntryRecord& e = *RecordOf(view, r);
        double key = ranks.empty() ? NumberKey(e, column) : ranks[size_t(r - 1)];
        if (std::isnan(key)) key = -std::numeric_limits<double>::infinity(); // a damaged amount: lowest
        rows[size_t(r - 1)] = {key, e.masterRow, r};
    }
    const bool descending = column >= 0 && order.descending;
    auto before = [descending](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return descending ? a.key > b.key : a.key < b.key;
        return a.masterRow < b.masterRow;
    };
    if (std::is_sorted(rows.begin(), rows.end(), before)) return; // in that order already
    std::sort(rows.begin(), rows.end(), before);

    // The rows change places through a second table: their texts move, nothing is copied.
    TStringGrid sorted(view.ColCount(), entries + 1);
    view.BeginUpdate();
    for (int i = 0; i < entries; ++i) sorted.TakeRow(i + 1, view, rows[size_t(i)].row);
    for (int r = 1; r <= entries; ++r) view.TakeRow(r, sorted, r);
    view.EndUpdate();
}

ViewOrder ReadViewOrder(const TIniFile& ini) {
    ViewOrder order;
    order.column = ini.ReadInteger(kSection, "column", -1);
    if (order.column < 0 || order.column >= kColumnCount) order.column = -1;
    order.descending = order.column >= 0 && ini.ReadBool(kSection, "descending", false);
    return order;
}

void WriteViewOrder(TIniFile& ini, const ViewOrder& order) {
    // A file that never had an order chosen gets no section.
    if (!order.Sorted() && ini.ReadString(kSection, "column", "").empty()) return;
    ini.WriteInteger(kSection, "column", order.Sorted() ? order.column : -1);
    ini.WriteBool(kSection, "descending", order.Sorted() && order.descending);
}
