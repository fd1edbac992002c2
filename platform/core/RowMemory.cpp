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

// `size` bytes aligned to `alignment`, from a mapping trimmed to them.
void* MapAligned(size_t size, size_t alignment) {
    void* raw = mmap(nullptr, size + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t base = (start + alignment - 1) & ~(alignment - 1);
    if (base > start) munmap(raw, base - start);
    munmap(reinterpret_cast<void*>(base + size), start + alignment - base);
    return reinterpret_cast<void*>(base);
}

// The chunks in use, for measurements; linked and unlinked only when a chunk comes or goes.
// Trivially destructible, so it outlives every table whatever the order of destruction.
std::atomic_flag chunksLock = ATOMIC_FLAG_INIT;
struct ChunkLinks {
    ChunkLinks* prev;
    ChunkLinks* next;
};
ChunkLinks chunks{&chunks, &chunks};

struct ChunksGuard {
    ChunksGuard() {
        while (chunksLock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~ChunksGuard() { chunksLock.clear(std::memory_order_release); }
};

size_t Rounded(size_t size) {
    return (size + 7) & ~size_t(7);
}
} // namespace

// Sits at the start of its chunk: a block's chunk is its address rounded down to the chunk size.
struct RowPool::Chunk : ChunkLinks {
    // Blocks not yet freed. While a pool fills the chunk it holds kFilling here and counts its
    // blocks on its own, so that cutting a block costs no atomic operation; it settles up when
    // it leaves the chunk.
    std::atomic<size_t> live;
    size_t used; // bytes cut so far, the header included
    static constexpr size_t kFilling = size_t(1) << 62;

    static constexpr size_t kHeader = 64;

    static Chunk* Of(void* block) {
        return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~(kChunkSize - 1));
    }
    static Chunk* Map() {
        auto* chunk = new (MapAligned(kChunkSize, kChunkSize)) Chunk;
        chunk->live.store(kFilling, std::memory_order_relaxed);
        chunk->used = kHeader;
        ChunksGuard guard;
        chunk->prev = &chunks;
        chunk->next = chunks.next;
        chunks.next->prev = chunk;
        chunks.next = chunk;
        return chunk;
    }
    void Release(size_t count = 1) {
        if (live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
        {
            ChunksGuard guard;
            prev->next = next;
            next->prev = prev;
        }
        munmap(this, kChunkSize);
    }
};

// The pool leaves its chunk: from now on only the blocks cut from it keep it.
void RowPool::Leave() {
    if (current_) current_->Release(Chunk::kFilling - cut_);
    current_ = nullptr;
    cut_ = 0;
}

RowPool::~RowPool() {
    Leave();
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
        Leave();
        current_ = fresh;
    }
    void* block = reinterpret_cast<char*>(current_) + current_->used;
    current_->used += size;
    ++cut_;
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
    ChunksGuard guard;
    size_t bytes = 0;
    for (ChunkLinks* c = chunks.next; c != &chunks; c = c->next)
        bytes += static_cast<RowPool::Chunk*>(c)->used;
    return bytes;
}
