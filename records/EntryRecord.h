#pragma once
// The numbers of one entry, attached to column 0 of its master row.
#include "platform/core/RowMemory.h"
#include "platform/core/StringGrid.h"
#include <cstdint>

struct EntryAmounts {
    double buyInValue = 0;
    double buyInRake = 0;
    double prize = 0;
    double minutes = 0;
};

struct EntryCounts {
    int64_t packedDate = 0; // the DOS date-time, sign-extended from 32 bits
    int64_t entrants = 0;
    int64_t itmPlaces = 0;
    int64_t placeFinished = 0;
};

static_assert(sizeof(EntryAmounts) == 32 && sizeof(EntryCounts) == 32);

struct EntryRecord {
    EntryAmounts amounts;
    EntryCounts counts;
    int32_t masterRow = 0;

    // A lifetime of entries means a million of these: they come from the tables' own memory,
    // the pool of the table being filled or else that of the thread.
    static void* operator new(size_t size) { return RowPool::ForThisThread().Allocate(size); }
    static void* operator new(size_t size, RowPool& pool) { return pool.Allocate(size); }
    static void operator delete(void* record, size_t size) { RowPool::Free(record, size); }
    static void operator delete(void* record, RowPool&) { RowPool::Free(record, sizeof(EntryRecord)); }
};

// The record that a row of either table carries.
inline EntryRecord* RecordOf(const TStringGrid& table, int row) {
    return static_cast<EntryRecord*>(table.Object(0, row));
}
