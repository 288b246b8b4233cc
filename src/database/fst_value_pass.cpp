#include "database/fst_value_pass.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "database/packed_value.h"
#include "database/value_digits.h"
#include "fstapi.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define QUORLIN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORLIN_SANITIZED 1
#endif
#if defined(QUORLIN_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

// The reference reader's exit(), renamed at its build (cmake/FstApi.cmake):
// it only ever runs in the child, which ends here without the parent's
// exit handlers.
extern "C" [[noreturn]] void QuorlinFstReaderAbort(int status)
{
    ::_exit(status == 0 ? 1 : status);
}

namespace {

// Exit codes of the child besides 0.
constexpr int kCannotOpen = 3;
constexpr int kCannotWrite = 4;
constexpr int kSanitizerStopped = 5;
constexpr int kDamagedBlock = 6;

#if defined(QUORLIN_SANITIZED)
// In an instrumented build the sanitizers catch the reference reader's
// faults in the child; the child then ends as a crashed reader would,
// without the parent's own handlers (a fuzzer's, say) taking it for theirs.
void EndChildAfterFault()
{
    ::_exit(kSanitizerStopped);
}

// Room the child's address space has beyond what it holds when it starts:
// far more than the reader needs for a block of a sound file, and less than
// a fuzzer's usual limit on one allocation (2 GiB).
constexpr uint64_t kChildAddressSpaceRoom = uint64_t{1} << 30;

// Caps the child's address space, so that an allocation a damaged file asks
// for fails in the sanitizer's allocator (which ends the child through
// EndChildAfterFault) before a fuzzer's malloc hook, inherited from the
// parent, takes it for an out-of-memory of its own and writes the input out.
void CapChildAddressSpace()
{
    char text[64] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        ::close(fd);
    if (n <= 0)
        return;
    const uint64_t pages = std::strtoull(text, nullptr, 10);
    const uint64_t held = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const rlimit cap{held + kChildAddressSpaceRoom, held + kChildAddressSpaceRoom};
    ::setrlimit(RLIMIT_AS, &cap);
}
#endif

// The child ends on a fault as a crashed reader does, by the signal: the
// handlers it inherits (a fuzzer's, which would write the input out as a
// finding of its own) are dropped.
void PrepareChild()
{
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        ::signal(fault, SIG_DFL);
#if defined(QUORLIN_SANITIZED)
    __sanitizer_set_death_callback(EndChildAfterFault);
    CapChildAddressSpace();
#endif
}

// A child that sends nothing for this long is taken to be stuck in a loop.
constexpr int kSilenceMilliseconds = 120'000;

// What the child sends, as a run of records that each begin with a varint
// head:
// - kChunk: changes of signals of bits, as an FstChunk. Its length in bytes
//   (so that the viewer reads it once, when it is whole); the count of its
//   times, the first time and each next one's step (at least 1); the count
//   of its columns; for each column its slot, its count of changes, the
//   first change's time index and each next one's step (0 or more), then the
//   changes' packed values.
// - kTimeStep or kTimeAt: the time of the single changes that follow, as
//   its step from the last such time, or the time itself when not later.
// - Any other head: a single change of signal handles[head - kFirstSlot],
//   followed by its packed value bytes, or for a real or string by a varint
//   length and that many bytes.
// Most heads, steps and bit values fit a byte each, so a change of one bit
// costs about two bytes.
constexpr uint64_t kChunk = 0;
constexpr uint64_t kTimeStep = 1;
constexpr uint64_t kTimeAt = 2;
constexpr uint64_t kFirstSlot = 3;
constexpr size_t kMaxVarintBytes = 10;
// The changes of a chunk, at most; it ends sooner once its values pass
// kChunkValueBytes (a change of a wide signal may pass that alone). Each of
// its columns costs the viewer a few look-ups, and a pass over hundreds of
// nets has as many columns in a chunk.
constexpr size_t kMostChunkChanges = 1 << 15;
constexpr size_t kChunkValueBytes = size_t{1} << 18;

void AppendVarint(std::vector<unsigned char>& out, uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<unsigned char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<unsigned char>(value));
}

// Bytes of the value of a signal of `digits` bits; -1 for a value of its own
// length (`digits` 0: a real or string).
int ValueBytesOf(uint32_t digits)
{
    return digits == 0 ? -1 : PackedByteCount(static_cast<int>(digits));
}

class PipeWriter {
public:
    // `restateTime`: the time the reader restates the signals' values at
    // (a later part's first block begins there), else UINT64_MAX.
    PipeWriter(int fd, const std::vector<uint32_t>& handles, const std::vector<uint32_t>& digits,
               uint64_t restateTime)
        : fd_(fd), columns_(handles.size()), seen_(handles.size(), 0), restateTime_(restateTime)
    {
        for (size_t slot = 0; slot < handles.size(); ++slot) {
            const uint32_t handle = handles[slot];
            if (handle >= slotOfHandle_.size())
                slotOfHandle_.resize(handle + 1, 0);
            slotOfHandle_[handle] = static_cast<uint32_t>(slot + kFirstSlot);
            digits_.resize(slotOfHandle_.size(), 0);
            digits_[handle] = handle < digits.size() ? digits[handle] : 0;
        }
        chunkTimes_.reserve(kMostChunkChanges);
    }

    static void OnValue(void* self, uint64_t time, fstHandle handle, const unsigned char* value)
    {
        auto& writer = *static_cast<PipeWriter*>(self);
        const uint32_t digits = writer.DigitsOf(handle);
        const char* text = reinterpret_cast<const char*>(value);
        if (digits == 0) {
            writer.PutSingle(time, handle, value, std::strlen(text));
            return;
        }
        // The child packs the digits as the database keeps them, which is
        // fewer bytes through the pipe and less work for the viewer.
        if (digits == 1) {
            // Most are 0 or 1, whose cell is the digit's low bit.
            uint8_t cell = static_cast<uint8_t>(text[0] & 1);
            if (text[0] != '0' && text[0] != '1') {
                cell = 0;
                vcd::PackDigits(std::string_view(text, text[0] != 0 ? 1 : 0), 1, &cell, 1);
            }
            writer.PutBits(time, handle, &cell, 1);
            return;
        }
        const size_t length = strnlen(text, digits);
        const int bytes = PackedByteCount(static_cast<int>(digits));
        if (writer.packed_.size() < static_cast<size_t>(bytes))
            writer.packed_.resize(static_cast<size_t>(bytes));
        std::memset(writer.packed_.data(), 0, static_cast<size_t>(bytes));
        vcd::PackDigits(std::string_view(text, length), static_cast<int>(digits), writer.packed_.data(), bytes);
        writer.PutBits(time, handle, writer.packed_.data(), static_cast<size_t>(bytes));
    }

    static void OnText(void* self, uint64_t time, fstHandle handle, const unsigned char* value, uint32_t length)
    {
        auto& writer = *static_cast<PipeWriter*>(self);
        writer.DigitsOf(handle);
        writer.PutSingle(time, handle, value, length);
    }

    // Sends all that is kept.
    void Finish()
    {
        PutChunk();
        Flush();
    }

private:
    // The changes of one signal in the chunk being gathered.
    struct Column {
        std::vector<uint32_t> timeIndices;
        std::vector<unsigned char> values;
    };

    // The bit count of a signal asked for; the reader handing on any other
    // signal has read a damaged block.
    uint32_t DigitsOf(fstHandle handle) const
    {
        if (handle >= slotOfHandle_.size() || slotOfHandle_[handle] == 0)
            ::_exit(kDamagedBlock);
        return digits_[handle];
    }

    // A change of bits joins the chunk, unless it is a value the reader
    // restates, which the viewer weighs by itself.
    void PutBits(uint64_t time, fstHandle handle, const unsigned char* value, size_t length)
    {
        const uint32_t slot = slotOfHandle_[handle] - kFirstSlot;
        if (time == restateTime_ && seen_[slot] == 0) {
            PutSingle(time, handle, value, length);
            return;
        }
        seen_[slot] = 1;
        if (chunkTimes_.empty() || chunkTimes_.back() != time) {
            // A chunk's times ascend; a damaged block's need not.
            if (!chunkTimes_.empty() && time < chunkTimes_.back())
                PutChunk();
            chunkTimes_.push_back(time);
        }
        Column& column = columns_[slot];
        if (column.timeIndices.empty())
            active_.push_back(slot);
        column.timeIndices.push_back(static_cast<uint32_t>(chunkTimes_.size() - 1));
        if (length == 1)
            column.values.push_back(value[0]);
        else
            column.values.insert(column.values.end(), value, value + length);
        chunkValueBytes_ += length;
        if (++chunkChanges_ == kMostChunkChanges || chunkValueBytes_ >= kChunkValueBytes)
            PutChunk();
    }

    // A change sent by itself, after the chunk gathered so far.
    void PutSingle(uint64_t time, fstHandle handle, const unsigned char* value, size_t length)
    {
        seen_[slotOfHandle_[handle] - kFirstSlot] = 1;
        PutChunk();
        if (time != time_ || !timeSent_) {
            if (timeSent_ && time > time_) {
                Varint(kTimeStep);
                Varint(time - time_);
            } else {
                Varint(kTimeAt);
                Varint(time);
            }
            time_ = time;
            timeSent_ = true;
        }
        Varint(slotOfHandle_[handle]);
        if (digits_[handle] == 0)
            Varint(length);
        Append(value, length);
    }

    void PutChunk()
    {
        if (chunkTimes_.empty())
            return;
        chunk_.clear();
        AppendVarint(chunk_, chunkTimes_.size());
        AppendVarint(chunk_, chunkTimes_[0]);
        for (size_t i = 1; i < chunkTimes_.size(); ++i)
            AppendVarint(chunk_, chunkTimes_[i] - chunkTimes_[i - 1]);
        AppendVarint(chunk_, active_.size());
        for (const uint32_t slot : active_) {
            Column& column = columns_[slot];
            AppendVarint(chunk_, slot);
            AppendVarint(chunk_, column.timeIndices.size());
            uint32_t last = 0;
            for (const uint32_t index : column.timeIndices) {
                AppendVarint(chunk_, index - last);
                last = index;
            }
            chunk_.insert(chunk_.end(), column.values.begin(), column.values.end());
            column.timeIndices.clear();
            column.values.clear();
        }
        Varint(kChunk);
        Varint(chunk_.size());
        Append(chunk_.data(), chunk_.size());
        active_.clear();
        chunkTimes_.clear();
        chunkChanges_ = 0;
        chunkValueBytes_ = 0;
    }

    void Flush()
    {
        const unsigned char* p = buffer_;
        while (used_ > 0) {
            const ssize_t n = ::write(fd_, p, used_);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(kCannotWrite);
            p += n;
            used_ -= static_cast<size_t>(n);
        }
    }

    void Varint(uint64_t value)
    {
        if (sizeof buffer_ - used_ < kMaxVarintBytes)
            Flush();
        while (value >= 0x80) {
            buffer_[used_++] = static_cast<unsigned char>(value | 0x80);
            value >>= 7;
        }
        buffer_[used_++] = static_cast<unsigned char>(value);
    }

    void Append(const unsigned char* bytes, size_t size)
    {
        if (size <= sizeof buffer_ - used_) {
            std::memcpy(buffer_ + used_, bytes, size);
            used_ += size;
            return;
        }
        while (size > 0) {
            if (used_ == sizeof buffer_)
                Flush();
            const size_t n = std::min(size, sizeof buffer_ - used_);
            std::memcpy(buffer_ + used_, bytes, n);
            used_ += n;
            bytes += n;
            size -= n;
        }
    }

    int fd_;
    std::vector<uint32_t> slotOfHandle_;  // kFirstSlot + the handle's place in the list asked for; 0 if not asked
    std::vector<uint32_t> digits_;        // per handle, as ReadFstChanges takes them
    unsigned char buffer_[1 << 16];
    size_t used_ = 0;
    uint64_t time_ = 0;  // of the last single change sent
    bool timeSent_ = false;
    std::vector<uint8_t> packed_;  // the value being sent, packed
    // The chunk being gathered: its times, its columns by slot, and the
    // slots that have changes in it, in the order of their first.
    std::vector<uint64_t> chunkTimes_;
    std::vector<Column> columns_;
    std::vector<uint32_t> active_;
    std::vector<unsigned char> chunk_;  // the chunk as sent
    size_t chunkChanges_ = 0;
    size_t chunkValueBytes_ = 0;
    std::vector<uint8_t> seen_;  // per slot: it had a change in this part
    uint64_t restateTime_;
};

// Times [first, last] of one part of the pass: the reader reads the blocks
// of changes that overlap them.
struct PartTimes {
    uint64_t first = 0;
    uint64_t last = UINT64_MAX;
};

// Closes every descriptor the child inherits but the standard three and
// `keep` (ascending): the parent's files, sockets and other parts' pipes, and
// in instrumented builds the pipes to the sanitizers' symbolizer, which a
// child reporting a fault would otherwise share with the parent and garble.
void CloseInherited(std::initializer_list<int> keep)
{
    unsigned from = 3;
    for (const int fd : keep) {
        if (static_cast<unsigned>(fd) > from)
            ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
        from = static_cast<unsigned>(fd) + 1;
    }
    ::close_range(from, ~0u, 0);
}

[[noreturn]] void RunReader(const std::string& path, const std::vector<uint32_t>& handles,
                            const std::vector<uint32_t>& digits, PartTimes part, int out)
{
    // The reader opens the file by a name of this descriptor, which the
    // closing keeps (`path` may itself name a descriptor that goes).
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0)
        ::_exit(kCannotOpen);
    CloseInherited({std::min(out, file), std::max(out, file)});
    void* reader = fstReaderOpen(("/proc/self/fd/" + std::to_string(file)).c_str());
    if (reader == nullptr)
        ::_exit(kCannotOpen);
    fstReaderClrFacProcessMaskAll(reader);
    for (const uint32_t handle : handles)
        fstReaderSetFacProcessMask(reader, handle);
    if (part.first == 0 && part.last == UINT64_MAX)
        fstReaderSetUnlimitedTimeRange(reader);
    else
        fstReaderSetLimitTimeRange(reader, part.first, part.last);
    // A later part's first block begins one before the part's times.
    static PipeWriter writer(out, handles, digits, part.first > 0 ? part.first - 1 : UINT64_MAX);
    const int iterated = fstReaderIterBlocks2(reader, PipeWriter::OnValue, PipeWriter::OnText, &writer, nullptr);
    writer.Finish();
    ::_exit(iterated != 0 ? 0 : kCannotOpen);
}

// Reads changes from the child's pipe into one buffer and hands them on
// where they lie; a record cut by a read moves to the buffer's front, and
// the next read continues it.
class PipeReader {
public:
    PipeReader(const std::vector<uint32_t>& handles, const std::vector<uint32_t>& digits, FstChangeSink& sink)
        : partOfLast_(handles.size(), 0), sink_(sink), buffer_(1 << 20)
    {
        for (const uint32_t handle : handles)
            valueBytes_.push_back(ValueBytesOf(handle < digits.size() ? digits[handle] : 0));
        times_.reserve(kMostChunkChanges);
        timeIndices_.reserve(kMostChunkChanges);
    }

    // The changes that follow are part `part` (from 0) of the pass, which
    // begins at `begins`; false when the part before ended inside a record.
    bool BeginPart(uint32_t part, uint64_t begins)
    {
        part_ = part;
        partBegins_ = begins;
        time_ = 0;
        return kept_ == 0;
    }

    // Room for the next read, after what is kept. The buffer grows only as
    // a kept record fills it (a value may be longer than the buffer), so a
    // damaged length costs no more than the bytes that really come.
    unsigned char* Room(size_t& size)
    {
        if (buffer_.size() - kept_ < kMinimumRead)
            buffer_.resize(buffer_.size() * 2);
        size = buffer_.size() - kept_;
        return buffer_.data() + kept_;
    }

    // Hands on the whole records of what is kept and the `size` bytes just
    // read into Room(); false when a record is malformed or the sink said
    // stop.
    bool Take(size_t size)
    {
        const unsigned char* data = buffer_.data();
        const size_t end = kept_ + size;
        size_t at = 0;
        Read read = Read::Whole;
        while (at < end) {
            size_t next = at;
            uint64_t head = 0;
            uint64_t number = 0;
            if ((read = Varint(data, end, next, head)) != Read::Whole)
                break;
            if (head == kChunk) {
                uint64_t length = 0;
                if ((read = Varint(data, end, next, length)) != Read::Whole || end - next < length)
                    break;
                size_t chunkEnd = next;
                if (ReadChunk(data, next + length, chunkEnd) != Read::Whole || chunkEnd != next + length ||
                    !HandOnChunk())
                    return false;
                at = chunkEnd;
                continue;
            }
            if (head == kTimeStep || head == kTimeAt) {
                if ((read = Varint(data, end, next, number)) != Read::Whole)
                    break;
                time_ = head == kTimeStep ? time_ + number : number;
                at = next;
                continue;
            }
            if (head - kFirstSlot >= valueBytes_.size())
                return false;
            const uint32_t slot = static_cast<uint32_t>(head - kFirstSlot);
            uint64_t length = static_cast<uint64_t>(valueBytes_[slot]);
            if (valueBytes_[slot] < 0 && (read = Varint(data, end, next, length)) != Read::Whole)
                break;
            if (end - next < length)
                break;
            const std::string_view value(reinterpret_cast<const char*>(data + next), length);
            const bool restated = part_ > 0 && partOfLast_[slot] != part_ && time_ == partBegins_;
            partOfLast_[slot] = part_;
            if (!sink_.Take(FstChange{slot, restated, time_, value}))
                return false;
            at = next + length;
        }
        if (read == Read::Malformed)
            return false;
        kept_ = end - at;
        std::memmove(buffer_.data(), data + at, kept_);
        return true;
    }

    bool Empty() const { return kept_ == 0; }

private:
    static constexpr size_t kMinimumRead = 1 << 16;

    enum class Read { Whole, Cut, Malformed };

    // The varint at `at` into `value`: Cut when the bytes end first,
    // Malformed when it runs past ten bytes.
    static Read Varint(const unsigned char* data, size_t end, size_t& at, uint64_t& value)
    {
        // Most are a byte.
        if (at < end && data[at] < 0x80) {
            value = data[at++];
            return Read::Whole;
        }
        value = 0;
        for (size_t n = 0; n < kMaxVarintBytes; ++n) {
            if (at == end)
                return Read::Cut;
            const unsigned char b = data[at++];
            value |= static_cast<uint64_t>(b & 0x7f) << (7 * n);
            if ((b & 0x80) == 0)
                return Read::Whole;
        }
        return Read::Malformed;
    }

    // The chunk at `at`, which ends at `end`, into times_, timeIndices_ and
    // columns_; anything but Whole when it breaks the chunk's rules.
    Read ReadChunk(const unsigned char* data, size_t end, size_t& at)
    {
        uint64_t count = 0;
        uint64_t number = 0;
        Read read = Read::Whole;
        if ((read = Varint(data, end, at, count)) != Read::Whole)
            return read;
        if (count == 0 || count > kMostChunkChanges)
            return Read::Malformed;
        times_.clear();
        for (uint64_t i = 0; i < count; ++i) {
            if ((read = Varint(data, end, at, number)) != Read::Whole)
                return read;
            if (i == 0) {
                times_.push_back(number);
                continue;
            }
            if (number == 0 || number > UINT64_MAX - times_.back())
                return Read::Malformed;
            times_.push_back(times_.back() + number);
        }
        uint64_t columnCount = 0;
        if ((read = Varint(data, end, at, columnCount)) != Read::Whole)
            return read;
        if (columnCount == 0 || columnCount > valueBytes_.size())
            return Read::Malformed;
        timeIndices_.clear();
        columns_.clear();
        for (uint64_t c = 0; c < columnCount; ++c) {
            uint64_t slot = 0;
            uint64_t changes = 0;
            if ((read = Varint(data, end, at, slot)) != Read::Whole)
                return read;
            if (slot >= valueBytes_.size() || valueBytes_[slot] <= 0)
                return Read::Malformed;
            if ((read = Varint(data, end, at, changes)) != Read::Whole)
                return read;
            if (changes == 0 || changes > kMostChunkChanges - timeIndices_.size())
                return Read::Malformed;
            uint64_t index = 0;
            for (uint64_t i = 0; i < changes; ++i) {
                if ((read = Varint(data, end, at, number)) != Read::Whole)
                    return read;
                if (number >= count - index)
                    return Read::Malformed;
                index += number;
                timeIndices_.push_back(static_cast<uint32_t>(index));
            }
            const uint64_t bytes = changes * static_cast<uint64_t>(valueBytes_[slot]);
            if (end - at < bytes)
                return Read::Cut;
            columns_.push_back(FstColumn{static_cast<uint32_t>(slot),
                                         std::span<const uint32_t>(timeIndices_).last(changes), data + at});
            at += bytes;
        }
        return Read::Whole;
    }

    bool HandOnChunk()
    {
        for (const FstColumn& column : columns_)
            partOfLast_[column.slot] = part_;
        return sink_.Take(FstChunk{times_, columns_});
    }

    std::vector<int> valueBytes_;       // per slot, ValueBytesOf its handle's digits
    std::vector<uint32_t> partOfLast_;  // per slot, the part of its last change
    uint32_t part_ = 0;
    uint64_t partBegins_ = 0;
    FstChangeSink& sink_;
    std::vector<unsigned char> buffer_;
    size_t kept_ = 0;    // bytes at the buffer's front: the start of a record cut by a read
    uint64_t time_ = 0;  // of the single changes that follow
    // The chunk read last (its columns' values lie in the buffer).
    std::vector<uint64_t> times_;
    std::vector<uint32_t> timeIndices_;
    std::vector<FstColumn> columns_;
};

constexpr size_t kWaitingChunk = 1 << 20;
// What a later part may have waiting: past it, its child waits on its full
// pipe, so a pass over many nets holds no more than this beyond its tables.
// 12 MiB keeps the child busy while the viewer takes the parts before as
// well as more would, and holds little of the later part in the viewer.
constexpr size_t kMostWaitingChunks = 12;

struct Unmap {
    void operator()(unsigned char* bytes) const { ::munmap(bytes, kWaitingChunk); }
};

// What a later part sent, in a mapping of its own: freed, it goes back to
// the system at once, where the heap would keep it until the pass ends,
// adding the parts' waiting to the peak the tables reach at the end.
struct WaitingChunk {
    std::unique_ptr<unsigned char, Unmap> bytes;
    size_t size = 0;
};

// A child reading one part of the pass, and what it sent that waits for
// the parts before it.
struct PartChild {
    pid_t pid = -1;
    int fd = -1;  // the pipe's end to read; -1 once it ended
    std::vector<WaitingChunk> waiting;
    size_t handedOn = 0;  // chunks of `waiting` handed on (and freed)
};

// Starts a child reading `part`; false when the system refuses.
bool StartChild(const std::string& path, const std::vector<uint32_t>& handles, const std::vector<uint32_t>& digits,
                PartTimes part, PartChild& child)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    // A pipe larger than the default 64 KiB lets both sides work at once
    // instead of taking turns; where the system refuses, the default does.
    ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 1 << 20);
    child.pid = ::fork();
    if (child.pid < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return false;
    }
    if (child.pid == 0) {
        PrepareChild();
        ::close(pipeEnds[0]);
        RunReader(path, handles, digits, part, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    child.fd = pipeEnds[0];
    return true;
}

// Reads what `child` has sent into the end of its waiting chunks; false once
// its pipe ended.
bool ReadWaiting(PartChild& child)
{
    if (child.waiting.empty() || child.waiting.back().size == kWaitingChunk) {
        void* bytes = ::mmap(nullptr, kWaitingChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bytes == MAP_FAILED)
            throw std::bad_alloc();
        child.waiting.push_back(WaitingChunk{std::unique_ptr<unsigned char, Unmap>(static_cast<unsigned char*>(bytes))});
    }
    WaitingChunk& chunk = child.waiting.back();
    ssize_t n = 0;
    do {
        n = ::read(child.fd, chunk.bytes.get() + chunk.size, kWaitingChunk - chunk.size);
    } while (n < 0 && errno == EINTR);
    chunk.size += static_cast<size_t>(n > 0 ? n : 0);
    return n > 0;
}

}  // namespace

std::string ReadFstChanges(const std::string& path, const std::vector<uint32_t>& handles,
                           const std::vector<uint32_t>& digits, const std::vector<uint64_t>& splits,
                           FstChangeSink& sink)
{
    const std::string damaged = "A block of changes in the FST file is damaged";
    // Part k reads the blocks from the one beginning at splits[k - 1]: its
    // times start one past that time, since the block before ends at it, and
    // the part before stops one short of it.
    std::vector<PartChild> children(splits.size() + 1);
    bool started = true;
    for (size_t k = 0; k < children.size() && started; ++k) {
        PartTimes part;
        if (k > 0)
            part.first = splits[k - 1] + 1;
        if (k < splits.size())
            part.last = splits[k] - 1;
        started = StartChild(path, handles, digits, part, children[k]);
    }

    PipeReader reader(handles, digits, sink);
    bool streamSound = started;
    bool stuck = false;
    size_t current = 0;  // the part being handed on; the later ones wait
    std::vector<pollfd> ready;
    while (streamSound && current < children.size()) {
        PartChild& part = children[current];
        try {
            // What waited is handed on, through the reader's buffer.
            for (; part.handedOn < part.waiting.size() && streamSound; ++part.handedOn) {
                WaitingChunk& chunk = part.waiting[part.handedOn];
                for (size_t at = 0; at < chunk.size && streamSound;) {
                    size_t room = 0;
                    unsigned char* into = reader.Room(room);
                    const size_t n = std::min(room, chunk.size - at);
                    std::memcpy(into, chunk.bytes.get() + at, n);
                    at += n;
                    streamSound = reader.Take(n);
                }
                chunk = WaitingChunk{};
            }
            if (!streamSound)
                break;
            if (part.fd < 0) {
                if (++current < children.size())
                    streamSound = reader.BeginPart(static_cast<uint32_t>(current), splits[current - 1]);
                continue;
            }
            ready.clear();
            for (size_t k = current; k < children.size(); ++k) {
                const PartChild& child = children[k];
                if (child.fd >= 0 && (k == current || child.waiting.size() < kMostWaitingChunks))
                    ready.push_back(pollfd{child.fd, POLLIN, 0});
            }
            const int polled = ::poll(ready.data(), ready.size(), kSilenceMilliseconds);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled == 0) {
                stuck = true;
                break;
            }
            for (const pollfd& one : ready) {
                if (one.revents == 0)
                    continue;
                PartChild& child = *std::find_if(children.begin() + static_cast<std::ptrdiff_t>(current),
                                                 children.end(), [&one](const PartChild& c) { return c.fd == one.fd; });
                bool open = true;
                if (&child == &part) {
                    size_t room = 0;
                    unsigned char* into = reader.Room(room);
                    const ssize_t n = ::read(part.fd, into, room);
                    if (n < 0 && errno == EINTR)
                        continue;
                    open = n > 0;
                    if (open)
                        streamSound = reader.Take(static_cast<size_t>(n));
                } else {
                    open = ReadWaiting(child);
                }
                if (!open) {
                    ::close(child.fd);
                    child.fd = -1;
                }
            }
        } catch (const std::bad_alloc&) {
            streamSound = false;
        }
    }
    if (streamSound && !stuck && !reader.Empty())
        streamSound = false;

    std::string problem;
    for (PartChild& child : children) {
        if (child.fd >= 0)
            ::close(child.fd);
        if (child.pid <= 0)
            continue;
        if (stuck || !streamSound)
            ::kill(child.pid, SIGKILL);
        int status = 0;
        while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (problem.empty() && !stuck && streamSound && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            problem = WIFEXITED(status) && WEXITSTATUS(status) == kCannotOpen ? "The FST file's changes can't be read"
                                                                              : damaged;
    }
    if (!started)
        return "Can't start reading the FST file's changes";
    if (stuck)
        return "Reading the FST file's changes got stuck: the file is damaged";
    if (!streamSound)
        return damaged;
    return problem;
}
