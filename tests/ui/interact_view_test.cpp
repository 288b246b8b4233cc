// The wave view under the mouse: cursors placed, snapped and dragged, rows
// selected, the insertion point set, the dividers dragged, and the row under
// the pointer named in the status bar. Real QMouseEvents are sent to the view
// of a main frame; the dialogs are scripted, so nothing blocks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ui/common/user_dialogs.h"
#include "ui/shell/main_frame.h"
#include "ui/support/main_frame_fixture.h"
#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"
#include "waveform/time_axis.h"

namespace {

const QColor kC1Yellow(255, 255, 0);
const QColor kC2Cyan(0, 255, 255);
const QColor kInsertRed(255, 0, 0);
const QColor kDivider(200, 200, 128);

// clk: edges at 0, 100, 200, 300; tick: 0, 400, 408 and the last time.
std::string EdgesVcd(int64_t lastTime)
{
    return "$timescale 1ns $end\n"
           "$scope module top $end\n"
           "$var wire 1 ! clk $end\n"
           "$var wire 1 \" tick $end\n"
           "$upscope $end\n"
           "$enddefinitions $end\n"
           "#0\n$dumpvars\n0!\n0\"\n$end\n"
           "#100\n1!\n#200\n0!\n#300\n1!\n#400\n1\"\n#408\n0\"\n"
           "#" + std::to_string(lastTime) + "\n1\"\n";
}

class MouseTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ShowFrame({1200, 800}));
        ASSERT_GT(view->m_waveRect.width(), 500);

        // One time unit per pixel: the last time is the wave area's width.
        lastTime = view->m_waveRect.width();
        const QString path = dir.filePath("edges.vcd");
        std::ofstream(path.toStdString()) << EdgesVcd(lastTime);
        dialogs.openAnswers.push_back(path);
        view->OnOpenVcdFile();
        ASSERT_EQ(view->LastTime(), lastTime) << view->m_database.message;
        ASSERT_TRUE(dialogs.messages.empty());
    }

    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons,
                          modifiers);
        QApplication::sendEvent(view, &event);
    }
    void Press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, button, button, at, modifiers);
    }
    void Release(Qt::MouseButton button, QPoint at)
    {
        Send(QEvent::MouseButtonRelease, button, Qt::NoButton, at);
    }
    void Move(QPoint at, Qt::MouseButtons held)
    {
        Send(QEvent::MouseMove, Qt::NoButton, held, at);
    }
    void Click(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(button, at, modifiers);
        Release(button, at);
    }

    // The middle of row r (no vertical scrolling), in view coordinates.
    int RowY(int row) const
    {
        return view->m_tracesTop + 5 + row * view->m_rowHeight + view->m_rowHeight / 2;
    }
    // Column of time t in the wave area (one unit per pixel).
    int WaveX(int64_t t) const { return view->m_waveRect.left() + static_cast<int>(t); }
    QColor Pixel(int x, int y) const { return view->BackingImage().pixelColor(x, y); }
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int i = 0; i < view->m_traces.GetCount(); ++i)
            if (view->m_traces.IsSelected(i))
                rows.push_back(i);
        return rows;
    }
    // Text is antialiased: a row counts as magenta when any of its pixels
    // leans clearly toward magenta (white, grey and light yellow never do).
    bool RowLooksSelected(int row) const
    {
        const QRect& names = view->m_namesRect;
        const int top = names.top() + 5 + row * view->m_rowHeight;
        for (int y = top; y < top + view->m_rowHeight; ++y)
            for (int x = names.left(); x < names.x() + names.width(); ++x)
            {
                const QColor c = Pixel(x, y);
                if (c.red() - c.green() > 60 && c.blue() - c.green() > 60)
                    return true;
            }
        return false;
    }

    int64_t lastTime = 0;
};

TEST_F(MouseTest, LeftClickPlacesC1AndSnapsToTheNetUnderThePointer)
{
    ShowRows({"top.clk", "#gap", "top.tick"});
    view->m_cursorTime[1] = 700;  // C2 out of the way: it is drawn over C1
    struct Case { int64_t t; int row; int64_t expected; const char* why; };
    const Case cases[] = {
        {0, 0, 0, "left edge of the wave area"},
        {103, 0, 100, "3 pixels right of an edge"},
        {105, 0, 105, "5 pixels is too far to snap"},
        {97, 0, 100, "3 pixels left of an edge"},
        {404, 2, 400, "equally near two edges: the previous one"},
        {103, 1, 103, "a comment row does not snap"},
        {103, 5, 103, "below the last row nothing snaps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Click(Qt::LeftButton, {WaveX(c.t), RowY(c.row)});
        EXPECT_EQ(view->m_cursorTime[0], c.expected);
        EXPECT_EQ(view->m_cursorX[0], c.expected);
        EXPECT_EQ(Pixel(WaveX(c.expected), view->m_waveRect.top() + 1), kC1Yellow);
    }
    // The last column of the area: the last time or earlier.
    Click(Qt::LeftButton, {view->m_waveRect.right(), RowY(0)});
    EXPECT_LE(view->m_cursorTime[0], lastTime);
    EXPECT_GE(view->m_cursorTime[0], lastTime - 1);
    EXPECT_EQ(view->m_cursorTime[1], 700);  // C2 stays
}

TEST_F(MouseTest, RightClickPlacesC2)
{
    ShowRows({"top.clk"});
    Click(Qt::RightButton, {WaveX(202), RowY(0)});
    EXPECT_EQ(view->m_cursorTime[1], 200);
    EXPECT_EQ(view->m_cursorTime[0], 0);
    EXPECT_EQ(Pixel(WaveX(200), view->m_waveRect.top() + 1), kC2Cyan);
}

TEST_F(MouseTest, C1FollowsTheHeldButtonOnlyInsideTheWaveArea)
{
    ShowRows({"top.clk"});
    const int y = RowY(3);  // below the list: no snapping
    Press(Qt::LeftButton, {WaveX(50), y});
    Move({WaveX(150), y}, Qt::LeftButton);
    EXPECT_EQ(view->m_cursorTime[0], 150);
    Move({view->m_waveRect.left() - 20, y}, Qt::LeftButton);  // over the values column
    EXPECT_EQ(view->m_cursorTime[0], 150);
    Move({view->m_waveRect.left(), y}, Qt::LeftButton);       // the left edge itself is outside
    EXPECT_EQ(view->m_cursorTime[0], 150);
    Move({WaveX(250), y}, Qt::LeftButton);                    // back in: follows again
    EXPECT_EQ(view->m_cursorTime[0], 250);
    Release(Qt::LeftButton, {WaveX(250), y});
    Move({WaveX(350), y}, Qt::NoButton);
    EXPECT_EQ(view->m_cursorTime[0], 250);
}

TEST_F(MouseTest, BothCursorsCanBeDraggedAtOnce)
{
    ShowRows({"top.clk"});
    const int y = RowY(3);
    Press(Qt::LeftButton, {WaveX(50), y});
    Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton,
         {WaveX(60), y});
    Move({WaveX(170), y}, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(view->m_cursorTime[0], 170);
    EXPECT_EQ(view->m_cursorTime[1], 170);
}

TEST_F(MouseTest, ADragEndsWhenItsButtonIsNoLongerHeld)
{
    ShowRows({"top.clk"});
    const int y = RowY(3);
    Press(Qt::LeftButton, {WaveX(50), y});
    // The release went to a menu: the next move arrives without the button.
    Move({WaveX(150), y}, Qt::NoButton);
    EXPECT_EQ(view->m_cursorTime[0], 50);
    EXPECT_EQ(view->m_leftDrag, CQuorlinView::DragMode::None);
}

TEST_F(MouseTest, SelectionClicksFollowCtrlAndShift)
{
    std::vector<std::string> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(i % 2 ? "top.clk" : "top.tick");
    ShowRows(rows);
    const int x = view->m_namesRect.left() + 20;

    view->m_traces.Select(1);
    view->m_traces.Select(5);
    Click(Qt::LeftButton, {x, RowY(3)});
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    EXPECT_TRUE(RowLooksSelected(3));
    EXPECT_FALSE(RowLooksSelected(5));

    Click(Qt::LeftButton, {x, RowY(3)}, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{}));
    EXPECT_FALSE(RowLooksSelected(3));

    view->m_traces.Select(2);
    view->m_traces.Select(9);
    Click(Qt::LeftButton, {x, RowY(6)}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 6, 9}));

    view->m_traces.SelectNone();
    view->m_traces.Select(4);
    Click(Qt::LeftButton, {x, RowY(1)}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));

    view->m_traces.SelectNone();
    Click(Qt::LeftButton, {x, RowY(7)}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{7}));
}

TEST_F(MouseTest, ClicksAboveTheFirstAndBelowTheLastRow)
{
    ShowRows({"top.clk", "top.tick"});
    const int x = view->m_namesRect.left() + 20;
    Click(Qt::LeftButton, {x, view->m_namesRect.top() + 1});  // the 5 pixels above row 0
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    Click(Qt::LeftButton, {x, RowY(4)});  // below the list
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(MouseTest, ClicksFollowTheVerticalScrolling)
{
    ShowRows(std::vector<std::string>(100, "top.clk"));
    ASSERT_LT(view->m_vertScroll.page, 10000);
    // Scrolled to the end, the last row ends at the bottom of the column.
    view->m_vertScroll.pos = 10000 - view->m_vertScroll.page;
    view->PaintAll();
    const int bottom = view->m_namesRect.y() + view->m_namesRect.height();
    const int x = view->m_namesRect.left() + 20;
    Click(Qt::LeftButton, {x, bottom - 6});
    EXPECT_EQ(Selected(), (std::vector<int>{99}));
    Click(Qt::LeftButton, {x, bottom - 6 - view->m_rowHeight});
    EXPECT_EQ(Selected(), (std::vector<int>{98}));
    Click(Qt::RightButton, {x, bottom - 2});  // lowest pixels of the last row: after it
    EXPECT_EQ(view->m_insertPoint, 100);
}

TEST_F(MouseTest, RightClickInTheNamesSetsTheInsertionPoint)
{
    ShowRows({"top.clk", "top.tick", "top.clk"});
    const int x = view->m_namesRect.left() + 20;
    const int rowTop = view->m_tracesTop + 5 + 2 * view->m_rowHeight;  // row 2's text

    Click(Qt::RightButton, {x, rowTop});
    EXPECT_EQ(view->m_insertPoint, 2);
    EXPECT_EQ(Pixel(view->m_namesRect.left() + 2, rowTop), kInsertRed);  // the long line

    Click(Qt::RightButton, {x, rowTop - 3});  // lowest pixels of row 1: before row 2 as well
    EXPECT_EQ(view->m_insertPoint, 2);
    Click(Qt::RightButton, {x, rowTop - 6});
    EXPECT_EQ(view->m_insertPoint, 1);

    Click(Qt::RightButton, {x, RowY(8)});  // below the last row: after it
    EXPECT_EQ(view->m_insertPoint, 3);
    const int endLine = view->m_tracesTop + 5 + 3 * view->m_rowHeight;
    EXPECT_EQ(Pixel(view->m_namesRect.left() + 12, endLine), kInsertRed);  // the short line
    EXPECT_NE(Pixel(view->m_namesRect.left() + 2, endLine), kInsertRed);
    EXPECT_NE(Pixel(view->m_namesRect.left() + 2, rowTop), kInsertRed);  // the old line is gone
}

TEST_F(MouseTest, NamesDividerFollowsThePointerWithinItsLimits)
{
    ShowRows({"top.clk"});
    const int y = 200;
    Press(Qt::LeftButton, {view->m_namesRight + 2, y});
    EXPECT_EQ(view->m_leftDrag, CQuorlinView::DragMode::NamesSizer);

    Move({200, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_namesRight, 198);
    EXPECT_EQ(view->m_namesRect.x() + view->m_namesRect.width(), 198);
    EXPECT_EQ(view->m_valuesRect.left(), 203);
    EXPECT_EQ(view->m_namesScroll.Bar().geometry().right() + 1, 198);
    EXPECT_EQ(Pixel(200, y), kDivider);
    EXPECT_NE(Pixel(127, y), kDivider);  // the old strip is gone

    Move({view->m_waveRect.left() - 10, y}, Qt::LeftButton);  // not strictly inside
    EXPECT_EQ(view->m_namesRight, 198);
    Move({view->m_waveRect.left() - 11, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_namesRight, view->m_waveRect.left() - 13);
    Move({view->m_namesRect.left() + 10, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_namesRight, view->m_waveRect.left() - 13);
    Move({view->m_namesRect.left() + 11, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_namesRight, view->m_namesRect.left() + 9);

    Release(Qt::LeftButton, {view->m_namesRect.left() + 11, y});
    Move({150, y}, Qt::NoButton);
    EXPECT_EQ(view->m_namesRight, view->m_namesRect.left() + 9);
}

TEST_F(MouseTest, ValuesDividerMovesTheWaveAreaWithinItsLimits)
{
    ShowRows({"top.clk"});
    view->m_cursorTime = {100, 500};
    view->PaintAll();
    const int y = 200;
    Press(Qt::LeftButton, {view->m_waveLeft - 3, y});
    EXPECT_EQ(view->m_leftDrag, CQuorlinView::DragMode::ValuesSizer);

    Move({400, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_waveLeft, 403);
    EXPECT_EQ(view->m_waveRect.left(), 403);
    EXPECT_EQ(view->m_timeScroll.Bar().geometry().left(), 403);
    EXPECT_EQ(Pixel(400, y), kDivider);
    EXPECT_NE(Pixel(247, y), kDivider);
    // C1 moved along with the area; its old column is background again.
    const int c1 = 403 + view->m_cursorX[0];
    EXPECT_GT(view->m_cursorX[0], 0);
    EXPECT_EQ(Pixel(c1, view->m_waveRect.top() + 1), kC1Yellow);
    EXPECT_NE(Pixel(350, view->m_waveRect.top() + 1), kC1Yellow);

    const int valuesLeft = view->m_valuesRect.left();
    Move({valuesLeft + 10, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_waveLeft, 403);
    Move({valuesLeft + 11, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_waveLeft, valuesLeft + 14);
    const int waveRight = view->m_waveRect.x() + view->m_waveRect.width();
    Move({waveRight - 10, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_waveLeft, valuesLeft + 14);
    Move({waveRight - 11, y}, Qt::LeftButton);
    EXPECT_EQ(view->m_waveLeft, waveRight - 8);
}

TEST_F(MouseTest, TheStatusBarNamesTheRowUnderThePointer)
{
    ShowRows({"top.clk", "#bus signals"});
    const int x = view->m_namesRect.left() + 20;
    Move({x, RowY(0)}, Qt::NoButton);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "top.clk");
    Move({x, RowY(1)}, Qt::NoButton);
    EXPECT_EQ(frame->statusBar()->currentMessage(), ".bus signals");
    Move({x, RowY(5)}, Qt::NoButton);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "");
    Move({x, RowY(0)}, Qt::NoButton);
    Move({WaveX(100), RowY(0)}, Qt::NoButton);  // leaving the names column clears it
    EXPECT_EQ(frame->statusBar()->currentMessage(), "");
    // What shows is the empty text, not Qt's idle "Ready".
    QStringList shown;
    for (const QLabel* label : frame->statusBar()->findChildren<QLabel*>())
        if (label->isVisible())
            shown << label->text();
    EXPECT_EQ(shown.value(0), "");

    // A tool tip's prompt cleared the bar: the same row is named again.
    Move({x, RowY(0)}, Qt::NoButton);
    frame->statusBar()->clearMessage();
    Move({x + 1, RowY(0)}, Qt::NoButton);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "top.clk");

    // Someone else's message stays while the pointer names no row.
    frame->statusBar()->showMessage("report");
    Move({WaveX(100), RowY(0)}, Qt::NoButton);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "report");
    Move({x, RowY(1)}, Qt::NoButton);
    EXPECT_EQ(frame->statusBar()->currentMessage(), ".bus signals");
}

TEST_F(MouseTest, TheSizingPointerShowsOverTheDividers)
{
    Move({view->m_namesRight + 1, 200}, Qt::NoButton);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
    Move({view->m_waveLeft - 1, 200}, Qt::NoButton);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
    Move({view->m_waveLeft + 1, 200}, Qt::NoButton);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace

namespace {

class WheelTest : public MouseTest {
protected:
    void Wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(QPointF(at), view->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }
    QPoint OverWave() const { return {WaveX(300), RowY(1)}; }
};

// Over every area the wheel scrolls three rows a notch, and a fine wheel's
// small steps add up to the same.
TEST_F(WheelTest, WheelScrollsRowsOverEveryArea)
{
    std::vector<std::string> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back(i % 2 ? "top.clk" : "top.tick");
    ShowRows(rows);
    const int rowUnits = static_cast<int>(3 * view->m_rowHeight / view->m_vertScroll.scale);
    for (const QPoint at : {OverWave(), QPoint(view->m_namesRect.center()), QPoint(view->m_valuesRect.center())}) {
        view->m_vertScroll.pos = 0;
        Wheel(at, {0, -120});
        EXPECT_NEAR(view->m_vertScroll.pos, rowUnits, 1);
        EXPECT_EQ(view->m_vertScroll.Bar().value(), static_cast<int>(view->m_vertScroll.pos));
        for (int i = 0; i < 8; ++i)
            Wheel(at, {0, -15});
        EXPECT_NEAR(view->m_vertScroll.pos, 2 * rowUnits, 2);
        Wheel(at, {0, 240});
        EXPECT_EQ(view->m_vertScroll.pos, 0);  // and not past the top
    }
    // The rows really moved: the first visible row is now further down.
    Wheel(OverWave(), {0, -1200});
    EXPECT_GT(view->m_firstVisibleRow, 20);
}

TEST_F(WheelTest, ShiftOrSidewaysScrollsTimeAndCtrlZoomsAroundThePointer)
{
    ShowRows({"top.clk"});
    Wheel(OverWave(), {0, 120}, Qt::ControlModifier);
    EXPECT_EQ(view->m_zoom, 2.0f);
    // The time under the pointer (300) stays under it.
    const VisibleSpan range = VisibleRange(view->LastTime(), view->m_timeScroll.pos, view->m_zoom);
    EXPECT_NEAR(ColumnToTime(300, range, view->m_waveRect.width()), 300, 2);

    const double pos = view->m_timeScroll.pos;
    Wheel(OverWave(), {0, -120}, Qt::ShiftModifier);  // down: later times
    EXPECT_NEAR(view->m_timeScroll.pos, pos + 3 * view->m_timeScroll.LineStep(), 1e-9);
    Wheel(OverWave(), {120, 0});  // a touchpad's sideways motion back
    EXPECT_NEAR(view->m_timeScroll.pos, pos, 1e-9);
    EXPECT_EQ(view->m_vertScroll.pos, 0);  // no rows moved

    Wheel(OverWave(), {0, -120}, Qt::ControlModifier);
    Wheel(OverWave(), {0, -120}, Qt::ControlModifier);
    EXPECT_EQ(view->m_zoom, 1.0f);  // never beyond the whole file
    EXPECT_EQ(view->m_timeScroll.pos, 0);
}

}  // namespace
