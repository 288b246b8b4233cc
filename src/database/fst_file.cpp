/*
 * Reads just enough of an FST file to recognise it, to follow its chain of blocks and to undo
 * whole-file compression. Block heads, the header and the times of the change blocks are fetched
 * by positioned reads, so contents such as the hierarchy are stepped over unread. CheckFstFile
 * stops at the first problem. When it reports a wrapped file, UnwrapFst has to run and its result
 * be checked again, since a wrapped file's own check fills in nothing but that flag.
 */
#include "database/fst_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>

#include "database/fst_format.h"

namespace {

// The header block's length field: the header is a fixed-size record.
constexpr uint64_t kHeaderLength = 329;
constexpr int kBlockHead = 9;  // type byte and length

// Where the header block keeps what the viewer uses (from the file's start).
constexpr int kStartTimeAt = 9;
constexpr int kEndTimeAt = 17;
constexpr int kMaxHandleAt = 57;
constexpr int kTimescaleAt = 73;

class ReadOnlyFile {
public:
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. Anything but a regular
    // file leaves the size at -1, which callers must test.
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat status {};
        if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode))
            size_ = status.st_size;
    }
    ~ReadOnlyFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // -1 when it is not a regular file that could be opened.
    int64_t size() const { return size_; }

    // A short read counts as failure, so a true result means `out` is filled completely. pread
    // leaves the descriptor's position alone.
    bool Read(int64_t offset, unsigned char* out, size_t size) const
    {
        return ::pread(fd_, out, size, offset) == static_cast<ssize_t>(size);
    }

    // Type and length of the block at `offset`; false when the file ends first.
    bool BlockAt(int64_t offset, unsigned char& type, uint64_t& length) const
    {
        unsigned char head[kBlockHead];
        if (!Read(offset, head, sizeof head))
            return false;
        type = head[0];
        length = FstBigEndian64(head + 1);
        return true;
    }

private:
    int fd_;
    int64_t size_ = -1;
};

// The begin and end times of the blocks of changes, one block after another.
struct BlockTimes {
    bool ascending = true;
    bool any = false;
    uint64_t lastBegin = 0;
    uint64_t lastEnd = 0;

    // The block of `length` at `offset`: its begin time joins `splitTimes`
    // when a pass may be cut there.
    void Add(const ReadOnlyFile& file, int64_t offset, uint64_t length, std::vector<uint64_t>& splitTimes)
    {
        unsigned char bytes[16];
        // The length counts its own 8 bytes, so a block needs at least 24 to hold both times.
        if (length < 8 + sizeof bytes || !file.Read(offset + kBlockHead, bytes, sizeof bytes)) {
            ascending = false;
            return;
        }
        const uint64_t begin = FstBigEndian64(bytes);
        const uint64_t end = FstBigEndian64(bytes + 8);
        // After a block of times 0 to 100, one of 100 to 200 adds 100 as a split, while one of 90
        // to 200 overlaps and ends `ascending` for good. The first block adds nothing, as there is
        // nothing before it to cut off. A block that begins and ends at one time adds no split but
        // is still remembered for the next comparison.
        if (end < begin || (any && (begin <= lastBegin || begin < lastEnd)))
            ascending = false;
        else if (any && end > begin)
            splitTimes.push_back(begin);
        any = true;
        lastBegin = begin;
        lastEnd = end;
    }
};

std::string AtByte(const char* what, int64_t offset)
{
    return std::string(what) + " at byte " + std::to_string(offset);
}

}  // namespace

// Shifting byte by byte gives the same result on any host byte order: six zero bytes, then 0x01
// and 0x49, give 329.
uint64_t FstBigEndian64(const unsigned char* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

bool IsFstFile(const std::string& path)
{
    const ReadOnlyFile file(path);
    unsigned char type = 0;
    uint64_t length = 0;
    // The size test also refuses the -1 of a file that could not be opened.
    if (file.size() < kBlockHead || !file.BlockAt(0, type, length))
        return false;
    return (type == kFstHeaderBlock && length == kHeaderLength) || (type == kFstWrappedFile && length >= 8);
}

FstFileCheck CheckFstFile(const std::string& path)
{
    FstFileCheck check;
    const ReadOnlyFile file(path);
    const int64_t size = file.size();
    if (size < 0) {
        check.problem = "Can't open " + path + " for read";
        return check;
    }
    BlockTimes times;
    int64_t offset = 0;
    // The length check below keeps `offset` from passing `size`, so the loop ends exactly at the
    // file's end.
    while (offset < size) {
        unsigned char type = 0;
        uint64_t length = 0;
        if (!file.BlockAt(offset, type, length)) {
            check.problem = AtByte("The FST file is cut short in a block", offset);
            return check;
        }
        // A wrapped head counts only at the start; further on, its type is refused as unknown.
        if (offset == 0 && type == kFstWrappedFile) {
            check.wrapped = true;
            return check;
        }
        if (offset == 0) {
            // The header's length includes the length field but not the type byte, hence the extra
            // one. The offsets of its fields count from that type byte.
            unsigned char header[1 + kHeaderLength];
            if (type != kFstHeaderBlock || length != kHeaderLength) {
                check.problem = "The file does not begin with an FST header";
                return check;
            }
            if (!file.Read(0, header, sizeof header)) {
                check.problem = AtByte("The FST file is cut short in a block", 0);
                return check;
            }
            check.startTime = FstBigEndian64(header + kStartTimeAt);
            check.endTime = FstBigEndian64(header + kEndTimeAt);
            check.maxHandle = FstBigEndian64(header + kMaxHandleAt);
            // The exponent is a signed byte: 0xf7 is -9, that is, nanoseconds.
            check.timescaleExponent = static_cast<signed char>(header[kTimescaleAt]);
        }
        // This must come before the test for unknown types, which 255 would also meet and so get
        // the wrong message.
        if (type == kFstUnfinishedBlock) {
            check.problem = AtByte("The FST file is still being written: a block is unfinished", offset);
            return check;
        }
        if (type > kFstChangesAlias2Block) {
            check.problem = AtByte(("Unknown FST block type " + std::to_string(type)).c_str(), offset);
            return check;
        }
        // A length under 8 could not even count itself. The upper bound is what remains after the
        // type byte: at offset 330 of a 1000-byte file, 669. Comparing with the remainder avoids
        // adding an unchecked 64-bit length to the offset.
        if (length < 8 || length > static_cast<uint64_t>(size - offset - 1)) {
            check.problem = AtByte("The FST file is cut short in a block", offset);
            return check;
        }
        if (type == kFstChangesBlock || type == kFstChangesAliasBlock || type == kFstChangesAlias2Block)
            times.Add(file, offset, length, check.splitTimes);
        if (type == kFstHierarchyGzipBlock || type == kFstHierarchyLz4Block || type == kFstHierarchyLz4TwiceBlock) {
            check.hierarchyType = type;
            check.hierarchyOffset = offset + 1;
            check.hierarchyLength = length;
        }
        offset += 1 + static_cast<int64_t>(length);
    }
    // One block out of order drops every split, including those found before it.
    if (!times.ascending)
        check.splitTimes.clear();
    // Type 0 can stand for "none" because it is the header's type, never a hierarchy's.
    if (check.hierarchyType == 0)
        check.problem = "The FST file has no hierarchy block: it may be cut short";
    return check;
}

int UnwrapFst(const std::string& path, std::string& problem)
{
    // The gzip stream starts after the type byte, the length and the
    // unpacked size.
    constexpr off_t kStreamAt = 1 + 8 + 8;
    // No more than gzip can expand what the file holds.
    constexpr int64_t kMaxRatio = 1100;
    const ReadOnlyFile file(path);
    // zlib takes over the descriptor it is given, so it gets one of its own, apart from the one
    // `file` closes.
    const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.size() < kStreamAt || in < 0 || ::lseek(in, kStreamAt, SEEK_SET) != kStreamAt) {
        if (in >= 0)
            ::close(in);
        problem = "Can't open " + path + " for read";
        return -1;
    }
    // Decompression starts at the descriptor's current position, so the seek above must come
    // first.
    gzFile stream = gzdopen(in, "rb");
    const char* tmp = std::getenv("TMPDIR");
    // O_TMPFILE makes a file without a name in that directory, so no error path has to delete
    // anything.
    const int out = ::open(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (stream == nullptr || out < 0) {
        // gzclose also closes `in`; only when no stream was made is `in` still to be closed here.
        if (stream != nullptr)
            gzclose(stream);
        else
            ::close(in);
        if (out >= 0)
            ::close(out);
        problem = "Can't unpack the compressed FST file: no room for a temporary file";
        return -1;
    }
    // Bounds the disk space a damaged or absurdly expanding stream can take: a file of 1,000,000
    // bytes may unpack to 1,100,000,000.
    const int64_t limit = kMaxRatio * file.size();
    int64_t written = 0;
    bool sound = true;
    unsigned char buffer[1 << 16];
    while (sound) {
        const int n = gzread(stream, buffer, sizeof buffer);
        if (n <= 0) {
            // gzread returns 0 at the end of the data and a negative number on an error.
            sound = n == 0;
            break;
        }
        written += n;
        // The limit is tested before the write, so the chunk that passes it is not stored. A
        // partial write, as on a full disk, ends the loop as well.
        sound = written <= limit && ::write(out, buffer, static_cast<size_t>(n)) == n;
    }
    gzclose(stream);
    if (!sound || written == 0) {
        ::close(out);
        problem = "The compressed FST file is damaged";
        return -1;
    }
    // The descriptor's position is left at the end of the data. LoadFst opens the file anew
    // through /proc/self/fd, which starts at 0.
    return out;
}
