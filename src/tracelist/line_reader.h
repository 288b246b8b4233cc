#pragma once
// Reading a text file line by line, for files a user names: it never blocks
// on a FIFO or a device (only a regular file is read), a line may be of any
// length, and a line whose start shows it is not wanted is passed over
// without being held, so its length costs no memory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LineReader {
public:
    // Lines are judged by `wanted` once their first `probeLength` bytes are
    // read (or the whole line, when it is shorter).
    using Wanted = bool (*)(std::string_view start);
    LineReader(std::size_t probeLength, Wanted wanted);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False unless `path` names a regular file that could be opened.
    bool Open(const std::string& path);

    enum class Status { Line, End, Failed };
    // The next line in `line`, without its line end (LF, or CR LF as files
    // written on Windows have). A line that is not wanted holds only its
    // start. Failed on a read error, or when memory ran out for a wanted
    // line: the file was not read to its end.
    Status Next(std::string& line);

private:
    enum class Fill { Bytes, End, Failed };
    Fill FillBuffer();
    Status TakeLine(std::string& line);

    std::size_t probeLength_;
    Wanted wanted_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};
