/*
 * Keeps master table changes so each can be undone and redone, within a limit on steps and bytes.
 * Each Step holds the rows a change touched before and after it, plus a table of the entries that
 * are not in the master table now. ExchangeRows swaps those entries with master rows, so Undo and
 * Redo run the same exchange in opposite directions, and afterwards the step holds the other side.
 * Record clears the redo list; Bound then lets go of the oldest done steps and counts them for
 * TakeDropped.
 */
#include "records/EntryHistory.h"
#include <algorithm>
#include <stdexcept>
#include <utility>

struct EntryHistory::Step {
    AnsiString what;
    std::vector<int> before, after;    // the rows that changed, in the table before and after the change
    std::unique_ptr<TStringGrid> held; // the side that is not in the master table now
    size_t bytes = 0;
    // The rows' texts and records that it keeps alive, and its lists of rows.
    void Measure() {
        // A rough size: the step itself, its name, the allocated capacity of both row lists, the
        // held table's own measure and one EntryRecord per held row. It needs held to be non-null,
        // which Record ensures.
        bytes = sizeof(Step) + what.size() + (before.capacity() + after.capacity()) * sizeof(int) +
                held->MemoryUsage() + size_t(held->RowCount()) * sizeof(EntryRecord);
    }
    // The held rows own their records, so destroying a step frees them. Record destroys the redo
    // list and Bound destroys the oldest steps.
    ~Step() {
        if (held)
            for (int r = 0; r < held->RowCount(); ++r)
                delete RecordOf(*held, r);
    }
};

namespace {
// Rows strictly ascending, each from 1 to `last`.
bool Ascending(const std::vector<int>& rows, int last) {
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k] < 1 || rows[k] > last || (k > 0 && rows[k] <= rows[k - 1])) return false;
    return true;
}
} // namespace

void ExchangeRows(TStringGrid& master, const std::vector<int>& out, std::unique_ptr<TStringGrid>& held,
                  const std::vector<int>& in) {
    const int entries = EntryCount(master);
    const int heldRows = held ? held->RowCount() : 0;
    const int result = entries - int(out.size()) + int(in.size());
    // Checked before a row moves: a table left short by a fault here would be saved as it is.
    if (heldRows != int(in.size()) || result < 0 || !Ascending(out, entries) || !Ascending(in, result))
        throw std::logic_error("ExchangeRows: rows out of range or not in ascending order");

    // Through a second table, in one pass: the rows' texts move, nothing is copied.
    auto removed = std::make_unique<TStringGrid>(master.ColCount(), int(out.size()));
    // Index 0 is left unused so that a row's index here equals its master row.
    TStringGrid rows(master.ColCount(), result + 1);
    size_t o = 0, i = 0;
    int next = 1;
    // Places each held row whose target is the next free row. It runs before the loop, so an entry
    // bound for row 1 lands first. Example: 3 entries, in = {2}: master row 1 goes to 1, the held
    // row to 2, master rows 2 and 3 to 3 and 4.
    const auto putHeld = [&] {
        while (i < in.size() && in[i] == next)
            rows.TakeRow(next++, *held, int(i++));
    };
    master.BeginUpdate();
    putHeld();
    for (int r = 1; r <= entries; ++r) {
        if (o < out.size() && out[o] == r) {
            removed->TakeRow(int(o++), master, r);
            continue;
        }
        rows.TakeRow(next++, master, r);
        putHeld();
    }
    master.SetRowCount(result + 2);
    // Rows above the first row taken out or put in keep their place, so only the rows from there
    // on are renumbered. Example: 5 entries, out = {2, 4}: result is 3, and rows 2 and 3 get new
    // masterRows; with no change, first is result + 1 and no row is touched.
    const int first = std::min(out.empty() ? result + 1 : out.front(), in.empty() ? result + 1 : in.front());
    for (int r = 1; r <= result; ++r)
        master.TakeRow(r, rows, r);
    for (int r = first; r <= result; ++r)
        RecordOf(master, r)->masterRow = r;
    master.EndUpdate();
    held = std::move(removed);
}

std::unique_ptr<TStringGrid> CopyOfEntry(const TStringGrid& master, int r) {
    auto copy = std::make_unique<TStringGrid>(master.ColCount(), 1);
    copy->CopyRow(0, master, r);
    copy->SetObject(0, 0, new EntryRecord(*RecordOf(master, r)));
    return copy;
}

AnsiString TournamentCount(size_t count) {
    const std::string digits = std::to_string(count);
    AnsiString text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text + (count == 1 ? " tournament" : " tournaments");
}

EntryHistory::EntryHistory(size_t maxSteps, size_t maxBytes) : maxSteps_(maxSteps), maxBytes_(maxBytes) {}
EntryHistory::~EntryHistory() = default;

void EntryHistory::Record(AnsiString what, std::vector<int> before, std::unique_ptr<TStringGrid> removed,
                          std::vector<int> after) {
    auto step = std::make_unique<Step>();
    step->what = std::move(what);
    step->before = std::move(before);
    step->after = std::move(after);
    step->held = std::move(removed);
    // An add takes nothing out, but Measure and ExchangeRows need a held table, so it gets an
    // empty one.
    if (!step->held) step->held = std::make_unique<TStringGrid>(kColumnCount, 0);
    step->Measure();
    // A new change ends the redo list: the bytes of the undone steps leave the total, and
    // destroying those steps frees the entries they held.
    for (const auto& undone : undone_)
        bytes_ -= undone->bytes;
    undone_.clear();
    bytes_ += step->bytes;
    done_.push_back(std::move(step));
    Bound();
}

void EntryHistory::Bound() {
    size_t drop = 0;
    size_t bytes = bytes_;
    // Only done steps go, oldest first, and never the last one, although undone steps count toward
    // maxSteps. The result is worked out on a copy of the total and committed once.
    while (done_.size() - drop > 1 && (done_.size() - drop + undone_.size() > maxSteps_ || bytes > maxBytes_))
        bytes -= done_[drop++]->bytes;
    if (drop == 0) return;
    done_.erase(done_.begin(), done_.begin() + std::ptrdiff_t(drop));
    bytes_ = bytes;
    dropped_ += drop;
}

size_t EntryHistory::TakeDropped() {
    return std::exchange(dropped_, 0);
}

AnsiString EntryHistory::DroppedText(size_t dropped) const {
    const std::string mb = std::to_string(maxBytes_ >> 20);
    return "Undo keeps the last " + std::to_string(maxSteps_) + " changes, up to " + mb +
           " MB: " + (dropped == 1 ? std::string("the oldest") : "the oldest " + std::to_string(dropped)) +
           " can no longer be undone";
}

const AnsiString& EntryHistory::UndoWhat() const {
    static const AnsiString none;
    return done_.empty() ? none : done_.back()->what;
}

const AnsiString& EntryHistory::RedoWhat() const {
    static const AnsiString none;
    return undone_.empty() ? none : undone_.back()->what;
}

void EntryHistory::Undo(TStringGrid& master) {
    if (done_.empty()) return;
    Step& step = *done_.back();
    // Takes out the rows the change put in and puts back the entries it took out. ExchangeRows
    // throws before any row moves, so the step and the total stay as they were.
    ExchangeRows(master, step.after, step.held, step.before);
    bytes_ -= step.bytes;
    step.Measure(); // it now holds the other side
    bytes_ += step.bytes;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    // The step count is unchanged, but the held side may be larger than before.
    Bound();
}

void EntryHistory::Redo(TStringGrid& master) {
    if (undone_.empty()) return;
    Step& step = *undone_.back();
    ExchangeRows(master, step.before, step.held, step.after);
    bytes_ -= step.bytes;
    step.Measure();
    bytes_ += step.bytes;
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    Bound();
}
