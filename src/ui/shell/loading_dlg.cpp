#include "ui/shell/loading_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "ui/common/backing_image.h"
#include "ui/shell/dialog_units.h"

CLoadingDlg::CLoadingDlg()
{
    setWindowTitle(QStringLiteral("Loading File"));
    setFixedSize(DialogSize(245, 61));
    setAttribute(Qt::WA_OpaquePaintEvent);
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

int CLoadingDlg::DrawProgress(int percent)
{
    // A painted step costs a quarter of a millisecond under X: only a new
    // percentage is worth one, and no more than one a frame (the end always).
    if (percent == m_shownPercent)
        return 0;
    if (percent < 100 && m_sincePaint.isValid() && m_sincePaint.elapsed() < kFrameMilliseconds)
        return 0;
    m_sincePaint.start();
    m_shownPercent = percent;
    if (m_surface.deviceIndependentSize().toSize() != size())
        resizeEvent(nullptr);
    const int l = 0, t = 0, r = width(), b = height();
    const int x = (r - (l + 10) - 10) * percent / 100 + l + 10;
    const QColor green(0, 255, 0);
    const QColor grey(128, 128, 128);

    QPainter dc(&m_surface);
    dc.fillRect(QRect(l + 10, t + 15, x - (l + 10), 35), green);
    dc.fillRect(QRect(x, t + 15, r - 10 - x, 35), grey);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12.0);
    dc.setFont(font);
    dc.setPen(QColor(255, 255, 255));
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(grey);
    dc.drawText(l + 40, b - 40 + dc.fontMetrics().ascent(),
                QStringLiteral(" Progress: %1%  ").arg(percent));
    dc.end();
    // The load holds the event loop: bring the screen up to date now.
    repaint();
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
