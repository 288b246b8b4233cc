#pragma once
// Text widths in the selector's font, measured once per distinct text: the
// panes ask for the same names on every paint, hit test and keystroke.
#include <QFont>
#include <QFontMetrics>
#include <string>
#include <string_view>
#include <unordered_map>

class TextWidthCache {
public:
    explicit TextWidthCache(const QFontMetrics& metrics) : m_metrics(metrics) {}

    int Width(std::string_view text);
    // Height of the text extent, the same for every text in this font.
    int Height() const { return m_metrics.height(); }
    int Ascent() const { return m_metrics.ascent(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    QFontMetrics m_metrics;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_widths;
};
