/*
 * Parses the arguments in one pass, then checks them as a whole. The loop converts each option's
 * value on the spot and gathers everything that is not an option in one positional list, whose
 * first entry is the file and the rest net names. Combinations are judged only after the loop, so
 * options may stand before or after the file and in any order. Failures return nullopt with the
 * reason in the error string.
 */
#include "tool_options.h"

#include <charconv>

const char* const kInspectUsage =
    "Usage: quorlin-inspect FILE.vcd\n"
    "       quorlin-inspect FILE.vcd --tree\n"
    "       quorlin-inspect FILE.vcd --at TIME [--radix hex|unsigned|signed|binary] NAME...\n"
    "\n"
    "Loads a Value Change Dump file as the viewer does.\n"
    "  (no option)  print what was loaded: nodes, records, transitions, last time,\n"
    "               timescale, bytes held and load seconds\n"
    "  --tree       print the hierarchy, one node a line, indented by depth, with\n"
    "               each node's kind and each variable's width\n"
    "  --at TIME    print 'NAME VALUE' for each dotted net name at TIME (in the\n"
    "               file's units), as the value labels show it; a name may leave\n"
    "               out its bit range when that is unambiguous, scope and net names\n"
    "               may hold '.' themselves, and a scope without a name is an empty\n"
    "               component (top..x)\n"
    "  --radix R    radix of --at values: hex (the default), unsigned, signed, binary\n"
    "  --help       print this text\n"
    "\n"
    "Exit status: 0 success, 1 the file could not be loaded, 2 bad arguments or a\n"
    "net name that is unknown or ambiguous.\n";

// The match is exact, so "HEX" or a shortened "bin" gives nullopt.
std::optional<DisplayFormat> ParseRadix(std::string_view text)
{
    if (text == "hex")
        return DisplayFormat::Hex;
    if (text == "unsigned")
        return DisplayFormat::Unsigned;
    if (text == "signed")
        return DisplayFormat::Signed;
    if (text == "binary")
        return DisplayFormat::Binary;
    return std::nullopt;
}

std::optional<int64_t> ParseTime(std::string_view text)
{
    int64_t time = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign, but it does accept a minus. It stops at
    // the first character that is not a digit, so "12ns" parses 12 and is then refused because
    // stop is short of end. A number too large for int64_t is reported through error.
    const auto [stop, error] = std::from_chars(text.data(), end, time);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return time;
}

std::optional<InspectOptions> ParseInspectOptions(const std::vector<std::string>& args,
                                                  std::string& error)
{
    InspectOptions options;
    // The flags record that an option was given, which the values can't show: time 0 and hex are
    // both the defaults and valid choices.
    bool tree = false;
    bool at = false;
    bool radixGiven = false;
    std::vector<std::string> positional;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            // Returns before the checks below, so help needs no file, but a bad argument earlier
            // on the line is still reported first.
            options.mode = InspectMode::Help;
            return options;
        }
        if (arg == "--tree") {
            tree = true;
        } else if (arg == "--at") {
            if (!hasValue) {
                error = "--at needs a time";
                return std::nullopt;
            }
            // The next argument is consumed whatever it looks like, so "--at --help" complains
            // about the time '--help'. If --at is repeated, the last time wins.
            const auto time = ParseTime(args[++i]);
            if (!time) {
                error = "'" + args[i] + "' is not a time (a whole number in the file's units)";
                return std::nullopt;
            }
            options.time = *time;
            at = true;
        } else if (arg == "--radix") {
            if (!hasValue) {
                error = "--radix needs hex, unsigned, signed or binary";
                return std::nullopt;
            }
            const auto radix = ParseRadix(args[++i]);
            if (!radix) {
                error = "unknown radix '" + args[i] + "' (hex, unsigned, signed or binary)";
                return std::nullopt;
            }
            options.radix = *radix;
            radixGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to get here and counts as positional, while "--" is refused
            // like other unknown options.
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }

    if (positional.empty()) {
        error = "no VCD file given";
        return std::nullopt;
    }
    // With "a.vcd --at 5 top.clk top.q" the file is a.vcd and the names are top.clk and top.q, in
    // the order given.
    options.file = positional.front();
    options.names.assign(positional.begin() + 1, positional.end());

    if (tree && at) {
        error = "--tree and --at cannot be combined";
        return std::nullopt;
    }
    // Even an explicit "--radix hex" is refused without --at.
    if (radixGiven && !at) {
        error = "--radix applies only to --at";
        return std::nullopt;
    }
    if (at && options.names.empty()) {
        error = "--at needs at least one net name";
        return std::nullopt;
    }
    if (!at && !options.names.empty()) {
        error = "unexpected argument '" + options.names.front() + "' (net names go with --at)";
        return std::nullopt;
    }
    // At most one of tree and at is set by now; neither means the summary.
    options.mode = tree ? InspectMode::Tree : at ? InspectMode::ValuesAt : InspectMode::Summary;
    return options;
}
