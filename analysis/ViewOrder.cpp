#include "analysis/ViewOrder.h"
#include "records/EntryTable.h"
#include <QCollator>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
const char* const kSection = "Sort";

// A row's place: by its key, then by its master row (file order).
struct Keyed {
    uint64_t key;
    uint32_t masterRow;
    int32_t row; // in the view
};

// Keys that compare as unsigned numbers in the order of the values.
uint64_t IntegerKey(int64_t v) { return uint64_t(v) ^ (uint64_t(1) << 63); }
uint64_t AmountKey(double v) {
    if (std::isnan(v)) return 0;   // a damaged amount: lowest
    if (v == 0) v = 0;             // -0 is 0
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

uint64_t NumberKey(const EntryRecord& e, int column) {
    switch (column) {
    // The year sits in the top bits of a packed date: from 2044 on, in the sign bit of its 32.
    case ColDate: return uint32_t(e.counts.packedDate);
    case ColBuyIn: return AmountKey(e.amounts.buyInValue + e.amounts.buyInRake);
    case ColEntrants: return IntegerKey(e.counts.entrants);
    case ColITM: return IntegerKey(e.counts.itmPlaces);
    case ColPlaced: return IntegerKey(e.counts.placeFinished);
    case ColPrize: return AmountKey(e.amounts.prize);
    case ColTime: return AmountKey(e.amounts.minutes);
    default: return 0; // file order
    }
}

// Sorts `rows` by `bits(row)` (the low `bitCount` bits), keeping the order of rows whose bits are
// equal: a least-significant-digit radix sort, eleven bits a pass, through `spare`. A digit that
// every row shares takes no pass, so a key of a few distinct values takes one or two.
template <class Bits>
void RadixSort(std::vector<Keyed>& rows, std::vector<Keyed>& spare, int bitCount, Bits bits) {
    constexpr int kDigitBits = 11;
    constexpr uint64_t kMask = (1u << kDigitBits) - 1;
    const int digits = (bitCount + kDigitBits - 1) / kDigitBits;
    using Counts = std::array<uint32_t, kMask + 1>;
    std::vector<Counts> counts(static_cast<size_t>(digits), Counts{});
    for (const Keyed& k : rows) {
        const uint64_t v = bits(k);
        for (int d = 0; d < digits; ++d) ++counts[size_t(d)][(v >> (d * kDigitBits)) & kMask];
    }
    spare.resize(rows.size());
    for (int d = 0; d < digits; ++d) {
        auto& at = counts[size_t(d)];
        const int shift = d * kDigitBits;
        if (at[(bits(rows[0]) >> shift) & kMask] == rows.size()) continue; // one digit for all
        uint32_t next = 0;
        for (uint32_t& n : at) next += std::exchange(n, next);
        for (const Keyed& k : rows) spare[at[(bits(k) >> shift) & kMask]++] = k;
        rows.swap(spare);
    }
}

// Puts the rows in file order. Where the view holds every entry, master rows 1 to n each once, a
// row's place is its master row: one pass, where the radix sort takes a count and two passes. A
// click by Remarks after another column (ListBench) takes 6 ms this way against 8 at 100,000
// entries, 44 ms against 67 at a million.
void ToFileOrder(std::vector<Keyed>& rows, std::vector<Keyed>& spare) {
    const size_t n = rows.size();
    std::vector<bool> placed(n);
    spare.resize(n);
    for (const Keyed& k : rows) {
        const size_t at = size_t(k.masterRow) - 1;
        if (at >= n || placed[at]) {
            RadixSort(rows, spare, 32, [](const Keyed& k) { return uint64_t(k.masterRow); });
            return;
        }
        placed[at] = true;
        spare[at] = k;
    }
    rows.swap(spare);
}

bool IsTextColumn(int column) { return column == ColType || column == ColRemarks; }

// Gives each row the rank of its text in collation order for its key; texts that collate alike share
// a rank. Only the distinct texts are collated: a history holds few types, and far fewer remarks
// than entries.
void RankTexts(const TStringGrid& view, int column, std::vector<Keyed>& rows) {
    std::unordered_map<std::string_view, uint32_t> index;
    std::vector<std::string_view> distinct;
    std::string_view last;
    uint32_t lastIndex = 0;
    std::optional<uint32_t> empty; // most remarks are empty
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string_view text = view.Cell(column, rows[i].row);
        // Neighbours often share a text, a history holds a handful of types, and most remarks are
        // empty: all are looked at before any hashing. That saves under a millisecond of a click by
        // Type or Remarks at 100,000 entries (ListBench), but 4 to 12 ms at a million, where it keeps
        // the second click by Remarks under three times ApplyFilters (60 ms against 72).
        if (i == 0 || text != last) {
            std::optional<uint32_t> found = text.empty() ? empty : std::nullopt;
            if (!found && distinct.size() <= 8)
                for (size_t d = 0; d < distinct.size() && !found; ++d)
                    if (distinct[d] == text) found = uint32_t(d);
            if (!found) {
                auto [it, added] = index.try_emplace(text, uint32_t(distinct.size()));
                if (added) distinct.push_back(it->first);
                found = it->second;
                if (text.empty()) empty = found;
            }
            lastIndex = *found;
            last = text;
        }
        rows[i].key = lastIndex;
    }
    QCollator collator; // the user's locale
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (std::string_view text : distinct) keys.push_back(collator.sortKey(ToUnicode(text)));
    std::vector<uint32_t> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : distinct[a] < distinct[b];
    });
    std::vector<uint32_t> rank(distinct.size());
    uint32_t current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0) ++current;
        rank[order[i]] = current;
    }
    for (Keyed& k : rows) k.key = rank[k.key];
}
} // namespace

void SortView(TStringGrid& view, const ViewOrder& order) {
    const int entries = EntryCount(view);
    if (entries < 2) return;
    const int column = order.column >= 0 && order.column < kColumnCount ? order.column : -1;
    // The working memory is kept from one sort to the next, 4 MB at 100,000 entries (36 MB at a
    // million), which the system would otherwise hand over afresh, page by page, at every click.
    // ListBench's clicks at 100,000 entries take 1 to 5 ms so, 9 to 22 ms with fresh memory
    // (ApplyFilters and the statistics: 2 ms); at a million a click by Placed takes 22 ms, not 124.
    static std::vector<Keyed> rows, spare;
    static std::vector<int> from;
    rows.resize(static_cast<size_t>(entries));
    const bool text = IsTextColumn(column);
    bool inFileOrder = true;
    for (int r = 1; r <= entries; ++r) {
        const EntryRecord& e = *RecordOf(view, r);
        rows[size_t(r - 1)] = {text ? 0 : NumberKey(e, column), uint32_t(e.masterRow), r};
        inFileOrder = inFileOrder && (r == 1 || rows[size_t(r - 2)].masterRow < uint32_t(e.masterRow));
    }
    // The texts are read in file order, the order in which they stand in memory: read in the order
    // of another column, a click by Remarks (ListBench) took 11 ms rather than 6 at 100,000 entries,
    // 118 ms rather than 78 at a million. `rows` then holds the file order and `spare` the view's.
    const bool byFile = text && !inFileOrder;
    if (byFile) ToFileOrder(rows, spare);
    if (text) RankTexts(view, column, rows);
    // Descending is ascending by the key's complement: equal keys stay in file order either way.
    if (column >= 0 && order.descending)
        for (Keyed& k : rows) k.key = ~k.key;
    if (byFile) {
        spare.resize(rows.size());
        for (const Keyed& k : rows) spare[size_t(k.row - 1)] = k;
    }
    std::vector<Keyed>& shown = byFile ? spare : rows; // in the view's order
    auto before = [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.masterRow < b.masterRow;
    };
    if (std::is_sorted(shown.begin(), shown.end(), before)) return; // in that order already
    auto otherWay = [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key > b.key : a.masterRow < b.masterRow;
    };
    std::vector<Keyed>* sorted = &rows;
    if (column >= 0 && std::is_sorted(shown.begin(), shown.end(), otherWay)) {
        // A second click on the same title: the order turns round, each run of equal keys kept in
        // file order, without sorting again.
        std::reverse(shown.begin(), shown.end());
        for (auto run = shown.begin(); run != shown.end();) {
            auto end = std::find_if(run, shown.end(), [&](const Keyed& k) { return k.key != run->key; });
            std::reverse(run, end);
            run = end;
        }
        sorted = &shown;
    } else {
        // In file order first, then by key: each pass keeps the order of equal digits, so equal
        // keys end in file order. With std::sort (most of its time in mispredicted comparisons)
        // ListBench's clicks at 100,000 entries took 4 to 21 ms, memory kept; so they take 1 to 5
        // ms. At a million a click by Placed took 122 ms, and takes 22.
        if (!inFileOrder && !byFile) ToFileOrder(rows, spare);
        RadixSort(rows, spare, 64, [](const Keyed& k) { return k.key; });
    }

    // The rows change places within the view: their texts and records stay where they are.
    from.resize(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) from[size_t(i)] = (*sorted)[size_t(i)].row;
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
