#pragma once
// The command line of quorlin-inspect, parsed into what to do.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waveform/display_format.h"

enum class InspectMode { Summary, Tree, ValuesAt, Help };

struct InspectOptions {
    InspectMode mode = InspectMode::Summary;
    std::string file;
    int64_t time = 0;
    DisplayFormat radix = DisplayFormat::Hex;
    std::vector<std::string> names;
};

// Options, or the reason the arguments make no sense in `error`.
std::optional<InspectOptions> ParseInspectOptions(const std::vector<std::string>& args,
                                                  std::string& error);

std::optional<DisplayFormat> ParseRadix(std::string_view text);
std::optional<int64_t> ParseTime(std::string_view text);

extern const char* const kInspectUsage;
