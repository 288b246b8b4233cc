// What a hostile or broken file can make the reader hold is bounded: a huge
// declared width, scopes nested without end and a single line of gigabytes
// each stop the load with a message and its line, long before memory or the
// stack runs out. The big inputs are made here, at run time, and cheaply (a
// sparse file costs no disk).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "database/signal_database.h"

namespace {

constexpr int kMaxScopeDepth = SignalDatabase::kMaxScopeDepth;

class ReaderLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorlin-limits-XXXXXX.vcd";
        const int fd = mkstemps(pattern, 4);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    // `text` followed by `tailBytes` zero bytes that take no disk space: the
    // tail a file system leaves when a simulation dies while writing.
    void WriteWithZeroTail(const std::string& text, off_t tailBytes)
    {
        Write(text);
        ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(text.size()) + tailBytes), 0);
    }

    std::string path_;
    SignalDatabase db_;
};

TEST_F(ReaderLimits, DeclaredWidthAboveTheLimitFailsWithItsLine)
{
    const std::string widest = std::to_string(SignalDatabase::kMaxSignalWidth);
    const std::string tooWide = std::to_string(SignalDatabase::kMaxSignalWidth + 1);
    const struct {
        std::string width;
        bool loads;
    } cases[] = {
        {widest, true},
        {tooWide, false},
        {"2147483648", false},           // past int
        {"4000000000", false},           // billions of bits
        {"99999999999999999999999", false},  // past int64_t
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Write("$scope module top $end\n"
              "$var wire " + c.width + " ! big $end\n"
              "$upscope $end\n$enddefinitions $end\n#0\nb1 !\n");
        if (c.loads) {
            ASSERT_EQ(db_.LoadVcd(path_), 0) << db_.message;
            ASSERT_EQ(db_.records.size(), 1u);
            EXPECT_EQ(db_.records[0].width, SignalDatabase::kMaxSignalWidth);
            EXPECT_EQ(db_.records[0].transitionCount(), 1);
        } else {
            EXPECT_EQ(db_.LoadVcd(path_), -1);
            EXPECT_EQ(db_.message, "Signal too wide on line 2");
            EXPECT_TRUE(db_.records.empty());
            EXPECT_EQ(db_.GetNodeCount(), 1);  // the scope read before it stays
        }
    }
}

TEST_F(ReaderLimits, MillionsOfNestedScopesFailAtTheDepthLimit)
{
    constexpr int kScopes = 2'000'000;
    std::string text;
    text.reserve(static_cast<size_t>(kScopes) * 21);
    for (int i = 0; i < kScopes; ++i)
        text += "$scope module m $end\n";
    Write(text);

    EXPECT_EQ(db_.LoadVcd(path_), -1);
    const int failingLine = kMaxScopeDepth + 1;
    EXPECT_EQ(db_.message, "Scope stack overflow on line " + std::to_string(failingLine));
    EXPECT_EQ(db_.GetNodeCount(), kMaxScopeDepth);

    // The scopes read stay browsable down to the deepest one.
    db_.ResetToTop();
    for (int depth = 0; depth < kMaxScopeDepth; ++depth)
        ASSERT_EQ(db_.EnterScope("m"), 0) << "at depth " << depth;
    EXPECT_EQ(db_.EnterScope("m"), -1);
}

TEST_F(ReaderLimits, ScopesNestedToTheLimitLoad)
{
    std::string text;
    for (int i = 0; i < kMaxScopeDepth; ++i)
        text += "$scope module m $end\n";
    text += "$var wire 1 ! deep $end\n";
    for (int i = 0; i < kMaxScopeDepth; ++i)
        text += "$upscope $end\n";
    text += "$enddefinitions $end\n#0\n1!\n";
    Write(text);

    ASSERT_EQ(db_.LoadVcd(path_), 0) << db_.message;
    EXPECT_EQ(db_.GetNodeCount(), kMaxScopeDepth + 1);
}

// Three gigabytes of zero bytes after a value's "b": one endless token on one
// line, which the reader gives up on after its token limit.
TEST_F(ReaderLimits, MultiGigabyteLineInTheDumpFailsWithItsLine)
{
    WriteWithZeroTail("$scope module top $end\n"
                      "$var wire 8 ! bus $end\n"
                      "$upscope $end\n"
                      "$enddefinitions $end\n"
                      "#0\n"
                      "b",
                      off_t{3} << 30);
    EXPECT_EQ(db_.LoadVcd(path_), -1);
    EXPECT_EQ(db_.message, "Token too long on line 6");
    EXPECT_EQ(db_.GetNodeCount(), 2);
    db_.ClearDatabase();
    EXPECT_EQ(db_.GetNodeCount(), 0);
}

TEST_F(ReaderLimits, MultiGigabyteLineInTheHeaderFailsWithItsLine)
{
    WriteWithZeroTail("$timescale 1ns $end\n$comment ", off_t{3} << 30);
    EXPECT_EQ(db_.LoadVcd(path_), -1);
    EXPECT_EQ(db_.message, "Token too long on line 2");
    EXPECT_EQ(db_.timescale, "1ns");
}

}  // namespace
