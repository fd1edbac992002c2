#pragma once
// Memory for the many small blocks of a table of entries: the rows' texts and the entries' records.
// A million entries take some 200 MB in blocks of under 200 bytes; taken from the general heap in
// 4 KB pages, the page faults alone cost the better part of a second on load. Here blocks are cut
// from large chunks that the kernel backs with huge pages, and a chunk is given back whole once
// its last block is freed. For the user-interface thread only.
#include <cstddef>

namespace RowMemory {
void* Allocate(size_t size);
void Free(void* block);
// Bytes handed out from the chunks and not yet given back with their chunk (for measurements).
size_t BytesInUse();
} // namespace RowMemory
