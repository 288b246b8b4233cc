#pragma once
// The in-memory model of one loaded Value Change Dump: hierarchy nodes linked
// by index, one SignalRecord per identifier code with its time-ordered value
// changes, the identifier-code hash, and the state that travels with a file
// (timescale, last time, visible window, browsing cursor, progress callback).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "database/id_bucket_table.h"
#include "database/packed_value.h"
#include "database/scope_cursor.h"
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
struct SignalRecord {
    std::string code;
    int width = 0;
    std::vector<uint32_t> timeIndices;
    std::vector<uint8_t> values;

    int ValueBytes() const { return PackedByteCount(width); }
    int transitionCount() const { return static_cast<int>(timeIndices.size()); }
    PackedValue ValueAt(int i) const
    {
        const int n = ValueBytes();
        return PackedValue{values.data() + static_cast<size_t>(i) * n, n};
    }
};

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
    void SetProgressCallback(ProgressCallback callback) { progress = callback; }
    size_t BytesHeld() const;

    // Reader.
    int LoadVcd(const std::string& path);

    // Identifier codes and value changes. An empty code counts as absent.
    int RegisterCode(std::string_view code, int width);
    int AddToBucket(int record, std::string_view code);
    int FindCode(std::string_view code) const;
    int DecodeChange(std::string_view valueText, std::string_view code);
    int AppendTransition(int record, const uint8_t* value);

    // Time and value of change `i` of record `record`.
    int64_t TransitionTime(const SignalRecord& r, int i) const { return times[r.timeIndices[i]]; }
    Transition GetTransition(int record, int i) const
    {
        const SignalRecord& r = records[record];
        return Transition{TransitionTime(r, i), r.ValueAt(i)};
    }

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

    // Distinct time stamps that carry changes, in file order; see SignalRecord.
    std::vector<int64_t> times;

    // Widest signal a file may declare: far beyond any real design, and small
    // enough that one change of it (a quarter of a MiB) cannot exhaust memory.
    static constexpr int kMaxSignalWidth = 1 << 20;
    // Deepest scope nesting a file may declare: some hundred times what real
    // designs reach, and a bound on what browsing a path has to walk.
    static constexpr int kMaxScopeDepth = 10000;

    // How LoadVcd spreads a large dump over threads. The defaults suit real
    // files; tests shrink them to take the threaded path with small inputs.
    struct LoadSplit {
        int64_t minDumpBytes = int64_t{64} << 20;  // smaller dumps are read on the calling thread
        int64_t chunkBytes = int64_t{8} << 20;     // the dump is parsed in pieces of about this size
        int threads = 0;                           // threads in all; 0: one per core; 1: no others
    };
    LoadSplit loadSplit;

private:
    struct Loader;  // the VCD reader's per-call state (vcd_reader.cpp)

    // Where the reader goes on by itself after the threaded dump gave up on
    // a piece it cannot parse alone (a read failure, a huge token, memory).
    struct DumpResume {
        int64_t offset = 0;
        int64_t line = 1;
        int64_t quietBeforeLine = 0;  // progress up to this line was reported
    };
    // Reads the dump from `offset` (the start of line `line`) to the end of
    // the file on several threads (parallel_dump.cpp). 0 at the end, -1 on
    // the first failure (message set), 1 when the reader must go on from
    // `resume` on its own.
    int LoadDumpInParallel(int fd, int64_t fileSize, int64_t offset, int64_t line, int threads, DumpResume& resume);
    struct ChunkParser;  // parses one piece of the dump on any thread (parallel_dump.cpp)

    // The helpers below run once per value change while loading; they are
    // inline so that the reader's loop pays no call for them.

    // Index into `times` for a change appended now: `currentTime` is pushed
    // when it is not the last time stamp there already. -1 when the table of
    // 32-bit indices is full.
    int64_t TimeIndexForAppend()
    {
        if (times.empty() || times.back() != currentTime) {
            if (times.size() > UINT32_MAX)
                return -1;
            MakeRoom(times, 1);
            times.push_back(currentTime);
        }
        return static_cast<int64_t>(times.size()) - 1;
    }

    // Appends one change at `currentTime`: `fill` writes its ValueBytes()
    // bytes into zeroed room at the end of the record's values. -1 when
    // memory or the table of time indices runs out; nothing is kept then.
    template <typename Fill>
    int AppendChange(int record, Fill fill);
    // Appends one change whose bit 0 is `cell` and whose other bits are 0.
    int AppendCell(int record, int cell);
    // Appends one change decoded from the digits of a vector value.
    int AppendDigits(int record, std::string_view digits);
    // Packs vector digits (most significant first) into `byteCount` zeroed
    // bytes. Digits beyond the bytes are dropped; a short value is extended
    // to `width` bits with x or z when its leftmost digit is x or z (else 0).
    static void PackDigits(std::string_view digits, int width, uint8_t* out, int byteCount);

    // Room for `extra` more entries; the tables grow by what the rest of the
    // file is expected to need, so a load ends with little unused capacity.
    template <typename T>
    void MakeRoom(std::vector<T>& table, size_t extra)
    {
        if (table.capacity() - table.size() < extra)
            Grow(table, extra);
    }
    template <typename T>
    void Grow(std::vector<T>& table, size_t extra);

    // Expected final size of a table over its size now (the reader's file
    // size over its position), between 1 and 2.
    double growthHint_ = 2.0;

    // Two-bit cell of each byte as the first character of a scalar change,
    // -1 for bytes that do not start one.
    static const std::array<int8_t, 256> kScalarCells;
};

inline int SignalDatabase::FindCode(std::string_view code) const
{
    return idBuckets.Find(code, [this](int record) -> std::string_view { return records[record].code; });
}

template <typename Fill>
inline int SignalDatabase::AppendChange(int record, Fill fill)
{
    SignalRecord& r = records[record];
    const size_t oldSize = r.values.size();
    try {
        const int64_t time = TimeIndexForAppend();
        if (time < 0)
            return -1;
        const int n = r.ValueBytes();
        MakeRoom(r.values, n);
        MakeRoom(r.timeIndices, 1);
        r.values.resize(oldSize + n);
        fill(r.values.data() + oldSize, n);
        r.timeIndices.push_back(static_cast<uint32_t>(time));
    } catch (const std::bad_alloc&) {
        r.values.resize(oldSize);
        return -1;
    }
    return 0;
}

inline int SignalDatabase::AppendCell(int record, int cell)
{
    return AppendChange(record, [cell](uint8_t* out, int n) {
        if (n > 0)
            out[0] = static_cast<uint8_t>(cell);
    });
}
