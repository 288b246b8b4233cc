#include "database/growing_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Entries of a table that grows into a mapped block, and of one that stays
// mapped when trimmed, so that cases cross between malloc's blocks and
// mapped ones both ways.
constexpr size_t kMappedEntries = kMappedTableBytes / sizeof(uint32_t);
constexpr size_t kTrimmedMappedEntries = kTrimmedMappedTableBytes / sizeof(uint32_t);

template <typename T>
void ExpectSame(const GrowingTable<T>& table, const std::vector<T>& model)
{
    ASSERT_EQ(table.size(), model.size());
    ASSERT_GE(table.capacity(), table.size());
    ASSERT_EQ(std::vector<T>(table.begin(), table.end()), model);
}

// Random appends, growths, shrinks and trims, checked against a vector: the
// entries survive every move between malloc's blocks and mapped ones, and
// every way of adding entries puts them where a vector would.
TEST(GrowingTable, KeepsItsEntriesAsAVectorWould)
{
    std::mt19937 random(7);
    GrowingTable<uint32_t> table;
    std::vector<uint32_t> model;
    for (int step = 0; step < 2000; ++step) {
        const size_t count = random() % 3 == 0 ? random() % (kMappedEntries / 2) : random() % 64;
        switch (random() % 7) {
        case 0:
            for (size_t i = 0; i < count; ++i) {
                table.push_back(static_cast<uint32_t>(random()));
                model.push_back(table.back());
            }
            break;
        case 1: {
            std::vector<uint32_t> more(count);
            for (uint32_t& entry : more)
                entry = static_cast<uint32_t>(random());
            table.append(more.data(), more.data() + more.size());
            model.insert(model.end(), more.begin(), more.end());
            break;
        }
        case 2: {
            uint32_t* room = table.grow_by(count);
            for (size_t i = 0; i < count; ++i) {
                room[i] = static_cast<uint32_t>(random());
                model.push_back(room[i]);
            }
            break;
        }
        case 3: {
            const size_t size = model.size() > 2 * count ? model.size() - 2 * count : count;
            table.resize(size);
            model.resize(size);
            break;
        }
        case 4:
            table.reserve(table.size() + count * 4);
            break;
        case 5:
            table.shrink_to_fit();
            break;
        default:
            if (model.size() > 3 * kTrimmedMappedEntries) {
                table.resize(count);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(count), model.end());
            }
            break;
        }
        ExpectSame(table, model);
    }
}

// Room that held entries before is zero again when resize hands it out, in a
// malloc'd block and in a mapped one.
TEST(GrowingTable, ResizeZeroesRoomThatHeldEntries)
{
    for (const size_t size : {size_t{100}, 3 * kMappedEntries}) {
        SCOPED_TRACE(size);
        GrowingTable<uint32_t> table;
        for (size_t i = 0; i < size; ++i)
            table.push_back(0xdeadbeef);
        table.resize(size / 2);
        table.resize(size);
        std::vector<uint32_t> model(size, 0xdeadbeef);
        std::fill(model.begin() + static_cast<std::ptrdiff_t>(size / 2), model.end(), 0u);
        ExpectSame(table, model);
        table.clear();
        table.resize(size);
        ExpectSame(table, std::vector<uint32_t>(size, 0));
    }
}

// A trimmed table keeps little more than its entries: a mapped block at most
// a page more, which the loader's trim allows a table of that size.
TEST(GrowingTable, ShrinkToFitGivesBackTheRoomPastItsEntries)
{
    for (const size_t size : {size_t{0}, size_t{1000}, kMappedEntries + 1, kTrimmedMappedEntries - 1,
                              kTrimmedMappedEntries + 1, 5 * kTrimmedMappedEntries}) {
        SCOPED_TRACE(size);
        GrowingTable<uint32_t> table;
        table.reserve(8 * kTrimmedMappedEntries);
        table.resize(size);
        table.shrink_to_fit();
        EXPECT_EQ(table.size(), size);
        EXPECT_LE(table.capacity(), size + (size >= kTrimmedMappedEntries ? size / 16 : 0));
    }
}

// Copies are of the entries, equal whatever room each has; a moved table
// leaves an empty one behind.
TEST(GrowingTable, CopiesAndMovesHandOverTheEntries)
{
    for (const size_t size : {size_t{10}, 2 * kMappedEntries}) {
        SCOPED_TRACE(size);
        GrowingTable<uint32_t> table;
        for (size_t i = 0; i < size; ++i)
            table.push_back(static_cast<uint32_t>(i * 7));
        table.reserve(4 * size);
        GrowingTable<uint32_t> copy = table;
        EXPECT_TRUE(copy == table);
        copy[size / 2] += 1;
        EXPECT_FALSE(copy == table);
        copy[size / 2] -= 1;

        GrowingTable<uint32_t> moved = std::move(copy);
        EXPECT_TRUE(moved == table);
        EXPECT_TRUE(copy.empty());
        copy = moved;
        moved = GrowingTable<uint32_t>();
        EXPECT_TRUE(copy == table);
        EXPECT_TRUE(moved.empty());
        EXPECT_EQ(moved.capacity(), 0u);
    }
}

}  // namespace
