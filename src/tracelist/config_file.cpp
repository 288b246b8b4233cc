#include "tracelist/config_file.h"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "database/signal_database.h"
#include "tracelist/file_replace.h"
#include "tracelist/net_lookup.h"
#include "tracelist/trace_list.h"

namespace {

constexpr std::string_view kFirstLine = "Quorlin Config File\n";
constexpr std::string_view kCommentTag = "<Comment>";

// Row tags in the order they are tried. The text of a row starts one
// character after its tag: that character (a blank when we wrote the file)
// is skipped without being looked at.
struct RowTag {
    std::string_view tag;
    bool comment;
    DisplayFormat format;
};
constexpr RowTag kRowTags[] = {
    {"<Net>", false, DisplayFormat::Hex},
    {"<NetD>", false, DisplayFormat::Signed},
    {"<NetU>", false, DisplayFormat::Unsigned},
    {"<NetB>", false, DisplayFormat::Binary},
    {kCommentTag, true, DisplayFormat::Hex},
};

std::string_view NetTag(DisplayFormat format)
{
    switch (format) {
    case DisplayFormat::Unsigned:
        return "<NetU>";
    case DisplayFormat::Signed:
        return "<NetD>";
    case DisplayFormat::Binary:
        return "<NetB>";
    case DisplayFormat::Hex:
        break;
    }
    return "<Net>";
}

std::string ConfigText(const TraceList& traces)
{
    std::string text(kFirstLine);
    for (const TraceEntry& row : traces.Entries()) {
        if (row.kind == TraceKind::Comment) {
            text += kCommentTag;
            text += ' ';
        } else {
            text += NetTag(row.format);
            text += ' ';
            text += row.scopePath;
            text += '.';
        }
        text += row.name;
        text += '\n';
    }
    return text;
}

// Reads one line of any length from `file` into `buffer` (reused between
// calls) and returns it without its line end (LF, or CR LF as files written
// on Windows have); nothing at the end of the file or on a read error.
std::optional<std::string_view> NextLine(std::FILE* file, char*& buffer, std::size_t& capacity)
{
    const ssize_t length = getline(&buffer, &capacity, file);
    if (length < 0)
        return std::nullopt;
    std::string_view line(buffer, static_cast<std::size_t>(length));
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// Adds the rows of one line to `rows`. Returns the dotted name of a net line.
std::optional<std::string_view> ReadLine(std::string_view line, NetLookup& lookup, TraceList& rows,
                                         ConfigReadResult& result)
{
    for (const RowTag& row : kRowTags) {
        if (!line.starts_with(row.tag))
            continue;
        const std::size_t start = row.tag.size() + 1;
        const std::string_view text = line.size() > start ? line.substr(start) : std::string_view{};
        if (row.comment) {
            rows.AppendComment(text);
            return std::nullopt;
        }
        const DottedName name = SplitDottedName(text);
        std::string scopePath;
        std::vector<int> nets;
        lookup.Find(name, scopePath, nets);
        for (const int node : nets) {
            rows.Append(node, name.net, scopePath);
            rows.SetFormat(rows.GetCount() - 1, row.format);
        }
        if (nets.empty())
            ++result.netsNotFound;
        return text;
    }
    return std::nullopt;
}

}  // namespace

bool WriteConfigFile(const std::string& path, const TraceList& traces)
{
    return ReplaceFileContents(path, ConfigText(traces));
}

ConfigReadResult ReadConfigFile(const std::string& path, SignalDatabase& db, TraceList& traces)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};

    // Rows wait here until the whole file has been read, so that a read
    // error leaves the list as it was.
    ConfigReadResult result;
    TraceList rows;
    NetLookup lookup(db);
    std::optional<std::string> lastNetLine;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    while (const std::optional<std::string_view> line = NextLine(file, buffer, capacity)) {
        if (const std::optional<std::string_view> netLine = ReadLine(*line, lookup, rows, result))
            lastNetLine = *netLine;
    }
    std::free(buffer);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return {};

    result.opened = true;
    result.rowsAdded = rows.GetCount();
    for (const TraceEntry& row : rows.Entries()) {
        if (row.kind == TraceKind::Comment) {
            traces.AppendComment(row.name);
        } else {
            traces.Append(row.node, row.name, row.scopePath);
            traces.SetFormat(traces.GetCount() - 1, row.format);
        }
    }
    // The cursor ends at the scope of the last net line, as if every line had
    // been looked up by walking it.
    if (lastNetLine)
        MoveCursorToScopeOf(db, SplitDottedName(*lastNetLine));
    return result;
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(0, cut);
}
