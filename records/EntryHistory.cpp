#include "records/EntryHistory.h"
#include "platform/core/Convert.h"
#include <algorithm>
#include <stdexcept>

struct EntryHistory::Step {
    AnsiString what;
    std::vector<int> before, after;   // the rows that changed, in the table before and after the change
    std::unique_ptr<TStringGrid> held; // the side that is not in the master table now
    ~Step() {
        if (held)
            for (int r = 0; r < held->RowCount(); ++r) delete RecordOf(*held, r);
    }
};

void ExchangeRows(TStringGrid& master, const std::vector<int>& out, std::unique_ptr<TStringGrid>& held,
                  const std::vector<int>& in) {
    const int entries = EntryCount(master);
    const int heldRows = held ? held->RowCount() : 0;
    const int result = entries - int(out.size()) + int(in.size());
    if (heldRows != int(in.size()) || (!out.empty() && (out.front() < 1 || out.back() > entries)) ||
        (!in.empty() && (in.front() < 1 || in.back() > result)))
        throw std::logic_error("ExchangeRows: rows out of range");

    // Through a second table, in one pass: the rows' texts move, nothing is copied.
    auto removed = std::make_unique<TStringGrid>(master.ColCount(), int(out.size()));
    TStringGrid rows(master.ColCount(), result + 1);
    size_t o = 0, i = 0;
    int next = 1;
    const auto putHeld = [&] {
        while (i < in.size() && in[i] == next) rows.TakeRow(next++, *held, int(i++));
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
    if (o != out.size() || i != in.size() || next != result + 1) {
        master.EndUpdate();
        throw std::logic_error("ExchangeRows: rows not in ascending order");
    }
    master.SetRowCount(result + 2);
    const int first = std::min(out.empty() ? result + 1 : out.front(), in.empty() ? result + 1 : in.front());
    for (int r = 1; r <= result; ++r) master.TakeRow(r, rows, r);
    for (int r = first; r <= result; ++r) RecordOf(master, r)->masterRow = r;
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
    return Grouped(int64_t(count)) + (count == 1 ? " tournament" : " tournaments");
}

EntryHistory::EntryHistory() = default;
EntryHistory::~EntryHistory() = default;

void EntryHistory::Record(AnsiString what, std::vector<int> before, std::unique_ptr<TStringGrid> removed,
                          std::vector<int> after) {
    auto step = std::make_unique<Step>();
    step->what = std::move(what);
    step->before = std::move(before);
    step->after = std::move(after);
    step->held = std::move(removed);
    if (!step->held) step->held = std::make_unique<TStringGrid>(kColumnCount, 0);
    undone_.clear();
    done_.push_back(std::move(step));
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
    ExchangeRows(master, step.after, step.held, step.before);
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
}

void EntryHistory::Redo(TStringGrid& master) {
    if (undone_.empty()) return;
    Step& step = *undone_.back();
    ExchangeRows(master, step.before, step.held, step.after);
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
}
