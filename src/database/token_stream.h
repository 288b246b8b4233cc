#pragma once
// The VCD reader's tokenizer: reads its input, or one byte range of it, in
// large blocks and splits it in place into tokens separated by runs of tab, space,
// carriage return and line feed. Internal to the reader.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/byte_source.h"
#include "database/mapped_memory.h"
#include "database/signal_database.h"

namespace vcd {

// Blocks read at a time: small enough that a block is parsed while the
// copy of it is still in the core's cache, large enough that the reads
// cost little.
constexpr size_t kBlockBytes = size_t{1} << 20;
// A single token (a name, a code, the digits of one value) may grow the
// buffer up to this size; a longer one is refused rather than exhausting
// memory on a hostile file.
constexpr size_t kMaxBufferBytes = size_t{64} << 20;

constexpr size_t kPadding = 16;

constexpr std::array<bool, 256> MakeSeparators()
{
    std::array<bool, 256> table{};
    table[' '] = table['\t'] = table['\n'] = table['\r'] = true;
    return table;
}
inline constexpr std::array<bool, 256> kSeparator = MakeSeparators();

// Calls `progress` with the percentage of the file that ends at `position`.
inline void ReportProgress(ProgressCallback progress, int64_t position, int64_t fileSize)
{
    if (progress == nullptr || fileSize <= 0)
        return;
    double percent = static_cast<double>(position) / static_cast<double>(fileSize) * 100.0;
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    progress(static_cast<int>(percent));
}

// Where a stream starts and what it does with the ends of lines 999, 1999, ...
struct StreamRange {
    int64_t begin = 0;                  // file offset of the first byte read
    int64_t end = INT64_MAX;            // the stream ends here (or at the end of the file)
    int64_t firstLine = 1;              // number of the line that starts at `begin`
    int64_t quietBeforeLine = 0;        // lines before this one were reported already
    std::vector<int64_t>* progressLog = nullptr;  // collects the positions instead of reporting them
};

// A token is a view into the buffer, valid until the next call (NextKeeping
// keeps one earlier token valid as well). Counts lines and reports progress
// at the end of lines 999, 1999, ... with the byte position after the line.
class TokenStream {
public:
    // A stream may take over the buffer of an earlier one (`reuse`).
    TokenStream(const ByteSource& source, ProgressCallback progress, double* growthHint,
                const StreamRange& range = StreamRange{}, MappedBlock* reuse = nullptr)
        : source_(source), fileSize_(source.size), progress_(progress), growthHint_(growthHint),
          readPos_(range.begin), limit_(range.end), bufferStart_(range.begin), line_(range.firstLine),
          quietBefore_(range.quietBeforeLine), progressLog_(range.progressLog), bomChecked_(range.begin != 0)
    {
        // A short range needs no full block.
        const int64_t length = range.end - range.begin;
        if (length < static_cast<int64_t>(capacity_))
            capacity_ = length < 4096 ? 4096 : static_cast<size_t>(length);
        if (reuse != nullptr && reuse->size() >= capacity_ + kPadding) {
            buffer_ = std::move(*reuse);
            capacity_ = buffer_.size() - kPadding;
        } else {
            buffer_ = MappedBlock(capacity_ + kPadding);
        }
        p_ = end_ = buffer_.get();
        std::memset(end_, ' ', kPadding);
        // Lines 999, 1999, ... : the first of them at or after the first line.
        const int64_t beyond = (range.firstLine + 1) % 1000;
        untilProgress_ = static_cast<int>(beyond == 0 ? 1 : 1000 - beyond + 1);
    }
    TokenStream(TokenStream&&) = default;
    TokenStream& operator=(TokenStream&&) = default;

    [[gnu::always_inline]] bool Next(std::string_view& token) { return Read(token, nullptr, true); }
    // The next token only if it is on the current line.
    bool NextOnLine(std::string_view& token) { return Read(token, nullptr, false); }
    // The next token, keeping `held` (returned earlier) readable: a refill
    // moves it with the rest of the buffer and updates it.
    bool NextKeeping(std::string_view& held, std::string_view& token) { return Read(token, &held, true); }

    // When only blanks are left before the line feed that ends the current
    // line (and they are in the buffer), moves past that line feed.
    bool SkipBlankRestOfLine()
    {
        const char* p = p_;
        while (p != end_ && (*p == ' ' || *p == '\t' || *p == '\r'))
            ++p;
        if (p == end_ || *p != '\n')
            return false;
        p_ = p + 1;
        EndLine();
        return true;
    }

    // The buffer, for a later stream; this one is done.
    MappedBlock TakeBuffer() { return std::move(buffer_); }

    int64_t line() const { return line_; }
    // File offset of a byte of the buffer (of a token, or of the read position).
    int64_t OffsetOf(const char* p) const { return bufferStart_ + (p - buffer_.get()); }
    int64_t offset() const { return OffsetOf(p_); }
    bool readFailed() const { return readFailed_; }
    bool tooLong() const { return tooLong_; }
    bool failed() const { return readFailed_ || tooLong_; }

private:
    [[gnu::always_inline]] bool Read(std::string_view& token, std::string_view* held, bool crossLines)
    {
        // Most tokens follow a single line feed.
        if (*p_ == '\n' && crossLines && !kSeparator[static_cast<unsigned char>(p_[1])]) {
            ++p_;
            EndLine();
        } else if (!SkipSeparators(held, crossLines)) {
            return false;
        }
        const char* start = p_;
        for (;;) {
            p_ = TokenEnd(p_);
            if (p_ != end_ || eof_)
                break;
            const size_t scanned = static_cast<size_t>(p_ - start);
            const char* moved = Refill(start, held);
            if (moved == nullptr)
                return false;
            start = moved;
            p_ = start + scanned;
        }
        token = std::string_view(start, static_cast<size_t>(p_ - start));
        return true;
    }

    // The first separator at or after `p`, sixteen bytes at a time: bytes
    // below '!' are rare inside tokens, and the data ends in a separator
    // followed by the padding.
    static const char* TokenEnd(const char* p)
    {
        for (;;) {
#if defined(__SSE2__)
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // A byte below '!' is one the unsigned max with '!' changes.
            const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8('!')), bytes);
            const unsigned mask = ~static_cast<unsigned>(_mm_movemask_epi8(low)) & 0xFFFF;
            if (mask == 0) {
                p += 16;
                continue;
            }
            p += std::countr_zero(mask);
#else
            uint64_t eight;
            std::memcpy(&eight, p, 8);
            const uint64_t low = (eight - 0x2121212121212121ull) & ~eight & 0x8080808080808080ull;
            if (low == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(low) >> 3;
#endif
            if (kSeparator[static_cast<unsigned char>(*p)])
                return p;
            ++p;  // a control character inside the token
        }
    }

    bool SkipSeparators(std::string_view* held, bool crossLines)
    {
        for (;;) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\r') {
                if (p_ == end_) {
                    if (eof_) {
                        FinishInput();
                        return false;
                    }
                    if (!Refill(p_, held))
                        return false;
                    continue;
                }
                ++p_;
            } else if (c == '\n') {
                if (!crossLines)
                    return false;
                ++p_;
                EndLine();
            } else {
                return true;
            }
        }
    }

    // Moves the bytes from `keep` (or from `held`, which comes earlier) to
    // the start of the buffer, growing it when they fill half of it, and
    // reads the next block after them. Returns where `keep` now is.
    const char* Refill(const char* keep, std::string_view* held)
    {
        if (failed())
            return nullptr;
        const char* from = held != nullptr ? held->data() : keep;
        const size_t keepOffset = static_cast<size_t>(keep - from);
        const size_t kept = static_cast<size_t>(end_ - from);
        bufferStart_ += from - buffer_.get();
        if (kept > capacity_ / 2) {
            if (capacity_ * 2 > kMaxBufferBytes) {
                tooLong_ = true;
                return nullptr;
            }
            MappedBlock bigger(capacity_ * 2 + kPadding);
            std::memcpy(bigger.get(), from, kept);
            buffer_ = std::move(bigger);
            capacity_ *= 2;
        } else {
            std::memmove(buffer_.get(), from, kept);
        }
        char* base = buffer_.get();
        if (held != nullptr)
            *held = std::string_view(base, held->size());

        size_t filled = kept;
        const size_t room = capacity_ - filled;
        const int64_t left = limit_ - readPos_;
        const size_t wanted = left < static_cast<int64_t>(room) ? static_cast<size_t>(left) : room;
        const ssize_t n = wanted > 0 ? source_.Read(base + filled, wanted, readPos_) : 0;
        if (n < 0) {
            readFailed_ = true;
            return nullptr;
        }
        filled += static_cast<size_t>(n);
        readPos_ += n;
        if (n == 0)
            eof_ = true;
        else
            lastByte_ = static_cast<unsigned char>(base[filled - 1]);
        p_ = base + keepOffset;
        end_ = base + filled;
        // Sentinel: every scan stops at the end of the data; the word reads
        // of TokenEnd may look a few bytes further.
        std::memset(end_, ' ', kPadding);
        if (growthHint_ != nullptr && bufferStart_ + static_cast<int64_t>(filled) > 0) {
            const double hint = static_cast<double>(fileSize_) / static_cast<double>(bufferStart_ + filled);
            *growthHint_ = hint > 1 ? hint : 1;
        }
        if (!bomChecked_) {
            bomChecked_ = true;
            if (filled >= 3 && std::memcmp(base, "\xEF\xBB\xBF", 3) == 0)
                p_ += 3;  // UTF-8 byte-order mark
        }
        return base + keepOffset;
    }

    void EndLine()
    {
        if (--untilProgress_ == 0) {
            untilProgress_ = 1000;
            Report(bufferStart_ + (p_ - buffer_.get()));
        }
        ++line_;
    }

    // A last line without a line feed is a line too.
    void FinishInput()
    {
        if (!finished_ && lastByte_ >= 0 && lastByte_ != '\n' && untilProgress_ == 1)
            Report(fileSize_);
        finished_ = true;
    }

    void Report(int64_t position)
    {
        if (line_ < quietBefore_)
            return;
        if (progressLog_ != nullptr)
            progressLog_->push_back(position);
        else
            ReportProgress(progress_, position, fileSize_);
    }

    ByteSource source_;
    int64_t fileSize_;
    ProgressCallback progress_;
    double* growthHint_;  // file size over the bytes read so far
    size_t capacity_ = kBlockBytes;
    MappedBlock buffer_;  // a stream on a worker thread leaves nothing in its heap
    const char* p_;
    char* end_;
    int64_t readPos_;          // file offset of the next read
    int64_t limit_;            // no read goes past this offset
    int64_t bufferStart_;      // file offset of buffer_[0]
    int64_t line_;
    int64_t quietBefore_;
    std::vector<int64_t>* progressLog_;
    int untilProgress_ = 999;
    int lastByte_ = -1;  // none read yet
    bool bomChecked_;
    bool eof_ = false;
    bool finished_ = false;
    bool readFailed_ = false;
    bool tooLong_ = false;
};

}  // namespace vcd
