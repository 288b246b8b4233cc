#pragma once
// The modeless "Loading File" dialog that shows the reader's progress bar.
#include <QDialog>
#include <QElapsedTimer>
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
    // differs from the percentage shown and a frame's time has passed since
    // the last one (100 % is always drawn); the load blocks the event loop,
    // so the screen is brought up to date here too.
    int DrawProgress(int percent) override;

    // What the dialog shows, pixel for pixel.
    const QImage& Surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kExposeWaitMilliseconds = 1000;
    static constexpr int kFrameMilliseconds = 16;
    QElapsedTimer m_sincePaint;
    QImage m_surface;
    int m_shownPercent = -1;
};
