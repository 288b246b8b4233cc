// ReadConfigFile against a small fixed design: every row it adds names a real
// net with a valid radix, the net filter typed in the selector survives the
// read, and what was read writes out and reads back to the same rows.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "database/signal_database.h"
#include "database_invariants.h"
#include "fuzz_input_file.h"
#include "tracelist/config_file.h"
#include "tracelist/trace_list.h"

namespace {

// Nested scopes, a task, a top-level net, an alias, and a scope reopened later
// in the header. No scope declares a name twice: such a list cannot read back
// row for row, since each of its lines finds every net of that name.
const char kDesign[] =
    "$timescale 1ns $end\n"
    "$var wire 1 ! reset $end\n"
    "$scope module top $end\n"
    "$var wire 1 \" clk $end\n"
    "$var reg 8 # count [7:0] $end\n"
    "$scope module cpu $end\n"
    "$var reg 4 $ state [3:0] $end\n"
    "$var wire 1 % valid $end\n"
    "$var wire 1 & ready $end\n"
    "$scope task fetch $end\n"
    "$var reg 32 ' pc [31:0] $end\n"
    "$upscope $end\n"
    "$upscope $end\n"
    "$scope module mem $end\n"
    "$var wire 8 # data [7:0] $end\n"
    "$upscope $end\n"
    "$upscope $end\n"
    "$scope module top $end\n"
    "$var wire 1 ( late $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n"
    "#0\n0!\n1\"\nb0 #\nb1010 $\n0%\n1&\nb0 '\n0(\n"
    "#10\n0\"\nb1 #\n";

const char kNetFilter[] = "c*";

struct Fixture {
    Fixture()
    {
        if (db.LoadVcd(design.Write(kDesign, sizeof kDesign - 1)) != 0)
            abort();
        db.SetNetFilter(kNetFilter);
        char folder[] = "/dev/shm/quorlin-config-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            abort();
        savedPath = std::string(folder) + "/saved.do";
    }
    FuzzInputFile design{"design"};
    FuzzInputFile input{"config"};
    SignalDatabase db;
    std::string savedPath;
};

// A text read back from its own line: the one carriage return that ends a
// line written on Windows is taken for the line end, so a comment that itself
// ends with one cannot keep it.
std::string AsReadBack(std::string text)
{
    if (text.ends_with('\r'))
        text.pop_back();
    return text;
}

bool SameRows(const TraceList& written, const TraceList& reread)
{
    if (written.GetCount() != reread.GetCount())
        return false;
    for (int i = 0; i < written.GetCount(); ++i) {
        const TraceEntry& x = written.Entries()[i];
        const TraceEntry& y = reread.Entries()[i];
        if (x.kind != y.kind || AsReadBack(x.name) != y.name || x.scopePath != y.scopePath ||
            x.format != y.format || (x.kind == TraceKind::Net && x.node != y.node))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture f;
    TraceList traces;
    const ConfigReadResult read = ReadConfigFile(f.input.Write(data, size), f.db, traces);
    FUZZ_CHECK(read.opened);
    FUZZ_CHECK(read.rowsAdded == traces.GetCount());
    FUZZ_CHECK(read.netsNotFound >= 0);
    FUZZ_CHECK(f.db.cursor.netFilter == kNetFilter);
    for (const TraceEntry& row : traces.Entries()) {
        FUZZ_CHECK(row.selected == 0);
        if (row.kind == TraceKind::Comment)
            continue;
        FUZZ_CHECK(row.node >= 0 && row.node < f.db.GetNodeCount());
        FUZZ_CHECK(f.db.nodes[row.node].kind == NodeVariable);
        FUZZ_CHECK(f.db.nodes[row.node].name == row.name);
        const int format = static_cast<int>(row.format);
        FUZZ_CHECK(format >= 0 && format <= 3);
    }

    // The cursor is left at the scope of the last net line; the selector
    // browses on from there.
    int enterBudget = 50;
    BrowseAll(f.db, enterBudget);
    while (!f.db.GetPath().empty())
        f.db.GoUp();
    f.db.SetNetFilter(kNetFilter);

    FUZZ_CHECK(WriteConfigFile(f.savedPath, traces));
    TraceList reread;
    const ConfigReadResult back = ReadConfigFile(f.savedPath, f.db, reread);
    FUZZ_CHECK(back.opened && back.netsNotFound == 0);
    FUZZ_CHECK(SameRows(traces, reread));
    return 0;
}
