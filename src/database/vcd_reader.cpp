// The VCD reader: one pass over the file (or bytes in memory) in large
// blocks, split into tokens in place, driven through the header states; the
// dump's tokens go through its grammar to the database. A large dump goes to
// the threaded reader (parallel_dump.h) from its first full line on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "database/byte_source.h"
#include "database/dump_appender.h"
#include "database/dump_grammar.h"
#include "database/fst_file.h"
#include "database/load_memory_budget.h"
#include "database/load_threads.h"
#include "database/parallel_dump.h"
#include "database/signal_database.h"
#include "database/table_growth.h"
#include "database/token_stream.h"
#include "database/vcd_words.h"

namespace {

using vcd::LeadingInteger;
using vcd::TokenStream;

enum class VarValues { None, Bits, Text };

// What values a variable type holds: text for reals and strings, bits for
// every other type of IEEE 1364, SystemVerilog, VHDL writers and extended
// VCD; None for a word that is no type.
VarValues ValuesOfType(std::string_view word)
{
    static constexpr std::string_view kTextTypes[] = {"real", "realtime", "shortreal", "real_parameter", "string"};
    static constexpr std::string_view kBitTypes[] = {
        "wire", "reg", "event", "integer", "parameter", "supply0", "supply1", "time", "tri",
        "triand", "trior", "trireg", "tri0", "tri1", "wand", "wor", "logic", "bit", "byte",
        "shortint", "int", "longint", "enum", "port", "sparray", "in", "out", "inout", "buffer", "linkage"};
    for (const std::string_view type : kTextTypes) {
        if (word == type)
            return VarValues::Text;
    }
    for (const std::string_view type : kBitTypes) {
        if (word == type)
            return VarValues::Bits;
    }
    return VarValues::None;
}

// Any scope type word opens a scope: tasks and functions are tasks, every
// other word (module, begin, vhdl_architecture, unknown, ...) a module.
int ScopeKind(std::string_view word)
{
    return word == "task" || word == "function" ? NodeTask : NodeModule;
}

// The size field of a $var: its leading integer, or for the range form of
// extended VCD ([7:0]) the number of bits between the two bounds.
int64_t VarSize(std::string_view token)
{
    int64_t size = 0;
    if (!token.starts_with('[')) {
        LeadingInteger(token, size);
        return size;
    }
    int64_t msb = 0;
    int64_t lsb = 0;
    const size_t colon = token.find(':');
    if (!LeadingInteger(token.substr(1), msb))
        return 0;
    if (colon == std::string_view::npos || !LeadingInteger(token.substr(colon + 1), lsb))
        return 1;
    const int64_t span = msb > lsb ? msb - lsb : lsb - msb;
    return span < SignalDatabase::kMaxSignalWidth ? span + 1 : SignalDatabase::kMaxSignalWidth + 1;
}

struct Loader {
    enum State {
        ExpectKeyword,
        SkipToEnd,
        ExpectVarType,
        ExpectVarWidth,
        ExpectVarCode,
        ExpectVarName,
        ExpectScopeType,
        ExpectScopeName,
        ExpectDefinitionsEnd,
        ExpectDumpStart,
        InDump,
        ExpectTimescale,
    };

    Loader(SignalDatabase& database, const vcd::ByteSource& input)
        : db(database), source(input), budget(database.loadLimits.memoryBytes), growth{2.0, &budget},
          dump(database, TokenStream(input, database.progress, &growth.hint), vcd::DumpAppender(database, growth),
               false, true),
          tokens(dump.tokens()), appender(dump.sink())
    {
    }

    // 0 at the end of the file, -1 on the first failure (message set). A
    // failure of the file itself ends the token stream; the caller checks it.
    int Run()
    {
        std::string_view token;
        while (tokens.Next(token)) {
            if (!Take(token))
                return -1;
            if (state == InDump)
                return RunDump();
        }
        return 0;
    }

    bool Take(std::string_view token)
    {
        switch (state) {
        case ExpectKeyword:
            if (token == "$var") {
                state = ExpectVarType;
            } else if (token == "$scope") {
                state = ExpectScopeType;
            } else if (token == "$upscope") {
                if (!CloseScope())
                    return false;
                state = SkipToEnd;
            } else if (token == "$timescale") {
                state = ExpectTimescale;
            } else if (token == "$enddefinitions") {
                state = ExpectDefinitionsEnd;
            } else {
                state = SkipToEnd;
            }
            return true;
        case SkipToEnd:
            if (token == "$end")
                state = ExpectKeyword;
            return true;
        case ExpectVarType:
            pendingValues = ValuesOfType(token);
            if (pendingValues == VarValues::None)
                return FailOnLine("Expecting wire, reg or real after $var") == 0;
            state = ExpectVarWidth;
            return true;
        case ExpectVarWidth: {
            const int64_t size = VarSize(token);
            if (size > SignalDatabase::kMaxSignalWidth)
                return FailOnLine("Signal too wide") == 0;
            pendingSize = size > 0 ? static_cast<int>(size) : 0;
            state = ExpectVarCode;
            return true;
        }
        case ExpectVarCode:
            pendingCode = token;
            state = ExpectVarName;
            return true;
        case ExpectVarName:
            return TakeVarName(token);
        case ExpectScopeType:
            scopeKind = ScopeKind(token);
            state = ExpectScopeName;
            return token != "$end" || Take(token);  // no type and no name
        case ExpectScopeName:
            // A scope without a name ends at once; the next token is the next declaration's.
            state = token == "$end" ? ExpectKeyword : SkipToEnd;
            return OpenScope(token == "$end" ? std::string_view() : token);
        case ExpectDefinitionsEnd:
            if (token == "$end") {
                state = ExpectDumpStart;
                appender.StartStaging();
            }
            return true;
        case ExpectDumpStart:
        case InDump:
            return TakeDumpToken(token);
        case ExpectTimescale:
            return TakeTimescale(token);
        }
        return true;
    }

    // The word after the name is the bit range, or a keyword that closes the
    // declaration. It may stand on a later line; there only $end closes it,
    // and another keyword is read as the start of the next section.
    bool TakeVarName(std::string_view token)
    {
        pendingName = token;
        const int64_t nameLine = tokens.line();
        std::string_view next;
        state = ExpectKeyword;
        const bool hasNext = tokens.Next(next);
        if (tokens.failed())
            return true;
        const bool sameLine = tokens.line() == nameLine;
        if (hasNext && next[0] != '$') {
            pendingName += next;
            state = SkipToEnd;
        }
        if (!AddVariable())
            return false;
        if (hasNext && next[0] == '$' && !sameLine && next != "$end")
            return Take(next);
        return true;
    }

    // Only a value on the same line belongs to the timescale: a value on a
    // line of its own is read alone and the rest skipped up to $end.
    bool TakeTimescale(std::string_view token)
    {
        db.timescale = token;
        std::string_view next;
        if (!tokens.NextOnLine(next)) {
            state = SkipToEnd;
        } else if (next == "$end") {
            state = ExpectKeyword;
        } else {
            db.timescale += next;
            state = SkipToEnd;
        }
        return true;
    }

    // The dump, from the first token after `$enddefinitions $end` to the end.
    int RunDump()
    {
        std::string_view token;
        const int threads = SplitThreads();
        if (threads >= 2) {
            // Finish the current line here: the threads start at a line.
            while (!tokens.SkipBlankRestOfLine()) {
                if (!tokens.Next(token))
                    return 0;
                if (!TakeDumpToken(token))
                    return -1;
            }
            if (!appender.FlushStaged()) {
                appender.Fail("Can't load transition", tokens.line());
                return -1;
            }
            vcd::DumpResume resume;
            const int result = vcd::ParallelDump(db, source, growth, threads)
                                   .Run(tokens.offset(), tokens.line(), db.loadSplit.chunkBytes, resume);
            if (result != 1)
                return result;
            vcd::StreamRange range;
            range.begin = resume.offset;
            range.firstLine = resume.line;
            range.quietBeforeLine = resume.quietBeforeLine;
            tokens = TokenStream(source, db.progress, &growth.hint, range);
        }
        if (!dump.Run())
            return -1;
        // The budget measures the process after every few megabytes its
        // tables grow by; a load that held less growth than that is measured
        // once here.
        growth.CheckBudget();
        return 0;
    }

    // Threads for the rest of the dump: 0 when it is read here.
    int SplitThreads()
    {
        const LoadSplit& split = db.loadSplit;
        const int64_t dumpBytes = source.size - tokens.offset();
        if (split.threads == 1 || dumpBytes < split.minDumpBytes)
            return 0;
        const int threads = split.threads > 1 ? split.threads
                                              : ChooseLoadThreads(static_cast<int>(std::thread::hardware_concurrency()),
                                                                  dumpBytes, split.chunkBytes, budget.Left());
        return threads >= 2 ? threads : 0;
    }

    [[gnu::always_inline]] bool TakeDumpToken(std::string_view token)
    {
        const bool taken = dump.Take(token);
        if (!dump.opening())
            state = InDump;
        return taken;
    }

    bool OpenScope(std::string_view name)
    {
        if (stack.size() >= static_cast<size_t>(SignalDatabase::kMaxScopeDepth))
            return FailOnLine("Scope stack overflow") == 0;
        const int parent = stack.empty() ? -1 : stack.back();
        std::string key = std::to_string(parent);
        key += static_cast<char>('0' + scopeKind);
        key += name;
        if (const auto found = scopeByKey.find(key); found != scopeByKey.end()) {
            // Reopening continues the scope: its new nodes join its list.
            const int scope = found->second;
            stack.push_back(scope);
            previousNode = lastChild[scope] >= 0 ? lastChild[scope] : scope;
            justOpened = lastChild[scope] < 0;
            return true;
        }
        const int node = NewNode();
        if (node < 0)
            return false;
        HierNode& n = db.nodes[node];
        n.kind = static_cast<NodeKind>(scopeKind);
        n.name = name;
        Link(node);
        stack.push_back(node);
        previousNode = node;
        justOpened = true;
        scopeByKey.emplace(std::move(key), node);
        return true;
    }

    bool AddVariable()
    {
        const size_t recordCapacity = db.records.capacity();
        const int node = NewNode();
        if (node < 0)
            return false;
        const size_t recordsBefore = db.records.size();
        const int record = db.RegisterCode(pendingCode, pendingSize);
        if (record < 0)
            return FailNoMemory();
        // A code declared again keeps what its first declaration made it.
        if (db.records.size() > recordsBefore && pendingValues == VarValues::Text && db.SetTextValued(record) != 0)
            return FailNoMemory();
        HierNode& n = db.nodes[node];
        n.kind = NodeVariable;
        n.record = record;
        n.name = pendingName;
        Link(node);
        previousNode = node;
        justOpened = false;
        growth.Grew((db.records.capacity() - recordCapacity) * sizeof(SignalRecord) + pendingName.size() +
                    pendingCode.size());
        return true;
    }

    bool CloseScope()
    {
        if (stack.empty())
            return FailOnLine("Scope stack underflow") == 0;
        stack.pop_back();
        // The scope just closed, unless it was reopened: then the list goes
        // on from its real last member.
        previousNode = stack.empty() ? topTail : lastChild[stack.back()];
        justOpened = false;
        return true;
    }

    int NewNode()
    {
        const size_t capacity = db.nodes.capacity();
        const int node = db.AddNode();
        if (node < 0) {
            FailNoMemory();
            return -1;
        }
        lastChild.push_back(-1);
        growth.Grew((db.nodes.capacity() - capacity) * (sizeof(HierNode) + sizeof(int)));
        return node;
    }

    // The first node after a scope opens its list, every other node follows
    // the node declared or the scope closed just before it.
    void Link(int node)
    {
        if (previousNode >= 0) {
            if (justOpened)
                db.nodes[previousNode].firstChild = node;
            else
                db.nodes[previousNode].nextSibling = node;
        }
        if (stack.empty())
            topTail = node;
        else
            lastChild[stack.back()] = node;
    }

    int FailOnLine(const char* what)
    {
        db.message = vcd::LineMessage(what, tokens.line());
        return -1;
    }

    bool FailNoMemory()
    {
        growth.RanOut();
        return false;
    }

    SignalDatabase& db;
    vcd::ByteSource source;
    LoadMemoryBudget budget;
    TableGrowth growth;
    vcd::DumpGrammar<vcd::DumpAppender> dump;
    TokenStream& tokens;          // the dump's, which the header is read from too
    vcd::DumpAppender& appender;  // the dump's sink
    State state = ExpectKeyword;
    std::vector<int> stack;      // open scopes, innermost last
    std::vector<int> lastChild;  // per node: last member of a scope's list
    int topTail = -1;            // last node of the top level
    std::unordered_map<std::string, int> scopeByKey;  // parent, kind, name -> scope
    int previousNode = -1;
    bool justOpened = false;
    int scopeKind = NodeModule;
    int pendingSize = 0;
    VarValues pendingValues = VarValues::Bits;
    std::string pendingCode;
    std::string pendingName;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Tables grow ahead of need; a loaded file keeps only what it fills. Tables
// close to their size stay as they are, which saves copying most of them.
template <typename Table>
void Trim(Table& table)
{
    if (table.capacity() - table.size() > table.size() / 16 + 16)
        table.shrink_to_fit();
}

// The readers append changes without extending the step summaries, which
// would visit each record's summary again and again; each is made at once
// here, from a record's whole list, whatever the load came to.
void SummarizeSteps(SignalDatabase& db)
{
    for (SignalRecord& record : db.records)
        record.SummarizeSteps();
}

void TrimTables(SignalDatabase& db)
{
    db.nodes.shrink_to_fit();
    for (SignalRecord& record : db.records) {
        record.Trim();
        record.steps.ShrinkToFit();
    }
    db.records.shrink_to_fit();
    Trim(db.times);
    for (TextColumn& column : db.texts) {
        column.bytes.shrink_to_fit();
        Trim(column.ends);
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Reads the whole of `source` into `db`, which is cleared. `name` is the
// path that messages give (empty for bytes in memory).
int LoadFrom(SignalDatabase& db, const vcd::ByteSource& source, const std::string& name)
{
    int result;
    bool outOfMemory = false;
    std::unique_ptr<Loader> loader;
#if defined(__GLIBC__)
    // The load's budget counts what it adds to the process's resident
    // memory: memory freed before it (the database just cleared) goes back
    // first, or the load could reuse it uncounted.
    malloc_trim(0);
#endif
    try {
        loader = std::make_unique<Loader>(db, source);
        result = loader->Run();
        if (!loader->appender.FlushStaged() && result == 0) {
            loader->appender.Fail("Can't load transition", loader->tokens.line());
            result = -1;
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
        result = -1;
    }
    if (loader != nullptr && loader->budget.exhausted())
        outOfMemory = true;
    if (loader != nullptr && loader->tokens.readFailed()) {
        db.message = "Can't open " + name + " for read";
        result = -1;
    } else if (outOfMemory) {
        // Whatever line the load stopped at is fine; memory is what ran out.
        db.message = name.empty() ? "Not enough memory" : "Not enough memory to load " + name;
        result = -1;
    } else if (loader != nullptr && loader->tokens.tooLong()) {
        loader->FailOnLine("Token too long");
        result = -1;
    }
    loader.reset();
    SummarizeSteps(db);
    TrimTables(db);
    return result == 0 ? 0 : -1;
}

void ClearForLoad(SignalDatabase& db)
{
    db.ClearDatabase();
    db.cursor.depth = 0;
    db.message.clear();
    // A file without declarations leaves no nodes, so ClearDatabase would
    // keep its last time for the next file.
    db.currentTime = 0;
}

}  // namespace

int SignalDatabase::LoadVcd(const std::string& path)
{
    // An FST dump is told by its content, whatever the file is called.
    if (IsFstFile(path))
        return LoadFst(path);
    ClearForLoad(*this);
    // Opened without blocking: opening a named pipe waits for a writer, and
    // only a regular file is a dump.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat before {};
    if (file.get() < 0 || ::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) ||
        ::fcntl(file.get(), F_SETFL, 0) != 0) {
        message = "Can't open " + path + " for read";
        return -1;
    }
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::atomic<bool> shortRead{false};
    const int result = LoadFrom(
        *this, vcd::ByteSource{file.get(), nullptr, static_cast<int64_t>(before.st_size), &shortRead}, path);

    // A simulation run again over the dump while it loads leaves a mix of
    // two files, whatever the reader made of it.
    struct stat after {};
    const bool changed = shortRead || ::fstat(file.get(), &after) != 0 || after.st_size != before.st_size ||
                         after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                         after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
    if (changed) {
        message = "File " + path + " changed while loading";
        return -1;
    }
    return result;
}

int SignalDatabase::LoadVcdBytes(std::string_view bytes)
{
    ClearForLoad(*this);
    // An empty view may have no address; the source needs one.
    const char* data = bytes.empty() ? "" : bytes.data();
    return LoadFrom(*this, vcd::ByteSource{-1, data, static_cast<int64_t>(bytes.size())}, {});
}
