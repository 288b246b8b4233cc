// Inputs the fuzz targets found faults with, kept as cases. Each file is
// loaded on one thread and, in small chunks, on several: both loads must end
// alike and leave the same changes. Most of these faults were memory or
// undefined-behaviour errors that only the sanitizer build turns into a
// failure; there these cases fail before the fix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "database/signal_database.h"

namespace {

struct FuzzCase {
    const char* name;
    std::string text;
    int result;     // of both loads
    int records;    // records loaded
    int changes;    // changes of record 0
};

// Found by fuzz_parallel_load: the threaded reader copied the value bytes of
// a change with memcpy from and to the empty value table of a width-0 signal
// (null pointers, undefined even for zero bytes).
const FuzzCase kCases[] = {
    {"width_zero_changes_in_chunks",
     std::string("$var reg 0 ! n $end\n$enddefinitions $end\n#0\nb0 !\n#1\nb1 !\n"), 0, 1, 2},
};

class FuzzRegression : public ::testing::TestWithParam<FuzzCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorlin-fuzz-case-XXXXXX.vcd";
        const int fd = mkstemps(pattern, 4);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << GetParam().text;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    std::string path_;
};

TEST_P(FuzzRegression, OneThreadAndChunksOnSeveralLoadAlike)
{
    const FuzzCase& c = GetParam();
    SignalDatabase serial;
    serial.loadSplit.threads = 1;
    ASSERT_EQ(serial.LoadVcd(path_), c.result) << serial.message;
    ASSERT_EQ(static_cast<int>(serial.records.size()), c.records);
    if (c.records > 0) {
        EXPECT_EQ(serial.records[0].transitionCount(), c.changes);
    }

    for (const int64_t chunkBytes : {1, 7, 100}) {
        SCOPED_TRACE(chunkBytes);
        SignalDatabase threaded;
        threaded.loadSplit.threads = 2;
        threaded.loadSplit.minDumpBytes = 0;
        threaded.loadSplit.chunkBytes = chunkBytes;
        EXPECT_EQ(threaded.LoadVcd(path_), c.result);
        EXPECT_EQ(threaded.message, serial.message);
        ASSERT_EQ(threaded.records.size(), serial.records.size());
        for (size_t r = 0; r < serial.records.size(); ++r) {
            const SignalRecord& expected = serial.records[r];
            const SignalRecord& actual = threaded.records[r];
            ASSERT_EQ(actual.transitionCount(), expected.transitionCount()) << "record " << r;
            std::vector<uint8_t> scratchA, scratchE;
            for (int i = 0; i < expected.transitionCount(); ++i) {
                const size_t k = static_cast<size_t>(i);
                const PackedValue a = actual.ValueAt(k, scratchA);
                const PackedValue e = expected.ValueAt(k, scratchE);
                EXPECT_TRUE(a.byteCount == e.byteCount && std::equal(a.bytes, a.bytes + a.byteCount, e.bytes))
                    << "record " << r << " change " << i;
                EXPECT_EQ(threaded.TransitionTime(actual, i), serial.TransitionTime(expected, i));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FuzzCase>& info) { return info.param.name; });

}  // namespace
