// FST input: every VCD fixture converted with vcd2fst reads back to the same
// hierarchy and values as the VCD; an FST's changes are read only for the
// nets asked for, once; damaged files fail with a message and never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "database/fst_file.h"
#include "database/signal_database.h"
#include "fstapi.h"
#include "waveform/transition_queries.h"

namespace {

namespace fs = std::filesystem;

// The running test's name is part of the path, so two tests can use the same file name without
// overwriting each other's files; within one test the same name means the same file. Call it only
// while a test runs, since current_test_info() is null otherwise.
std::string TempPath(const std::string& name)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "quorlin_fst_" + test->name() + "_" + name;
}

// The FST that Debian's vcd2fst (package gtkwave) writes for `vcd`.
std::string ConvertToFst(const std::string& vcd)
{
    // Only the stem of the input is kept: a path ending in demo.vcd gives a name ending in
    // _demo.fst.
    const std::string fst = TempPath(fs::path(vcd).stem().string() + ".fst");
    const std::string command = "vcd2fst -v '" + vcd + "' -f '" + fst + "' >/dev/null 2>&1";
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A failed
    // conversion is recorded here, and the path is returned all the same.
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " failed: is gtkwave installed?";
    return fst;
}

std::vector<char> ReadBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WriteBytes(const std::string& name, const std::vector<char>& bytes)
{
    const std::string path = TempPath(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller opens the path. An earlier file of the same name is replaced.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Node numbers of the variables, in node order. Aliases that share a record are listed one by one,
// so a record can be reached through several of them.
std::vector<int> VariableNodes(const SignalDatabase& db)
{
    std::vector<int> nodes;
    for (int n = 0; n < db.GetNodeCount(); ++n) {
        if (db.nodes[n].kind == NodeVariable)
            nodes.push_back(n);
    }
    return nodes;
}

// The value of change i of `record`: its text, or its binary digits.
std::string ChangeValue(const SignalDatabase& db, const SignalRecord& record, int i)
{
    if (record.HasTextValues())
        return std::string(db.TransitionText(record, i));
    std::vector<uint8_t> scratch;
    const PackedValue value = record.ValueAt(static_cast<size_t>(i), scratch);
    std::string digits;
    // From the highest bit down to bit 0, the order in which a VCD writes a value. A cell is an
    // index into the four digits: 0, 1, 2, 3 become 0, 1, x, z.
    for (int bit = record.width - 1; bit >= 0; --bit)
        digits += "01xz"[value.Cell(bit)];
    return digits;
}

// Binary digits of the change of `node` that governs time t (the last at or
// before it), "none" before the first change.
std::string ValueAt(const SignalDatabase& db, int node, int64_t t)
{
    const SignalRecord& record = db.records[db.nodes[node].record];
    // This counts the changes at or before t, so the governing one is at index after - 1. With
    // changes at 0, 10 and 20 and t = 15 it is 2, and change 1 governs; with no change yet it is
    // 0.
    const int after = FirstTransitionAfter(db, record, t);
    if (after == 0)
        return "none";
    // The prefix keeps a text value apart from bits that print alike: the text "1" does not equal
    // the digit 1.
    return (record.HasTextValues() ? "text " : "") + ChangeValue(db, record, after - 1);
}

// Every time a change happens, one before and one after it, and the ends.
std::vector<int64_t> SampleTimes(const SignalDatabase& db)
{
    std::vector<int64_t> times{0, db.currentTime, db.currentTime + 1};
    for (const int64_t t : db.times) {
        times.push_back(t);
        times.push_back(t - 1);
        times.push_back(t + 1);
    }
    std::sort(times.begin(), times.end());
    // unique drops only equal neighbours, hence the sort before it. Times 10 and 11 add 9, 10, 11
    // and 10, 11, 12, of which 9 to 12 remain once each.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// Takes a VCD with its changes loaded and an FST that has only been opened: the hierarchies are
// compared first, then this function loads the FST's changes, which is why `fst` is not const. An
// ASSERT that fails here leaves this function only; the calling test goes on.
void ExpectSameDatabase(const SignalDatabase& vcd, SignalDatabase& fst)
{
    EXPECT_EQ(fst.timescale, vcd.timescale);
    EXPECT_EQ(fst.currentTime, vcd.currentTime);
    // Must hold before the loop, which uses one index for the nodes of both databases.
    ASSERT_EQ(fst.GetNodeCount(), vcd.GetNodeCount());
    std::map<int, int> recordOf;  // VCD record -> FST record: aliases must match both ways
    std::map<int, int> backwards;
    for (int n = 0; n < vcd.GetNodeCount(); ++n) {
        const HierNode& a = vcd.nodes[n];
        const HierNode& b = fst.nodes[n];
        SCOPED_TRACE("node " + std::to_string(n) + " " + a.name);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.nextSibling, a.nextSibling);
        EXPECT_EQ(b.firstChild, a.firstChild);
        EXPECT_EQ(fst.GetNodeWidth(n), vcd.GetNodeWidth(n));
        if (a.kind == NodeVariable) {
            // emplace leaves an entry that is already there, so this compares with the pairing
            // seen first. If VCD record 2 was paired with FST record 5, a later alias of record 2
            // that has FST record 6 fails. The reverse map catches two VCD records merged into one
            // FST record.
            EXPECT_EQ(recordOf.emplace(a.record, b.record).first->second, b.record);
            EXPECT_EQ(backwards.emplace(b.record, a.record).first->second, a.record);
        }
    }

    const std::vector<int> nets = VariableNodes(vcd);
    // The VCD's node numbers serve for the FST too, because the loop above compared the two trees
    // node by node.
    ASSERT_EQ(fst.LoadChanges(nets), 0) << fst.message;
    for (const SignalRecord& r : fst.records) {
        // Stays empty for a record without a step summary, so there the record's own must equal an
        // empty one. Otherwise it is built anew from the codes of the whole record and must match
        // what the load left.
        StepSummary fresh;
        if (r.HasStepSummary()) {
            std::vector<uint8_t> codes(static_cast<size_t>(r.transitionCount()));
            r.CodesOf(0, codes.size(), codes.data());
            fresh.Extend(codes.data(), codes.size());
        }
        EXPECT_TRUE(r.steps == fresh) << "step summaries of " << r.code;
    }
    // Values are compared by time and not change by change, so a repeated value that only one of
    // the two databases holds makes no difference here.
    for (const int64_t t : SampleTimes(vcd)) {
        for (const int n : nets)
            EXPECT_EQ(ValueAt(fst, n, t), ValueAt(vcd, n, t)) << vcd.nodes[n].name << " at " << t;
    }
}

std::vector<std::string> VcdFixtures()
{
    std::vector<std::string> files{std::string(QUORLIN_EXAMPLES) + "/demo.vcd"};
    for (const fs::directory_entry& entry : fs::directory_iterator(QUORLIN_TEST_DATA)) {
        if (entry.path().extension() == ".vcd")
            files.push_back(entry.path().string());
    }
    // A directory iterator gives its entries in no set order; sorting makes the runs and their
    // traces alike everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

// vcd2fst drops scalar changes whose digit is an upper-case letter (GHDL's
// "U!", "H$"); our reader takes either case alike, so the converter is given
// a copy with those digits in lower case.
std::string WithLowerCaseScalars(const std::string& vcdPath)
{
    std::ifstream in(vcdPath);
    const std::string path = TempPath(fs::path(vcdPath).filename().string());
    std::ofstream out(path);
    for (std::string line; std::getline(in, line);) {
        // A scalar change has no space, which sets it apart from vector changes such as "b101 !"
        // and from $var lines. Only the first character is altered, as the identifier after it is
        // case-sensitive: "UU" becomes "uU".
        if (line.size() >= 2 && line.find(' ') == std::string::npos &&
            std::string_view("UXZHLW").find(line[0]) != std::string_view::npos)
            line[0] = static_cast<char>(line[0] - 'A' + 'a');
        out << line << '\n';
    }
    return path;
}

TEST(FstReader, EveryVcdFixtureConvertedReadsBackTheSame)
{
    for (const std::string& vcdPath : VcdFixtures()) {
        SCOPED_TRACE(vcdPath);
        SignalDatabase vcd;
        ASSERT_EQ(vcd.LoadVcd(vcdPath), 0) << vcd.message;
        SignalDatabase fst;
        // Only the converter sees the lower-case copy. The VCD side was loaded from the fixture
        // itself, so the comparison also covers upper-case digits in our VCD reader.
        ASSERT_EQ(fst.LoadVcd(ConvertToFst(WithLowerCaseScalars(vcdPath))), 0) << fst.message;
        ExpectSameDatabase(vcd, fst);
    }
}

// The first node of that name in node order, whatever its scope, or -1. The name includes the bit
// range, as in "bus[7:0]".
int NodeNamed(const SignalDatabase& db, const std::string& name)
{
    for (int n = 0; n < db.GetNodeCount(); ++n) {
        if (db.nodes[n].name == name)
            return n;
    }
    return -1;
}

// Opening an FST gives the hierarchy with empty records. LoadChanges then fills the records of the
// nets passed to it, and a net asked for again must not gain its changes twice.
TEST(FstReader, ChangesAreReadOnlyForTheNetsAskedForAndOnlyOnce)
{
    SignalDatabase db;
    ASSERT_EQ(db.LoadVcd(ConvertToFst(std::string(QUORLIN_TEST_DATA) + "/aliases_wide_values.vcd")), 0);
    for (const SignalRecord& record : db.records)
        EXPECT_EQ(record.transitionCount(), 0) << "opening read the changes of " << record.code;
    const size_t bytesOpen = db.BytesHeld();

    const int bus = NodeNamed(db, "bus[7:0]");
    const int alias = NodeNamed(db, "bus_alias[7:0]");
    const int wide = NodeNamed(db, "wide[39:0]");
    ASSERT_GE(bus, 0);
    ASSERT_GE(alias, 0);
    ASSERT_GE(wide, 0);
    // The rest of the test needs this: the changes are asked for through the alias and then looked
    // at through the bus.
    ASSERT_EQ(db.nodes[bus].record, db.nodes[alias].record);

    ASSERT_EQ(db.LoadChanges({alias}), 0) << db.message;
    // A reference into db.records that is read again after the second LoadChanges, so it relies on
    // that call leaving the records where they are.
    const SignalRecord& busRecord = db.records[db.nodes[bus].record];
    EXPECT_EQ(busRecord.transitionCount(), 3);
    EXPECT_EQ(db.records[db.nodes[wide].record].transitionCount(), 0);
    EXPECT_GT(db.BytesHeld(), bytesOpen);
    EXPECT_EQ(db.currentTime, 30) << "reading changes moved the end of the file";

    // The alias and the net it shares changes with, again, with another net.
    ASSERT_EQ(db.LoadChanges({bus, alias, wide}), 0) << db.message;
    // Still 3: reading the shared record again, or once for each of its two names, would have
    // given more.
    EXPECT_EQ(busRecord.transitionCount(), 3);
    EXPECT_EQ(db.records[db.nodes[wide].record].transitionCount(), 3);
    // Forty digits, highest first: 39 z and a 0 in bit 0.
    EXPECT_EQ(ValueAt(db, wide, 15), std::string(39, 'z') + "0");
}

TEST(FstReader, FileTypeIsToldByContentNotName)
{
    const std::string vcdPath = std::string(QUORLIN_TEST_DATA) + "/aliases_wide_values.vcd";
    SignalDatabase vcd;
    ASSERT_EQ(vcd.LoadVcd(WriteBytes("renamed.fst", ReadBytes(vcdPath))), 0) << vcd.message;
    // changeSource shows which reader took the file: null after a VCD, set after an FST, whose
    // changes are still to be read.
    EXPECT_EQ(vcd.changeSource, nullptr);
    EXPECT_GT(vcd.GetNodeCount(), 0);

    SignalDatabase fst;
    ASSERT_EQ(fst.LoadVcd(WriteBytes("renamed.vcd", ReadBytes(ConvertToFst(vcdPath)))), 0) << fst.message;
    EXPECT_NE(fst.changeSource, nullptr);
    ExpectSameDatabase(vcd, fst);
}

TEST(FstReader, FileCompressedAsAWholeReadsTheSame)
{
    // GHDL's --fst writes such files; vcd2fst -c does too.
    const std::string vcdPath = std::string(QUORLIN_TEST_DATA) + "/aliases_wide_values.vcd";
    const std::string wrapped = TempPath("wrapped.fst");
    const std::string command = "vcd2fst -c -v '" + vcdPath + "' -f '" + wrapped + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Checks the test's own input: if the converter no longer wrapped the file, the rest would
    // pass without testing a wrapped one. at(0) throws on an empty file instead of reading past
    // its end.
    ASSERT_EQ(static_cast<unsigned char>(ReadBytes(wrapped).at(0)), 254) << "not wrapped";
    SignalDatabase vcd;
    ASSERT_EQ(vcd.LoadVcd(vcdPath), 0) << vcd.message;
    SignalDatabase fst;
    ASSERT_EQ(fst.LoadVcd(wrapped), 0) << fst.message;
    ExpectSameDatabase(vcd, fst);

    std::vector<char> damaged = ReadBytes(wrapped);
    // Half of the compressed file is gone, so opening it must fail already. Any message will do
    // here, as long as there is one.
    damaged.resize(damaged.size() / 2);
    SignalDatabase cut;
    EXPECT_EQ(cut.LoadVcd(WriteBytes("wrapped_cut.fst", damaged)), -1);
    EXPECT_FALSE(cut.message.empty());
}

// The changes of one net as text: time and value, a change a line.
std::string ChangesOf(const SignalDatabase& db, int node)
{
    // Lines such as "350 RUN3", in the order of the record. The tests below build what they expect
    // in the same form, so one comparison of strings finds a change that is missing, doubled, out
    // of order or wrong.
    const SignalRecord& record = db.records[db.nodes[node].record];
    std::string text;
    for (int i = 0; i < record.transitionCount(); ++i)
        text += std::to_string(db.TransitionTime(record, i)) + " " + ChangeValue(db, record, i) + "\n";
    return text;
}

TEST(FstReader, PassReadInPartsAtOnceGivesEachChangeOnce)
{
    // Blocks of 100 ns. At each block's first time a net is written again
    // with the value it has, which a part starting there must not confuse
    // with the value the reader restates for it; `late` changes first where
    // the fourth block starts, `quiet` only inside blocks.
    const std::string path = TempPath("blocks.fst");
    std::map<std::string, std::string> written;  // net -> "time value" lines
    {
        // The writer lives in a block of its own, and the file is complete only after
        // fstWriterClose at its end; nothing may read the path before that.
        void* writer = fstWriterCreate(path.c_str(), 1);
        ASSERT_NE(writer, nullptr);
        fstWriterSetTimescale(writer, -9);
        fstWriterSetScope(writer, FST_ST_VCD_MODULE, "top", nullptr);
        const fstHandle bit = fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 1, "bit", 0);
        const fstHandle bus = fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 4, "bus [3:0]", 0);
        const fstHandle level = fstWriterCreateVar(writer, FST_VT_VCD_REAL, FST_VD_IMPLICIT, 8, "level", 0);
        const fstHandle state = fstWriterCreateVar(writer, FST_VT_GEN_STRING, FST_VD_IMPLICIT, 0, "state", 0);
        const fstHandle late = fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 1, "late", 0);
        const fstHandle quiet = fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 1, "quiet", 0);
        // The last argument is the handle of the net to alias, 0 for a net of its own. Nothing is
        // emitted for bit_alias; its expected lines are copied from bit further down.
        fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 1, "bit_alias", bit);
        fstWriterSetUpscope(writer);
        // Emits a change and notes the line expected for it, so that the two cannot drift apart.
        // The writer takes the time from the last fstWriterEmitTimeChange, so `t` must be that
        // time.
        auto put = [&](uint64_t t, const char* net, fstHandle h, const std::string& value) {
            fstWriterEmitValueChange(writer, h, value.c_str());
            written[net] += std::to_string(t) + " " + value + "\n";
        };
        for (uint64_t block = 0; block < 6; ++block) {
            for (uint64_t step = 0; step < 10; ++step) {
                const uint64_t t = block * 100 + step * 10;
                fstWriterEmitTimeChange(writer, t);
                // Asks for a new block at 100, 200, 300, 400 and 500. Block 0 has nothing before
                // it to flush.
                if (step == 0 && block > 0)
                    fstWriterFlushContext(writer);
                const bool high = (block + step) % 3 == 0;
                // `written` ends in the last value and a newline, so the character at size - 2 is
                // the value the net has now. At 90 bit is 1, as (0 + 9) % 3 is 0; at 100 the
                // pattern would give 0, but the 1 is written again.
                put(t, "bit", bit, step == 0 && block > 0 ? written["bit"].substr(written["bit"].size() - 2, 1)
                                                          : std::string(high ? "1" : "0"));
                put(t, "bus", bus, std::string(high ? "1x0" : "z01") + (step % 2 ? "1" : "0"));
                if (step % 5 == 0) {
                    // Quarters are exact in binary, so the texts below are exact too. In block 3
                    // the value is 0.75, written at 300 and again at 350; both changes are
                    // expected back.
                    const double value = static_cast<double>(block) / 4;
                    fstWriterEmitValueChange(writer, level, &value);
                    static const char* const kTexts[] = {"0", "0.25", "0.5", "0.75", "1", "1.25"};
                    written["level"] += std::to_string(t) + " " + kTexts[block] + "\n";
                    const std::string text = step == 0 ? "IDLE" : "RUN" + std::to_string(block);
                    fstWriterEmitVariableLengthValueChange(writer, state, text.data(), static_cast<uint32_t>(text.size()));
                    written["state"] += std::to_string(t) + " " + text + "\n";
                }
                // Changes at 300, 400 and 500, with the value 1 each time. The net has no change
                // before 300, and the reader must not make one up.
                if (block >= 3 && step == 0)
                    put(t, "late", late, "1");
                if (step == 5)
                    put(t, "quiet", quiet, block % 2 ? "1" : "0");
            }
        }
        fstWriterClose(writer);
    }
    written["bit_alias"] = written["bit"];
    // The parts can only meet where the file has split times. Without them the loop below would
    // not test the seams between parts.
    ASSERT_GE(CheckFstFile(path).splitTimes.size(), 4u) << "the writer no longer starts a block where asked";

    for (const int threads : {1, 2, 3, 6}) {
        SCOPED_TRACE("parts: " + std::to_string(threads));
        SignalDatabase db;
        db.loadSplit.threads = threads;
        ASSERT_EQ(db.LoadVcd(path), 0) << db.message;
        ASSERT_EQ(db.LoadChanges(VariableNodes(db)), 0) << db.message;
        for (const auto& [net, changes] : written) {
            // The writer was given "bus [3:0]" with a space; the reader names the node without it.
            const int node = NodeNamed(db, net == "bus" ? "bus[3:0]" : net);
            ASSERT_GE(node, 0) << net;
            EXPECT_EQ(ChangesOf(db, node), changes) << net;
        }
    }
}

// Writes 24000 times with three single-bit nets at each, and compares the whole text of each net
// after loading in one part and in two.
TEST(FstReader, PassLongerThanTheStreamsRunsReadsBackWhole)
{
    // Three nets change together at every time, so a run of changes that
    // ends after a count of changes ends between two nets of one time. Over
    // the first 500 ns a wide bus changes too: some tens of its values fill
    // a run, longer than one read from the pipe brings. Blocks start at
    // every 8000 ns.
    const std::string path = TempPath("long.fst");
    constexpr int kBusWidth = 20000;
    std::map<std::string, std::string> written;  // net -> "time value" lines
    {
        void* writer = fstWriterCreate(path.c_str(), 1);
        ASSERT_NE(writer, nullptr);
        fstWriterSetScope(writer, FST_ST_VCD_MODULE, "top", nullptr);
        const fstHandle nets[] = {fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 1, "a", 0),
                                  fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 1, "b", 0),
                                  fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, 1, "c", 0)};
        const fstHandle bus = fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, kBusWidth, "bus", 0);
        fstWriterSetUpscope(writer);
        for (uint64_t t = 0; t < 24000; ++t) {
            fstWriterEmitTimeChange(writer, t);
            if (t > 0 && t % 8000 == 0)
                fstWriterFlushContext(writer);
            if (t < 500 && t % 5 == 0) {
                std::string value(kBusWidth, '0');
                // The pattern shifts with t, so that neighbouring values differ: at 0 the bus
                // starts 01xz, at 5 it starts 1xz0.
                for (int bit = 0; bit < kBusWidth; ++bit)
                    value[static_cast<size_t>(bit)] = "01xz"[(bit + static_cast<int>(t)) % 4];
                fstWriterEmitValueChange(writer, bus, value.c_str());
                written["bus"] += std::to_string(t) + " " + value + "\n";
            }
            for (int n = 0; n < 3; ++n) {
                // Of any three nets in a row exactly one is 0 at a given time. At 7 the sums for
                // a, b and c are 7, 8 and 9, so c is 0 and the others are x because 7 % 7 is 0; at
                // 8 b is 0 and the others are 1.
                const char* value = (t + static_cast<uint64_t>(n)) % 3 == 0 ? "0" : t % 7 == 0 ? "x" : "1";
                fstWriterEmitValueChange(writer, nets[n], value);
                written[std::string(1, static_cast<char>('a' + n))] += std::to_string(t) + " " + value + "\n";
            }
        }
        fstWriterClose(writer);
    }
    ASSERT_GE(CheckFstFile(path).splitTimes.size(), 1u) << "the writer no longer starts a block where asked";

    for (const int threads : {1, 2}) {
        SCOPED_TRACE("parts: " + std::to_string(threads));
        SignalDatabase db;
        db.loadSplit.threads = threads;
        ASSERT_EQ(db.LoadVcd(path), 0) << db.message;
        ASSERT_EQ(db.LoadChanges(VariableNodes(db)), 0) << db.message;
        // One entry for each t from 0 to 23999; a time entered by both parts at a seam would make
        // it more.
        EXPECT_EQ(db.times.size(), 24000u);
        for (const auto& [net, changes] : written) {
            const int node = NodeNamed(db, net);
            ASSERT_GE(node, 0) << net;
            // EXPECT_EQ would print both strings on a failure, and those of the bus hold 100
            // values of 20000 digits.
            EXPECT_TRUE(ChangesOf(db, node) == changes) << net;
        }
    }
}

// Loads the same file without limits for reference. With a limit, LoadChanges must fail with that
// limit's message and leave in each net a prefix of the reference changes.
TEST(FstReader, PassStoppedByALoadLimitKeepsTheChangesBeforeIt)
{
    // Bits and a real change at the same times; five times in all, and at
    // most three changes of one net.
    const std::string path = ConvertToFst(std::string(QUORLIN_TEST_DATA) + "/aliases_wide_values.vcd");
    SignalDatabase whole;
    ASSERT_EQ(whole.LoadVcd(path), 0) << whole.message;
    ASSERT_EQ(whole.LoadChanges(VariableNodes(whole)), 0) << whole.message;

    struct Case {
        int64_t timeStamps;
        int64_t changesPerSignal;
        const char* message;
    };
    // The limits lie below what the file holds, five times and three changes of a net, so each
    // must stop the pass. The other limit of a case is far too high to matter, which makes the
    // expected message certain.
    for (const Case& limit : {Case{1, INT32_MAX, "Too many time stamps"}, Case{3, INT32_MAX, "Too many time stamps"},
                              Case{4, INT32_MAX, "Too many time stamps"},
                              Case{int64_t{1} << 32, 1, "Too many value changes of one signal"},
                              Case{int64_t{1} << 32, 2, "Too many value changes of one signal"}}) {
        SCOPED_TRACE("at most " + std::to_string(limit.timeStamps) + " times, " +
                     std::to_string(limit.changesPerSignal) + " changes of a net");
        SignalDatabase db;
        db.loadLimits.timeStamps = limit.timeStamps;
        db.loadLimits.changesPerSignal = limit.changesPerSignal;
        // Opening succeeds under these limits, because they bear on the changes and those are read
        // by LoadChanges.
        ASSERT_EQ(db.LoadVcd(path), 0) << db.message;
        EXPECT_EQ(db.LoadChanges(VariableNodes(db)), -1);
        EXPECT_EQ(db.message, limit.message);
        EXPECT_LE(static_cast<int64_t>(db.times.size()), limit.timeStamps);
        bool cut = false;
        for (const int node : VariableNodes(db)) {
            const SignalRecord& r = db.records[db.nodes[node].record];
            EXPECT_LE(r.transitionCount(), limit.changesPerSignal) << db.nodes[node].name;
            const std::string kept = ChangesOf(db, node);
            const std::string all = ChangesOf(whole, node);
            // Compares the start of the full text, as long as what was kept. If more was kept than
            // the full load has, the two differ in length and the check fails.
            EXPECT_EQ(all.substr(0, kept.size()), kept) << db.nodes[node].name;
            // One shortened net is enough: a net with few changes may be whole even though the
            // pass was stopped.
            cut = cut || kept.size() < all.size();
        }
        EXPECT_TRUE(cut) << "the limit stopped nothing";
    }
}

TEST(FstReader, PassFailsOncePastTheLoadMemoryBudget)
{
    // A net of 2^20 bits: each of its 100 changes holds x, so it takes
    // 256 KiB, 25 MiB in all, over two blocks.
    const std::string path = TempPath("wide.fst");
    constexpr int kWidth = 1 << 20;
    {
        void* writer = fstWriterCreate(path.c_str(), 1);
        ASSERT_NE(writer, nullptr);
        fstWriterSetScope(writer, FST_ST_VCD_MODULE, "top", nullptr);
        const fstHandle wide = fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_IMPLICIT, kWidth, "wide", 0);
        fstWriterSetUpscope(writer);
        std::string value(kWidth, 'x');
        for (uint64_t t = 0; t < 100; ++t) {
            fstWriterEmitTimeChange(writer, t);
            if (t == 50)
                fstWriterFlushContext(writer);
            // The digits set before stay set, so each value differs from the last in one digit,
            // and the many x remain through all 100 changes.
            value[t] = '1';
            fstWriterEmitValueChange(writer, wide, value.c_str());
        }
        fstWriterClose(writer);
    }

    struct Case {
        int64_t budgetBytes;
        int threads;
        bool fits;
    };
    // At 256 KiB a value, 8 MiB has room for at most 32 of the 100, so the pass must fail in one
    // part and in two. 1 GiB holds the 25 MiB with ease.
    for (const Case& c : {Case{8 << 20, 1, false}, Case{8 << 20, 2, false}, Case{int64_t{1} << 30, 2, true}}) {
        SCOPED_TRACE("budget " + std::to_string(c.budgetBytes) + ", parts " + std::to_string(c.threads));
        SignalDatabase db;
        db.loadSplit.threads = c.threads;
        db.loadLimits.memoryBytes = c.budgetBytes;
        ASSERT_EQ(db.LoadVcd(path), 0) << db.message;
        const int node = NodeNamed(db, "wide");
        ASSERT_GE(node, 0);
        const SignalRecord& r = db.records[db.nodes[node].record];
        if (c.fits) {
            EXPECT_EQ(db.LoadChanges({node}), 0) << db.message;
            EXPECT_EQ(r.transitionCount(), 100);
        } else {
            EXPECT_EQ(db.LoadChanges({node}), -1);
            EXPECT_EQ(db.message, "Not enough memory to load " + path);
            // r was taken before the load and shows what the failed pass left behind.
            EXPECT_LT(r.transitionCount(), 100);
        }
        // What was kept are the first changes, one at each time from 0 on.
        for (int i = 0; i < r.transitionCount(); ++i)
            ASSERT_EQ(db.TransitionTime(r, i), i);
    }
}

// Offset of the first block of type `type` in an FST file, -1 if none.
int64_t BlockOffset(const std::vector<char>& fst, int type)
{
    size_t at = 0;
    // A block starts with a type byte and eight bytes of length, so at least nine must be left to
    // read. A file cut short ends the search without reading past its end.
    while (at + 9 <= fst.size()) {
        uint64_t length = 0;
        // Big-endian: the first byte read ends up highest. The cast is needed where char is
        // signed, or a byte from 128 up would spread its sign over the bits above it.
        for (int i = 1; i <= 8; ++i)
            length = length << 8 | static_cast<unsigned char>(fst[at + i]);
        if (static_cast<unsigned char>(fst[at]) == type)
            return static_cast<int64_t>(at);
        // The length counts its own eight bytes but not the type byte, hence the 1. The header has
        // length 329, so the next block starts at 330.
        at += 1 + length;
    }
    return -1;
}

TEST(FstReader, DamagedFilesFailWithAReason)
{
    const std::vector<char> good = ReadBytes(ConvertToFst(std::string(QUORLIN_EXAMPLES) + "/demo.vcd"));
    const int64_t hierarchy = BlockOffset(good, 6);
    // Offset 0 belongs to the header, so a hierarchy block that was found lies above it.
    ASSERT_GT(hierarchy, 0) << "vcd2fst no longer writes an LZ4 hierarchy block";

    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* message;
    };
    auto cut = [&](size_t n) { return std::vector<char>(good.begin(), good.begin() + n); };
    // Overwrites every third byte from `from` up to `to` or the end of the file. The new bytes
    // follow their position, wrapping at 256, and so are not one repeated value.
    auto changed = [&](size_t from, size_t to, char value) {
        std::vector<char> bytes = good;
        for (size_t i = from; i < to && i < bytes.size(); i += 3)
            bytes[i] = static_cast<char>(value + i);
        return bytes;
    };
    std::vector<char> unknownBlock = good;
    // Byte 330 is the type of the block right after the header. Cutting at 330 instead leaves a
    // whole header and nothing else.
    unknownBlock[330] = 99;
    std::vector<char> headerOnly = cut(330);
    // The messages are compared as beginnings: two of them stop after "at byte ", since the offset
    // depends on what the converter wrote. The hierarchy case starts 20 bytes in, past type and
    // length, so that the block is still found and its contents are what fails.
    const Case cases[] = {
        {"cut inside the header", cut(100), "The FST file is cut short in a block at byte 0"},
        {"cut in the middle", cut(good.size() / 2), "The FST file is cut short in a block at byte "},
        {"last byte missing", cut(good.size() - 1), "The FST file is cut short in a block at byte "},
        {"only the header", headerOnly, "The FST file has no hierarchy block: it may be cut short"},
        {"unknown block type", unknownBlock, "Unknown FST block type 99 at byte 330"},
        {"hierarchy overwritten", changed(static_cast<size_t>(hierarchy) + 20, good.size(), 'q'),
         "The FST hierarchy block is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignalDatabase db;
        EXPECT_EQ(db.LoadVcd(WriteBytes("damaged.fst", c.bytes)), -1);
        // rfind with position 0 tries only the start of the message, so this is a test for a
        // prefix.
        EXPECT_EQ(db.message.rfind(c.message, 0), 0u) << db.message;
        // A failed load may leave part of its work behind; clearing must still bring the database
        // back to no nodes.
        db.ClearDatabase();
        EXPECT_EQ(db.GetNodeCount(), 0);
    }
}

TEST(FstReader, OverwrittenChangesNeverCrashAndFailOrReadBack)
{
    const std::vector<char> good = ReadBytes(ConvertToFst(std::string(QUORLIN_EXAMPLES) + "/demo.vcd"));
    int64_t changes = BlockOffset(good, 8);
    // The changes may be in a block of type 8 or of type 1, depending on the converter; the first
    // found is damaged.
    if (changes < 0)
        changes = BlockOffset(good, 1);
    ASSERT_GT(changes, 0);
    for (int seed = 0; seed < 16; ++seed) {
        std::vector<char> bytes = good;
        // Seeding for each round makes the damage repeatable, so the seed in a failure's message
        // is enough to get the same bytes again.
        srand(seed);
        // The block's contents after its type byte and length.
        for (size_t i = static_cast<size_t>(changes) + 9; i < bytes.size() && i < static_cast<size_t>(changes) + 400;
             i += 1 + rand() % 8)
            bytes[i] = static_cast<char>(rand());
        SignalDatabase db;
        // The damage may already be noticed on opening. That is a valid end of the round, provided
        // there is a message.
        if (db.LoadVcd(WriteBytes("changes.fst", bytes)) != 0) {
            EXPECT_FALSE(db.message.empty());
            continue;
        }
        const int result = db.LoadChanges(VariableNodes(db));
        EXPECT_TRUE(result == 0 || !db.message.empty()) << "seed " << seed;
        // Checked after a failed pass as well: whatever it kept must be in order of time. Equal
        // times are allowed.
        for (const SignalRecord& record : db.records) {
            for (int i = 1; i < record.transitionCount(); ++i)
                EXPECT_LE(db.TransitionTime(record, i - 1), db.TransitionTime(record, i));
        }
    }
}

}  // namespace
