// The FST reader. An FST file is told apart from a VCD by its first bytes.
// Opening one checks its chain of blocks, then builds the hierarchy through
// FST's reference reader (fstapi); the changes of a net are read only when it
// is first needed, for all the nets asked for together in one pass over the
// blocks of changes, and kept from then on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORLIN_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORLIN_LEAK_CHECKER 1
#endif
#if defined(QUORLIN_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

#include "database/fst_file.h"
#include "database/fst_hierarchy.h"
#include "database/signal_database.h"
#include "fstapi.h"

namespace {

// Where QuorlinFstReaderAbort returns to: the innermost CallReader.
thread_local std::jmp_buf* t_readerGaveUp = nullptr;

// Runs `call`, a call into the reference reader; false when the reader gave
// up on the file, which it does by calling exit(). `call` must hold no object
// that needs destroying: the reader's frames are left with a longjmp. What
// the reader allocated before giving up stays allocated.
template <typename Call>
bool CallReader(Call call)
{
    std::jmp_buf here;
    std::jmp_buf* const outer = t_readerGaveUp;
    t_readerGaveUp = &here;
#if defined(QUORLIN_LEAK_CHECKER)
    __lsan_disable();
#endif
    const bool completed = setjmp(here) == 0;
    if (completed)
        call();
#if defined(QUORLIN_LEAK_CHECKER)
    __lsan_enable();
#endif
    t_readerGaveUp = outer;
    return completed;
}

}  // namespace

// The reference reader's exit(), renamed at its build (cmake/FstApi.cmake).
extern "C" [[noreturn]] void QuorlinFstReaderAbort(int status)
{
    if (t_readerGaveUp != nullptr)
        std::longjmp(*t_readerGaveUp, 1);
    std::exit(status);
}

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
    case FST_ST_VCD_TASK:
    case FST_ST_VCD_FUNCTION:
    case FST_ST_VHDL_PROCEDURE:
    case FST_ST_VHDL_FUNCTION:
        return NodeTask;
    default:
        return NodeModule;
    }
}

enum class ValueKind : unsigned char { Bits, Real, Text };

ValueKind KindOfVar(unsigned char type)
{
    switch (type) {
    case FST_VT_VCD_REAL:
    case FST_VT_VCD_REAL_PARAMETER:
    case FST_VT_VCD_REALTIME:
    case FST_VT_SV_SHORTREAL:
        return ValueKind::Real;
    case FST_VT_GEN_STRING:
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

std::string HandleCode(fstHandle handle)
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

// The changes of an open FST file, read a set of nets at a time.
class FstChanges final : public ChangeSource {
public:
    explicit FstChanges(void* reader) : reader_(reader) {}
    ~FstChanges() override
    {
        CallReader([this] { fstReaderClose(reader_); });
    }
    FstChanges(const FstChanges&) = delete;
    FstChanges& operator=(const FstChanges&) = delete;

    // The unpacked hierarchy block into `db`: 0, or -1 with db.message set.
    int ReadHierarchy(SignalDatabase& db, std::span<const unsigned char> hierarchy);

    int ReadChanges(SignalDatabase& db, const std::vector<int>& records) override;
    bool HasChanges(int record) const override { return read_[record] != 0; }

private:
    struct HierarchyPass;
    struct Pass;
    static void OnValue(void* pass, uint64_t time, fstHandle handle, const unsigned char* value);
    static void OnText(void* pass, uint64_t time, fstHandle handle, const unsigned char* value, uint32_t length);

    void* reader_;
    std::vector<fstHandle> handleOfRecord_;
    std::vector<ValueKind> kindOfRecord_;
    std::vector<uint8_t> read_;  // per record: its changes are in the database
    // Set once the reader gave up on the file: its state is not to be trusted.
    std::string broken_;
};

// Builds the nodes and records of the hierarchy block's scopes and variables.
struct FstChanges::HierarchyPass final : FstHierarchyVisitor {
    HierarchyPass(FstChanges& c, SignalDatabase& d, uint64_t maxHandle)
        : changes(c), db(d), builder(d), recordOfHandle(static_cast<size_t>(maxHandle) + 1, -1)
    {
    }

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
        // An alias names the handle of the variable it shares changes with.
        int& record = recordOfHandle[var.handle];
        if (record < 0) {
            // FST counts a real's bytes; a VCD declares its 64 bits.
            const ValueKind kind = KindOfVar(var.type);
            const uint32_t width = kind == ValueKind::Real ? 64 : var.length;
            record = db.RegisterCode(HandleCode(var.handle), static_cast<int>(width));
            if (record < 0)
                return "Not enough memory";
            changes.handleOfRecord_.push_back(var.handle);
            changes.kindOfRecord_.push_back(kind);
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

int FstChanges::ReadHierarchy(SignalDatabase& db, std::span<const unsigned char> hierarchy)
{
    std::string problem;
    try {
        HierarchyPass pass(*this, db, fstReaderGetMaxHandle(reader_));
        problem = WalkFstHierarchy(hierarchy, fstReaderGetMaxHandle(reader_), pass);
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

struct FstChanges::Pass {
    SignalDatabase& db;
    const std::vector<int>& recordOfHandle;  // -1 for handles not read in this pass
    const std::vector<ValueKind>& kinds;
    uint64_t startTime;
    uint64_t span;
    int lastPercent = -1;
    bool failed = false;
    std::string text{};  // the change in the VCD's words, for DecodeChange

    // Called from the reference reader's C frames: nothing may be thrown
    // through them.
    void Take(uint64_t time, fstHandle handle, const char* value, size_t length) noexcept
    {
        if (failed || handle >= recordOfHandle.size() || recordOfHandle[handle] < 0)
            return;
        try {
            Append(time, handle, value, length);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }

    void Append(uint64_t time, fstHandle handle, const char* value, size_t length)
    {
        const int record = recordOfHandle[handle];
        switch (kinds[record]) {
        case ValueKind::Bits: text.assign(1, 'b'); break;
        case ValueKind::Real: text.assign(1, 'r'); break;
        case ValueKind::Text: text.assign(1, 's'); break;
        }
        text.append(value, length);
        db.currentTime = static_cast<int64_t>(time);
        if (db.DecodeChange(text, db.records[record].code) != 0)
            failed = true;
        if (db.progress != nullptr && span != 0) {
            const int percent = static_cast<int>((time - startTime) / span);
            if (percent != lastPercent && percent >= 0 && percent <= 100)
                db.progress(percent);
            lastPercent = percent;
        }
    }
};

void FstChanges::OnValue(void* pass, uint64_t time, fstHandle handle, const unsigned char* value)
{
    auto& p = *static_cast<Pass*>(pass);
    const char* text = reinterpret_cast<const char*>(value);
    const bool bits = handle < p.recordOfHandle.size() && p.recordOfHandle[handle] >= 0 &&
                      p.kinds[p.recordOfHandle[handle]] == ValueKind::Bits;
    const size_t width = bits ? static_cast<size_t>(p.db.records[p.recordOfHandle[handle]].width) : SIZE_MAX;
    p.Take(time, handle, text, strnlen(text, width));
}

void FstChanges::OnText(void* pass, uint64_t time, fstHandle handle, const unsigned char* value, uint32_t length)
{
    static_cast<Pass*>(pass)->Take(time, handle, reinterpret_cast<const char*>(value), length);
}

int FstChanges::ReadChanges(SignalDatabase& db, const std::vector<int>& records)
{
    if (!broken_.empty()) {
        db.message = broken_;
        return -1;
    }
    std::vector<int> recordOfHandle;
    try {
        recordOfHandle.assign(static_cast<size_t>(fstReaderGetMaxHandle(reader_)) + 1, -1);
    } catch (const std::bad_alloc&) {
        db.message = "Not enough memory";
        return -1;
    }
    bool any = false;
    fstReaderClrFacProcessMaskAll(reader_);
    for (const int record : records) {
        if (record < 0 || record >= static_cast<int>(read_.size()) || read_[record] != 0)
            continue;
        const fstHandle handle = handleOfRecord_[record];
        recordOfHandle[handle] = record;
        fstReaderSetFacProcessMask(reader_, handle);
        any = true;
    }
    if (!any)
        return 0;

    const int64_t endTime = db.currentTime;
    const uint64_t start = fstReaderGetStartTime(reader_);
    const uint64_t end = fstReaderGetEndTime(reader_);
    Pass pass{db, recordOfHandle, kindOfRecord_, start, end > start ? (end - start) / 100 + 1 : 0};
    int iterated = 0;
    const bool completed = CallReader([&] {
        fstReaderSetUnlimitedTimeRange(reader_);
        iterated = fstReaderIterBlocks2(reader_, OnValue, OnText, &pass, nullptr);
    });
    db.currentTime = endTime;
    // What was read stays, even after a failure: reading it again would
    // append the same changes twice.
    for (size_t handle = 0; handle < recordOfHandle.size(); ++handle) {
        if (recordOfHandle[handle] >= 0)
            read_[recordOfHandle[handle]] = 1;
    }
    if (!completed) {
        broken_ = "A block of changes in the FST file is damaged";
        db.message = broken_;
        return -1;
    }
    if (iterated == 0) {
        db.message = "The FST file's changes can't be read";
        return -1;
    }
    if (pass.failed) {
        db.message = "Not enough memory";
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

    const FstFileCheck check = CheckFstFile(path);
    if (!check.problem.empty()) {
        message = check.problem;
        return -1;
    }
    std::vector<unsigned char> hierarchy;
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            message = "Can't open " + path + " for read";
            return -1;
        }
        message = UnpackFstHierarchy(fd, check.hierarchyType, check.hierarchyOffset, check.hierarchyLength, hierarchy);
        ::close(fd);
        if (!message.empty())
            return -1;
    }
    void* reader = nullptr;
    if (!CallReader([&] { reader = fstReaderOpen(path.c_str()); }) || reader == nullptr) {
        message = "The FST header or its blocks are damaged";
        return -1;
    }
    auto changes = std::make_unique<FstChanges>(reader);
    timescale = TimescaleText(fstReaderGetTimescale(reader));
    const int result = changes->ReadHierarchy(*this, hierarchy);
    currentTime = static_cast<int64_t>(fstReaderGetEndTime(reader));
    changeSource = std::move(changes);
    return result;
}
