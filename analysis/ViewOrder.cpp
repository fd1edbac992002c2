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
    // The year sits in the top bits of a packed date: from 2044 on, in the sign bit of its 32.
    case ColDate: return double(uint32_t(e.counts.packedDate));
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
    std::string_view last;
    int lastIndex = -1;
    for (int r = 1; r <= entries; ++r) {
        const std::string_view text = view.Cell(column, r);
        // Neighbours often share a text, and a history holds a handful of types: both are looked at
        // before any hashing, which would cost most of the sort.
        if (lastIndex < 0 || text != last) {
            lastIndex = -1;
            if (distinct.size() <= 8)
                for (size_t d = 0; d < distinct.size() && lastIndex < 0; ++d)
                    if (distinct[d] == text) lastIndex = int(d);
            if (lastIndex < 0) {
                auto [it, added] = index.try_emplace(text, int(distinct.size()));
                if (added) distinct.push_back(it->first);
                lastIndex = it->second;
            }
            last = text;
        }
        ofRow[size_t(r - 1)] = lastIndex;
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
    auto otherWay = [descending](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return descending ? a.key < b.key : a.key > b.key;
        return a.masterRow < b.masterRow;
    };
    if (column >= 0 && std::is_sorted(rows.begin(), rows.end(), otherWay)) {
        // A second click on the same title: the order turns round, each run of equal keys kept in
        // file order, without sorting again.
        std::reverse(rows.begin(), rows.end());
        for (auto run = rows.begin(); run != rows.end();) {
            auto end = std::find_if(run, rows.end(), [&](const Keyed& k) { return k.key != run->key; });
            std::reverse(run, end);
            run = end;
        }
    } else {
        std::sort(rows.begin(), rows.end(), before);
    }

    // The rows change places within the view: their texts and records stay where they are.
    std::vector<int> from(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) from[size_t(i)] = rows[size_t(i)].row;
    rows = {};
    view.ReorderRows(1, from);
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
