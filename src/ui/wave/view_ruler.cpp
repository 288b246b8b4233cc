// The time ruler over the wave area.
#include <QFontMetrics>

#include "ui/wave/quorlin_view.h"
#include "waveform/time_ruler.h"

namespace {

const QColor kRulerTextColor(255, 255, 255);
const QColor kTickColor(160, 160, 160);
constexpr int kTickLength = 4;
constexpr int kLabelGap = 6;  // at least this much space between two labels

}  // namespace

void CQuorlinView::PaintTimeRuler(QPainter* dc)
{
    if (!m_timeRuler || m_rulerRect.isEmpty())
        return;
    dc->save();
    dc->fillRect(m_rulerRect, BackColor());
    dc->setClipRect(m_rulerRect);
    dc->setFont(m_font);
    dc->setPen(kRulerTextColor);
    const QFontMetrics fm(m_font, this);
    const VisibleSpan range = VisibleRange(LastTime(), m_timeScroll.pos, m_zoom);
    const int tickTop = m_rulerRect.bottom() + 1 - kTickLength;
    int labelsEnd = m_rulerRect.left() - kLabelGap;
    for (const RulerTick& tick : RulerTicks(range, m_waveRect.width(), m_database.timescale)) {
        const int x = m_waveRect.left() + tick.column;
        dc->fillRect(QRect(x, tickTop, 1, kTickLength), kTickColor);
        // A label that would run into the previous one, or past the ruler's
        // end, is left out; its tick stays.
        const QString text = QString::fromStdString(tick.text);
        const int left = x + 2;
        const int right = left + fm.horizontalAdvance(text);
        if (left < labelsEnd + kLabelGap || right > m_rulerRect.right() + 1)
            continue;
        dc->drawText(left, m_rulerRect.top() + fm.ascent(), text);
        labelsEnd = right;
    }
    dc->restore();
    update(m_rulerRect);
}
