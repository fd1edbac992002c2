#pragma once
// What the benchmarks count besides time: the memory in use and the pages the system handed over.
#include "platform/core/RowMemory.h"
#include <cstddef>
#include <malloc.h>
#include <sys/resource.h>

// Heap bytes in use: the rows' chunks, malloc's small blocks, and the large ones it maps on their own.
inline size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return RowMemory::BytesInUse() + info.uordblks + info.hblkhd;
}

// Pages the system has handed over so far. Fresh memory is slow to touch on some machines (a virtual
// machine's page faults), so a count per round shows how much of a figure that explains.
inline long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
