// The FST reader. An FST file is told apart from a VCD by its first bytes.
// Opening one checks its header and chain of blocks and builds the hierarchy
// from the hierarchy block; the changes of a net are read only when it is
// first needed, for all the nets asked for together in one pass of FST's
// reference reader over the blocks of changes, and kept from then on.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "database/change_appender.h"
#include "database/fst_file.h"
#include "database/fst_format.h"
#include "database/fst_hierarchy.h"
#include "database/fst_value_pass.h"
#include "database/load_memory_budget.h"
#include "database/signal_database.h"
#include "database/table_growth.h"

namespace {

// Timescale text of a power of ten of seconds, as a VCD's $timescale reads:
// 1, 10 or 100 of s down to fs. Exponents beyond that range are clamped.
std::string TimescaleText(int exponent)
{
    static constexpr const char* kUnits[] = {"fs", "ps", "ns", "us", "ms", "s"};
    if (exponent < -15)
        exponent = -15;
    if (exponent > 2)
        exponent = 2;
    const int unit = exponent >= 0 ? 5 : (exponent + 15) / 3;
    const int digits = exponent - (unit - 5) * 3;
    return std::string(digits == 0 ? "1" : digits == 1 ? "10" : "100") + kUnits[unit];
}

// Scope types that are tasks and functions in VCD terms; every other is a module.
NodeKind ScopeKind(unsigned char type)
{
    switch (type) {
    case kFstTaskScope:
    case kFstFunctionScope:
    case kFstVhdlProcedureScope:
    case kFstVhdlFunctionScope:
        return NodeTask;
    default:
        return NodeModule;
    }
}

enum class ValueKind : unsigned char { Bits, Real, Text };

ValueKind KindOfVar(unsigned char type)
{
    switch (type) {
    case kFstRealVar:
    case kFstRealParameterVar:
    case kFstRealTimeVar:
    case kFstShortRealVar:
        return ValueKind::Real;
    case kFstStringVar:
        return ValueKind::Text;
    default:
        return ValueKind::Bits;
    }
}

// A VCD names a vector "data[7:0]" (its reference and range tokens joined);
// FST keeps the blank between them.
std::string VariableName(std::string_view name)
{
    std::string text(name);
    const size_t range = text.rfind(" [");
    if (range != std::string::npos && text.back() == ']')
        text.erase(range, 1);
    return text;
}

std::string HandleCode(uint32_t handle)
{
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, handle).ptr;
    return std::string(text, end);
}

// Links the hierarchy as the VCD reader does: every node joins the end of its
// scope's list (or the top level), and a scope opened again under the same
// parent with the same kind and name continues the first one.
class HierarchyBuilder {
public:
    explicit HierarchyBuilder(SignalDatabase& db) : db_(db) {}

    int OpenScope(NodeKind kind, std::string name)
    {
        const int parent = open_.empty() ? -1 : open_.back();
        std::string key = std::to_string(parent);
        key += static_cast<char>('0' + kind);
        key += name;
        if (const auto found = scopes_.find(key); found != scopes_.end()) {
            open_.push_back(found->second);
            return 0;
        }
        const int node = NewNode(kind, std::move(name));
        if (node < 0)
            return -1;
        open_.push_back(node);
        scopes_.emplace(std::move(key), node);
        return 0;
    }

    void CloseScope()
    {
        if (!open_.empty())
            open_.pop_back();
    }

    int AddVariable(std::string name, int record)
    {
        const int node = NewNode(NodeVariable, std::move(name));
        if (node >= 0)
            db_.nodes[node].record = record;
        return node;
    }

    size_t depth() const { return open_.size(); }

private:
    int NewNode(NodeKind kind, std::string name)
    {
        const int node = db_.AddNode();
        if (node < 0)
            return -1;
        lastChild_.push_back(-1);
        db_.nodes[node].kind = kind;
        db_.nodes[node].name = std::move(name);
        int& tail = open_.empty() ? topTail_ : lastChild_[open_.back()];
        if (tail >= 0)
            db_.nodes[tail].nextSibling = node;
        else if (!open_.empty())
            db_.nodes[open_.back()].firstChild = node;
        tail = node;
        return node;
    }

    SignalDatabase& db_;
    std::vector<int> open_;       // open scopes, innermost last
    std::vector<int> lastChild_;  // per node: last member of a scope's list
    int topTail_ = -1;
    std::unordered_map<std::string, int> scopes_;  // parent, kind, name -> scope
};

// The changes of an FST file, read a set of nets at a time.
class FstChanges final : public ChangeSource {
public:
    // `name`: the file as messages name it. `unpacked`: the descriptor
    // behind `path` when it is an unpacked copy (closed with the reader),
    // else -1.
    FstChanges(std::string name, std::string path, int unpacked, const FstFileCheck& header)
        : name_(std::move(name)),
          path_(std::move(path)),
          unpacked_(unpacked),
          startTime_(header.startTime),
          endTime_(header.endTime),
          splitTimes_(header.splitTimes)
    {
    }
    ~FstChanges() override
    {
        if (unpacked_ >= 0)
            ::close(unpacked_);
    }
    FstChanges(const FstChanges&) = delete;
    FstChanges& operator=(const FstChanges&) = delete;

    // The unpacked hierarchy block into `db`: 0, or -1 with db.message set.
    int ReadHierarchy(SignalDatabase& db, std::span<const unsigned char> hierarchy, uint64_t maxHandle);

    int ReadChanges(SignalDatabase& db, const std::vector<int>& records) override;
    bool HasChanges(int record) const override { return read_[record] != 0; }

private:
    struct HierarchyPass;
    struct Pass;

    // A pass is read in parts at once, a child process each, up to this
    // many unless the database's load split names the threads. The viewer
    // takes the first part as its child reads it, the others from what they
    // sent meanwhile, so the shorter the first part the sooner the pass
    // ends; past six parts that gained little.
    static constexpr int kMostParts = 6;

    // Where the pass is cut into `threads` parts of about as many blocks
    // each (0: by the cores).
    std::vector<uint64_t> ChooseSplits(int threads) const;

    std::string name_;
    std::string path_;
    int unpacked_;
    uint64_t startTime_;
    uint64_t endTime_;
    std::vector<uint64_t> splitTimes_;
    std::vector<uint32_t> handleOfRecord_;
    std::vector<ValueKind> kindOfRecord_;
    std::vector<uint32_t> digitsOfHandle_;  // bits of a signal's values; 0 for reals and strings
    std::vector<uint8_t> read_;             // per record: its changes are in the database
};

// Builds the nodes and records of the hierarchy block's scopes and variables.
struct FstChanges::HierarchyPass final : FstHierarchyVisitor {
    HierarchyPass(FstChanges& c, SignalDatabase& d) : changes(c), db(d), builder(d) {}

    std::string OpenScope(unsigned char type, std::string_view name) override
    {
        if (builder.depth() >= static_cast<size_t>(SignalDatabase::kMaxScopeDepth))
            return "Scope stack overflow";
        return builder.OpenScope(ScopeKind(type), std::string(name)) == 0 ? std::string() : "Not enough memory";
    }

    std::string CloseScope() override
    {
        builder.CloseScope();
        return {};
    }

    std::string AddVariable(const FstVariable& var) override
    {
        if (var.length > static_cast<uint32_t>(SignalDatabase::kMaxSignalWidth))
            return "Signal too wide";
        // Handles are numbered from 1 in declaration order; an alias names
        // the handle of the variable it shares changes with.
        if (var.handle >= recordOfHandle.size()) {
            recordOfHandle.resize(var.handle + 1, -1);
            changes.digitsOfHandle_.resize(var.handle + 1, 0);
        }
        int& record = recordOfHandle[var.handle];
        if (record < 0) {
            // FST counts a real's bytes; a VCD declares its 64 bits.
            const ValueKind kind = KindOfVar(var.type);
            const uint32_t width = kind == ValueKind::Real ? 64 : var.length;
            record = db.RegisterCode(HandleCode(var.handle), static_cast<int>(width));
            if (record < 0 || (kind != ValueKind::Bits && db.SetTextValued(record) != 0))
                return "Not enough memory";
            changes.handleOfRecord_.push_back(var.handle);
            changes.kindOfRecord_.push_back(kind);
            changes.digitsOfHandle_[var.handle] = kind == ValueKind::Bits ? width : 0;
        }
        if (builder.AddVariable(VariableName(var.name), record) < 0)
            return "Not enough memory";
        return {};
    }

    FstChanges& changes;
    SignalDatabase& db;
    HierarchyBuilder builder;
    std::vector<int> recordOfHandle;
};

int FstChanges::ReadHierarchy(SignalDatabase& db, std::span<const unsigned char> hierarchy, uint64_t maxHandle)
{
    std::string problem;
    try {
        HierarchyPass pass(*this, db);
        problem = WalkFstHierarchy(hierarchy, maxHandle, pass);
    } catch (const std::bad_alloc&) {
        problem = "Not enough memory";
    }
    read_.assign(handleOfRecord_.size(), 0);
    if (!problem.empty()) {
        db.message = problem;
        return -1;
    }
    if (db.progress != nullptr)
        db.progress(100);
    return 0;
}

// Appends the changes of one read to their records as the VCD reader would
// (digits packed, reals and strings kept as text). Most come in chunks, each
// appended at once when it fits within the load's limits and memory, else
// change by change, which stops at the first that does not.
struct FstChanges::Pass final : FstChangeSink {
    // A net of the pass, at its slot in the list of handles read.
    struct Net {
        int record = -1;
        ValueKind kind = ValueKind::Bits;
        size_t valueBytes = 0;  // of a change of bits; 0 for reals, strings and signals of no bits
        // Bits of the last value byte above the width, which a sound value
        // keeps clear.
        unsigned char unusedCells = 0;
        uint64_t lastTime = 0;
        std::string lastReal{};  // as the reader gave it
    };

    Pass(SignalDatabase& database, uint64_t start, uint64_t end)
        : db(database),
          startTime(start),
          endTime(end),
          span(end > start ? (end - start) / 100 + 1 : 0),
          budget(database.loadLimits.memoryBytes),
          growth{2.0, &budget},
          timesBefore(database.times.size())
    {
    }

    void AddNet(int record, ValueKind kind)
    {
        Net net{record, kind};
        if (kind == ValueKind::Bits) {
            const SignalRecord& r = db.records[record];
            net.valueBytes = static_cast<size_t>(r.ValueBytes());
            const int usedCells = r.width % 4;
            net.unusedCells = usedCells == 0 ? 0 : static_cast<unsigned char>(0xff << (2 * usedCells));
        }
        nets.push_back(std::move(net));
    }

    bool Take(const FstChunk& chunk) override
    {
        if (!AppendChunk(chunk))
            return TakeEachOf(chunk);
        if (span != 0 && chunk.times.back() >= nextPercentTime)
            PassedPercent(chunk.times.back());
        return true;
    }

    bool Take(const FstChange& change) override
    {
        Net& net = nets[change.slot];
        if (change.time < net.lastTime)
            return Damaged();
        if (change.restated && Restates(change, net))
            return true;
        net.lastTime = change.time;
        if (static_cast<int64_t>(change.time) != db.currentTime) {
            db.currentTime = static_cast<int64_t>(change.time);
            timeIndex = -1;
        }
        int appended = 0;
        switch (net.kind) {
        case ValueKind::Bits:
            if (!Sound(net, reinterpret_cast<const unsigned char*>(change.value.data()), change.value.size()))
                return Damaged();
            if (timeIndex < 0 && (timeIndex = appender.TimeIndex()) < 0) {
                appended = -1;
                break;
            }
            appended = appender.AppendBytesAt(net.record, static_cast<uint32_t>(timeIndex),
                                              reinterpret_cast<const uint8_t*>(change.value.data()));
            break;
        case ValueKind::Real:
            net.lastReal = change.value;
            appended = appender.AppendText(net.record, SignalDatabase::Written::Real, change.value);
            break;
        case ValueKind::Text:
            appended = appender.AppendText(net.record, SignalDatabase::Written::String, change.value);
            break;
        }
        if (appended != 0) {
            const char* limit = AppendFailureText(appender.failure());
            if (limit != nullptr)
                failure = limit;
            else
                ranOutOfMemory = true;
            return false;
        }
        if (span != 0 && change.time >= nextPercentTime)
            PassedPercent(change.time);
        return true;
    }

    bool Damaged()
    {
        failure = "A block of changes in the FST file is damaged";
        return false;
    }

    // Whether `value` is a packed value of `net`: its byte count, with the
    // cells above its width clear. A signal of no bits keeps nothing of any
    // value.
    static bool Sound(const Net& net, const unsigned char* value, size_t size)
    {
        return net.valueBytes == 0 || (size == net.valueBytes && (value[size - 1] & net.unusedCells) == 0);
    }

    // Appends the whole of `chunk` when it is sound and fits within the
    // limits and the room its tables can be given; false, with nothing
    // appended, when it does not.
    bool AppendChunk(const FstChunk& chunk)
    {
        const bool continues = !db.times.empty() && static_cast<uint64_t>(db.times.back()) == chunk.times.front();
        const size_t newTimes = chunk.times.size() - (continues ? 1 : 0);
        if (static_cast<int64_t>(db.times.size() + newTimes) > db.loadLimits.timeStamps)
            return false;
        const size_t timesBefore = db.times.size();
        const uint32_t first = static_cast<uint32_t>(timesBefore - (continues ? 1 : 0));
        try {
            for (const FstColumn& column : chunk.columns) {
                const Net& net = nets[column.slot];
                const size_t changes = column.timeIndices.size();
                SignalRecord& r = db.records[net.record];
                if (net.kind != ValueKind::Bits || chunk.times[column.timeIndices.front()] < net.lastTime ||
                    !appender.HasRoomFor(r, changes))
                    return false;
                for (size_t i = 0; i < changes; ++i) {
                    if (!Sound(net, column.values + i * net.valueBytes, net.valueBytes))
                        return false;
                }
                if (!growth.MakeRoomForChanges(r, changes, first + column.timeIndices.back()))
                    return false;
            }
            growth.MakeRoom(db.times, newTimes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Within the room just made: nothing below allocates or fails.
        db.times.insert(db.times.end(), chunk.times.begin() + (continues ? 1 : 0), chunk.times.end());
        for (const FstColumn& column : chunk.columns) {
            Net& net = nets[column.slot];
            db.records[net.record].AppendRun(column.timeIndices.data(), first, column.values,
                                             column.timeIndices.size());
            net.lastTime = chunk.times[column.timeIndices.back()];
        }
        db.currentTime = static_cast<int64_t>(chunk.times.back());
        timeIndex = static_cast<int64_t>(db.times.size()) - 1;
        return true;
    }

    // Takes the changes of `chunk` one at a time, in time order, to stop at
    // the first that cannot be appended.
    bool TakeEachOf(const FstChunk& chunk)
    {
        std::vector<size_t> next(chunk.columns.size(), 0);
        for (uint32_t t = 0; t < chunk.times.size(); ++t) {
            for (size_t c = 0; c < chunk.columns.size(); ++c) {
                const FstColumn& column = chunk.columns[c];
                const size_t bytes = nets[column.slot].valueBytes;
                for (; next[c] < column.timeIndices.size() && column.timeIndices[next[c]] == t; ++next[c]) {
                    const std::string_view value(reinterpret_cast<const char*>(column.values) + next[c] * bytes, bytes);
                    if (!Take(FstChange{column.slot, false, chunk.times[t], value}))
                        return false;
                }
            }
        }
        return true;
    }

    // Whether a change the reader restated at the start of a part only
    // repeats what `net` holds: its last value, or none at all, as the
    // reader restates a signal's value before its first change too. Strings
    // are never restated.
    bool Restates(const FstChange& change, const Net& net) const
    {
        const std::string_view value = change.value;
        const SignalRecord& r = db.records[net.record];
        if (r.transitionCount() == 0)
            return net.kind != ValueKind::Text;
        switch (net.kind) {
        case ValueKind::Bits: {
            std::vector<uint8_t> scratch;
            const PackedValue last = r.ValueAt(static_cast<size_t>(r.transitionCount()) - 1, scratch);
            return value.size() == static_cast<size_t>(last.byteCount) &&
                   std::memcmp(value.data(), last.bytes, value.size()) == 0;
        }
        case ValueKind::Real: return value == net.lastReal;
        case ValueKind::Text: return false;
        }
        return false;
    }

    // The pass reached `time`, in a new hundredth of the file's time span:
    // progress, and tables that grow by what the rest of the span is
    // expected to bring (as a VCD's grow by the rest of the file), so that
    // they end near their final size.
    void PassedPercent(uint64_t time)
    {
        const uint64_t percent = (time - startTime) / span;
        if (db.progress != nullptr && static_cast<int>(percent) != lastPercent && percent <= 100)
            db.progress(static_cast<int>(percent));
        lastPercent = static_cast<int>(percent);
        nextPercentTime = startTime + (percent + 1) * span;
        if (time > startTime && endTime > time)
            growth.hint = static_cast<double>(endTime - startTime) / static_cast<double>(time - startTime);
        if (percent >= nextSizingPercent && percent < 100) {
            SizeTables(growth.hint);
            nextSizingPercent *= 2;
        }
    }

    // At a few points early in the pass (4, 8, 16, 32 and 64 hundredths of
    // the span), the tables are sized for what the whole span is expected to
    // bring: growing by steps as they fill would copy each of them several
    // times over, and hold two copies at once. A table keeps what it has
    // when the room cannot be had; its next append tries again.
    void SizeTables(double expected)
    {
        const double factor = std::min(expected, kMostSizing) * kSizingMargin;
        const auto sized = [factor](size_t size) { return static_cast<size_t>(static_cast<double>(size) * factor) + 16; };
        // A guess that would pass the load's memory budget is left out: the
        // tables may never need that much.
        size_t bytes = (sized(db.times.size() - timesBefore) - (db.times.size() - timesBefore)) * sizeof(int64_t);
        // A record's changes so far tell what its later ones take.
        for (const Net& net : nets)
            bytes += static_cast<size_t>(static_cast<double>(db.records[net.record].BytesHeld()) * (factor - 1.0));
        // The last time index the tables are sized for.
        const size_t times = std::min<size_t>(timesBefore + sized(db.times.size() - timesBefore), UINT32_MAX);
        try {
            if (budget.Left() < static_cast<int64_t>(bytes))
                return;
            for (const Net& net : nets) {
                SignalRecord& r = db.records[net.record];
                const size_t changes = static_cast<size_t>(r.transitionCount());
                growth.ReserveChanges(r, sized(changes) - changes, static_cast<uint32_t>(times - 1));
            }
            growth.Reserve(db.times, times);
        } catch (const std::bad_alloc&) {
        }
    }

    static constexpr uint64_t kFirstSizingPercent = 4;
    static constexpr double kMostSizing = 16.0;    // times what a table holds: an early guess is rough
    static constexpr double kSizingMargin = 1.03;  // well within what the end's trim leaves alone

    SignalDatabase& db;
    std::vector<Net> nets;
    uint64_t startTime;
    uint64_t endTime;
    uint64_t span;  // a hundredth of the file's time span
    uint64_t nextPercentTime = 0;
    int lastPercent = -1;
    std::string failure;  // what stopped the pass, but memory
    bool ranOutOfMemory = false;
    LoadMemoryBudget budget;
    TableGrowth growth;
    ChangeAppender appender{db, growth};
    size_t timesBefore;  // the times of earlier passes
    // The index in db.times of db.currentTime, taken once by the first
    // change of bits at that time (a change of text before it at that time
    // pushes the same entry); -1 until then.
    int64_t timeIndex = -1;
    uint64_t nextSizingPercent = kFirstSizingPercent;
};

std::vector<uint64_t> FstChanges::ChooseSplits(int threads) const
{
    const int parts = threads > 0 ? threads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostParts);
    const size_t blocks = splitTimes_.size() + 1;
    std::vector<uint64_t> splits;
    for (size_t k = 1; k < static_cast<size_t>(parts); ++k) {
        const size_t block = k * blocks / static_cast<size_t>(parts);
        if (block > 0 && (splits.empty() || splits.back() < splitTimes_[block - 1]))
            splits.push_back(splitTimes_[block - 1]);
    }
    return splits;
}

int FstChanges::ReadChanges(SignalDatabase& db, const std::vector<int>& records)
{
    const int64_t endTime = db.currentTime;
    Pass pass(db, startTime_, endTime_);
    std::vector<uint32_t> handles;
    for (const int record : records) {
        if (record < 0 || record >= static_cast<int>(read_.size()) || read_[record] != 0)
            continue;
        handles.push_back(handleOfRecord_[record]);
        pass.AddNet(record, kindOfRecord_[record]);
    }
    if (handles.empty())
        return 0;

    const std::string problem =
        ReadFstChanges(path_, handles, digitsOfHandle_, ChooseSplits(db.loadSplit.threads), pass);
    db.currentTime = endTime;
    // What was read stays, even after a failure: reading it again would
    // append the same changes twice. The step summaries are extended once
    // for all of the pass's changes, here, rather than at each.
    for (const Pass::Net& net : pass.nets) {
        read_[net.record] = 1;
        db.records[net.record].SummarizeSteps();
    }
    if (pass.ranOutOfMemory || pass.budget.exhausted()) {
        // Whatever change the pass stopped at, memory is what ran out.
        db.message = "Not enough memory to load " + name_;
        return -1;
    }
    if (!pass.failure.empty() || !problem.empty()) {
        db.message = !pass.failure.empty() ? pass.failure : problem;
        return -1;
    }
    return 0;
}

}  // namespace

int SignalDatabase::LoadFst(const std::string& path)
{
    ClearDatabase();
    cursor.depth = 0;
    message.clear();
    currentTime = 0;

    FstFileCheck check = CheckFstFile(path);
    // A file compressed as a whole is read from an unpacked copy, which the
    // reader keeps open (its name is the descriptor's).
    int unpacked = -1;
    std::string readPath = path;
    if (check.problem.empty() && check.wrapped) {
        unpacked = UnwrapFst(path, check.problem);
        if (unpacked >= 0) {
            readPath = "/proc/self/fd/" + std::to_string(unpacked);
            check = CheckFstFile(readPath);
            if (check.wrapped)
                check.problem = "The compressed FST file is damaged";
        }
    }
    if (!check.problem.empty()) {
        if (unpacked >= 0)
            ::close(unpacked);
        message = check.problem;
        return -1;
    }
    auto changes = std::make_unique<FstChanges>(path, readPath, unpacked, check);
    std::vector<unsigned char> hierarchy;
    const int fd = ::open(readPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        message = "Can't open " + path + " for read";
        return -1;
    }
    message = UnpackFstHierarchy(fd, check.hierarchyType, check.hierarchyOffset, check.hierarchyLength, hierarchy);
    ::close(fd);
    if (!message.empty())
        return -1;

    timescale = TimescaleText(check.timescaleExponent);
    const int result = changes->ReadHierarchy(*this, hierarchy, check.maxHandle);
    currentTime = static_cast<int64_t>(check.endTime);
    changeSource = std::move(changes);
    return result;
}
