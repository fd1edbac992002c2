#pragma once
// Memory for the many small blocks of a table of entries: the rows' texts and the entries' records.
// A million entries take some 200 MB in blocks of under 200 bytes; taken from the general heap in
// 4 KB pages, the page faults alone cost the better part of a second on load. Here blocks are cut
// from large chunks that the kernel backs with huge pages, and a chunk is given back whole once
// its last block is freed.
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

// Memory for a table's array of rows. A large array (a million rows take 16 MB) is mapped on its
// own and backed with huge pages: in 4 KB pages its first filling costs thousands of page faults.
void* AllocateArray(size_t bytes);
void FreeArray(void* array, size_t bytes);
} // namespace RowMemory

template <class T> struct RowArrayAllocator {
    using value_type = T;
    RowArrayAllocator() = default;
    template <class U> RowArrayAllocator(const RowArrayAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(RowMemory::AllocateArray(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { RowMemory::FreeArray(p, n * sizeof(T)); }
    template <class U> bool operator==(const RowArrayAllocator<U>&) const { return true; }
};
