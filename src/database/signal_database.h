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
#include "database/change_store.h"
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

// One distinct identifier code and its value changes in time order. Change i
// has a time index, TimeIndex(i), into SignalDatabase::times and, in a record
// of bits, a packed value of ValueBytes() bytes. The changes are held in a
// ChangeStore, about a byte of time and a bit per digit of value each, read
// in constant time; everything that reads or writes them goes through the
// members below, so how they are held is this record's own business.
//
// Real and string variables keep their values as text instead, apart from the
// bits: such a record has no value bytes (ValueBytes() is 0, as for width 0),
// and `texts` names its TextColumn, where change i's text lies.
//
// A 1-bit record of bits keeps the code of digit 0 alone (nothing shows the
// digits a file writes beyond the width), and `steps` over its complete
// blocks of changes: a single change appended extends it at once, a reader
// calls SummarizeSteps when its appends are done.
struct SignalRecord {
    SignalRecord() = default;
    explicit SignalRecord(int bits) : width(bits), changes_(bits) {}

    std::string code;
    int width = 0;
    int texts = -1;  // index into SignalDatabase::texts; -1 for values of bits
    StepSummary steps;

    bool HasTextValues() const { return texts >= 0; }
    int ValueBytes() const { return texts < 0 ? PackedByteCount(width) : 0; }
    bool HasStepSummary() const { return width == 1 && texts < 0; }

    int transitionCount() const { return static_cast<int>(changes_.size()); }
    uint32_t TimeIndex(size_t i) const { return changes_.TimeIndex(i); }
    // The first change in [from, transitionCount()) whose time index is at
    // least `bound`, transitionCount() when none is, searched out from
    // `guess` (where the answer is expected) at the cost of the logarithm of
    // how far from it the answer lies; and the time index of the change
    // found, unset when none is.
    size_t FirstAtOrAbove(size_t from, uint32_t bound, size_t guess, uint32_t& timeIndex) const
    {
        return changes_.FirstAtOrAbove(from, bound, guess, timeIndex);
    }
    // The two-bit code (0, 1, x = 2, z = 3) of change i of a 1-bit record of
    // bits.
    int Code(size_t i) const { return changes_.Code(i); }
    // Change i's value: a view of what the record holds, or of `scratch`,
    // which it then fills.
    PackedValue ValueAt(size_t i, std::vector<uint8_t>& scratch) const { return changes_.ValueAt(i, scratch); }
    // The codes of changes [from, from + n) of a 1-bit record of bits, a byte
    // each, into `out`.
    void CodesOf(size_t from, size_t n, uint8_t* out) const { changes_.CodesOf(from, n, out); }
    // Asks memory early for what reading change i reads.
    void Prefetch(size_t i) const { changes_.Prefetch(i); }
    // Asks memory early for the rest of what reading change i reads; it
    // reads what Prefetch(i) asked for, so it comes a step after that.
    void PrefetchBits(size_t i) const { changes_.PrefetchBits(i); }

    // Asks memory early for what appending reads, in two steps: the second
    // reads what the first asked for, so it comes a while after.
    void PrefetchForAppend() const { changes_.PrefetchForAppend(); }
    void PrefetchAppendRoom() const { changes_.PrefetchAppendRoom(); }

    // Appends a change at `timeIndex`, no smaller than the last one's, whose
    // value is the ValueBytes() bytes at `packed`. False, with nothing kept,
    // when memory or the record's room for changes runs out.
    bool Append(uint32_t timeIndex, const uint8_t* packed) { return changes_.Append(timeIndex, packed); }
    // Appends `n` changes: change k at time index timeIndices[k] + timeOffset
    // (in 32-bit arithmetic), with the value at packed + k * ValueBytes().
    // False, with none of them kept, as Append.
    bool AppendRun(const uint32_t* timeIndices, uint32_t timeOffset, const uint8_t* packed, size_t n)
    {
        return changes_.AppendRun(timeIndices, timeOffset, packed, n);
    }
    // Room for `more` changes whose time indices reach `lastTimeIndex` at
    // most: appending them then allocates nothing and cannot fail. Where the
    // room is not there, the record grows by `growth` times at least. False
    // when memory runs out.
    bool Reserve(size_t more, uint32_t lastTimeIndex, double growth = 1.0)
    {
        return changes_.HasRoomFor(more, lastTimeIndex) || changes_.Reserve(more, lastTimeIndex, growth);
    }
    // Whether the record has that room already.
    bool HasRoomFor(size_t more, uint32_t lastTimeIndex) const { return changes_.HasRoomFor(more, lastTimeIndex); }
    // Keeps the first n changes; needs no memory.
    void Truncate(size_t n) { changes_.Truncate(n); }
    // Gives back the room kept for growth, once a load is done.
    void Trim() { changes_.Trim(); }
    // Heap bytes held for the changes.
    size_t BytesHeld() const { return changes_.BytesHeld(); }
    // Whether the two hold the same changes.
    bool SameChanges(const SignalRecord& other) const { return changes_ == other.changes_; }

    void SummarizeSteps()
    {
        if (HasStepSummary())
            steps.Extend(changes_.size(), [this](size_t from, size_t n, uint8_t* out) { CodesOf(from, n, out); });
    }
    // Keeps its values as text in SignalDatabase::texts[column] from now
    // on, which holds the texts of its changes so far; false, with nothing
    // changed, when memory runs out.
    bool KeepTextIn(int column);

private:
    ChangeStore changes_;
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

// A design holds millions of nodes and records: their sizes are part of the
// memory and speed budget.
static_assert(sizeof(HierNode) == 56);
static_assert(sizeof(SignalRecord) == 168);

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

    // Time of change `i` of `r`.
    int64_t TransitionTime(const SignalRecord& r, int i) const { return times[r.TimeIndex(static_cast<size_t>(i))]; }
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
