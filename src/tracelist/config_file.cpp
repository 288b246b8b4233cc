#include "tracelist/config_file.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "database/signal_database.h"
#include "tracelist/file_replace.h"
#include "tracelist/line_reader.h"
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
constexpr std::size_t kLongestTag = kCommentTag.size();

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

bool StartsWithTag(std::string_view start)
{
    return std::any_of(std::begin(kRowTags), std::end(kRowTags),
                       [start](const RowTag& row) { return start.starts_with(row.tag); });
}

// Adds the rows of one line to `rows`. Returns, for a net line, the scopes
// its name reached.
std::optional<std::vector<int>> ReadLine(std::string_view line, NetLookup& lookup, TraceList& rows,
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
        const NetMatch match = lookup.Find(text);
        for (const int node : match.nets) {
            rows.Append(node, match.rest, match.scopePath);
            rows.SetFormat(rows.GetCount() - 1, row.format);
        }
        if (match.nets.empty())
            ++result.netsNotFound;
        return match.scopes;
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
    // Lines of no known tag are passed over unheld, however long.
    LineReader reader(kLongestTag, StartsWithTag);
    if (!reader.Open(path))
        return {};

    // Rows wait here until the whole file has been read, so that a file that
    // cannot be read to its end leaves the list as it was.
    ConfigReadResult result;
    TraceList rows;
    std::optional<std::vector<int>> lastNetScopes;
    try {
        NetLookup lookup(db);
        std::string line;
        for (LineReader::Status status; (status = reader.Next(line)) != LineReader::Status::End;) {
            if (status == LineReader::Status::Failed)
                return {};
            if (std::optional<std::vector<int>> scopes = ReadLine(line, lookup, rows, result))
                lastNetScopes = std::move(scopes);
        }
    } catch (const std::bad_alloc&) {
        return {};
    }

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
    // been looked up by walking it (as far as it reached, when not found).
    if (lastNetScopes)
        MoveCursorToScopes(db, *lastNetScopes);
    return result;
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(0, cut);
}
