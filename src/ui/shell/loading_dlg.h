#pragma once
// The modeless "Loading File" dialog that shows the reader's progress bar.
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>

#include "ui/common/load_progress.h"

class CLoadingDlg final : public QDialog, public LoadProgress {
    Q_OBJECT

public:
    CLoadingDlg();

    // Shows the dialog and returns once it is on screen (or after a second
    // without the window system exposing it), so the first step is seen.
    void ShowExposed();

    // Draws the bar and " Progress: N%  " for `percent`, at once, when it
    // differs from the percentage shown and kPaintIntervalMilliseconds have
    // passed since the last one (100 % is always drawn); the load blocks the
    // event loop, so the screen is brought up to date here too, where it
    // changed.
    int DrawProgress(int percent) override;

    // A step on screen costs about half a millisecond under X, which twenty
    // a second keep far below the load's own time while the bar still moves
    // smoothly.
    static constexpr int kPaintIntervalMilliseconds = 50;

    // What the dialog shows, pixel for pixel.
    const QImage& Surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kExposeWaitMilliseconds = 1000;
    // The right end of the bar's green part for `percent`.
    int BarSplit(int percent) const;
    QElapsedTimer m_sincePaint;
    QImage m_surface;
    QFont m_font;
    int m_shownPercent = -1;
};
