#include "ui/shell/loading_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <algorithm>

#include "ui/common/backing_image.h"
#include "ui/shell/dialog_units.h"

CLoadingDlg::CLoadingDlg() : m_font(QStringLiteral("Arial"))
{
    setWindowTitle(QStringLiteral("Loading File"));
    setFixedSize(DialogSize(245, 61));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font.setPointSizeF(12.0);
}

void CLoadingDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_surface = MakeBackingImage(*this, size(), palette().color(QPalette::Window));
}

void CLoadingDlg::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    ShowBackingImage(screen, m_surface, event->rect());
}

int CLoadingDlg::BarSplit(int percent) const
{
    const int l = 0, r = width();
    return (r - (l + 10) - 10) * percent / 100 + l + 10;
}

int CLoadingDlg::DrawProgress(int percent)
{
    if (percent == m_shownPercent)
        return 0;
    if (percent < 100 && m_sincePaint.isValid() && m_sincePaint.elapsed() < kPaintIntervalMilliseconds)
        return 0;
    m_sincePaint.start();
    const bool resized = m_surface.deviceIndependentSize().toSize() != size();
    const bool whole = m_shownPercent < 0 || resized;
    if (resized)
        resizeEvent(nullptr);
    const int l = 0, t = 0, r = width(), b = height();
    const int x = BarSplit(percent);
    const QColor green(0, 255, 0);
    const QColor grey(128, 128, 128);

    QPainter dc(&m_surface);
    dc.fillRect(QRect(l + 10, t + 15, x - (l + 10), 35), green);
    dc.fillRect(QRect(x, t + 15, r - 10 - x, 35), grey);
    dc.setFont(m_font);
    dc.setPen(QColor(255, 255, 255));
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(grey);
    const QString text = QStringLiteral(" Progress: %1%  ").arg(percent);
    const QFontMetrics metrics = dc.fontMetrics();
    dc.drawText(l + 40, b - 40 + metrics.ascent(), text);
    dc.end();
    // What changed: the bar between the old and the new split, and the text's
    // opaque cells (a pixel more on each side for antialiased edges).
    const int old = whole ? x : BarSplit(m_shownPercent);
    const QRect bar(QPoint(std::min(old, x), t + 15), QPoint(std::max(old, x), t + 49));
    const QRect label = QRect(l + 40, b - 40, metrics.horizontalAdvance(text), metrics.height()).adjusted(-1, -1, 1, 1);
    m_shownPercent = percent;
    // The load holds the event loop: bring the screen up to date now.
    if (whole)
        repaint();
    else
        repaint(QRegion(bar) + QRegion(label));
    return 0;
}

void CLoadingDlg::ShowExposed()
{
    show();
    // A window manager maps the dialog only after reparenting it, some round
    // trips later: until the dialog is exposed, nothing drawn would show.
    QElapsedTimer clock;
    clock.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && clock.elapsed() < kExposeWaitMilliseconds)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
