// The signal selector on a main frame with scripted dialogs: its window,
// browsing with the mouse, dragging nets into the chosen list, editing that
// list, the filters, the scroll bars, and moving the list into the wave view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QWheelEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ui/common/help_texts.h"
#include "ui/common/trace_colors.h"
#include "ui/common/user_dialogs.h"
#include "ui/selector/signal_selector.h"
#include "ui/shell/main_frame.h"
#include "ui/support/main_frame_fixture.h"
#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

// "zz" comes before "top" in the file, so the top level is listed in file
// order until something sorts it. top holds, in name order, the nets a, b, c,
// clk, data[7:0] and the scopes averyveryverylongmodulename, cpu and the task
// job; "wide" holds 2000 nets, far more than the nets pane shows.
std::string DesignVcd()
{
    std::string vcd = "$timescale 1ns $end\n"
                      "$scope module zz $end\n$var wire 1 z q $end\n$upscope $end\n"
                      "$scope module top $end\n"
                      "$var wire 1 ! clk $end\n$var wire 1 \" c $end\n$var wire 1 # b $end\n"
                      "$var wire 8 $ data [7:0] $end\n$var wire 1 % a $end\n"
                      "$scope module cpu $end\n$var wire 1 & x $end\n$upscope $end\n"
                      "$scope task job $end\n$upscope $end\n"
                      "$scope module averyveryverylongmodulename $end\n$upscope $end\n"
                      "$upscope $end\n"
                      "$scope module wide $end\n";
    for (int i = 0; i < 2000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "$var wire 1 w%d n%04d $end\n", i, i);
        vcd += line;
    }
    vcd += "$upscope $end\n$enddefinitions $end\n#0\n0!\n0z\n#100\n1!\n";
    return vcd;
}

class SelectorTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ShowFrame({1000, 700}));
        ASSERT_TRUE(view->OpenVcdFile(WritePath("design.vcd", DesignVcd()))) << view->m_database.message;
        OpenSelector();
    }

    std::string WritePath(const QString& name, const std::string& text)
    {
        return WriteFile(name, text).toStdString();
    }

    void OpenSelector()
    {
        view->OnInsertSignals();
        selector = view->m_pSelector;
        ASSERT_NE(selector, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(selector));
        sel = &selector->SelectView();
    }

    int TextWidth(const std::string& text) const
    {
        QFont font(QStringLiteral("Courier New"));
        font.setPointSizeF(8.5);
        return QFontMetrics(font, sel).horizontalAdvance(QString::fromStdString(text));
    }
    int Row() const { return sel->m_rowHeight; }
    // Names in one column of the nets pane: a new column starts once the next
    // row would reach the pane's bottom.
    int PerColumn() const { return std::max(1, (sel->m_geometry.netHeight - 6) / Row()); }

    // Client points inside row `row` of the first column of a pane, `dx`
    // pixels right of the names' left edge.
    QPoint ModulePoint(int row, int dx = 2) const { return {305 + dx, 37 + row * Row() + Row() / 2}; }
    QPoint NetPoint(int row, int dx = 2) const
    {
        return {305 + dx, sel->m_geometry.netTop + 5 + row * Row() + Row() / 2};
    }
    QPoint ChosenPoint(int row) const { return {30, 15 + row * Row() + Row() / 2}; }

    void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(sel, button, mods, p);
    }
    void Release(QPoint p) { QTest::mouseRelease(sel, Qt::LeftButton, Qt::NoModifier, p); }
    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(sel, button, mods, p);
    }
    // A move with the left button held, which QTest::mouseMove cannot send.
    void DragTo(QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, p, sel->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sel, &move);
    }

    void Enter(const char* scope)
    {
        SignalDatabase& db = view->m_database;
        ASSERT_EQ(db.EnterScope(scope), 0) << scope;
        sel->MeasureModulePane();
        sel->MeasureNetPane();
        sel->PaintAll();
    }
    // The module and net names the panes list now, in order.
    std::vector<std::string> Listed(bool modules)
    {
        SignalDatabase& db = view->m_database;
        std::vector<std::string> names;
        for (const char* n = modules ? db.FirstModule() : db.FirstNet(); n; n = modules ? db.NextModule() : db.NextNet())
            names.push_back(n);
        return names;
    }
    static std::vector<std::string> Rows(const TraceList& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetCount(); ++i)
            rows.push_back(std::string(list.GetScopePath(i)) + "." + list.GetName(i) +
                           (list.IsSelected(i) ? "*" : ""));
        return rows;
    }
    void TypeInto(QLineEdit& field, const QString& text)
    {
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, text);
    }
    QColor Pixel(int x, int y) const { return sel->BackingImage().pixelColor(x, y); }
    // Pixels of a row's text box that are drawn in (or close to) `colour`.
    int PixelsNear(QPoint origin, int width, QColor colour) const
    {
        int n = 0;
        for (int y = origin.y(); y < origin.y() + Row(); ++y)
            for (int x = origin.x(); x < origin.x() + width; ++x) {
                const QColor c = Pixel(x, y);
                if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                    std::abs(c.blue() - colour.blue()) < 40)
                    ++n;
            }
        return n;
    }

    CSignalSelector* selector = nullptr;
    CSigSelectView* sel = nullptr;
};

TEST_F(SelectorTest, WindowMenuToolbarAndStatusBar)
{
    EXPECT_EQ(selector->windowTitle(), QStringLiteral("Signal Selector"));
    EXPECT_EQ(selector->parentWidget(), nullptr);
    EXPECT_EQ(selector->frameGeometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(selector->size(), QSize(990, 790));  // the offscreen platform draws no frame
    EXPECT_EQ(selector->centralWidget(), sel);

    std::vector<QString> menus;
    for (QAction* menu : selector->menuBar()->actions()) {
        QString entry = menu->text() + ":";
        for (QAction* item : menu->menu()->actions())
            entry += item->isSeparator() ? QStringLiteral(" |") : " " + item->text();
        menus.push_back(entry);
    }
    EXPECT_EQ(menus, (std::vector<QString>{"&File: &Close",
                                           "&Edit: Cu&t &Copy &Paste | Select &All Select &None | Add To &Wave",
                                           "&Help: &General Help ..."}));

    std::vector<QString> buttons;
    for (QAction* a : selector->ToolBar().actions()) {
        buttons.push_back(a->isSeparator() ? QStringLiteral("|") : a->toolTip());
        if (!a->isSeparator()) {
            EXPECT_EQ(a->icon().actualSize(QSize(16, 15)), QSize(16, 15)) << a->text().toStdString();
        }
    }
    EXPECT_EQ(buttons, (std::vector<QString>{"Cut", "Copy", "Paste", "|", "Add To Wave"}));

    QAction* cut = selector->Action(CmdCut);
    EXPECT_EQ(cut->statusTip(), QStringLiteral("Cut the selection and put it on the Clipboard"));
    EXPECT_EQ(cut->toolTip(), QStringLiteral("Cut"));
    EXPECT_EQ(selector->Action(CmdAddToWave)->statusTip(), QStringLiteral("Add Signals to Waveform"));
    EXPECT_EQ(selector->Action(CmdSelectNone)->statusTip(), QStringLiteral("Unselect all nets"));
    for (QAction* a : selector->findChildren<QAction*>())
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();

    // The prompt shows while a command is under the pointer, then "Ready" again.
    EXPECT_EQ(selector->statusBar()->currentMessage(), QStringLiteral("Ready"));
    cut->showStatusText(selector);
    EXPECT_EQ(selector->statusBar()->currentMessage(), cut->statusTip());
    selector->statusBar()->clearMessage();
    EXPECT_EQ(selector->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(SelectorTest, NewSelectorStartsEmptyAtTheCursorsScope)
{
    EXPECT_EQ(sel->m_moduleFilterEdit.text(), QStringLiteral("*"));
    EXPECT_EQ(sel->m_netFilterEdit.text(), QStringLiteral("*"));
    EXPECT_EQ(view->m_database.cursor.moduleFilter, "*");
    EXPECT_EQ(view->m_database.cursor.netFilter, "*");
    EXPECT_EQ(sel->m_moduleCaption.text(), QStringLiteral("Modules in "));
    EXPECT_EQ(sel->m_netCaption.text(), QStringLiteral("Nets:"));
    EXPECT_EQ(sel->m_chosenList.GetCount(), 0);
    EXPECT_EQ(sel->m_insertPoint, 0);
    EXPECT_EQ(Row(), 12);

    const SelectorGeometry expected = ComputeSelectorGeometry(sel->width(), sel->height());
    EXPECT_EQ(sel->m_geometry.netTop, expected.netTop);
    EXPECT_EQ(sel->m_geometry.rightWidth, sel->width() - 304);
    EXPECT_EQ(sel->m_moduleFilterEdit.geometry().right() + 1, 300 + expected.rightWidth);
    EXPECT_EQ(sel->m_listVScroll.Bar().geometry(), QRect(272, 10, 18, sel->height() - 38));

    // Colours: panes, the face around them, the short insert line of an empty list.
    const QColor back(64, 64, 128);
    EXPECT_EQ(Pixel(200, 200), back);
    EXPECT_EQ(Pixel(900, sel->m_geometry.netTop + 100), back);
    EXPECT_EQ(Pixel(900, 40), back);
    EXPECT_EQ(Pixel(295, 100), sel->palette().color(QPalette::Button));
    const QColor red(255, 0, 0);
    EXPECT_EQ(Pixel(20, 15), red);
    EXPECT_EQ(Pixel(259, 15), red);
    EXPECT_EQ(Pixel(19, 15), back);
    EXPECT_EQ(Pixel(260, 15), back);
    EXPECT_EQ(Pixel(100, 16), back);

    // At the top level, file order: zz, top, wide.
    EXPECT_EQ(Listed(true), (std::vector<std::string>{"zz", "top", "wide"}));
    EXPECT_GT(PixelsNear({305, 37}, TextWidth("zz"), QColor(255, 255, 255)), 0);
}

TEST_F(SelectorTest, ModulesAreEnteredByNameAndLeftWithTheRightButton)
{
    Click(ModulePoint(1));  // "top"
    EXPECT_EQ(view->m_database.GetPath(), "top");
    EXPECT_EQ(sel->m_moduleCaption.text(), QStringLiteral("Modules in top"));
    EXPECT_EQ(Listed(true), (std::vector<std::string>{"averyveryverylongmodulename", "cpu", "job"}));
    EXPECT_EQ(sel->m_leftRegion, 0);

    // The task is drawn light green, the modules white.
    EXPECT_GT(PixelsNear({305, 37 + 2 * Row()}, TextWidth("job"), QColor(128, 255, 128)), 0);
    EXPECT_EQ(PixelsNear({305, 37 + Row()}, TextWidth("cpu"), QColor(128, 255, 128)), 0);

    // Right of the short name "cpu", still inside its column: nothing.
    Click(ModulePoint(1, TextWidth("cpu") + 4));
    EXPECT_EQ(view->m_database.GetPath(), "top");
    // On its right edge: entered.
    Click(ModulePoint(1, TextWidth("cpu")));
    EXPECT_EQ(view->m_database.GetPath(), "top.cpu");
    EXPECT_EQ(Listed(false), (std::vector<std::string>{"x"}));

    Click(ModulePoint(5), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(view->m_database.GetPath(), "top");
    EXPECT_EQ(sel->m_rightRegion, PaneModules);
    Click(ModulePoint(5), Qt::NoModifier, Qt::RightButton);
    Click(ModulePoint(5), Qt::NoModifier, Qt::RightButton);  // at the top nothing changes
    EXPECT_EQ(view->m_database.GetPath(), "");
    EXPECT_EQ(view->m_database.cursor.depth, 0);

    // The right button in the nets pane or on a caption does nothing.
    Click(NetPoint(0), Qt::NoModifier, Qt::RightButton);
    Click({400, 15}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(view->m_database.GetPath(), "");
    EXPECT_EQ(sel->m_rightRegion, PaneNone);
}

// A scope of empty name shows as "(no name)", is entered by clicking that
// text, and its nets are added with the path "top." ("top..x" in a .do file).
TEST_F(SelectorTest, UnnamedScopeShowsAPlaceholderAndIsEntered)
{
    SignalDatabase& db = view->m_database;
    for (HierNode& node : db.nodes) {
        if (node.name == "cpu")
            node.name.clear();  // as `$scope module $end` declares it
    }
    Enter("top");
    ASSERT_EQ(Listed(true), (std::vector<std::string>{"", "averyveryverylongmodulename", "job"}));
    EXPECT_GT(PixelsNear({305, 37}, TextWidth("(no name)"), QColor(255, 255, 255)), 0);

    Click(ModulePoint(0, TextWidth("(no name)")));  // its right edge: inside the placeholder
    EXPECT_EQ(db.GetPath(), "top.");
    EXPECT_EQ(sel->m_moduleCaption.text(), QStringLiteral("Modules in top."));
    ASSERT_EQ(Listed(false), (std::vector<std::string>{"x"}));
    Click(NetPoint(0));
    EXPECT_EQ(Rows(sel->m_chosenList), (std::vector<std::string>{"top..x*"}));
}

TEST_F(SelectorTest, ListingFollowsACursorMovedByOthers)
{
    // The configuration reader sorts the top level: the first row is now "top".
    view->m_database.ResetToTop();
    Click(ModulePoint(0));
    EXPECT_EQ(view->m_database.GetPath(), "top");
}

TEST_F(SelectorTest, PressAndReleaseOnOneNetAddsItSelected)
{
    Enter("top");
    ASSERT_EQ(Listed(false), (std::vector<std::string>{"a", "b", "c", "clk", "data[7:0]"}));
    // Right of the short name "a", inside the column of "data[7:0]".
    const QPoint p = NetPoint(0, TextWidth("a") + 10);
    Press(p);
    EXPECT_EQ(sel->m_leftRegion, PaneNets);
    EXPECT_EQ(sel->m_rangeLow, 0);
    EXPECT_EQ(sel->m_rangeHigh, 0);
    EXPECT_GT(PixelsNear({305, sel->m_geometry.netTop + 5}, TextWidth("a"), QColor(255, 0, 255)), 0);
    Release(p);
    EXPECT_EQ(Rows(sel->m_chosenList), (std::vector<std::string>{"top.a*"}));
    EXPECT_EQ(sel->m_insertPoint, 1);
    EXPECT_EQ(sel->m_rangeLow, -1);
    EXPECT_EQ(sel->m_leftRegion, 0);
    EXPECT_EQ(PixelsNear({305, sel->m_geometry.netTop + 5}, TextWidth("a"), QColor(255, 0, 255)), 0);
    // Drawn in the chosen list, selected, with the long insert line after it.
    EXPECT_GT(PixelsNear({15, 15}, TextWidth("top.a"), QColor(255, 0, 255)), 0);
    EXPECT_EQ(Pixel(20, 15 + Row()), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(15, 15 + Row()), QColor(64, 64, 128));  // the end line is the short one

    // Below the last net of the column: no drag, nothing captured.
    Press(NetPoint(7));
    EXPECT_EQ(sel->m_leftRegion, 0);
    Release(NetPoint(7));
    EXPECT_EQ(sel->m_chosenList.GetCount(), 1);
}

TEST_F(SelectorTest, DragsAddTheRangeInEnumerationOrder)
{
    Enter("top");
    Click(NetPoint(4));  // data[7:0], selected
    sel->m_insertPoint = 0;

    // Upward from clk to b, then over blank space: the range stays b .. clk.
    Press(NetPoint(3));
    DragTo(NetPoint(2));
    DragTo(NetPoint(1));
    EXPECT_EQ(sel->m_rangeLow, 1);
    EXPECT_EQ(sel->m_rangeHigh, 3);
    EXPECT_EQ(sel->m_rangeAnchor, 3);
    EXPECT_EQ(sel->m_rangeLast, 1);
    DragTo(NetPoint(9));
    DragTo({100, 100});
    Release({100, 100});
    EXPECT_EQ(Rows(sel->m_chosenList),
              (std::vector<std::string>{"top.b*", "top.c*", "top.clk*", "top.data[7:0]"}));
    EXPECT_EQ(sel->m_insertPoint, 3);

    // The same nets again: no check for duplicates.
    Press(NetPoint(1));
    Release(NetPoint(1));
    EXPECT_EQ(Rows(sel->m_chosenList),
              (std::vector<std::string>{"top.b", "top.c", "top.clk", "top.b*", "top.data[7:0]"}));
    EXPECT_EQ(view->m_database.nodes[sel->m_chosenList.GetNode(3)].name, "b");
}

TEST_F(SelectorTest, FilterOrScopeChangeDuringADragCancelsIt)
{
    Enter("top");
    Press(NetPoint(0));
    DragTo(NetPoint(4));
    TypeInto(sel->m_netFilterEdit, "c*");  // now c, clk
    EXPECT_EQ(sel->m_rangeLow, -1);
    DragTo(NetPoint(1));
    Release(NetPoint(1));
    EXPECT_EQ(sel->m_chosenList.GetCount(), 0);
    EXPECT_EQ(sel->m_leftRegion, 0);

    TypeInto(sel->m_netFilterEdit, "*");
    Press(NetPoint(0));
    Click(ModulePoint(0), Qt::NoModifier, Qt::RightButton);  // up to the top level
    Release(NetPoint(0));
    EXPECT_EQ(sel->m_chosenList.GetCount(), 0);
}

TEST_F(SelectorTest, ColumnsOfManyNetsAndTheirGaps)
{
    Enter("wide");
    const int perColumn = PerColumn();
    const int columnWidth = TextWidth("n0000");
    const int top = sel->m_geometry.netTop;
    // Row 0 of column 1 starts after the widest name of column 0 and a 10-pixel gap.
    EXPECT_EQ(sel->NetAt(5 + columnWidth + 10, 6), perColumn);
    EXPECT_EQ(sel->NetAt(5 + columnWidth, 6), 0);
    EXPECT_EQ(sel->NetAt(5 + columnWidth + 5, 6), -1);
    Press({300 + 5 + columnWidth + 5, top + 6});
    EXPECT_EQ(sel->m_leftRegion, 0);

    // A drag continues beyond the pane's right edge into columns out of view.
    Press(NetPoint(0));
    const int columnsShown = sel->m_geometry.rightWidth / (columnWidth + 10);
    const int far = columnsShown + 2;
    DragTo({305 + far * (columnWidth + 10), top + 6});
    EXPECT_EQ(sel->m_rangeHigh, far * perColumn);
    Release({0, 0});
    EXPECT_EQ(sel->m_chosenList.GetCount(), far * perColumn + 1);
    EXPECT_EQ(QString::fromUtf8(sel->m_chosenList.GetName(far * perColumn)),
              QString::asprintf("n%04d", far * perColumn));
}

TEST_F(SelectorTest, ScrollBarsStepClampAndResetOnResize)
{
    Enter("wide");
    const int perColumn = PerColumn();
    const int columns = (2000 + perColumn - 1) / perColumn;
    const int total = 5 + columns * (TextWidth("n0000") + 10);
    const int page = sel->m_geometry.rightWidth * 10000 / total;
    EXPECT_EQ(sel->m_netScroll.page, page);
    EXPECT_EQ(sel->m_netScroll.Bar().pageStep(), page);
    EXPECT_EQ(sel->m_netScroll.Bar().maximum(), 10000 - page);

    QScrollBar& bar = sel->m_netScroll.Bar();
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(sel->m_netScroll.pos, 200);
    EXPECT_EQ(bar.value(), 200);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(sel->m_netScroll.pos, 200 + page);
    bar.triggerAction(QAbstractSlider::SliderToMaximum);  // ignored
    EXPECT_EQ(sel->m_netScroll.pos, 200 + page);
    EXPECT_EQ(bar.value(), 200 + page);
    for (int i = 0; i < 10; ++i)
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(sel->m_netScroll.pos, 10000 - page);
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(sel->m_netScroll.pos, 10000 - 2 * page);

    // The scrolled pane is hit where it is drawn.
    const int offset = sel->m_netScroll.Offset();
    EXPECT_GT(offset, 0);
    const int columnWidth = TextWidth("n0000");
    EXPECT_EQ(sel->NetAt(5 - offset, 6), 0);
    EXPECT_EQ(sel->NetAt(5 + 3 * (columnWidth + 10) - offset, 6), 3 * perColumn);

    // Entering and leaving keeps the position; the modules bar is untouched.
    Click(ModulePoint(0), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(sel->m_netScroll.pos, 10000 - 2 * page);
    EXPECT_EQ(sel->m_netScroll.page, 10000);
    EXPECT_EQ(sel->m_moduleScroll.pos, 0);

    selector->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(sel->m_netScroll.pos, 0);
    EXPECT_EQ(sel->m_geometry.rightWidth, sel->width() - 304);
}

// View > Larger Text / Smaller Text reach the selector too: its names are
// measured, flowed and drawn in the larger font, a selector opened later starts
// in it, and back at the seed's size the window is drawn exactly as before.
TEST_F(SelectorTest, TextSizeFollowsTheWaveView)
{
    Enter("wide");
    const QImage seedPicture = sel->BackingImage();
    const int seedColumnWidth = TextWidth("n0000");
    QFont larger(QStringLiteral("Courier New"));
    larger.setPointSizeF(10.5);
    const QFontMetrics metrics(larger, sel);
    const int columnWidth = metrics.horizontalAdvance(QStringLiteral("n0000"));
    ASSERT_GT(columnWidth, seedColumnWidth);

    frame->FindAction("Larger Text")->trigger();
    frame->FindAction("Larger Text")->trigger();
    EXPECT_EQ(sel->m_fontSize, 105);
    EXPECT_EQ(Row(), metrics.height());
    EXPECT_GT(Row(), 12);
    EXPECT_EQ(sel->NetAt(5 + columnWidth + 10, 6), PerColumn());
    EXPECT_EQ(sel->NetAt(5 + columnWidth + 5, 6), -1);
    // "n0000" now reaches into what was the gap after the seed's column.
    const QPoint gap(300 + 5 + seedColumnWidth + 1, sel->m_geometry.netTop + 5);
    EXPECT_GT(PixelsNear(gap, columnWidth - seedColumnWidth - 1, kTraceTextColor), 0);

    view->DiscardSelector();
    ASSERT_NO_FATAL_FAILURE(OpenSelector());
    EXPECT_EQ(sel->m_fontSize, 105);
    EXPECT_EQ(Row(), metrics.height());

    frame->FindAction("Smaller Text")->trigger();
    frame->FindAction("Smaller Text")->trigger();
    EXPECT_EQ(sel->m_fontSize, 85);
    EXPECT_EQ(Row(), 12);
    EXPECT_TRUE(sel->BackingImage() == seedPicture);
}

TEST_F(SelectorTest, ChosenListClicksWithCtrlAndShift)
{
    Enter("top");
    Press(NetPoint(0));
    DragTo(NetPoint(4));
    Release(NetPoint(4));
    sel->OnSelectNone();
    const auto selected = [this] {
        std::vector<int> rows;
        for (int i = 0; i < sel->m_chosenList.GetCount(); ++i)
            if (sel->m_chosenList.IsSelected(i))
                rows.push_back(i);
        return rows;
    };
    Click(ChosenPoint(1));
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    Click(ChosenPoint(3), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    Click(ChosenPoint(1), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{3}));
    Click(ChosenPoint(0), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
    Click(ChosenPoint(2));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 3}));
    Click(ChosenPoint(4), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 3, 4}));
    Click(ChosenPoint(7));  // below the last row
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_GT(PixelsNear({15, 15 + 3 * Row()}, TextWidth("top.clk"), QColor(255, 0, 255)), 0);
    EXPECT_EQ(PixelsNear({15, 15 + 2 * Row()}, TextWidth("top.c"), QColor(255, 0, 255)), 0);
}

TEST_F(SelectorTest, InsertPointFromRightClicks)
{
    Enter("top");
    Press(NetPoint(0));
    DragTo(NetPoint(2));
    Release(NetPoint(2));
    const int count = sel->m_chosenList.GetCount();
    ASSERT_EQ(count, 3);
    struct Case {
        int y;
        int insertPoint;
    };
    // Line i is drawn at 15 + 12 i and taken from 10 above it to 2 below.
    const Case cases[] = {{11, 0}, {16, 0}, {17, 1}, {28, 1}, {29, 2}, {300, 3}};
    for (const Case& c : cases) {
        Click({100, c.y}, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(sel->m_insertPoint, c.insertPoint) << c.y;
    }
    Click({100, 17}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Pixel(10, 15 + Row()), QColor(255, 0, 0));  // the long line before row 1
    EXPECT_EQ(Pixel(269, 15 + Row()), QColor(255, 0, 0));
    EXPECT_NE(Pixel(20, 15 + 3 * Row()), QColor(255, 0, 0));

    // Pasting and adding happen at the insert point.
    sel->OnSelectNone();
    Press(NetPoint(4));
    Release(NetPoint(4));
    EXPECT_EQ(Rows(sel->m_chosenList), (std::vector<std::string>{"top.a", "top.data[7:0]*", "top.b", "top.c"}));
    EXPECT_EQ(sel->m_insertPoint, 2);
}

TEST_F(SelectorTest, FiltersRefilterOnEveryKeystroke)
{
    Enter("top");
    TypeInto(sel->m_netFilterEdit, "c");
    EXPECT_EQ(view->m_database.cursor.netFilter, "c");
    EXPECT_EQ(Listed(false), (std::vector<std::string>{"c"}));
    QTest::keyClick(&sel->m_netFilterEdit, Qt::Key_Asterisk);
    EXPECT_EQ(sel->m_netFilterText, "c*");
    EXPECT_EQ(Listed(false), (std::vector<std::string>{"c", "clk"}));
    EXPECT_EQ(sel->NetAt(5, 5 + Row() + 1), 1);
    EXPECT_EQ(sel->NetAt(5, 5 + 2 * Row() + 1), -1);

    TypeInto(sel->m_netFilterEdit, "nothing");
    EXPECT_EQ(sel->m_netScroll.page, 10000);
    EXPECT_EQ(sel->NetAt(6, 6), -1);
    EXPECT_EQ(PixelsNear({305, sel->m_geometry.netTop + 5}, 60, QColor(255, 255, 255)), 0);

    TypeInto(sel->m_netFilterEdit, "*");
    EXPECT_EQ(Listed(false).size(), 5u);
    EXPECT_GT(PixelsNear({305, sel->m_geometry.netTop + 5}, TextWidth("a"), QColor(255, 255, 255)), 0);

    TypeInto(sel->m_moduleFilterEdit, "c*");
    EXPECT_EQ(view->m_database.cursor.moduleFilter, "c*");
    Click(ModulePoint(0));
    EXPECT_EQ(view->m_database.GetPath(), "top.cpu");
}

TEST_F(SelectorTest, ChosenListCommands)
{
    Enter("top");
    Press(NetPoint(0));
    DragTo(NetPoint(4));
    Release(NetPoint(4));  // a b c clk data, all selected, insert point 5
    sel->OnSelectNone();
    Click(ChosenPoint(3));
    Click(ChosenPoint(4), Qt::ControlModifier);
    selector->Action(CmdCut)->trigger();
    EXPECT_EQ(Rows(sel->m_chosenList), (std::vector<std::string>{"top.a", "top.b", "top.c"}));
    EXPECT_EQ(sel->m_insertPoint, 3);  // clamped to the new end

    Click({100, 17}, Qt::NoModifier, Qt::RightButton);  // before b
    selector->Action(CmdPaste)->trigger();
    EXPECT_EQ(Rows(sel->m_chosenList),
              (std::vector<std::string>{"top.a", "top.clk*", "top.data[7:0]*", "top.b", "top.c"}));
    EXPECT_EQ(sel->m_insertPoint, 3);

    selector->Action(CmdSelectAll)->trigger();
    EXPECT_EQ(sel->m_chosenList.GetSelectedCount(), 5);
    selector->Action(CmdSelectNone)->trigger();
    EXPECT_EQ(sel->m_chosenList.GetSelectedCount(), 0);
    selector->Action(CmdCopy)->trigger();  // nothing selected: the clipboard empties
    EXPECT_EQ(sel->m_chosenList.PasteAt(0), 0);

    Click(ChosenPoint(0));
    selector->Action(CmdCut)->trigger();  // before the insert point, which stays
    EXPECT_EQ(sel->m_insertPoint, 3);
}

TEST_F(SelectorTest, AddToWaveMovesTheChosenListAndPasteBringsItBack)
{
    // An empty chosen list: minimised, the wave list unchanged.
    selector->Action(CmdAddToWave)->trigger();
    EXPECT_TRUE(selector->isMinimized());
    EXPECT_EQ(view->m_traces.GetCount(), 0);
    EXPECT_EQ(view->m_insertPoint, 0);

    view->OnInsertSignals();
    EXPECT_FALSE(selector->isMinimized());
    Enter("top");
    Press(NetPoint(3));
    DragTo(NetPoint(4));
    Release(NetPoint(4));  // clk, data[7:0]
    Click(ChosenPoint(0));  // clk unselected: flags are not carried over anyway
    selector->Action(CmdAddToWave)->trigger();
    EXPECT_TRUE(selector->isMinimized());
    EXPECT_EQ(Rows(view->m_traces), (std::vector<std::string>{"top.clk", "top.data[7:0]"}));
    EXPECT_EQ(view->m_traces.GetFormat(1), DisplayFormat::Hex);
    EXPECT_EQ(view->m_insertPoint, 2);
    EXPECT_EQ(sel->m_chosenList.GetCount(), 0);
    EXPECT_EQ(sel->m_insertPoint, 0);

    // A second block lands after the first; the same net may come twice.
    view->OnInsertSignals();
    Press(NetPoint(0));
    Release(NetPoint(0));
    Press(NetPoint(3));
    Release(NetPoint(3));
    view->m_insertPoint = 1;
    selector->Action(CmdAddToWave)->trigger();
    EXPECT_EQ(Rows(view->m_traces),
              (std::vector<std::string>{"top.clk", "top.a", "top.clk", "top.data[7:0]"}));
    EXPECT_EQ(view->m_insertPoint, 3);
    EXPECT_EQ(view->m_traces.GetNode(0), view->m_traces.GetNode(2));

    // The transferred block is the chosen list's clipboard.
    selector->Action(CmdPaste)->trigger();
    EXPECT_EQ(Rows(sel->m_chosenList), (std::vector<std::string>{"top.a*", "top.clk*"}));
    EXPECT_EQ(sel->m_insertPoint, 2);
}

TEST_F(SelectorTest, CloseMinimisesAndInsertSignalsRestoresEverything)
{
    Enter("top");
    Press(NetPoint(1));
    DragTo(NetPoint(2));
    Release(NetPoint(2));
    Click({100, 17}, Qt::NoModifier, Qt::RightButton);
    TypeInto(sel->m_moduleFilterEdit, "c*");

    selector->Action(CmdSelectorClose)->trigger();
    EXPECT_TRUE(selector->isMinimized());
    view->OnInsertSignals();
    EXPECT_FALSE(selector->isMinimized());

    EXPECT_FALSE(selector->close());  // the close button only minimises as well
    EXPECT_TRUE(selector->isMinimized());
    EXPECT_TRUE(selector->isVisible());
    view->OnInsertSignals();

    EXPECT_EQ(view->m_pSelector, selector);
    EXPECT_EQ(Rows(sel->m_chosenList), (std::vector<std::string>{"top.b*", "top.c*"}));
    EXPECT_EQ(sel->m_insertPoint, 1);
    EXPECT_EQ(sel->m_moduleFilterEdit.text(), QStringLiteral("c*"));
    EXPECT_EQ(view->m_database.GetPath(), "top");
    EXPECT_EQ(sel->m_moduleCaption.text(), QStringLiteral("Modules in top"));
}

TEST_F(SelectorTest, LoadingAnotherFileDiscardsTheSelector)
{
    Enter("top");
    Press(NetPoint(0));
    Release(NetPoint(0));
    TypeInto(sel->m_netFilterEdit, "zz*");
    ASSERT_TRUE(view->OpenVcdFile(WritePath("again.vcd", DesignVcd())));
    EXPECT_EQ(view->m_pSelector, nullptr);

    OpenSelector();
    EXPECT_EQ(sel->m_chosenList.GetCount(), 0);
    EXPECT_EQ(sel->m_netFilterEdit.text(), QStringLiteral("*"));
    EXPECT_EQ(view->m_database.cursor.netFilter, "*");
    EXPECT_EQ(Listed(true).size(), 3u);

    // A failed load discards it too: its list would name nodes of the old file.
    EXPECT_FALSE(view->OpenVcdFile(WritePath("broken.vcd", "$scope module top $end\n$var gizmo 1 ! a $end\n")));
    EXPECT_EQ(view->m_pSelector, nullptr);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(SelectorTest, NarrowAndLowClientsStillLayOutAndPaint)
{
    for (QSize size : {QSize(250, 400), QSize(600, 100), QSize(200, 90)}) {
        CSigSelectView client;
        client.resize(size);
        client.show();
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const SelectorGeometry& g = client.m_geometry;
        EXPECT_EQ(g.rightWidth, size.width() - 304);
        EXPECT_GE(client.m_netScroll.Bar().width(), 0);
        EXPECT_GE(client.m_moduleScroll.page, 0);
        EXPECT_LE(client.m_moduleScroll.page, 10000);
        EXPECT_EQ(client.BackingImage().size(), size);
        QTest::mouseClick(&client, Qt::LeftButton, Qt::NoModifier, {305, 40});
        EXPECT_EQ(view->m_database.GetPath(), "");
    }
    // A pane lower than one row shows one name per column: zz, top, wide.
    CSigSelectView low;
    low.resize(900, 140);
    low.show();
    ASSERT_LT(low.m_geometry.moduleHeight, Row());
    QTest::mouseClick(&low, Qt::LeftButton, Qt::NoModifier, {305 + TextWidth("zz") + 10 + 2, 38});
    EXPECT_EQ(view->m_database.GetPath(), "top");
}

TEST_F(SelectorTest, GeneralHelpShowsTheSelectorHelp)
{
    selector->Action(CmdSelectorHelp)->trigger();
    ASSERT_EQ(dialogs.helpTexts.size(), 1u);
    const QString text = dialogs.helpTexts[0];
    EXPECT_EQ(text, SelectorHelpText());
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 5);
    EXPECT_EQ(paragraphs[0], QStringLiteral("\t\t\tQuorlin Signal Selector"));
    EXPECT_TRUE(paragraphs[4].startsWith(QStringLiteral("All the nets that have been added")));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
}

}  // namespace

namespace {

// The wheel scrolls the pane under the pointer, and only that one.
TEST_F(SelectorTest, WheelScrollsThePaneUnderThePointer)
{
    Enter("wide");
    auto wheel = [this](QPoint at, QPoint angle) {
        QWheelEvent event(QPointF(at), sel->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(sel, &event);
    };
    wheel(NetPoint(0), {0, -120});
    EXPECT_EQ(sel->m_netScroll.pos, 3 * kScrollLineStep);
    EXPECT_EQ(sel->m_netScroll.Bar().value(), 3 * kScrollLineStep);
    for (int i = 0; i < 4; ++i)
        wheel(NetPoint(0), {0, 30});  // a fine wheel's quarter notches
    EXPECT_EQ(sel->m_netScroll.pos, 0);
    EXPECT_EQ(sel->m_moduleScroll.pos, 0);
    EXPECT_EQ(sel->m_listVScroll.pos, 0);
    // Over no pane nothing moves.
    wheel({2, 2}, {0, -120});
    EXPECT_EQ(sel->m_netScroll.pos, 0);
}

}  // namespace
