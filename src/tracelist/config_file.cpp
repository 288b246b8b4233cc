#include "tracelist/config_file.h"

#include <cstdio>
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

// The whole file, or nothing when it is not a regular file or cannot be read
// to its end.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string contents;
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        contents.append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return contents;
}

}  // namespace

bool WriteConfigFile(const std::string& path, const TraceList& traces)
{
    return ReplaceFileContents(path, ConfigText(traces));
}

ConfigReadResult ReadConfigFile(const std::string& path, SignalDatabase& db, TraceList& traces)
{
    ConfigReadResult result;
    const std::optional<std::string> contents = ReadWholeFile(path);
    if (!contents)
        return result;
    result.opened = true;

    NetLookup lookup(db);
    std::optional<DottedName> lastNetLine;
    std::string scopePath;
    std::vector<int> nets;

    std::string_view rest = *contents;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Files written on Windows end their lines with CR LF.
        if (line.ends_with('\r'))
            line.remove_suffix(1);

        for (const RowTag& row : kRowTags) {
            if (!line.starts_with(row.tag))
                continue;
            const std::size_t start = row.tag.size() + 1;
            const std::string_view text = line.size() > start ? line.substr(start) : std::string_view{};
            if (row.comment) {
                traces.AppendComment(text);
                ++result.rowsAdded;
                break;
            }
            DottedName name = SplitDottedName(text);
            lookup.Find(name, scopePath, nets);
            for (const int node : nets) {
                traces.Append(node, name.net, scopePath);
                traces.SetFormat(traces.GetCount() - 1, row.format);
            }
            result.rowsAdded += static_cast<int>(nets.size());
            if (nets.empty())
                ++result.netsNotFound;
            lastNetLine = std::move(name);
            break;
        }
    }

    // The cursor ends at the scope of the last net line, as if every line had
    // been looked up by walking it.
    if (lastNetLine)
        MoveCursorToScopeOf(db, *lastNetLine);
    return result;
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(0, cut);
}
