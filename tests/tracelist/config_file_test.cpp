/*
 * Checks how a trace list is saved as a text file of tagged lines, and how such a file, or the
 * rows of a list, is matched again to the nets of a design. Typically a test builds a small design
 * in memory, writes a file into a folder of its own, reads it into a TraceList and compares the
 * rows as text, node numbers and formats included. Reading also moves the database's cursor, so
 * several tests check where it ends. A random test holds the reader against a plain walk with the
 * cursor, and later ones cover how a save replaces its target.
 */
#include "tracelist/config_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/signal_database.h"
#include "tracelist/design_builder.h"
#include "tracelist/rows_again.h"
#include "tracelist/trace_list.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the name it chose over the X letters, so the pattern has to be a string
        // that can be changed.
        std::string pattern = (fs::temp_directory_path() / "quorlin-config-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // The owner's permissions are added back first, since a folder without them could not be
    // emptied. Failures go into the error code, because an exception leaving a destructor would
    // end the program.
    ~TempFolder()
    {
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path_, error);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

    // The names are sorted because a directory iterator gives them in no set order, and tests
    // compare them with fixed lists.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps carriage returns as they are in the file. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    // The stream lives only for this statement, so the text is on file before the caller goes on
    // to read it.
    std::ofstream(path, std::ios::binary) << text;
}

// The design most tests read against:
//   gclk                      (a net outside every scope)
//   top: clk count state, cpu: clk pc state dup dup, task t_run: arg
//   op: clk
struct Design {
    // The nets share names across scopes on purpose of the lookups: clk occurs in top, cpu and op,
    // and dup twice in one scope, so only the node number tells them apart. op.clk is also what
    // remains of top.clk when its first letter is lost, which the test of the hand-edited file
    // relies on.
    Design()
    {
        DesignBuilder d(db);
        gclk = d.Net(-1, "gclk");
        const int top = d.Scope(-1, "top");
        topClk = d.Net(top, "clk");
        topCount = d.Net(top, "count");
        d.Net(top, "state");
        const int cpu = d.Scope(top, "cpu");
        cpuClk = d.Net(cpu, "clk");
        cpuPc = d.Net(cpu, "pc");
        cpuState = d.Net(cpu, "state");
        dup1 = d.Net(cpu, "dup");
        dup2 = d.Net(cpu, "dup");
        const int task = d.Scope(top, "t_run", NodeTask);
        taskArg = d.Net(task, "arg");
        const int op = d.Scope(-1, "op");
        opClk = d.Net(op, "clk");
    }

    SignalDatabase db;
    // Node numbers as DesignBuilder returned them; the state net of top has none here because no
    // test refers to it.
    int gclk, topClk, topCount, cpuClk, cpuPc, cpuState, dup1, dup2, taskArg, opClk;
};

// One row as text, for readable comparisons.
std::string Row(const TraceList& list, int i)
{
    std::ostringstream out;
    // A comment row keeps its text where a net row keeps its name. For a net, the number after f
    // is the format: 0 for a <Net> line, 1 for <NetU> and 3 for <NetB>.
    if (list.GetKind(i) == TraceKind::Comment)
        out << "comment '" << list.GetName(i) << "'";
    else
        out << list.GetScopePath(i) << "|" << list.GetName(i) << " #" << list.GetNode(i) << " f"
            << static_cast<int>(list.GetFormat(i));
    if (list.IsSelected(i))
        out << " selected";
    return out.str();
}

std::vector<std::string> Rows(const TraceList& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetCount(); ++i)
        rows.push_back(Row(list, i));
    return rows;
}

std::string NetRow(const std::string& scope, const std::string& name, int node, int format)
{
    // Has to give the same text as Row for an unselected net, character for character, or the
    // comparisons fail.
    return scope + "|" + name + " #" + std::to_string(node) + " f" + std::to_string(format);
}

TEST(ConfigFile, WritesOneLinePerRowAfterTheFirstLine)
{
    TempFolder folder;
    Design d;
    TraceList list;
    // The line is made from the path and name stored in the row, not from the node: count is a net
    // of top, but is written under top.cpu as appended here. Format indexes count comment rows
    // too, so state is row 3. An empty path still gets its dot, which makes .gclk, and an empty
    // comment keeps the blank after its tag.
    list.Append(d.cpuClk, "clk", "top.cpu");
    list.Append(d.topCount, "count", "top.cpu");
    list.SetFormat(1, DisplayFormat::Unsigned);
    list.AppendComment("bus signals");
    list.Append(d.cpuState, "state", "top.cpu");
    list.SetFormat(3, DisplayFormat::Binary);
    list.Append(d.cpuPc, "pc", "top.cpu");
    list.SetFormat(4, DisplayFormat::Signed);
    list.Append(d.gclk, "gclk", "");
    list.AppendComment("");

    ASSERT_TRUE(WriteConfigFile((folder / "list.do").string(), list));
    EXPECT_EQ(ReadText(folder / "list.do"),
              "Quorlin Config File\n"
              "<Net> top.cpu.clk\n"
              "<NetU> top.cpu.count\n"
              "<Comment> bus signals\n"
              "<NetB> top.cpu.state\n"
              "<NetD> top.cpu.pc\n"
              "<Net> .gclk\n"
              "<Comment> \n");
}

TEST(ConfigFile, WrittenListReadsBackToTheSameRows)
{
    TempFolder folder;
    Design d;
    TraceList saved;
    saved.Append(d.cpuClk, "clk", "top.cpu");
    saved.AppendComment("   leading blanks kept");
    saved.Append(d.topCount, "count", "top");
    saved.SetFormat(2, DisplayFormat::Unsigned);
    saved.Append(d.gclk, "gclk", "");
    saved.SetFormat(3, DisplayFormat::Signed);
    saved.Append(d.taskArg, "arg", "top.t_run");
    saved.SetFormat(4, DisplayFormat::Binary);
    saved.AppendComment("<Net> top.clk looks like a tag");
    saved.Append(d.opClk, "clk", "op");
    // A line of the file cannot hold a line break, so the list itself must already show this text
    // without any for the two lists to match. If a break were written out, its middle part would
    // come back as a net row.
    saved.AppendComment("pasted\n<Net> top.clk\r\nover lines");  // stays one row
    const std::string path = (folder / "list.do").string();
    ASSERT_TRUE(WriteConfigFile(path, saved));

    TraceList read;
    const ConfigReadResult result = ReadConfigFile(path, d.db, read);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.rowsAdded, saved.GetCount());
    EXPECT_EQ(result.netsNotFound, 0);
    // The compared text holds node numbers, so each name must lead back to the very net it was
    // saved from, not to a namesake.
    EXPECT_EQ(Rows(read), Rows(saved));
}

// A reload finds the rows again exactly as reading the list from a .do file
// would: formats, comments, every net of a name, and a net that is gone.
TEST(ConfigFile, RowsFoundAgainAsTheirDoFileReads)
{
    TempFolder folder;
    Design d;
    TraceList saved;
    saved.Append(d.cpuClk, "clk", "top.cpu");
    saved.AppendComment("a comment");
    saved.Append(d.topCount, "count", "top");
    saved.SetFormat(2, DisplayFormat::Binary);
    saved.Append(d.gclk, "gclk", "");
    // The node number is valid but the name is not in the design. The row must be counted as not
    // found, which shows that rows are looked up by path and name and not by their old number.
    saved.Append(d.cpuClk, "vanished", "top.cpu");
    saved.Append(d.taskArg, "arg", "top.t_run");
    saved.SetFormat(5, DisplayFormat::Signed);
    const std::string path = (folder / "list.do").string();
    ASSERT_TRUE(WriteConfigFile(path, saved));
    TraceList read;
    const ConfigReadResult fromFile = ReadConfigFile(path, d.db, read);

    TraceList again;
    again.AppendComment("kept before");
    const ConfigReadResult found = FindRowsAgain(saved.Entries(), d.db, again);
    EXPECT_TRUE(found.opened);
    EXPECT_EQ(found.netsNotFound, 1);
    EXPECT_EQ(found.netsNotFound, fromFile.netsNotFound);
    EXPECT_EQ(found.rowsAdded, fromFile.rowsAdded);
    // FindRowsAgain appended to a list that already had a comment, while the file was read into an
    // empty one. The same comment is put in front here so that the rows line up; rowsAdded did not
    // count it.
    read.InsertCommentAt(0, "kept before");
    EXPECT_EQ(Rows(again), Rows(read));
}

TEST(ConfigFile, EmptyListWritesOnlyTheFirstLineAndReadsBackNothing)
{
    TempFolder folder;
    Design d;
    const std::string path = (folder / "empty.do").string();
    ASSERT_TRUE(WriteConfigFile(path, TraceList{}));
    EXPECT_EQ(ReadText(path), "Quorlin Config File\n");

    TraceList read;
    const ConfigReadResult result = ReadConfigFile(path, d.db, read);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.rowsAdded, 0);
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_EQ(d.db.cursor.topSorted, false);  // no net line: the cursor was not moved
}

TEST(ConfigFile, ALineAddsARowForEveryNetOfThatName)
{
    TempFolder folder;
    Design d;
    const std::string path = (folder / "dup.do").string();
    // Both dup nets have the same path and name, so one line cannot choose between them. It adds
    // both, in the order of the design, and each takes the format of the tag.
    WriteText(path, "Quorlin Config File\n<NetB> top.cpu.dup\n");
    TraceList read;
    const ConfigReadResult result = ReadConfigFile(path, d.db, read);
    EXPECT_EQ(result.rowsAdded, 2);
    EXPECT_THAT(Rows(read), ElementsAre(NetRow("top.cpu", "dup", d.dup1, 3),
                                        NetRow("top.cpu", "dup", d.dup2, 3)));
}

TEST(ConfigFile, HandEditedFileIsReadAsFarAsItMakesSense)
{
    Design d;
    TraceList read;
    // QUORLIN_TEST_DATA is a string literal that the compiler joins with the file name after it.
    const ConfigReadResult result =
        ReadConfigFile(QUORLIN_TEST_DATA "/config_hand_edited.do", d.db, read);
    ASSERT_TRUE(result.opened);
    EXPECT_THAT(Rows(read), ElementsAre(NetRow("top", "clk", d.topClk, 0),
                                        // "<NetU>top.clk": the "t" is skipped, op.clk is found
                                        NetRow("op", "clk", d.opClk, 1),
                                        NetRow("top.cpu", "pc", d.cpuPc, 3),
                                        "comment ''",
                                        "comment '   indented note'",
                                        NetRow("", "gclk", d.gclk, 2),
                                        // the last line has no line end
                                        NetRow("top.cpu", "state", d.cpuState, 2)));
    // The count includes the two comments beside the five nets.
    EXPECT_EQ(result.rowsAdded, 7);
    // "<Net>" with no name, and top.nosuch.clk: an unknown scope does not
    // fall back to top.clk.
    EXPECT_EQ(result.netsNotFound, 2);
}

TEST(ConfigFile, WindowsLineEndsReadTheSame)
{
    Design d;
    TraceList read;
    const ConfigReadResult result = ReadConfigFile(QUORLIN_TEST_DATA "/config_crlf.do", d.db, read);
    EXPECT_THAT(Rows(read), ElementsAre(NetRow("top.cpu", "clk", d.cpuClk, 0),
                                        NetRow("top", "count", d.topCount, 1),
                                        "comment 'bus signals'",
                                        NetRow("top.cpu", "state", d.cpuState, 3)));
    EXPECT_EQ(result.netsNotFound, 0);

    // Only one carriage return is a line end; another is a line break inside
    // the comment, which becomes a blank like every other.
    TempFolder folder;
    // In the first line the second carriage return belongs to the line end and is dropped, while
    // the first one turns into the blank after "two". The last line ends in a carriage return
    // without a line feed, which is dropped as well.
    WriteText(folder / "cr.do", "<Comment> two\r\r\n<Comment> bare\r");
    TraceList comments;
    ReadConfigFile((folder / "cr.do").string(), d.db, comments);
    EXPECT_THAT(Rows(comments), ElementsAre("comment 'two '", "comment 'bare'"));
}

TEST(ConfigFile, LongLinesAndDeepScopesReadBackWhole)
{
    TempFolder folder;
    SignalDatabase db;
    DesignBuilder builder(db);
    int scope = -1;
    std::string path;
    // The names level_0 to level_299 take 70 + 720 + 1800 characters, and 299 dots join them, so
    // the path is 2889 characters long. With the net's 2000 the line is far longer than a small
    // fixed buffer would hold.
    for (int level = 0; level < 300; ++level) {
        const std::string name = "level_" + std::to_string(level);
        scope = builder.Scope(scope, name);
        path += (path.empty() ? "" : ".") + name;
    }
    const std::string netName(2000, 'n');
    const int net = builder.Net(scope, netName);

    TraceList saved;
    saved.Append(net, netName, path);
    saved.AppendComment(std::string(100000, 'c'));
    ASSERT_GT(path.size(), 2000u);
    const std::string file = (folder / "long.do").string();
    ASSERT_TRUE(WriteConfigFile(file, saved));

    TraceList read;
    const ConfigReadResult result = ReadConfigFile(file, db, read);
    EXPECT_EQ(result.rowsAdded, 2);
    EXPECT_EQ(Rows(read), Rows(saved));
    // The cursor has to follow through all 300 levels and give the path back uncut.
    EXPECT_EQ(db.GetPath(), path);
}

TEST(ConfigFile, NetsAreFoundWhateverTheFiltersAndTheFiltersStay)
{
    TempFolder folder;
    Design d;
    // Neither filter fits a scope or net of the design, so a read that obeyed them would find none
    // of the three lines. Both must be back in place afterwards, as they belong to the user's
    // view.
    d.db.SetModuleFilter("nothing*");
    d.db.SetNetFilter("zz");
    const std::string path = (folder / "f.do").string();
    WriteText(path, "<Net> top.cpu.clk\n<Net> .gclk\n<NetU> top.t_run.arg\n");
    TraceList read;
    const ConfigReadResult result = ReadConfigFile(path, d.db, read);
    EXPECT_EQ(result.rowsAdded, 3);
    EXPECT_EQ(result.netsNotFound, 0);
    EXPECT_EQ(d.db.cursor.moduleFilter, "nothing*");
    EXPECT_EQ(d.db.cursor.netFilter, "zz");
}

TEST(ConfigFile, CursorEndsAtTheScopeOfTheLastNetLine)
{
    TempFolder folder;
    struct Case {
        const char* lines;
        const char* path;
        int depth;
    };
    // Each net line starts again from the top, so only the last one counts and a comment after it
    // changes nothing. The scope is entered even when the net is missing, as with t_run. An
    // unknown scope stops the cursor at the one before it.
    const Case cases[] = {
        {"<Net> top.cpu.pc\n<Comment> after\n", "top.cpu", 2},
        {"<Net> top.cpu.pc\n<Net> .gclk\n", "", 0},
        {"<Net> top.cpu.pc\n<Net> top.t_run.nosuch\n", "top.t_run", 2},
        {"<Net> top.cpu.pc\n<Net> top.nosuch.pc\n", "top", 1},  // as far as the scopes exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // A fresh design for each case, so that the cursor left by one file cannot pass for the
        // result of the next.
        Design d;
        WriteText(folder / "c.do", c.lines);
        TraceList read;
        ReadConfigFile((folder / "c.do").string(), d.db, read);
        EXPECT_EQ(d.db.GetPath(), c.path);
        EXPECT_EQ(d.db.cursor.depth, c.depth);
        EXPECT_TRUE(d.db.cursor.topSorted);
    }
}

TEST(ConfigFile, RowsAreAppendedAfterTheListAsItStands)
{
    TempFolder folder;
    Design d;
    const std::string path = (folder / "twice.do").string();
    WriteText(path, "Quorlin Config File\n<Net> top.clk\n<Comment> note\n");
    TraceList list;
    list.Append(d.gclk, "gclk", "");
    // The selected row shows that reading leaves earlier rows and their selection alone. The
    // second read repeats its rows, since lines already in the list are not merged.
    list.Select(0);
    ReadConfigFile(path, d.db, list);
    ReadConfigFile(path, d.db, list);
    EXPECT_THAT(Rows(list), ElementsAre(NetRow("", "gclk", d.gclk, 0) + " selected",
                                        NetRow("top", "clk", d.topClk, 0), "comment 'note'",
                                        NetRow("top", "clk", d.topClk, 0), "comment 'note'"));
}

TEST(ConfigFile, UnreadablePathChangesNothing)
{
    TempFolder folder;
    Design d;
    // Moves the cursor away from the top first; otherwise a failed read that reset it would go
    // unnoticed.
    ASSERT_EQ(d.db.EnterScope("top"), 0);
    TraceList list;
    list.AppendComment("kept");
    // Missing, a folder, a FIFO (which no one writes: opening it must not
    // wait), and a regular file whose first read fails.
    ASSERT_EQ(mkfifo((folder / "fifo.do").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did this
    // would hang the test. Reading /proc/self/mem fails from its start because no memory is mapped
    // at address 0.
    for (const fs::path& path : {folder / "missing.do", folder.path(), folder / "fifo.do",
                                 fs::path("/proc/self/mem")}) {
        SCOPED_TRACE(path.string());
        const ConfigReadResult result = ReadConfigFile(path.string(), d.db, list);
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.rowsAdded, 0);
        EXPECT_THAT(Rows(list), ElementsAre("comment 'kept'"));
        EXPECT_EQ(d.db.GetPath(), "top");
    }
}

// A file with one line of `length` bytes (a hole, so it costs no disk)
// after `start`, then a line naming top.clk.
void WriteHugeLine(const fs::path& path, const std::string& start, off_t length)
{
    const std::string after = "\n<Net> top.clk\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    // Writing at offset length leaves a gap that reads as zero bytes. The first line is therefore
    // start followed by zeros, length bytes in all, up to the line feed that begins the second
    // piece.
    EXPECT_EQ(pwrite(fd, after.data(), after.size(), length),
              static_cast<ssize_t>(after.size()));
    close(fd);
}

// Holds this process's address space to what it uses now and `headroom`.
void LimitAddressSpace(std::size_t headroom)
{
    // The first number in statm is the size of the whole address space in pages, so it is
    // multiplied by the page size before the headroom is added.
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom;
    // The hard limit is lowered too, and an ordinary process cannot raise that again, so this
    // belongs in a process that ends with the check.
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
}

TEST(ConfigFile, LineLongerThanMemoryFailsTheReadUnlessItIsNoRow)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    TempFolder folder;
    // The line takes 512 MiB and the limit leaves 96 MiB, so a reader that holds the whole line
    // must run out of memory.
    constexpr off_t kLength = 512 << 20;
    constexpr std::size_t kHeadroom = 96 << 20;
    struct Case {
        const char* start;
        bool opened;
        int rowsAdded;
    };
    // With a tag the line is a row that cannot be held, so the whole read counts as failed and the
    // valid line after it adds nothing. Without a tag there is no need to keep the text, and the
    // <Net> line behind it is still read.
    const Case cases[] = {
        {"<Comment> ", false, 0},  // not read to its end: the read fails
        {"<NetB> top.", false, 0},
        {"no tag here ", true, 1},  // passed over unheld; the line after it counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const fs::path path = folder / "huge.do";
        // Written by the parent, before the child limits its memory; each case truncates the file
        // of the one before.
        WriteHugeLine(path, c.start, kLength);
        // In a child process, whose exit code is the number of failed checks.
        EXPECT_EXIT(
            {
                Design d;
                TraceList list;
                list.AppendComment("kept");
                LimitAddressSpace(kHeadroom);
                const ConfigReadResult result = ReadConfigFile(path.string(), d.db, list);
                std::_Exit((result.opened != c.opened) + (result.rowsAdded != c.rowsAdded) +
                           (list.GetCount() != 1 + c.rowsAdded));
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The lookup spelled out through the cursor: from the top, enter each named
// scope (an empty component is passed over, an unknown one finds nothing),
// then walk the nets of the scope reached.
std::vector<std::string> WalkTheCursor(SignalDatabase& db, const std::vector<std::string>& names,
                                       int& notFound)
{
    std::vector<std::string> rows;
    notFound = 0;
    for (const std::string& dotted : names) {
        db.ResetToTop();
        std::vector<std::string> parts;
        std::stringstream split(dotted);
        for (std::string part; std::getline(split, part, '.');)
            parts.push_back(part);
        // getline gives no last piece when the text ends in a dot or is empty. The empty piece is
        // added by hand, so "a." becomes "a" and "", and parts.back() is valid and stands for the
        // net's name.
        if (dotted.empty() || dotted.back() == '.')
            parts.push_back("");
        bool scopesFound = true;
        // The last piece is left out because it names the net. After a failure the cursor stays in
        // the last scope that was entered, which is where the reader is expected to leave it too.
        for (std::size_t k = 0; k + 1 < parts.size() && scopesFound; ++k)
            scopesFound = parts[k].empty() || db.EnterScope(parts[k]) == 0;
        int found = 0;
        for (const char* net = scopesFound ? db.FirstNet() : nullptr; net; net = db.NextNet()) {
            // Comparing with a std::string compares the characters and not the pointers. The walk
            // goes on after a match, because a scope may hold several nets of one name.
            if (net == parts.back()) {
                rows.push_back(NetRow(db.GetPath(), net, db.GetLastNet(), 0));
                ++found;
            }
        }
        // A name counts once when it gave no row at all, however many rows other names gave.
        notFound += found == 0;
    }
    return rows;
}

void RandomDesign(SignalDatabase& db, unsigned seed)
{
    // The standard fixes the sequence of mt19937 for a given seed, so two calls with one seed
    // build the same design with the same node numbers.
    std::mt19937 random(seed);
    DesignBuilder builder(db);
    // The name "a" is listed twice and so drawn half the time, which makes namesakes among nets
    // and scopes frequent.
    const char* names[] = {"a", "b", "c", "a"};
    // The -1 lets nodes be added at the top level as well. It counts towards the 60, so there are
    // at most 59 scopes.
    std::vector<int> scopes = {-1};
    for (int i = 0; i < 400; ++i) {
        const int parent = scopes[random() % scopes.size()];
        const std::string name = names[random() % 4];
        if (random() % 3 == 0 && scopes.size() < 60)
            scopes.push_back(builder.Scope(parent, name, random() % 4 ? NodeModule : NodeTask));
        else
            builder.Net(parent, name);
    }
}

TEST(ConfigFile, FindsExactlyWhatWalkingTheCursorFinds)
{
    TempFolder folder;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed * 7919);
        std::vector<std::string> names;
        std::string text = "Quorlin Config File\n";
        for (int line = 0; line < 200; ++line) {
            std::string dotted;
            const int components = 1 + static_cast<int>(random() % 4);
            // The empty piece yields names with leading, doubled or trailing dots. No name in the
            // random design holds a dot itself, so splitting at each dot, as the walk does, is a
            // sound reference for the reader.
            const char* pieces[] = {"a", "b", "c", "", "a"};
            for (int k = 0; k < components; ++k) {
                if (k > 0)
                    dotted += '.';
                dotted += pieces[random() % 5];
            }
            names.push_back(dotted);
            text += "<Net> " + dotted + "\n";
        }
        const std::string path = (folder / "random.do").string();
        WriteText(path, text);

        SignalDatabase walked;
        // Two equal designs keep the walk and the reader from sharing a cursor or sorted lists.
        // Only the second has a filter, so the rows agree only if the reader ignores it.
        RandomDesign(walked, seed);
        SignalDatabase db;
        RandomDesign(db, seed);
        db.SetNetFilter("b");  // set aside while reading

        // A second read meets the lists the first one left sorted.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            int walkedNotFound = 0;
            const std::vector<std::string> expected = WalkTheCursor(walked, names, walkedNotFound);
            TraceList read;
            const ConfigReadResult result = ReadConfigFile(path, db, read);
            // The rows must agree in order too: by line of the file, and within a line in the
            // order the cursor gives the nets.
            EXPECT_EQ(Rows(read), expected);
            EXPECT_EQ(result.netsNotFound, walkedNotFound);
            EXPECT_EQ(db.GetPath(), walked.GetPath());
            EXPECT_EQ(db.cursor.depth, walked.cursor.depth);
        }
    }
}

// Every net of the design as the selector adds it: its own name and the
// cursor's path of its scope.
TraceList EveryNetAsTheSelectorAddsIt(SignalDatabase& db)
{
    TraceList rows;
    std::vector<std::string> modules;
    // The names are copied before the loop below enters the scopes, since that moves the cursor
    // this iteration depends on. The caller chooses the starting scope by where the cursor stands.
    for (const char* name = db.FirstModule(); name; name = db.NextModule())
        modules.emplace_back(name);
    for (const char* net = db.FirstNet(); net; net = db.NextNet())
        rows.Append(db.GetLastNet(), net, db.GetPath());
    for (const std::string& module : modules) {
        if (db.EnterScope(module) != 0)
            continue;
        const TraceList inner = EveryNetAsTheSelectorAddsIt(db);
        for (const TraceEntry& row : inner.Entries())
            rows.Append(row.node, row.name, row.scopePath);
        // Each scope entered is left again, so the next name is looked up from the same parent.
        db.GoUp();
    }
    return rows;
}

TEST(ConfigFile, EveryNetReadsBackWhateverItsNamesHold)
{
    //   x, y                  (outside every scope)
    //   "" (unnamed): x, a: y, "": z
    //   top: x, a.b, \esc.name, a: c, u.core: q r.s, "": x
    SignalDatabase db;
    // The names with dots and the unnamed scopes make lines that could be split in several ways,
    // and three nets are called x. A wrong split shows up as another node number, a missing net or
    // an extra row.
    DesignBuilder d(db);
    d.Net(-1, "x");
    d.Net(-1, "y");
    const int unnamed = d.Scope(-1, "");
    d.Net(unnamed, "x");
    d.Net(d.Scope(unnamed, "a"), "y");
    d.Net(d.Scope(unnamed, ""), "z");
    const int top = d.Scope(-1, "top");
    d.Net(top, "x");
    d.Net(top, "a.b");
    d.Net(top, "\\esc.name");
    d.Net(d.Scope(top, "a"), "c");
    const int core = d.Scope(top, "u.core");
    d.Net(core, "q");
    d.Net(core, "r.s");
    d.Net(d.Scope(top, ""), "x");

    db.ResetToTop();
    const TraceList saved = EveryNetAsTheSelectorAddsIt(db);
    // Guards the test itself: it would prove little if the walk skipped some of the 12 nets.
    ASSERT_EQ(saved.GetCount(), 12);
    TempFolder folder;
    const std::string path = (folder / "dotted.do").string();
    ASSERT_TRUE(WriteConfigFile(path, saved));
    // An unnamed scope adds an empty component, so its x is written as ..x, against .x for the net
    // outside the scopes. Two unnamed scopes give ...z. The dots must not be merged on reading, or
    // these nets would be taken for others.
    EXPECT_NE(ReadText(path).find("<Net> ..x\n<Net> ...z\n<Net> ..a.y\n"), std::string::npos)
        << ReadText(path);

    TraceList read;
    const ConfigReadResult result = ReadConfigFile(path, db, read);
    EXPECT_EQ(result.netsNotFound, 0);
    EXPECT_EQ(Rows(read), Rows(saved));
    EXPECT_EQ(db.GetPath(), "top.u.core");  // the scope of the last line
}

// Where a name splits into existing scopes and a net in more than one way,
// longer scope names come first and scopes come before a net's name.
TEST(ConfigFile, NameThatSplitsSeveralWaysTakesTheDeepestScopesFirst)
{
    SignalDatabase db;
    DesignBuilder d(db);
    const int top = d.Scope(-1, "top");
    const int dottedNet = d.Net(top, "a.b");
    const int netOfA = d.Net(d.Scope(top, "a"), "b");
    const int coreQ = d.Net(d.Scope(top, "u.core"), "q");
    // A decoy for top.u.core.q: scope u with the net core.q fits the same text as scope u.core
    // with the net q, and must lose to the longer scope name.
    d.Net(d.Scope(top, "u"), "core.q");
    const int top2 = d.Scope(-1, "top2");
    const int dottedNet2 = d.Net(top2, "a.b");
    // Makes a scope a exist in top2, so that the search enters it, finds no b and has to step back
    // to the net a.b.
    d.Net(d.Scope(top2, "a"), "c");

    const struct {
        const char* line;
        std::string row;
    } cases[] = {
        {"<Net> top.a.b", NetRow("top.a", "b", netOfA, 0)},
        {"<Net> top.u.core.q", NetRow("top.u.core", "q", coreQ, 0)},
        {"<Net> top2.a.b", NetRow("top2", "a.b", dottedNet2, 0)},  // a holds no b
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteText(folder / "split.do", std::string(c.line) + "\n");
        TraceList read;
        ReadConfigFile((folder / "split.do").string(), db, read);
        // Exactly one row is expected: the split that comes first wins and the others add nothing.
        EXPECT_THAT(Rows(read), ElementsAre(c.row));
    }
    (void)dottedNet;  // the namesake that top.a.b cannot reach
}

TEST(ConfigFile, SavingReplacesTheFileAndLeavesNothingElse)
{
    TempFolder folder;
    const fs::path target = folder / "list.do";
    WriteText(target, "old contents\n");
    // These bits differ from what a newly created file would usually get, so finding them
    // afterwards shows that the save carried them over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TraceList list;
    list.AppendComment("new");

    ASSERT_TRUE(WriteConfigFile(target.string(), list));
    EXPECT_EQ(ReadText(target), "Quorlin Config File\n<Comment> new\n");
    // A temporary file left in the folder would show up here as a second entry.
    EXPECT_THAT(folder.Entries(), ElementsAre("list.do"));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Through a symbolic link, the file it points to is replaced and the link stays.
    fs::create_symlink("list.do", folder / "link.do");
    list.AppendComment("via link");
    ASSERT_TRUE(WriteConfigFile((folder / "link.do").string(), list));
    EXPECT_TRUE(fs::is_symlink(folder / "link.do"));
    EXPECT_EQ(ReadText(target), "Quorlin Config File\n<Comment> new\n<Comment> via link\n");
    EXPECT_THAT(folder.Entries(), ElementsAre("link.do", "list.do"));

    // A name as long as the file system allows still has room for the
    // temporary file.
    const std::string longName = std::string(252, 'x') + ".do";
    // The name is 252 + 3 = 255 bytes long, the usual limit for one name on Linux. A temporary
    // name made by adding to the target's name would be too long, and the save would fail.
    ASSERT_TRUE(WriteConfigFile((folder / longName).string(), list));
    EXPECT_THAT(folder.Entries(), ElementsAre("link.do", "list.do", longName));
}

TEST(ConfigFile, SaveWhereNoFileCanBeWrittenFails)
{
    TempFolder folder;
    TraceList list;
    list.AppendComment("row");

    // The folder does not exist.
    EXPECT_FALSE(WriteConfigFile((folder / "no/such/folder/list.do").string(), list));
    // Missing parent folders are not created on the way to the failure.
    EXPECT_FALSE(fs::exists(folder / "no"));

    // The target is a folder.
    fs::create_directory(folder / "sub");
    // The folder is empty, so a save that removed its target first could have deleted it; the
    // check below shows that it still stands.
    EXPECT_FALSE(WriteConfigFile((folder / "sub").string(), list));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));

    // Nothing was left behind by either attempt.
    EXPECT_THAT(folder.Entries(), ElementsAre("sub"));
}

TEST(ConfigFile, FailedSaveInAReadOnlyPlaceKeepsThePreviousFile)
{
    // The superuser may write to a read-only file, so the failure expected below would not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not bind the superuser";
    TempFolder folder;
    TraceList list;
    list.AppendComment("new");

    // Only the file is read-only; its folder can be written to. Replacing a file by renaming
    // another over it needs permission on the folder alone, so the refusal has to come from the
    // file's own permissions.
    const fs::path readOnlyFile = folder / "locked.do";
    WriteText(readOnlyFile, "locked\n");
    fs::permissions(readOnlyFile, fs::perms::owner_read);
    EXPECT_FALSE(WriteConfigFile(readOnlyFile.string(), list));
    EXPECT_EQ(ReadText(readOnlyFile), "locked\n");
}

TEST(DirectoryOf, CutsAtTheLastSeparator)
{
    // Both kinds of slash count, and the cut is at whichever comes last. /cpu.do is cut at its
    // first character and leaves nothing, while cpu.do has no separator and comes back whole, so a
    // caller cannot take the result for a folder in every case.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/designs/cpu.do", "/home/ann/designs"},
        {"c:\\work\\cpu.do", "c:\\work"},
        {"c:/work\\sub/cpu.do", "c:/work\\sub"},
        {"/cpu.do", ""},
        {"designs/", "designs"},
        {"cpu.do", "cpu.do"},
        {"", ""},
    };
    for (const auto& [path, directory] : cases)
        EXPECT_EQ(DirectoryOf(path), directory) << path;
}

}  // namespace
