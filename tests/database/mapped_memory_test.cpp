// The reader's mapped tables: a table of a huge page or more starts at a
// huge page boundary, where the system can give it huge pages, and every
// byte asked for is there, up to its last partial page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "database/mapped_memory.h"

namespace {

TEST(HugePages, LargeTablesStartOnAHugePageAndHoldEveryByte)
{
    constexpr size_t kHuge = vcd::kHugePageBytes;
    for (const size_t bytes : {size_t{1000}, kHuge - 1, kHuge, kHuge + 4096 + 5, 5 * kHuge / 2 + 3}) {
        SCOPED_TRACE(bytes);
        auto* table = static_cast<uint8_t*>(vcd::AllocateHugePages(bytes));
        ASSERT_NE(table, nullptr);
        if (bytes >= kHuge) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % kHuge, 0u);
        }
        for (size_t i = 0; i < bytes; ++i)
            table[i] = static_cast<uint8_t>(i * 7);
        size_t wrong = 0;
        for (size_t i = 0; i < bytes; ++i)
            wrong += table[i] != static_cast<uint8_t>(i * 7);
        EXPECT_EQ(wrong, 0u);
        vcd::FreeHugePages(table, bytes);
    }
}

TEST(HugePages, AVectorGrowsThroughThem)
{
    std::vector<uint32_t, vcd::HugePageAllocator<uint32_t>> table;
    for (uint32_t i = 0; i < (3u << 20); ++i)
        table.push_back(i);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table.data()) % vcd::kHugePageBytes, 0u);
    EXPECT_EQ(table[12345], 12345u);
    EXPECT_EQ(table.back(), (3u << 20) - 1);
}

}  // namespace
