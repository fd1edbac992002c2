#pragma once
// Memory for the many small blocks of a table of entries: the rows' texts and the entries' records.
// A million entries take some 200 MB in two blocks each of under 200 bytes. Here blocks are cut
// end to end from 32 MB chunks, without the general heap's header and rounding for each block,
// and a chunk is given back to the system whole once its last block is freed, so that a table
// let go leaves no scattered heap behind (DataFilesBench: heap_B/entry of BM_LoadData).
//
// A pool belongs to whatever fills a table (each TStringGrid has one; records come from the pool
// of the thread that makes them unless a table's pool is named). A chunk counts its own live
// blocks and finds itself from a block's address, so a block may be freed from any table and
// after its pool is gone: the order in which tables, pools and static objects go cannot matter.
// One pool serves one thread at a time; blocks may be freed from any thread.
#include <cstddef>

class RowPool {
  public:
    RowPool() = default;
    ~RowPool(); // the chunk being filled goes once its last block is freed
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    void* Allocate(size_t size);
    // `size` as allocated: it tells a chunk's block from one of the general heap.
    static void Free(void* block, size_t size);

    // The pool of the calling thread.
    static RowPool& ForThisThread();

    struct Chunk; // a chunk's header, at its start

  private:
    void Leave();
    Chunk* current_ = nullptr;
    size_t cut_ = 0; // blocks cut from current_
};

namespace RowMemory {
// Bytes handed out from the chunks and not yet given back with their chunk (for measurements).
size_t BytesInUse();
} // namespace RowMemory
