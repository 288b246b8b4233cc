/*
 * Looks a text up by view and builds a string only on a miss, to store the newly measured width.
 */
#include "ui/selector/text_width_cache.h"

#include <QString>

int TextWidthCache::Width(std::string_view text)
{
    if (auto it = m_widths.find(text); it != m_widths.end())
        return it->second;
    const int width = m_metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    m_widths.emplace(std::string(text), width);
    return width;
}
