// The threaded dump reader against the one-thread reader: the same files,
// cut into chunks of many sizes, must give the same database, message and
// progress calls, whatever falls on a chunk boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "database/signal_database.h"
// The benchmark's generator, compiled into this test for its realistic dumps.
#include "../bench/vcd_generator.cpp"

namespace {

// RecordProgress receives nothing but the percentage, so it records through these globals. Load
// resets them before it calls LoadVcd, which means two loads must not run at the same time in one
// process.
std::vector<int> gProgress;
bool gProgressOffThread = false;
std::thread::id gLoadingThread;

int RecordProgress(int percent)
{
    // A call from another thread is just noted here. Load turns the flag into a test failure once
    // LoadVcd has returned, back on the test's own thread.
    if (std::this_thread::get_id() != gLoadingThread)
        gProgressOffThread = true;
    gProgress.push_back(percent);
    return 0;
}

// The parts of a load's outcome that are compared apart from the database: what LoadVcd returned
// and the percentages it reported, in call order.
struct Loaded {
    int result = 0;
    std::vector<int> progress;
};

// Loads into a database the caller owns, so that it can be inspected afterwards. The split
// settings and the callback have to be in place before LoadVcd runs, and the progress is copied
// out because the next Load clears the global list.
Loaded Load(SignalDatabase& db, const std::string& path, int threads, int64_t chunkBytes)
{
    db.loadSplit.threads = threads;
    // With a minimum of zero, dumps of a few bytes reach the threaded reader too; the hand-written
    // cases depend on that.
    db.loadSplit.minDumpBytes = 0;
    db.loadSplit.chunkBytes = chunkBytes;
    db.SetProgressCallback(RecordProgress);
    gProgress.clear();
    gProgressOffThread = false;
    gLoadingThread = std::this_thread::get_id();
    Loaded loaded;
    loaded.result = db.LoadVcd(path);
    loaded.progress = gProgress;
    EXPECT_FALSE(gProgressOffThread) << "progress reported from another thread";
    return loaded;
}

// Everything a load leaves in the database, compared field by field so that
// a failure names the first difference.
void ExpectSameDatabase(const SignalDatabase& expected, const SignalDatabase& actual)
{
    EXPECT_EQ(expected.message, actual.message);
    EXPECT_EQ(expected.timescale, actual.timescale);
    EXPECT_EQ(expected.currentTime, actual.currentTime);
    // Sizes are asserted before the loops that index both sides, as a shorter actual list would
    // otherwise be read past its end. A failed ASSERT leaves this function but not its caller, so
    // ExpectSameLoads goes on to the next chunk size.
    ASSERT_EQ(expected.nodes.size(), actual.nodes.size());
    for (size_t n = 0; n < expected.nodes.size(); ++n) {
        const HierNode& e = expected.nodes[n];
        const HierNode& a = actual.nodes[n];
        ASSERT_TRUE(e.kind == a.kind && e.nextSibling == a.nextSibling && e.firstChild == a.firstChild &&
                    e.name == a.name && e.record == a.record)
            << "node " << n;
    }
    ASSERT_EQ(expected.times, actual.times);
    ASSERT_EQ(expected.texts.size(), actual.texts.size());
    for (size_t t = 0; t < expected.texts.size(); ++t) {
        ASSERT_EQ(expected.texts[t].bytes, actual.texts[t].bytes) << "text column " << t;
        ASSERT_EQ(expected.texts[t].ends, actual.texts[t].ends) << "text column " << t;
    }
    ASSERT_EQ(expected.records.size(), actual.records.size());
    for (size_t r = 0; r < expected.records.size(); ++r) {
        const SignalRecord& e = expected.records[r];
        const SignalRecord& a = actual.records[r];
        ASSERT_EQ(e.code, a.code) << "record " << r;
        ASSERT_EQ(e.width, a.width) << "record " << r;
        ASSERT_TRUE(e.SameChanges(a)) << "record " << r << " (" << e.code << ")";
        ASSERT_EQ(e.texts, a.texts) << "record " << r << " (" << e.code << ")";
        // The summary is rebuilt from the expected record's codes in a single Extend and both
        // records must equal it, so a summary wrong in the same way on both sides still fails. For
        // a record without a summary, fresh stays as constructed and both sides must match that.
        StepSummary fresh;
        if (e.HasStepSummary()) {
            std::vector<uint8_t> codes(static_cast<size_t>(e.transitionCount()));
            e.CodesOf(0, codes.size(), codes.data());
            fresh.Extend(codes.data(), codes.size());
        }
        ASSERT_TRUE(e.steps == fresh && a.steps == fresh) << "step summaries of record " << r << " (" << e.code << ")";
    }
}

// Loads `path` on one thread and then threaded with every chunk size given.
void ExpectSameLoads(const std::string& path, const std::vector<int64_t>& chunkSizes, int threads = 3)
{
    SignalDatabase sequential;
    const Loaded one = Load(sequential, path, 1, 1);
    for (const int64_t chunkBytes : chunkSizes) {
        SCOPED_TRACE(path + " in chunks of " + std::to_string(chunkBytes) + " bytes");
        SignalDatabase threaded;
        const Loaded many = Load(threaded, path, threads, chunkBytes);
        EXPECT_EQ(one.result, many.result);
        EXPECT_EQ(one.progress, many.progress);
        ExpectSameDatabase(sequential, threaded);
    }
}

// The test's name is part of the path so that tests using the same file name do not overwrite each
// other's files. There is no current test info outside a running test, so this may be called only
// from within one.
std::string TempPath(const std::string& name)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "quorlin_parallel_" + test->name() + "_" + name;
}

std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = TempPath(name);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a load opens it. Binary mode keeps the line endings as written, which the crlf
    // case needs.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Sizes around and below the length of a line: a change such as 0! with its line feed takes three
// bytes, so the smallest chunks put boundaries inside changes, time stamps and keywords.
const std::vector<int64_t> kTinyChunks = {1, 2, 3, 5, 8, 13, 40, 100};

// The declarations the hand-written dumps rely on. The code ? is left undeclared for the error
// cases, and $x starts like a keyword on purpose of coverage. ProgressCallsAreTheSame counts on
// these being ten lines.
const char* const kHeader =
    "$timescale 1ns $end\n"
    "$scope module top $end\n"
    "$var wire 1 ! clk $end\n"
    "$var wire 1 \" rst $end\n"
    "$var wire 8 # bus [7:0] $end\n"
    "$var wire 40 $x wide [39:0] $end\n"
    "$var real 64 % level $end\n"
    "$var wire 0 & none $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

TEST(ParallelLoad, FixturesAndExamplesLoadAsOnOneThread)
{
    std::vector<std::string> files;
    // The directory iterator does not descend into subfolders, so the writers folder is listed by
    // itself.
    for (const char* folder : {QUORLIN_TEST_DATA, QUORLIN_TEST_DATA "/writers", QUORLIN_EXAMPLES}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".vcd")
                files.push_back(entry.path().string());
        }
    }
    // Without a least number of files, empty folders would let the loop below run zero times and
    // the test pass.
    ASSERT_GE(files.size(), 5u);
    for (const std::string& file : files)
        ExpectSameLoads(file, {1, 7, 64, 1000, 1 << 20});
}

TEST(ParallelLoad, GeneratedDumpsLoadAsOnOneThread)
{
    // A pool of one to three threads has the merging thread parse too; a
    // larger one leaves all parsing to the pool.
    const struct {
        uint64_t seed;
        int threads;
    } cases[] = {{1, 3}, {2, 4}, {4, 2}, {5, 6}};
    for (const auto& c : cases) {
        VcdGeneratorOptions options;
        options.seed = c.seed;
        options.targetBytes = 300 << 10;
        // Seeds 1, 2, 4 and 5 give 3, 4, 3 and 4 cores, so the dumps differ in shape as well as in
        // their random values.
        options.cores = 2 + static_cast<int>(c.seed % 3);
        const std::string path = TempPath("generated_" + std::to_string(c.seed) + ".vcd");
        VcdGeneratorResult generated;
        // A failed generation has to stop the test here, since two loads of a missing file could
        // fail alike and compare equal.
        ASSERT_TRUE(GenerateVcdFile(path, options, generated));
        ExpectSameLoads(path, {97, 4096, 65536}, c.threads);
    }
}

// Chunks with enough changes to be merged on several threads.
TEST(ParallelLoad, LargeChunksLoadAsOnOneThread)
{
    VcdGeneratorOptions options;
    options.seed = 11;
    options.targetBytes = 8 << 20;
    const std::string path = TempPath("large.vcd");
    VcdGeneratorResult generated;
    ASSERT_TRUE(GenerateVcdFile(path, options, generated));
    ExpectSameLoads(path, {int64_t{3} << 20}, 4);
}

// A chunk keeps a change's local time as the step from its record's change
// before, in a byte: c's steps are longer and are kept whole, also past what
// 16 bits number (the chunk of 4 MiB has all 70000 times). Changes before a
// chunk's first time stamp take the time before the chunk.
TEST(ParallelLoad, ChunksWithManyTimeStampsLoadAsOnOneThread)
{
    std::string dump = "$timescale 1ns $end\n$var wire 1 ! a $end\n$var wire 4 # b $end\n$var wire 1 % c $end\n"
                       "$enddefinitions $end\n#0\n1!\n";
    // Before every thousandth time stamp comes a change of b, which belongs to the time before:
    // the one written ahead of #1000 happens at 999. Signal c changes every 997 times, a step too
    // long for a byte, which ends at 255. The dump comes to about a megabyte, so the largest chunk
    // size takes it whole.
    for (int t = 1; t <= 70000; ++t) {
        dump.append(t % 1000 == 0 ? "b1x #\n#" : "#").append(std::to_string(t));
        dump.append(t % 2 ? "\n0!\n" : "\n1!\nb0101 #\n");
        if (t % 997 == 0)
            dump.append(t % 3 ? "1%\n" : "z%\n");
    }
    const std::string path = TempPath("many_times.vcd");
    std::ofstream(path, std::ios::binary) << dump;
    ExpectSameLoads(path, {4096, int64_t{1} << 19, int64_t{1} << 22});
}

// A database with more records than 16 bits number has its chunks log them
// in 32.
TEST(ParallelLoad, ManyRecordsLoadAsOnOneThread)
{
    constexpr int kRecords = 70000;
    // Writes n in base 94 with the lowest digit first, using the characters from ! to ~. 0 gives
    // !, 93 gives ~, and 94 gives ! followed by a double quote. Different numbers get different
    // codes, so no two declarations share one.
    auto code = [](int n) {
        std::string text;
        do {
            text.push_back(static_cast<char>('!' + n % 94));
            n /= 94;
        } while (n > 0);
        return text;
    };
    std::string dump = "$timescale 1ns $end\n$scope module top $end\n";
    for (int r = 0; r < kRecords; ++r)
        dump.append("$var wire 1 ").append(code(r)).append(" s").append(std::to_string(r)).append(" $end\n");
    dump.append("$upscope $end\n$enddefinitions $end\n");
    for (int t = 0; t < 40; ++t) {
        dump.append("#").append(std::to_string(t)).append("\n");
        // At time t the records t, t + 997, t + 1994 and so on change, 71 of them, the last being
        // 69790 + t. That reaches past 65535, and as t stays below 40 no record comes up twice in
        // this loop.
        for (int r = t; r < kRecords; r += 997)
            dump.append(t % 2 ? "1" : "0").append(code(r)).append("\n");
        // Record 69999 is not reached by the loop above, so its changes are these repeated x
        // values, one per time stamp.
        dump.append("x").append(code(kRecords - 1)).append("\n");
    }
    const std::string path = TempPath("many_records.vcd");
    std::ofstream(path, std::ios::binary) << dump;
    ExpectSameLoads(path, {1000, int64_t{1} << 20});
}

// The name becomes part of the file's name, so it must be valid there and unique within its test.
struct DumpCase {
    const char* name;
    std::string dump;  // follows kHeader
};

TEST(ParallelLoad, DumpsWithConstructsAcrossChunksLoadAsOnOneThread)
{
    // Each dump places a construct that spans words or lines, or depends on what came before it,
    // where the small chunks will cut it. The one-thread load decides what the right outcome is,
    // so a new case needs no expected values.
    const DumpCase cases[] = {
        {"comments", "#0\n1!\n$comment\n  a comment\n  over lines\n$end\n0!\n#5 $comment one line $end 1!\n"
                     "$comment\n\n\n $end\n#6\n0!\n$comment\n$comment\n$end\n1\"\n"},
        {"comment_never_closed", "#0\n1!\n$comment\nlast words\n0!\n#9\n"},
        {"port_changes", "#0\npD 6 0 !\npUUDD 0 6 #\n#1\npN 6 6 !\n1!\n#2\npZ 0 0\n!\n"},
        {"reals_and_strings", "#0\n1!\nr1.5 %\n#1\nr-2e3\n%\n0!\nsON\n%\n#2\nb11 #\n"},
        {"bit_record_turned_to_text", "#0\n1!\n0\"\n#1\n0!\nsIDLE !\n#2\n1!\nb11 #\n1\"\n"},
        {"vector_code_on_next_lines", "#0\nb1010\n#\n#1\nb1x\n\n\n$x\nbz #\nb1111 \n #\n"},
        {"vector_without_code_at_end", "#0\n1!\nb101\n"},
        {"real_and_string_codes", "#0\nr1.5 %\nr2.5\n%\n#1\nsabc\n%\n1!\nr3\n"},
        {"real_without_code_at_end", "#0\n1!\nr3.5\n"},
        {"dump_keywords", "#0\n$dumpvars\n1!\n0\"\nb0 #\n$end\n#10\n$dumpoff\nx!\nx\"\n$end\n#20\n$dumpon\n1!\n$end\n"
                          "$dumpall 0! 1\" b11 # $end\n#30\n"},
        {"times_going_backwards", "#10\n1!\n#5\n0!\n#5\n1!\n#20\n#7\n0!\n#7\n#7\n1!\n"},
        {"changes_before_first_time", "1!\n0\"\n#0\n#0\n1!\n#1\n#1\n0!\n#2\n#1\n1\"\n"},
        {"many_changes_per_line", "#0 1! 0\" b11 # #5 0! b1 # #6\n1! #6 0!\n"},
        {"same_time_stamps", "#3\n1!\n#3\n0!\n#3\n#3\n1!\n#4\n#3\n0!\n"},
        {"digits", "#0\nbXZ01 #\nbhl-uw #\nb0000000011111111xxxxzzzz0101010101010101 $x\nbx $x\nbz $x\n"},
        {"width_zero", "#0\nb0 &\n1&\n#1\nb1 &\n1!\n0&\n"},
        {"crlf", "#0\r\n1!\r\nb101 #\r\n$comment\r\nx\r\n$end\r\n#2\r\n0!\r\n"},
        {"no_trailing_newline", "#0\n1!\n#5\n0!"},
        {"truncated_last_line", "#0\n1!\n#5\n0!\n#"},
        {"truncated_vector", "#0\n1!\nb10"},
        {"blank_lines_and_spaces", "\n\n#0\n   1!   \n\t\n  b1 #  \n\n\n"},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameLoads(WriteFile(std::string(c.name) + ".vcd", kHeader + c.dump), kTinyChunks);
    }
}

TEST(ParallelLoad, ErrorsStopWhereTheyStopOnOneThread)
{
    std::string longDump = "#0\n";
    for (int t = 1; t <= 400; ++t)
        longDump.append("#").append(std::to_string(t)).append(t % 2 ? "\n1!\nb11 #\n" : "\n0!\nb01 #\n");
    // In unknown_code_late, valid lines follow the error. Threads may have parsed them already,
    // yet they must leave no trace in the database. The comment case with bad words inside is the
    // counterpart that has to load without stopping.
    const DumpCase cases[] = {
        {"unknown_code_first_line", "1?\n#0\n1!\n"},
        {"unknown_code_early", "#0\n1!\n0?\n1!\n"},
        {"unknown_code_late", longDump + "1?\n" + longDump},
        {"bad_time", "#0\n1!\n#abc\n0!\n"},
        {"unknown_keyword", "#0\n1!\n$foo\n0!\n"},
        {"unknown_vector_code", "#0\nb101 ?\n1!\n"},
        {"vector_code_is_a_keyword_on_next_line", "#0\nb101\n$end\n1!\n"},
        {"error_after_comment", "#0\n$comment\nx\n$end\n1?\n"},
        {"word_in_comment_is_no_error", "#0\n$comment\n1?\n#x\n$end\n1!\n"},
        {"error_after_many_lines", longDump + "#zz\n"},
        {"second_change_on_line_fails", "#0\n1! 1? 0!\n"},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameLoads(WriteFile(std::string(c.name) + ".vcd", kHeader + c.dump), kTinyChunks);
    }
}

// A token too long to read makes the threads give the rest of the file back
// to the one-thread reader, from the start of whatever is open there.
TEST(ParallelLoad, TokensTooLongFailAsOnOneThread)
{
    const std::string huge(70 << 20, '1');
    // These 340 bytes also stand inside the open comment of the second case, so with chunks of 64
    // bytes the comment begins more than five chunks before the huge word.
    std::string lines;
    for (int i = 0; i < 50; ++i)
        lines.append("#").append(std::to_string(i)).append("\n1!\n");
    const DumpCase cases[] = {
        {"huge_vector", lines + "b" + huge + " #\n0!\n"},
        {"huge_word_in_comment", lines + "$comment\n" + lines + huge + "\n$end\n0!\n"},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(std::string(c.name) + ".vcd", kHeader + c.dump);
        ExpectSameLoads(path, {64, 1000});
        std::filesystem::remove(path);  // too big to leave behind
    }
}

// Progress at lines 999, 1999, ... and at the end of a last line without a
// line feed, wherever the chunks begin.
TEST(ParallelLoad, ProgressCallsAreTheSame)
{
    std::string dump;
    int line = 10;  // lines in kHeader
    // Two lines a pass take the count from 10 to 2998 in 1494 passes.
    for (int t = 0; line < 2998; ++t, line += 2)
        dump.append("#").append(std::to_string(t)).append(t % 3 ? "\n1!\n" : "\n0!\n");
    // The loop lands on 2998 only from an even start; an odd header count would end on 2999 and
    // spoil the expected numbers of calls below.
    ASSERT_EQ(line, 2998);
    const std::string withFeed = dump;  // line 2998 ends the file
    const std::string withoutFeed = dump + "0!";  // line 2999 ends the file
    const std::pair<std::string, size_t> files[] = {{withFeed, 2}, {withoutFeed, 3}};
    for (const auto& [text, calls] : files) {
        const std::string path = WriteFile("progress.vcd", kHeader + text);
        ExpectSameLoads(path, {1, 10, 333, 4096});
        SignalDatabase db;
        // The comparison above would also hold if neither reader reported anything, so the number
        // of calls is checked by itself.
        EXPECT_EQ(Load(db, path, 4, 100).progress.size(), calls);
    }
}

}  // namespace
