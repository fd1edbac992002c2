#include "platform/core/RowMemory.h"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVORN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KELVORN_ASAN)
constexpr bool kChunks = false; // let the sanitizer see every block
#else
constexpr bool kChunks = true;
#endif
constexpr size_t kChunkSize = size_t(32) << 20; // chunks are aligned to their size
constexpr size_t kLargest = size_t(64) << 10;   // larger blocks come from the general heap

// Trivially destructible, so it outlives every table whatever the order of destruction.
std::atomic<size_t> bytesInUse{0};

size_t Rounded(size_t size) {
    return (size + 7) & ~size_t(7);
}
} // namespace

// Sits at the start of its chunk: a block's chunk is its address rounded down to the chunk size.
struct RowPool::Chunk {
    std::atomic<size_t> live; // blocks not yet freed, plus one while a pool fills the chunk
    size_t used;              // bytes cut so far, the header included

    static constexpr size_t kHeader = 64;

    static Chunk* Of(void* block) {
        return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~(kChunkSize - 1));
    }
    static Chunk* Map() {
        // Twice the size, then trimmed to an aligned chunk; every 2 MB of it can be a huge page.
        void* raw = mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t base = (start + kChunkSize - 1) & ~(kChunkSize - 1);
        if (base > start) munmap(raw, base - start);
        munmap(reinterpret_cast<void*>(base + kChunkSize), start + kChunkSize - base);
        madvise(reinterpret_cast<void*>(base), kChunkSize, MADV_HUGEPAGE);
        auto* chunk = new (reinterpret_cast<void*>(base)) Chunk;
        chunk->live.store(1, std::memory_order_relaxed);
        chunk->used = kHeader;
        bytesInUse += kHeader;
        return chunk;
    }
    void Release() {
        if (live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        bytesInUse -= used;
        munmap(this, kChunkSize);
    }
};

RowPool::~RowPool() {
    if (current_) current_->Release();
}

void* RowPool::Allocate(size_t size) {
    size = Rounded(size);
    if (!kChunks || size > kLargest) {
        void* block = std::malloc(size ? size : 1);
        if (!block) throw std::bad_alloc();
        return block;
    }
    if (!current_ || current_->used + size > kChunkSize) {
        Chunk* fresh = Chunk::Map();
        if (current_) current_->Release();
        current_ = fresh;
    }
    void* block = reinterpret_cast<char*>(current_) + current_->used;
    current_->used += size;
    current_->live.fetch_add(1, std::memory_order_relaxed);
    bytesInUse += size;
    return block;
}

void RowPool::Free(void* block, size_t size) {
    if (!block) return;
    size = Rounded(size);
    if (!kChunks || size > kLargest) {
        std::free(block);
        return;
    }
    Chunk::Of(block)->Release();
}

RowPool& RowPool::ForThisThread() {
    thread_local RowPool pool;
    return pool;
}

size_t RowMemory::BytesInUse() {
    return bytesInUse.load();
}
