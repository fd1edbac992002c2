#include "platform/core/RowMemory.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <vector>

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
constexpr size_t kChunkSize = size_t(32) << 20;
constexpr size_t kLargest = size_t(64) << 10; // larger blocks come from the general heap

struct Chunk {
    char* base;
    size_t used;
    size_t live; // blocks not yet freed
};

std::vector<std::unique_ptr<Chunk>>& Chunks() { // sorted by base
    static std::vector<std::unique_ptr<Chunk>> chunks;
    return chunks;
}
Chunk* current = nullptr;

Chunk* NewChunk() {
    // Aligned to the huge-page size, so that every 2 MB of it can be one page.
    const size_t align = size_t(2) << 20;
    void* raw = mmap(nullptr, kChunkSize + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t base = (start + align - 1) & ~(align - 1);
    if (base > start) munmap(raw, base - start);
    munmap(reinterpret_cast<void*>(base + kChunkSize), start + align - base);
    madvise(reinterpret_cast<void*>(base), kChunkSize, MADV_HUGEPAGE);
    auto& chunks = Chunks();
    auto chunk = std::make_unique<Chunk>(Chunk{reinterpret_cast<char*>(base), 0, 0});
    auto at = std::upper_bound(chunks.begin(), chunks.end(), chunk->base,
                               [](char* p, const std::unique_ptr<Chunk>& c) { return p < c->base; });
    return chunks.insert(at, std::move(chunk))->get();
}

Chunk* ChunkOf(void* block) {
    auto& chunks = Chunks();
    auto* p = static_cast<char*>(block);
    auto it = std::upper_bound(chunks.begin(), chunks.end(), p,
                               [](char* q, const std::unique_ptr<Chunk>& c) { return q < c->base; });
    if (it == chunks.begin()) return nullptr;
    --it;
    return p < (*it)->base + kChunkSize ? it->get() : nullptr;
}
} // namespace

void* RowMemory::Allocate(size_t size) {
    size = (size + 7) & ~size_t(7);
    if (!kChunks || size > kLargest) {
        void* block = std::malloc(size ? size : 1);
        if (!block) throw std::bad_alloc();
        return block;
    }
    if (!current || current->used + size > kChunkSize) {
        Chunk* fresh = NewChunk();
        if (!fresh) throw std::bad_alloc();
        current = fresh;
    }
    void* block = current->base + current->used;
    current->used += size;
    ++current->live;
    return block;
}

void RowMemory::Free(void* block) {
    if (!block) return;
    Chunk* chunk = kChunks ? ChunkOf(block) : nullptr;
    if (!chunk) {
        std::free(block);
        return;
    }
    if (--chunk->live > 0) return;
    if (chunk == current) {
        chunk->used = 0; // empty again: fill it from the start
        return;
    }
    munmap(chunk->base, kChunkSize);
    auto& chunks = Chunks();
    chunks.erase(
        std::find_if(chunks.begin(), chunks.end(), [chunk](const auto& c) { return c.get() == chunk; }));
}

size_t RowMemory::BytesInUse() {
    size_t bytes = 0;
    for (const auto& chunk : Chunks())
        bytes += chunk->used;
    return bytes;
}
