#include "platform/core/RowMemory.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// Blocks over more than one chunk, large ones from the general heap among them, written and freed
// in random order: every block keeps its bytes, and all memory goes back once the last is freed.
TEST(RowMemory, BlocksKeepTheirBytesAndChunksGoBackWhenEmpty) {
    const size_t before = RowMemory::BytesInUse();
    std::mt19937 random(7);
    struct Block {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 400000; ++i) {
        size_t size = (i % 5000 == 0) ? 100000 : 24 + random() % 140;
        auto* p = static_cast<unsigned char*>(RowMemory::Allocate(size));
        auto fill = static_cast<unsigned char>(i);
        std::memset(p, fill, size);
        blocks.push_back({p, size, fill});
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        ASSERT_TRUE(std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.fill; })) << i;
        RowMemory::Free(b.p);
        if (i == blocks.size() / 2) { // a half-empty table takes new blocks as well
            void* again = RowMemory::Allocate(64);
            std::memset(again, 1, 64);
            RowMemory::Free(again);
        }
    }
    EXPECT_EQ(RowMemory::BytesInUse(), before);
}
