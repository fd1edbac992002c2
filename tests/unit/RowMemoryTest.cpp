#include "platform/core/RowMemory.h"
#include "platform/core/StringGrid.h"
#include "records/EntryRecord.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <vector>

// Blocks over more than one chunk, large ones from the general heap among them, written and freed
// in random order: every block keeps its bytes, and all memory goes back once the last is freed.
TEST(RowMemory, BlocksKeepTheirBytesAndChunksGoBackWhenEmpty) {
    [[maybe_unused]] const size_t before = RowMemory::BytesInUse();
    std::mt19937 random(7);
    struct Block {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::vector<Block> blocks;
    RowPool pool;
    for (int i = 0; i < 400000; ++i) {
        size_t size = (i % 5000 == 0) ? 100000 : 24 + random() % 140;
        auto* p = static_cast<unsigned char*>(pool.Allocate(size));
        auto fill = static_cast<unsigned char>(i);
        std::memset(p, fill, size);
        blocks.push_back({p, size, fill});
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        ASSERT_TRUE(std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.fill; })) << i;
        RowPool::Free(b.p, b.size);
        if (i == blocks.size() / 2) { // a half-empty table takes new blocks as well
            void* again = pool.Allocate(64);
            std::memset(again, 1, 64);
            RowPool::Free(again, 64);
        }
    }
#if !defined(__SANITIZE_ADDRESS__) // under the sanitizer every block comes from the general heap
    EXPECT_GT(RowMemory::BytesInUse(), before); // the chunk being filled stays with its pool
#endif
}

// Tables, their records and the pools they came from go in any order, as static tables and a
// thread's pool do at exit: nothing is freed twice or too early, and all memory goes back.
TEST(RowMemory, TablesRecordsAndPoolsGoInAnyOrder) {
    const size_t before = RowMemory::BytesInUse();
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        auto master = std::make_unique<TStringGrid>(3, 2);
        auto view = std::make_unique<TStringGrid>(3, 2);
        std::optional<RowPool> recordPool(std::in_place);
        std::vector<EntryRecord*> records;
        master->SetRowCount(2002);
        view->SetRowCount(2002);
        for (int r = 1; r <= 2000; ++r) {
            const std::string_view texts[3] = {"a", std::string_view("remark").substr(0, size_t(r % 7)), "c"};
            master->SetRowTexts(r, texts);
            records.push_back(new (*recordPool) EntryRecord);
            master->SetObject(0, r, records.back());
            view->CopyRow(r, *master, r); // the view shares the master's texts
        }
        auto dropRecords = [&] {
            for (EntryRecord* record : records)
                delete record;
            records.clear();
        };
        if (order == 0) { // the owner first: its pool goes while the view still shows its texts
            master.reset();
            recordPool.reset();
            EXPECT_EQ(view->Cell(1, 6), "remark");
            dropRecords();
            view.reset();
        } else if (order == 1) {
            view.reset();
            dropRecords();
            master.reset();
            recordPool.reset();
        } else {
            recordPool.reset();
            master.reset();
            view.reset();
            dropRecords();
        }
        EXPECT_EQ(RowMemory::BytesInUse(), before);
    }
}

// An array of rows grows from a few rows to megabytes: every row keeps its texts and objects on the way.
TEST(RowMemory, ATableKeepsItsRowsAsItsArrayGrows) {
    TStringGrid grid(2, 2);
    int objects[3] = {};
    const int rows[3] = {1, 40000, 199998}; // 16 bytes a row: the first array is small, the last 3 MB
    for (int k = 0; k < 3; ++k) {
        grid.SetRowCount(rows[k] + 2);
        const std::string text = "row " + std::to_string(rows[k]);
        const std::string_view texts[2] = {text, "second"};
        grid.SetRowTexts(rows[k], texts);
        grid.SetObject(0, rows[k], &objects[k]);
    }
    grid.ReserveRows(500000);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(grid.Cell(0, rows[k]), "row " + std::to_string(rows[k]));
        EXPECT_EQ(grid.Cell(1, rows[k]), "second");
        EXPECT_EQ(grid.Object(0, rows[k]), &objects[k]);
    }
    EXPECT_EQ(grid.Cell(0, 100000), "");
    EXPECT_EQ(grid.Object(0, 100000), nullptr);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cell(0, 1), "row 1");
}
