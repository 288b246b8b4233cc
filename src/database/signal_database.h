#pragma once
// The in-memory model of one loaded Value Change Dump: hierarchy nodes linked
// by index, one SignalRecord per identifier code with its time-ordered value
// changes, the identifier-code hash, and the state that travels with a file
// (timescale, last time, visible window, browsing cursor, progress callback).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/change_source.h"
#include "database/growing_table.h"
#include "database/id_bucket_table.h"
#include "database/load_limits.h"
#include "database/load_split.h"
#include "database/packed_value.h"
#include "database/scope_cursor.h"
#include "database/step_summary.h"
#include "database/time_window.h"

enum NodeKind : int { NodeModule = 0, NodeTask = 1, NodeVariable = 2 };

struct HierNode {
    NodeKind kind = NodeModule;
    int nextSibling = -1;
    int firstChild = -1;   // scopes only; -1 for an empty scope and for variables
    std::string name;      // a variable's reference name with its bit range appended
    int record = -1;       // variables only: index into SignalDatabase::records
    bool childrenSorted = false;  // the scope's list is in name order since the load
};

// One value change as readers see it; the storage behind it is SignalRecord's.
struct Transition {
    int64_t time = 0;
    PackedValue value;
};

// One distinct identifier code. Transitions are stored column-wise so that a
// change costs a 4-byte time index plus its packed value bytes, with no
// allocation per change: timeIndices[i] indexes SignalDatabase::times, and the
// value of change i is the ValueBytes() bytes at values[i * ValueBytes()].
//
// Real and string variables keep their values as text instead, apart from the
// bits: such a record has no value bytes (ValueBytes() is 0, as for width 0),
// and `texts` names its TextColumn, where change i's text lies.
//
// A 1-bit record of bits keeps `steps` over its complete blocks of changes:
// a single change appended extends it at once, a reader calls SummarizeSteps
// when its appends are done.
struct SignalRecord {
    std::string code;
    int width = 0;
    int texts = -1;  // index into SignalDatabase::texts; -1 for values of bits
    GrowingTable<uint32_t> timeIndices;
    GrowingTable<uint8_t> values;
    StepSummary steps;

    bool HasTextValues() const { return texts >= 0; }
    int ValueBytes() const { return texts < 0 ? PackedByteCount(width) : 0; }
    int transitionCount() const { return static_cast<int>(timeIndices.size()); }
    PackedValue ValueAt(int i) const
    {
        const int n = ValueBytes();
        return PackedValue{values.data() + static_cast<size_t>(i) * n, n};
    }
    bool HasStepSummary() const { return width == 1 && texts < 0; }
    void SummarizeSteps()
    {
        if (HasStepSummary())
            steps.Extend(values.data(), values.size());
    }
};

// The texts of one record's changes, all in one buffer: change i is
// bytes[ends[i - 1] .. ends[i]) (from 0 for change 0). Reals are written as
// C's %.15g writes them, strings with the writer's escapes decoded, and bit
// changes of such a record as their digits.
struct TextColumn {
    std::string bytes;
    std::vector<uint32_t> ends;
    uint32_t widest = 0;  // bytes in the longest text

    std::string_view At(int i) const
    {
        const uint32_t begin = i > 0 ? ends[i - 1] : 0;
        return std::string_view(bytes).substr(begin, ends[i] - begin);
    }
};

// A design holds millions of nodes and records, and readers copy
// transitions by value: their sizes are part of the memory and speed budget.
static_assert(sizeof(HierNode) == 56);
static_assert(sizeof(SignalRecord) == 112);
static_assert(sizeof(Transition) == 24);

// Called while loading with the progress in percent; the result is ignored.
using ProgressCallback = int (*)(int percent);

class SignalDatabase {
public:
    SignalDatabase() { InitDatabase(); }

    // Model.
    void InitDatabase();
    void ClearDatabase();
    int AddNode();
    int GetNodeCount() const { return static_cast<int>(nodes.size()); }
    int GetNodeWidth(int node) const;
    // Bytes in the longest text of a real or string variable; 0 for others.
    int GetNodeTextWidth(int node) const;
    void SetProgressCallback(ProgressCallback callback) { progress = callback; }
    size_t BytesHeld() const;

    // Reader: the file at `path`, or a whole file's bytes in memory. LoadVcd
    // reads an FST dump too (told by its first bytes): then only the
    // hierarchy is read, and LoadChanges reads nets' changes when asked.
    int LoadVcd(const std::string& path);
    int LoadVcdBytes(std::string_view bytes);
    int LoadFst(const std::string& path);
    // Reads the changes of the variable nodes `nodes` not read yet, all in
    // one pass; 0, or -1 with `message` set. A VCD holds them all already.
    int LoadChanges(const std::vector<int>& nodes);

    // Identifier codes and value changes. An empty code counts as absent.
    int RegisterCode(std::string_view code, int width);
    int AddToBucket(int record, std::string_view code);
    int FindCode(std::string_view code) const;
    int DecodeChange(std::string_view valueText, std::string_view code);
    int AppendTransition(int record, const uint8_t* value);
    // Makes `record` keep its values as text; changes it holds already
    // become their binary digits. -1 when memory runs out.
    int SetTextValued(int record);
    // Appends a change at currentTime whose value is `written` as the file
    // writes it, an `r` number, an `s` string or digits (see TextColumn); a
    // record of bits becomes one of text first. -1 when memory runs out.
    enum class Written { Real, String, Digits };
    int AppendText(int record, Written kind, std::string_view written);

    // Time and value of change `i` of record `record`.
    int64_t TransitionTime(const SignalRecord& r, int i) const { return times[r.timeIndices[i]]; }
    Transition GetTransition(int record, int i) const
    {
        const SignalRecord& r = records[record];
        return Transition{TransitionTime(r, i), r.ValueAt(i)};
    }
    // Text of change `i` of a record that HasTextValues().
    std::string_view TransitionText(const SignalRecord& r, int i) const { return texts[r.texts].At(i); }

    // Hierarchy browsing through `cursor`.
    void ResetToTop();
    void GoUp();
    int EnterScope(std::string_view name);
    const char* FirstModule();
    const char* NextModule();
    int GetLastModule() const { return cursor.lastModule; }
    int IsModule() const;
    const char* FirstNet();
    const char* NextNet();
    int GetLastNet() const { return cursor.lastNet; }
    void SortChildren(int parent);
    const std::string& GetPath() const { return cursor.path; }
    void SetModuleFilter(std::string_view text) { cursor.moduleFilter = text; }
    void SetNetFilter(std::string_view text) { cursor.netFilter = text; }
    static int MatchName(std::string_view pattern, std::string_view name);

    std::string message;
    IdBucketTable idBuckets;
    TimeWindow window;
    std::vector<HierNode> nodes;
    std::string timescale = "1ns";
    std::vector<SignalRecord> records;
    int64_t currentTime = 0;
    ScopeCursor cursor;
    ProgressCallback progress = nullptr;
    // Where changes not read yet come from (an FST file); null for a VCD.
    std::unique_ptr<ChangeSource> changeSource;

    // Distinct time stamps that carry changes, in file order; see SignalRecord.
    std::vector<int64_t> times;
    // The values of the records that keep text; see SignalRecord.
    std::vector<TextColumn> texts;

    // Widest signal a file may declare: far beyond any real design, and small
    // enough that one change of it (a quarter of a MiB) cannot exhaust memory.
    static constexpr int kMaxSignalWidth = 1 << 20;
    // Deepest scope nesting a file may declare: some hundred times what real
    // designs reach, and a bound on what browsing a path has to walk.
    static constexpr int kMaxScopeDepth = 10000;

    // How the reader spreads a large dump over threads.
    LoadSplit loadSplit;
    // What one load may hold.
    LoadLimits loadLimits;
};

inline int SignalDatabase::FindCode(std::string_view code) const
{
    return idBuckets.Find(code, [this](int record) -> std::string_view { return records[record].code; });
}
