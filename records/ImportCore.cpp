/*
 * Collects the entries of one import in a private grid, notes for each whether it matches an entry
 * already in the master table, and moves them into the master table in one batch. MatchWith builds
 * a MasterIndex, which is a sorted array of match-key hashes paired with master rows, and each Add
 * looks its new entry up there, recording the answer in matching_ and matchingCount_. AddTo drops
 * that index before it changes the master table, moves the rows, in date order when asked, and
 * then clears the import while keeping its refusals. Commit wraps AddTo with the all-or-nothing
 * check, the callback and the save, and Summary words the same counts beforehand.
 */
#include "records/ImportCore.h"
#include "records/Currency.h"
#include "records/DataFiles.h"
#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The upper 16 of the low 32 bits hold the date: bits 9 and up are years since 1980, the next four
// the month, the low five the day. For example 22639 (44<<9 | 3<<5 | 15) gives 20240315; a month
// or day of 0, or a month of 13 to 15, fails isValid and gives 0.
int PackedDay(int64_t packed) {
    const uint32_t date = uint32_t(packed) >> 16;
    const int y = int(date >> 9) + 1980, m = int(date >> 5 & 15), d = int(date & 31);
    return QDate::isValid(y, m, d) ? y * 10000 + m * 100 + d : 0;
}

// A comma goes before each digit whose count of digits still to come, itself included, is a
// multiple of three: the seven digits of 1234567 get commas before index 1 (6 left) and index 4 (3
// left).
std::string Grouped(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

namespace {
// What makes two entries the same for an import: date, type, buy-in, place and prize.
struct MatchKey {
    int day;
    // type and currency are trimmed views into the table's cells, so a key is good only while
    // those cells stay as they are.
    std::string_view type;
    double value, rake;
    std::string_view currency;
    int64_t place;
    double prize;

    // Amounts that are no number are the same as each other.
    static bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
    // Amounts compare through Same, so a NaN equals a NaN where == alone would not; Hash treats
    // the same cases alike, so equal keys always hash equal.
    bool operator==(const MatchKey& o) const {
        return day == o.day && type == o.type && Same(value, o.value) && Same(rake, o.rake) &&
               currency == o.currency && place == o.place && Same(prize, o.prize);
    }
    // Folds the seven fields in a fixed order; the h >> 29 term feeds high bits back into the low
    // ones. Two keys may share a hash, and Matches settles that with operator==.
    uint64_t Hash() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull + (h >> 29); };
        auto bits = [](double v) {
            if (v == 0) v = 0;                                               // -0 and 0 are the same amount
            if (std::isnan(v)) v = std::numeric_limits<double>::quiet_NaN(); // and so are all NaNs
            uint64_t b;
            // Copying the bytes reads the double's bit pattern without type punning.
            std::memcpy(&b, &v, sizeof b);
            return b;
        };
        mix(uint64_t(day));
        mix(std::hash<std::string_view>()(type));
        mix(bits(value));
        mix(bits(rake));
        mix(std::hash<std::string_view>()(currency));
        mix(uint64_t(place));
        mix(bits(prize));
        return h;
    }
};

// The row must carry an EntryRecord, because RecordOf's result is dereferenced at once.
MatchKey KeyOf(const TStringGrid& table, int row) {
    const EntryRecord& r = *RecordOf(table, row);
    return {PackedDay(r.counts.packedDate),
            TrimView(table.Cell(ColType, row)),
            r.amounts.buyInValue,
            r.amounts.buyInRake,
            TrimView(RowCurrency(table, row)),
            r.counts.placeFinished,
            r.amounts.prize};
}
} // namespace

// The entries already here by match key: a sorted array of (hash, row), built once.
class EntryImport::MasterIndex {
  public:
    // Hashes each master entry row, 1 through EntryCount, once and sorts the pairs so that the
    // rows of one hash sit together. The reference to master must stay valid and unchanged while
    // the index lives, which is why AddTo resets the index first.
    explicit MasterIndex(const TStringGrid& master) : master_(master) {
        const int entries = ::EntryCount(master);
        index_.reserve(size_t(entries));
        for (int row = 1; row <= entries; ++row)
            index_.emplace_back(KeyOf(master, row).Hash(), row);
        std::sort(index_.begin(), index_.end());
    }
    bool Matches(const MatchKey& key) const {
        const uint64_t h = key.Hash();
        // Rows start at 1, so the pair (h, 0) sorts before every real pair with hash h, and
        // lower_bound lands on the first of them.
        auto it = std::lower_bound(index_.begin(), index_.end(), std::pair<uint64_t, int>(h, 0));
        for (; it != index_.end() && it->first == h; ++it)
            if (KeyOf(master_, it->second) == key) return true;
        return false;
    }

  private:
    const TStringGrid& master_;
    std::vector<std::pair<uint64_t, int>> index_;
};

EntryImport::EntryImport() = default;

EntryImport::~EntryImport() {
    // The import grid still owns the records of rows not moved by AddTo, and Clear deletes them.
    Clear();
}

// Deletes each filled row's record, then shrinks the grid to one row and grows it back to two.
// Counts, flags and refusals reset, but index_ and dateOrder_ are kept.
void EntryImport::Clear() {
    for (int row = 1; row <= rows_; ++row)
        delete RecordOf(entries_, row);
    entries_.SetRowCount(1);
    entries_.SetRowCount(2);
    rows_ = 0;
    matching_.clear();
    matchingCount_ = 0;
    refused_.clear();
}

void EntryImport::MatchWith(const TStringGrid& master) {
    index_.reset();
    // With an empty master table no index is built, so each later Add counts as not matching.
    if (::EntryCount(master) > 0) index_ = std::make_unique<MasterIndex>(master);
}

void EntryImport::Reserve(size_t entries) {
    // The two extra rows cover row 0 and the trailing blank row; the cap keeps the conversion to
    // int in range.
    entries_.ReserveRows(int(std::min<size_t>(entries + 2, INT32_MAX - 2)));
    matching_.reserve(entries);
}

namespace {
// Checks the input as the add command does and builds it into `built`; or the reason it is refused.
std::optional<AnsiString> CheckAndBuild(const EntryInput& input, BuiltEntry& built) {
    // A problem from CheckEntryInput ends the check before BuildEntry runs. A value error raised
    // while building becomes its message with the field's name in parentheses. Returns nullopt
    // only when built was filled.
    try {
        if (auto problem = CheckEntryInput(input)) return std::move(problem->message);
        BuildEntry(input, built);
    } catch (const EEntryValueError& e) {
        return e.Message() + " (" + FieldName(e.Field()) + ")";
    }
    return std::nullopt;
}
} // namespace

// Builds into a local BuiltEntry rather than an import's built_, and touches no EntryImport state.
PreparedEntry PrepareEntry(const EntryInput& input) {
    PreparedEntry prepared;
    BuiltEntry built;
    if (auto refusal = CheckAndBuild(input, built))
        prepared.refusal = std::move(*refusal);
    else
        prepared.built = std::move(built);
    return prepared;
}

bool EntryImport::Add(const EntryInput& input, const EntrySource& source) {
    // built_ is reused from input to input so its texts keep their memory; a refused input goes to
    // refused_ with its source.
    if (auto refusal = CheckAndBuild(input, built_)) {
        Refuse(source, std::move(*refusal));
        return false;
    }
    Add(built_);
    return true;
}

void EntryImport::Add(const BuiltEntry& built) {
    // Growth happens only when the new row would reach the last one. For example, on the first add
    // with 2 rows, 1 + 1 >= 2, so the grid grows to 4097 rows and a blank row always follows the
    // filled ones.
    const int row = ++rows_;
    // Blank rows ahead, cut back when the entries go; the row array grows as a vector does.
    if (row + 1 >= entries_.RowCount()) entries_.SetRowCount(row + 4096);
    std::string_view texts[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        texts[c] = built.texts[c];
    entries_.SetRowTexts(row, texts);
    // The record lives in the grid's pool and hangs on column 0 of its row, where RecordOf finds
    // it. masterRow holds the import row until AddTo rewrites it.
    auto* record = new (entries_.Pool()) EntryRecord;
    record->amounts = built.amounts;
    record->counts = built.counts;
    record->masterRow = row;
    entries_.SetObject(0, row, record);
    // Matching is decided here, against the index as it stands; setting an index later does not
    // revisit earlier rows.
    const bool matches = index_ && index_->Matches(KeyOf(entries_, row));
    matching_.push_back(matches);
    matchingCount_ += matches;
}

void EntryImport::Refuse(const EntrySource& source, AnsiString reason) {
    refused_.push_back({source, std::move(reason)});
}

int EntryImport::AddTo(TStringGrid& master, bool includeMatching) {
    // count is fixed before any row moves. It equals the rows appended, since without
    // includeMatching the loop skips exactly the matching rows that ToAdd subtracts.
    const int count = ToAdd(includeMatching);
    index_.reset(); // the master table changes below
    if (count > 0) {
        master.BeginUpdate();
        int row = master.RowCount() - 1; // the blank last row takes the first new entry
        // For example, with 10 rows and row 9 blank, adding 3 gives 13 rows: the entries take rows
        // 9 to 11 and row 12 stays blank.
        master.SetRowCount(master.RowCount() + count);
        // order lists import rows 1 through rows_ in arrival order; the stable sort keeps that
        // order among equal packed dates.
        std::vector<int> order(static_cast<size_t>(rows_));
        for (int r = 1; r <= rows_; ++r)
            order[size_t(r - 1)] = r;
        // The packed date holds the date above the time of day: as unsigned numbers they sort by both.
        if (dateOrder_)
            std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
                return uint32_t(RecordOf(entries_, a)->counts.packedDate) <
                       uint32_t(RecordOf(entries_, b)->counts.packedDate);
            });
        for (const int r : order) {
            if (!includeMatching && matching_[size_t(r - 1)]) continue;
            master.TakeRow(row, entries_, r); // the master table owns the texts and the record now
            // The moved record learns its row in the master table.
            RecordOf(master, row)->masterRow = row;
            ++row;
        }
        master.EndUpdate();
    }
    // The refusals are set aside across Clear, so the caller can still list them after the add.
    const std::vector<ImportRefusal> refused = std::move(refused_);
    Clear(); // the matching entries left behind
    refused_ = std::move(refused);
    return count;
}

int EntryImport::Commit(TStringGrid& master, DataFiles& files, bool includeMatching, bool allOrNothing,
                        const std::function<void()>& added) {
    // With allOrNothing, a single refusal leaves both the master table and the files untouched.
    if (allOrNothing && !refused_.empty()) return 0;
    const int count = AddTo(master, includeMatching);
    if (count == 0) return 0;
    // added runs before SaveData, so a view rebuilt there shows the new rows even when the save
    // then raises.
    if (added) added();
    files.SaveData(master);
    return count;
}

AnsiString EntryImport::Summary(bool includeMatching, const ImportWording& wording) const {
    const int add = ToAdd(includeMatching);
    // For example, 0 gives "No entries to add.", 1 gives "1 entry to add." and 2500 gives "2,500
    // entries to add.".
    AnsiString s = add == 0   ? "No entries to add."
                   : add == 1 ? "1 entry to add."
                              : Grouped(add) + " entries to add.";
    for (const AnsiString& note : wording.notes)
        s += " " + note;
    if (!refused_.empty()) {
        // Only the first ten refusals are listed with place and reason; with 13 the list ends ";
        // and 3 more".
        constexpr size_t kListed = 10;
        s += ' ';
        s += refused_.size() == 1 ? AnsiString(wording.refusedOne)
                                  : Grouped(int64_t(refused_.size())) + wording.refusedMany;
        for (size_t i = 0; i < refused_.size() && i < kListed; ++i) {
            if (i > 0) s += "; ";
            const EntrySource& source = refused_[i].source;
            s += wording.place ? wording.place(source) : "line " + std::to_string(source.line);
            s += ": " + refused_[i].reason;
        }
        if (refused_.size() > kListed) s += "; and " + Grouped(int64_t(refused_.size() - kListed)) + " more";
        if (s.back() != '.') s += "."; // a reason can end a sentence of its own
    }
    // matchingCount_ counts every accepted match whatever includeMatching is; only the closing
    // words say whether those entries will be added or skipped.
    if (matchingCount_ > 0) {
        s += ' ';
        s += matchingCount_ == 1 ? AnsiString(wording.matchingOne)
                                 : Grouped(matchingCount_) + wording.matchingMany;
        s += " (same date, type, buy-in, place and prize) and will be ";
        s += includeMatching ? "added too." : "skipped.";
    }
    return s;
}
