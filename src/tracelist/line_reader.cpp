/*
 * Splits a regular file into lines through one fixed buffer, so a line may span many reads. Next
 * needs a successful Open first and otherwise reports Failed; it runs TakeLine, which calls
 * FillBuffer whenever pos_ meets end_. Bytes between the two are read but not yet handed out, and
 * carry over to the next call.
 */
#include "tracelist/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

LineReader::LineReader(std::size_t probeLength, Wanted wanted)
    : probeLength_(probeLength), wanted_(wanted)
{
}

LineReader::~LineReader()
{
    if (fd_ >= 0)
        close(fd_);
}

bool LineReader::Open(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. The type is then checked on what was opened, not on the name.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    buffer_.resize(kBufferSize);
    return true;
}

// Overwrites the buffer from its start, so it may run only once all held bytes are taken. At the
// end of the file both positions become 0, so a further call reads again.
LineReader::Fill LineReader::FillBuffer()
{
    for (;;) {
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fill::Failed;
        pos_ = 0;
        end_ = static_cast<std::size_t>(got);
        return got == 0 ? Fill::End : Fill::Bytes;
    }
}

LineReader::Status LineReader::Next(std::string& line)
{
    if (fd_ < 0)
        return Status::Failed;
    try {
        return TakeLine(line);
    } catch (const std::bad_alloc&) {
        return Status::Failed;
    }
}

LineReader::Status LineReader::TakeLine(std::string& line)
{
    line.clear();
    bool started = false;
    bool judged = false;
    bool keep = true;
    for (;;) {
        if (pos_ == end_) {
            const Fill fill = FillBuffer();
            if (fill == Fill::Failed)
                return Status::Failed;
            if (fill == Fill::End) {
                if (!started)
                    return Status::End;
                break;  // a last line without a line end
            }
        }
        // Tells an empty line from the end of the file: "a\n\n" gives "a", then "", then End.
        started = true;
        const char* begin = buffer_.data() + pos_;
        const auto* lineEnd = static_cast<const char*>(std::memchr(begin, '\n', end_ - pos_));
        const std::size_t length = lineEnd ? static_cast<std::size_t>(lineEnd - begin) : end_ - pos_;
        if (keep)
            line.append(begin, length);
        pos_ += lineEnd ? length + 1 : length;
        // With a probe of 9, "<Net> a\n" is judged at its line end, a longer line once 9 bytes are
        // gathered. After a refusal, later pieces only advance pos_.
        if (!judged && (line.size() >= probeLength_ || lineEnd)) {
            judged = true;
            keep = wanted_(std::string_view(line).substr(0, probeLength_));
            if (!keep)
                line.resize(std::min(line.size(), probeLength_));
        }
        if (lineEnd)
            break;
    }
    // Done on the joined line, since CR and LF may arrive in different reads.
    if (keep && !line.empty() && line.back() == '\r')
        line.pop_back();
    return Status::Line;
}
