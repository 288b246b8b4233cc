// The wave view's commands on a main frame with scripted dialogs: zooming,
// stepping C1, formats and their enabling, editing the list, comments, help,
// opening VCD files and saving and opening configuration files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/common/app_settings.h"
#include "ui/common/user_dialogs.h"
#include "ui/shell/main_frame.h"
#include "ui/support/main_frame_fixture.h"
#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"
#include "waveform/time_axis.h"
#include "waveform/transition_queries.h"

namespace {

// clk: 0, 100, 200, 300, 1000; bus: 0, 100; state: 0, 300. Last time 1000.
const char* const kDesignVcd = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var wire 8 # bus [7:0] $end
$scope module cpu $end
$var reg 4 $ state [3:0] $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b0 #
b0 $
$end
#100
1!
b11111111 #
#200
0!
#300
1!
b10 $
#1000
0!
)";

// One net and a last time of 5000 instead of 1000, so LastTime() alone tells which of the two
// dumps is loaded.
const char* const kOtherVcd = R"($timescale 1ns $end
$scope module other $end
$var wire 1 ! go $end
$upscope $end
$enddefinitions $end
#0
0!
#5000
1!
)";

// The load has to fail here: gizmo is no VCD variable type, and the header stops without
// $enddefinitions.
const char* const kBrokenVcd = R"($timescale 1ns $end
$scope module top $end
$var gizmo 1 ! clk $end
)";

// Each test gets a fresh frame. Tests drive the view in two ways: through its commands, or by
// writing members such as m_zoom and m_cursorTime directly to set up a state. After a direct
// write, whatever depends on the member may have to be refreshed by hand before the next command,
// as with UpdateCommandState() and UpdateTimeScroll() below.
class CommandsTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside ShowFrame only returns from ShowFrame. The macro passes it on, so
        // the test body doesn't run on a frame that was not set up.
        ASSERT_NO_FATAL_FAILURE(ShowFrame({1200, 800}));
    }

    // Reads in binary, so the comparison with the saved configuration is byte for byte, line ends
    // included. A file that can't be opened gives an empty string.
    std::string ReadFile(const QString& path)
    {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The answer is queued first because the command asks for the path while it runs. Going
    // through the command rather than the loader means that load errors end up in
    // dialogs.messages, where the tests look for them.
    void Open(const QString& path)
    {
        dialogs.openAnswers.push_back(path);
        view->OnOpenVcdFile();
    }

    // Leaves the design loaded with an empty list. It also checks that no message is pending, so a
    // test that has already provoked one must clear dialogs.messages before calling this again.
    void LoadDesign()
    {
        Open(WriteFile("design.vcd", kDesignVcd));
        ASSERT_EQ(view->LastTime(), 1000) << view->m_database.message;
        ASSERT_TRUE(dialogs.messages.empty());
    }

    // The names as the list holds them, without their scope: the row for top.clk gives "clk", and
    // a comment row gives its text.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < view->m_traces.GetCount(); ++i)
            names.push_back(view->m_traces.GetName(i));
        return names;
    }
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int i = 0; i < view->m_traces.GetCount(); ++i)
            if (view->m_traces.IsSelected(i))
                rows.push_back(i);
        return rows;
    }
    // A misspelt or missing command fails the test by name and then counts as disabled, instead of
    // crashing on a null pointer.
    bool Enabled(const char* command) const
    {
        QAction* action = frame->FindAction(command);
        EXPECT_NE(action, nullptr) << command;
        return action && action->isEnabled();
    }
    // Reads the image the view paints into rather than the screen, in the view's own coordinates,
    // so the rectangles of the view can be used as they are.
    QColor Pixel(int x, int y) const { return view->BackingImage().pixelColor(x, y); }

};

TEST_F(CommandsTest, ZoomInOutAndFull)
{
    LoadDesign();
    // Each step doubles the zoom: 1, 2, 4. The scroll range is 10000 for the whole time axis, so
    // the page is 10000 / 4 = 2500 and the window covers 1000 / 4 = 250 time units.
    view->OnZoomIn();
    view->OnZoomIn();
    EXPECT_EQ(view->m_zoom, 4.0f);
    EXPECT_EQ(view->m_timeScroll.page, 2500);
    EXPECT_EQ(view->m_database.window.endTime - view->m_database.window.startTime, 250);

    // Half of 1.5 would be 0.75, less than the whole axis, so the zoom stops at 1.
    view->m_zoom = 1.5f;
    view->OnZoomOut();
    EXPECT_EQ(view->m_zoom, 1.0f);
    EXPECT_EQ(view->m_timeScroll.page, 10000);

    // At zoom 2 the page is 5000, so a position of 6000 reaches to 11000, past the range of 10000.
    // Zoom Out leaves it there; only Zoom Full returns to 0.
    view->m_zoom = 4.0f;
    view->m_timeScroll.pos = 6000;
    view->OnZoomOut();  // the position is kept beyond the new page's end
    EXPECT_EQ(view->m_zoom, 2.0f);
    EXPECT_EQ(view->m_timeScroll.pos, 6000);

    view->OnZoomFull();
    EXPECT_EQ(view->m_zoom, 1.0f);
    EXPECT_EQ(view->m_timeScroll.pos, 0);
    EXPECT_EQ(view->m_database.window.startTime, 0);
    EXPECT_EQ(view->m_database.window.endTime, 1000);
}

TEST_F(CommandsTest, ZoomInStopsAtOneVisibleTimeUnit)
{
    LoadDesign();
    // 1000 / 512 leaves just under two time units visible. Another doubling would give 1000 /
    // 1024, less than one, so the step is refused and the zoom stays as it was.
    view->m_zoom = 512.0f;
    view->OnZoomIn();
    EXPECT_EQ(view->m_zoom, 512.0f);
    EXPECT_GE(view->m_database.window.endTime - view->m_database.window.startTime, 1);
}

TEST_F(CommandsTest, ZoomBetweenCursors)
{
    LoadDesign();
    // C1 lies after C2 on purpose, as the order must not matter. The span of 200 gives a zoom of
    // 1000 / 200 = 5, a page of 10000 / 5 = 2000 and a position of 100 / 1000 * 10000 = 1000.
    view->m_cursorTime = {300, 100};
    view->OnZoomBetweenCursors();
    EXPECT_EQ(view->m_zoom, 5.0f);
    EXPECT_EQ(view->m_timeScroll.page, 2000);
    EXPECT_EQ(view->m_timeScroll.pos, 1000);
    // The single-precision 0.0001 of the visible range: 99, not 100.
    EXPECT_EQ(view->m_database.window.startTime, 99);
    // The end is the start plus the visible 200 units, so it carries the same offset of one.
    EXPECT_EQ(view->m_database.window.endTime, 299);

    // Cursors at the same time have a span of 0, which can't be divided by. The result is that of
    // a span of one unit: zoom 1000 / 1, page 10000 / 1000 = 10, position 4000 for time 400.
    view->m_cursorTime = {400, 400};
    view->OnZoomBetweenCursors();
    EXPECT_EQ(view->m_zoom, 1000.0f);
    EXPECT_EQ(view->m_timeScroll.page, 10);
    EXPECT_EQ(view->m_timeScroll.pos, 4000);
}

TEST_F(CommandsTest, ZoomBetweenCursorsNeedsATimeAxis)
{
    // No file is loaded, so the last time is 0 and there is no axis to take the span as a part of.
    // Zoom and position keep their starting values, although the cursors differ.
    view->m_cursorTime = {300, 100};
    view->OnZoomBetweenCursors();
    EXPECT_EQ(view->m_zoom, 1.0f);
    EXPECT_EQ(view->m_timeScroll.pos, 0);
}

// One pass over the menu actions, each found by its text. The steps build on each other, so the
// row counts below depend on the order: moving or dropping one command changes the numbers after
// it.
TEST_F(CommandsTest, MenuCommandsReachTheView)
{
    // The ASSERT only leaves the lambda. It still keeps a missing action from being triggered
    // through a null pointer, and names the command in the failure.
    const auto trigger = [&](const char* command) {
        QAction* action = frame->FindAction(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    };
    dialogs.openAnswers.push_back(WriteFile("design.vcd", kDesignVcd));
    trigger("Open VCD File...");
    EXPECT_EQ(view->LastTime(), 1000);
    ShowRows({"top.clk", "top.bus[7:0]"});

    trigger("Zoom In");
    EXPECT_EQ(view->m_zoom, 2.0f);
    trigger("Zoom Out");
    EXPECT_EQ(view->m_zoom, 1.0f);
    view->m_cursorTime = {300, 100};
    trigger("Zoom Between Cursors");
    EXPECT_EQ(view->m_zoom, 5.0f);
    trigger("Zoom Full");
    EXPECT_EQ(view->m_zoom, 1.0f);

    // This has to come before the format command: a disabled action ignores trigger(), and the
    // format commands are disabled while no row is selected.
    trigger("Select All");
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    trigger("Display Selected Signed Decimal");
    EXPECT_EQ(view->m_traces.GetFormat(1), DisplayFormat::Signed);
    // Two selected rows are copied and pasted, which makes four. The paste leaves just the new
    // rows selected, so the Cut that follows takes those two away again.
    trigger("Copy");
    trigger("Paste");
    EXPECT_EQ(view->m_traces.GetCount(), 4);
    trigger("Cut");
    EXPECT_EQ(view->m_traces.GetCount(), 2);
    trigger("Select None");
    EXPECT_TRUE(Selected().empty());

    dialogs.commentAnswers.push_back(QString("note"));
    trigger("Insert Comment ...");
    // The insertion point moves past the row it has just received, so the new comment is the row
    // before it.
    EXPECT_EQ(view->m_traces.GetKind(view->m_insertPoint - 1), TraceKind::Comment);
    trigger("General Help ...");
    EXPECT_EQ(dialogs.helpTexts.size(), 1u);

    const QString saved = dir.filePath("menu.do");
    dialogs.saveAnswers.push_back(saved);
    trigger("Save Config File ...");
    EXPECT_TRUE(QFile::exists(saved));
    // The saved file holds two nets and the comment. Opening it adds its rows to those in the
    // list, so 3 + 3 = 6.
    dialogs.openAnswers.push_back(saved);
    trigger("Open Config File ...");
    EXPECT_EQ(view->m_traces.GetCount(), 6);

    // The print commands ask through the dialogs, so nothing blocks here.
    trigger("Print...");
    trigger("Print Preview");
    trigger("Print Setup...");
    EXPECT_EQ(dialogs.printPrompts, 1);
    EXPECT_EQ(dialogs.previewsShown, 1);
    EXPECT_EQ(dialogs.pageSetupPrompts, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CommandsTest, EverythingWorksBeforeAFileIsLoaded)
{
    // A point well inside the wave area, so the click would set C1 if there were a time axis. With
    // a last time of 0 the cursor stays at 0.
    const QPoint wave(view->m_waveRect.left() + 100, view->m_waveRect.top() + 50);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(wave), view->mapToGlobal(QPointF(wave)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_EQ(view->m_cursorTime[0], 0);
    view->OnZoomIn();
    view->OnZoomOut();
    EXPECT_EQ(view->m_zoom, 1.0f);
    dialogs.commentAnswers.push_back(QString("first"));
    view->OnInsertComment();
    // The only row is a comment, so the commands below run with a selection that contains no net.
    // Neither the steps nor the format may touch anything or raise a message.
    view->OnSelectAll();
    view->OnNextTransition();
    view->OnPreviousTransition();
    view->OnDisplayBinary();
    EXPECT_EQ(view->m_cursorTime[0], 0);
    // Cut and paste need no design either: the comment goes to the clipboard and comes back as the
    // same single row.
    view->OnCut();
    view->OnPaste();
    EXPECT_EQ(Names(), (std::vector<std::string>{"first"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CommandsTest, TransitionsStepAlongTheFirstSelectedNet)
{
    LoadDesign();
    // The selection will hold clk at row 2 and bus at row 4, and the step must follow the upper
    // one. From 100 clk goes on to 200, while bus has no later change and would send C1 to the
    // visible end.
    ShowRows({"top.bus[7:0]", "#note", "top.clk", "top.cpu.state[3:0]", "top.bus[7:0]"});
    view->m_traces.Select(2);  // clk: row 4's bus has no transition after 100
    view->m_traces.Select(4);
    view->m_cursorTime[0] = 100;  // on a transition of clk
    view->OnNextTransition();
    EXPECT_EQ(view->m_cursorTime[0], 200);
    // Steps go strictly past the cursor: from 200 back to 100, then from 100 to 0, without
    // sticking at the transition C1 stands on.
    view->OnPreviousTransition();
    view->OnPreviousTransition();
    EXPECT_EQ(view->m_cursorTime[0], 0);
    view->m_cursorTime[0] = 150;  // between transitions
    view->UpdateCommandState();   // the menu commands follow the selection
    frame->FindAction("Move Cursor To Next Transition")->trigger();
    EXPECT_EQ(view->m_cursorTime[0], 200);
    frame->FindAction("Move Cursor To Previous Transition")->trigger();
    EXPECT_EQ(view->m_cursorTime[0], 100);

    // The C1 line was redrawn at its new column.
    const int column = view->m_waveRect.left() + view->m_cursorX[0];
    EXPECT_EQ(Pixel(column, view->m_waveRect.top() + 1), QColor(255, 255, 0));

    // Past the last transition of state: the visible end.
    view->m_traces.SelectNone();
    // state changes at 0 and 300 only. At zoom 2 from position 0 the view shows 0 to 500, so a
    // step from 300 ends at 500, not at the last time of 1000.
    view->m_traces.Select(3);
    view->m_zoom = 2.0f;
    // The zoom was written directly, so the scroll state has to be brought in line before a step
    // can depend on the visible end.
    view->UpdateTimeScroll();
    view->m_cursorTime[0] = 300;
    view->OnNextTransition();
    EXPECT_EQ(view->m_cursorTime[0], 500);
    // There is no transition before 0, so the cursor stays.
    view->m_cursorTime[0] = 0;
    view->OnPreviousTransition();
    EXPECT_EQ(view->m_cursorTime[0], 0);
}

TEST_F(CommandsTest, TransitionsIgnoreSelectedComments)
{
    LoadDesign();
    ShowRows({"#note", "top.clk"});
    // With only a comment selected there is no net to follow, and C1 must stay at 100.
    view->m_traces.Select(0);
    view->m_cursorTime[0] = 100;
    view->OnNextTransition();
    EXPECT_EQ(view->m_cursorTime[0], 100);
    // The comment is still selected above clk. The search has to skip it and take the first
    // selected net, not give up at the first selected row.
    view->m_traces.Select(1);
    view->OnNextTransition();
    EXPECT_EQ(view->m_cursorTime[0], 200);
}

TEST_F(CommandsTest, FormatsApplyToTheSelectedRows)
{
    LoadDesign();
    ShowRows({"top.bus[7:0]", "top.clk", "top.cpu.state[3:0]"});
    // The row between the two selected ones is left out, so a command that formatted the whole
    // range from first to last would show up: clk must keep the Hex it started with.
    view->m_traces.Select(0);
    view->m_traces.Select(2);
    view->OnDisplayBinary();
    EXPECT_EQ(view->m_traces.GetFormat(0), DisplayFormat::Binary);
    EXPECT_EQ(view->m_traces.GetFormat(1), DisplayFormat::Hex);
    EXPECT_EQ(view->m_traces.GetFormat(2), DisplayFormat::Binary);
    view->OnDisplayUnsigned();
    EXPECT_EQ(view->m_traces.GetFormat(0), DisplayFormat::Unsigned);
    view->OnDisplaySigned();
    EXPECT_EQ(view->m_traces.GetFormat(2), DisplayFormat::Signed);
    view->OnDisplayHex();
    EXPECT_EQ(view->m_traces.GetFormat(0), DisplayFormat::Hex);
}

TEST_F(CommandsTest, FormatAndTransitionCommandsNeedASelection)
{
    LoadDesign();
    ShowRows({"top.bus[7:0]", "top.clk"});
    const char* const needSelection[] = {
        "Display Selected Hex", "Display Selected Unsigned Decimal",
        "Display Selected Signed Decimal", "Display Selected Binary",
        "Move Cursor To Next Transition", "Move Cursor To Previous Transition"};
    // True only when all the commands are in the expected state. So allEnabled(false) means that
    // each one is disabled, which is stronger than "not all are enabled".
    const auto allEnabled = [&](bool expected) {
        for (const char* command : needSelection)
            if (Enabled(command) != expected)
                return false;
        return true;
    };
    EXPECT_TRUE(allEnabled(false));
    // A command that needs no selection, to show that the others are disabled for lack of one and
    // not because the whole menu is.
    EXPECT_TRUE(Enabled("Zoom In"));

    view->OnSelectAll();
    EXPECT_TRUE(allEnabled(true));
    view->OnSelectNone();
    EXPECT_TRUE(allEnabled(false));

    // A click on a name selects it.
    const QPoint at(view->m_namesRect.left() + 20, view->m_tracesTop + 5 + view->m_rowHeight / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_TRUE(allEnabled(true));

    // Cut removes the selected row and leaves nothing selected; Paste selects what it brings in.
    // The commands have to follow both changes without a call to UpdateCommandState() from here.
    view->OnCut();
    EXPECT_TRUE(allEnabled(false));
    view->OnPaste();
    EXPECT_TRUE(allEnabled(true));
}

TEST_F(CommandsTest, CutCopyPasteAndTheInsertionPoint)
{
    LoadDesign();
    ShowRows({"top.clk", "#a", "#b", "#c", "#d"});
    // The point starts after the last of five rows. Removing two leaves three, so 5 would lie past
    // the end and has to come down to 3.
    view->m_insertPoint = 5;
    view->m_traces.Select(1);
    view->m_traces.Select(3);
    view->OnCut();
    EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "b", "d"}));
    EXPECT_EQ(view->m_insertPoint, 3);  // after the new last row

    view->OnSelectAll();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    view->OnCopy();
    EXPECT_EQ(view->m_traces.GetCount(), 3);
    // The three copied rows go in between clk and b. The selection moves to the new rows 1 to 3,
    // where keeping the old one would have given 0, 4 and 5, and the point ends behind them at 1 +
    // 3 = 4. Another paste would thus continue after this one.
    view->m_insertPoint = 1;
    view->OnPaste();
    EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "clk", "b", "d", "b", "d"}));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(view->m_insertPoint, 4);

    view->OnSelectNone();
    EXPECT_TRUE(Selected().empty());
}

TEST_F(CommandsTest, CommentsGoInAtTheInsertionPoint)
{
    LoadDesign();
    ShowRows({"top.clk", "top.clk"});
    view->m_insertPoint = 1;
    dialogs.commentAnswers.push_back(QString("  hello\r\npasted"));  // one row, one line
    // An empty answer is still an answer and makes an empty comment row. Only the missing value on
    // the next line means that the dialog was cancelled.
    dialogs.commentAnswers.push_back(QString());
    dialogs.commentAnswers.push_back(std::nullopt);
    view->OnInsertComment();
    view->OnInsertComment();
    // The leading spaces are kept, and the line break of two characters becomes a single space.
    // The two comments stand in the order they were entered, because the point moves on by one
    // after each: 1, 2, 3.
    EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "  hello pasted", "", "clk"}));
    EXPECT_EQ(view->m_traces.GetKind(1), TraceKind::Comment);
    EXPECT_EQ(view->m_traces.GetKind(2), TraceKind::Comment);
    EXPECT_EQ(view->m_insertPoint, 3);

    view->OnInsertComment();  // cancelled
    EXPECT_EQ(dialogs.commentPrompts, 3);
    EXPECT_EQ(view->m_traces.GetCount(), 4);
    EXPECT_EQ(view->m_insertPoint, 3);
}

TEST_F(CommandsTest, GeneralHelpShowsNineParagraphs)
{
    view->OnGeneralHelp();
    ASSERT_EQ(dialogs.helpTexts.size(), 1u);
    // Paragraphs are separated by an empty line, so an extra or missing one in the text shifts the
    // indices checked below.
    const QStringList paragraphs = dialogs.helpTexts[0].split("\n\n");
    ASSERT_EQ(paragraphs.size(), 9);
    EXPECT_EQ(paragraphs[0], "\t\t\tQuorlin");
    EXPECT_TRUE(paragraphs[1].startsWith("The first step is to open a VCD file using "
                                         "\"File->Open VCD File...\""));
    EXPECT_TRUE(paragraphs[2].endsWith("Both cursors will snap to the nearest edge of the trace "
                                       "that the mouse is over."));
    EXPECT_TRUE(paragraphs[3].contains("The \"Zoom Between Cursors\" menu pick is handy."));
    EXPECT_TRUE(paragraphs[4].contains("copied with \"Edit->Copy\". Click with the right"));
    EXPECT_TRUE(paragraphs[5].startsWith("The format of the display can be changed"));
    // The wheel and every key the menus show.
    EXPECT_TRUE(paragraphs[6].startsWith("The mouse wheel scrolls the traces"));
    // When a shortcut changes, the help text and this list have to change with it.
    for (const char* key : {"I or <CTRL>+", "O or <CTRL>-", "F or <CTRL>0", "Z or <CTRL>B", "<TAB> or <CTRL><RIGHT>",
                            "<SHIFT><TAB> or <CTRL><LEFT>", "C centres", "F5 or <CTRL>R"})
        EXPECT_TRUE(paragraphs[6].contains(key)) << key;
    EXPECT_EQ(paragraphs[7], "Send complaints or questions to:");
    // Exactly 19 spaces: the first check asks for at least that many, and the next one for
    // something else right after them.
    EXPECT_TRUE(paragraphs[8].startsWith(QString(19, ' ')));
    EXPECT_NE(paragraphs[8][19], ' ');
    EXPECT_TRUE(paragraphs[8].contains('@'));
}

TEST_F(CommandsTest, OpenVcdFileAsksLoadsAndRemembersTheDirectory)
{
    view->m_vcdDir = dir.path().toStdString();
    // No answer is queued, which the scripted dialogs treat as a cancel. The request is still
    // recorded, so title, directory and filters can be checked without loading anything.
    view->OnOpenVcdFile();  // cancelled
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].title, "Open VCD File");
    EXPECT_EQ(dialogs.openRequests[0].directory, dir.path());
    EXPECT_EQ(dialogs.openRequests[0].filters,
              (QStringList{"Value Change Dump Files (*.vcd *.trc)", "FST Files (*.fst)", "All Files (*)"}));
    EXPECT_EQ(view->LastTime(), 0);

    const QString path = WriteFile("design.vcd", kDesignVcd);
    Open(path);
    EXPECT_EQ(view->LastTime(), 1000);
    EXPECT_EQ(frame->windowTitle(), path + " - Quorlin");
    EXPECT_EQ(ReadDirectorySetting(kVcdDirKey), dir.path().toStdString());
    // Override cursors are stacked for the whole application, so a busy cursor that isn't taken
    // off after the load would stay over every window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CommandsTest, ASecondFileEmptiesTheListAndKeepsTheCursors)
{
    LoadDesign();
    ShowRows({"top.clk", "top.bus[7:0]"});
    view->m_traces.Select(0);
    // Fills the clipboard, so that the check for an empty one after the load means something. Rows
    // copied from the first design must not be pasted into the second.
    view->OnCopy();
    view->m_insertPoint = 2;
    // Both times also lie within the new file's 0 to 5000, so they can be kept as they are, while
    // zoom, rows and insertion point start afresh.
    view->m_cursorTime = {300, 700};
    view->OnZoomIn();

    Open(WriteFile("other.vcd", kOtherVcd));
    EXPECT_EQ(view->LastTime(), 5000);
    EXPECT_EQ(view->m_traces.GetCount(), 0);
    EXPECT_EQ(view->m_traces.GetClipboardCount(), 0);
    EXPECT_EQ(view->m_insertPoint, 0);
    EXPECT_EQ(view->m_zoom, 1.0f);
    EXPECT_EQ(view->m_database.window.endTime, 5000);
    EXPECT_EQ(view->m_cursorTime[0], 300);
    EXPECT_EQ(view->m_cursorTime[1], 700);
    EXPECT_FALSE(Enabled("Display Selected Hex"));
}

TEST_F(CommandsTest, AFailedOpenSaysSoAndLeavesTheProgramUsable)
{
    LoadDesign();
    ShowRows({"top.clk"});
    const QString broken = WriteFile("broken.vcd", kBrokenVcd);
    Open(broken);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The first line names the file. The size check below asks for more text after it, so the user
    // also learns the reason and not just that the load failed.
    EXPECT_TRUE(dialogs.messages[0].startsWith("Can't parse " + broken + " correctly\n"))
        << dialogs.messages[0].toStdString();
    EXPECT_GT(dialogs.messages[0].size(), ("Can't parse " + broken + " correctly\n").size());
    // The failed load has already replaced the previous design: its rows are gone and the title
    // names the broken file.
    EXPECT_EQ(view->m_traces.GetCount(), 0);
    EXPECT_EQ(frame->windowTitle(), broken + " - Quorlin");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Still usable: the commands run and the next file loads.
    view->OnZoomIn();
    view->OnZoomBetweenCursors();
    // LoadDesign() expects no messages, so the one from the failed load has to go first.
    dialogs.messages.clear();
    LoadDesign();
    ShowRows({"top.clk"});
    EXPECT_EQ(view->m_traces.GetCount(), 1);
}

TEST_F(CommandsTest, ConfigurationRoundTripThroughTheCommands)
{
    LoadDesign();
    ShowRows({"top.bus[7:0]", "#  bus signals", "top.clk", "top.cpu.state[3:0]"});
    // Each row gets a different format, so that each tag in the saved file can be told apart: B
    // for binary, U for unsigned, D for signed.
    view->m_traces.SetFormat(0, DisplayFormat::Binary);
    view->m_traces.SetFormat(2, DisplayFormat::Unsigned);
    view->m_traces.SetFormat(3, DisplayFormat::Signed);
    // Differs from the folder the file is saved to, so the check after the save proves that the
    // directory was taken from the chosen path.
    view->m_configDir = "/somewhere/else";

    const QString saved = dir.filePath("list.do");
    dialogs.saveAnswers.push_back(saved);
    view->OnSaveConfigFile();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title, "Save Config File");
    EXPECT_EQ(dialogs.saveRequests[0].directory, "/somewhere/else");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "do");
    EXPECT_EQ(dialogs.saveRequests[0].filters,
              (QStringList{"Quorlin Do File (*.do)", "All Files (*)"}));
    EXPECT_TRUE(dialogs.messages.empty());
    // The comment has three spaces after its tag: one separates the tag from the text, the other
    // two belong to the comment and have to survive the round trip. Nets are written with their
    // full path, since the bare name would not find them again.
    EXPECT_EQ(ReadFile(saved), "Quorlin Config File\n"
                               "<NetB> top.bus[7:0]\n"
                               "<Comment>   bus signals\n"
                               "<NetU> top.clk\n"
                               "<NetD> top.cpu.state[3:0]\n");
    EXPECT_EQ(view->m_configDir, dir.path().toStdString());
    EXPECT_EQ(ReadDirectorySetting(kConfigDirKey), dir.path().toStdString());

    // Opened into the list, the rows come back after those already shown.
    view->m_traces.Select(0);
    // The insertion point is in the middle on purpose. Opening a configuration ignores it and adds
    // at the end, and must leave both the point and the selection as they were.
    view->m_insertPoint = 1;
    dialogs.openAnswers.push_back(saved);
    view->OnOpenConfigFile();
    ASSERT_EQ(dialogs.openRequests.size(), 2u);  // the VCD, then the configuration
    EXPECT_EQ(dialogs.openRequests[1].title, "Open Config File");
    EXPECT_EQ(dialogs.openRequests[1].filters,
              (QStringList{"Quorlin Config Files (*.do)", "All Files (*)"}));
    EXPECT_EQ(dialogs.openRequests[1].defaultSuffix, "");
    const std::vector<std::string> once{"bus[7:0]", "  bus signals", "clk", "state[3:0]"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Names(), twice);
    // Rows 4 to 7 are the ones read from the file, in the saved order: bus, the comment, clk and
    // state.
    EXPECT_EQ(view->m_traces.GetFormat(4), DisplayFormat::Binary);
    EXPECT_EQ(view->m_traces.GetKind(5), TraceKind::Comment);
    EXPECT_EQ(view->m_traces.GetFormat(6), DisplayFormat::Unsigned);
    EXPECT_EQ(view->m_traces.GetFormat(7), DisplayFormat::Signed);
    EXPECT_EQ(std::string(view->m_traces.GetScopePath(7)), "top.cpu");
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    EXPECT_EQ(view->m_insertPoint, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(frame->statusBar()->currentMessage(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CommandsTest, OpeningAConfigurationReportsNetsNotFound)
{
    LoadDesign();
    // Only the first of the three nets exists in the design. The other two are skipped without
    // stopping the read, and are counted in the status bar instead of raising a dialog.
    const QString path = WriteFile("other.do", "Quorlin Config File\n"
                                               "<Net> top.clk\n"
                                               "<Net> top.nothing\n"
                                               "<NetB> gone.cpu.state\n");
    dialogs.openAnswers.push_back(path);
    view->OnOpenConfigFile();
    EXPECT_EQ(Names(), (std::vector<std::string>{"clk"}));
    const QString report = "2 net lines of " + path + " name no net of the loaded design";
    EXPECT_EQ(frame->statusBar()->currentMessage(), report);
    // A pointer move outside the names column keeps the report.
    QMouseEvent move(QEvent::MouseMove, QPointF(600, 300), view->mapToGlobal(QPointF(600, 300)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_EQ(frame->statusBar()->currentMessage(), report);
    // Until another file replaces the list.
    Open(WriteFile("other.vcd", kOtherVcd));
    EXPECT_EQ(frame->statusBar()->currentMessage(), "");
}

TEST_F(CommandsTest, FailedConfigurationFilesSaySoAndChangeNothing)
{
    LoadDesign();
    ShowRows({"top.clk"});
    // A marker value: if either failed command stored its directory, this would be overwritten.
    WriteDirectorySetting(kConfigDirKey, "/kept");

    // The folder "missing" doesn't exist, and opening a file for writing doesn't create folders,
    // so the save has to fail.
    const QString unwritable = dir.filePath("missing/list.do");
    dialogs.saveAnswers.push_back(unwritable);
    view->OnSaveConfigFile();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Can't open " + unwritable + " for write");
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_EQ(ReadDirectorySetting(kConfigDirKey), "/kept");

    const QString missing = dir.filePath("absent.do");
    dialogs.openAnswers.push_back(missing);
    view->OnOpenConfigFile();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1], "Can't open " + missing + " for read");
    EXPECT_EQ(view->m_traces.GetCount(), 1);
    EXPECT_EQ(view->m_configDir, dir.path().toStdString());  // the directory is taken anyway
    EXPECT_EQ(ReadDirectorySetting(kConfigDirKey), "/kept");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Cancelled dialogs do nothing.
    view->OnSaveConfigFile();
    view->OnOpenConfigFile();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(view->m_traces.GetCount(), 1);
}

}  // namespace

namespace {

// The keys reach the commands from anywhere in the window.
TEST_F(CommandsTest, KeysZoomStepAndCentre)
{
    LoadDesign();
    ShowRows({"top.clk"});
    view->m_traces.Select(0);
    // Selecting through m_traces doesn't refresh the actions, and a disabled action doesn't react
    // to its key, so the step keys below depend on this call.
    view->UpdateCommandState();
    // The keys go to the frame and not to the view. Each of the two zooms in once, which gives 2 *
    // 2 = 4.
    QTest::keyClick(frame.get(), Qt::Key_I);
    QTest::keyClick(frame.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(view->m_zoom, 4.0f);
    QTest::keyClick(frame.get(), Qt::Key_Tab);
    EXPECT_EQ(view->m_cursorTime[0], 100);
    QTest::keyClick(frame.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->m_cursorTime[0], 200);
    // Qt reports Shift+Tab as its own key, Backtab, so the shortcut has to be bound to that one.
    QTest::keyClick(frame.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->m_cursorTime[0], 100);

    // C1 at 700 lies outside 0 .. 250: "Centre on C1" brings it to the middle.
    view->m_cursorTime[0] = 700;
    QTest::keyClick(frame.get(), Qt::Key_C);
    const VisibleSpan range = VisibleRange(view->LastTime(), view->m_timeScroll.pos, view->m_zoom);
    // 575 give or take the single-precision start (574) and a time unit's columns.
    EXPECT_NEAR(static_cast<double>(range.start), 575, 1);
    // One time unit is a 250th of the wave area's width, under 5 columns in a frame 1200 wide,
    // which is where the tolerance of 5 comes from.
    EXPECT_NEAR(CursorColumn(700, range, view->m_waveRect.width()), view->m_waveRect.width() / 2, 5);
    QTest::keyClick(frame.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view->m_zoom, 1.0f);
    EXPECT_EQ(view->m_timeScroll.pos, 0);
}

// The same design without the cpu scope, so the row for state loses its net. It runs to 2000, and
// bus is 5 from the start, where the first dump has 255 from 100 on.
const char* const kRerunVcd = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var wire 8 # bus [7:0] $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
1!
b101 #
$end
#2000
0!
)";

// A new simulation run rewrote the dump: Reload shows it with the same rows,
// formats, comments, cursors and zoom, and says which rows lost their net.
TEST_F(CommandsTest, ReloadKeepsTheViewOverTheNewDump)
{
    LoadDesign();
    ShowRows({"top.clk", "#a comment", "top.bus[7:0]", "top.cpu.state[3:0]"});
    view->m_traces.SetFormat(2, DisplayFormat::Binary);
    view->m_cursorTime = {300, 600};
    view->OnZoomIn();
    view->m_timeScroll.pos = 2000;
    // The same name as in LoadDesign(), so this overwrites the loaded file on disk while the view
    // still shows the old contents.
    WriteFile("design.vcd", kRerunVcd);

    QTest::keyClick(frame.get(), Qt::Key_F5);
    EXPECT_EQ(view->LastTime(), 2000);
    // Only the row without a net is dropped. It was the last one, so bus is still row 2 in the
    // checks below.
    EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "a comment", "bus[7:0]"}));
    EXPECT_EQ(view->m_traces.GetFormat(2), DisplayFormat::Binary);
    EXPECT_EQ(view->m_cursorTime, (std::array<int64_t, 2>{300, 600}));
    EXPECT_EQ(view->m_zoom, 2.0f);
    // The position is a share of the whole axis, not a time. 2000 of 10000 meant 200 in the old
    // dump and means 400 in the one twice as long.
    EXPECT_EQ(view->m_timeScroll.pos, 2000);
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              "1 net row names no net of the reloaded " + dir.filePath("design.vcd"));
    EXPECT_EQ(frame->windowTitle(), dir.filePath("design.vcd") + " - Quorlin");
    // The values come from the new file: bus is 5 at C1.
    std::string value;
    // The first digit is enough to tell the dumps apart: 5 from the new one, 2 from the 255 that
    // the old one had at this time.
    ValueAtTime(view->m_database, view->m_traces.GetNode(2), 300, DisplayFormat::Unsigned, value);
    EXPECT_EQ(value.substr(0, 1), "5");
    EXPECT_TRUE(dialogs.messages.empty());

    // Ctrl+R does the same; nothing loaded does nothing.
    QTest::keyClick(frame.get(), Qt::Key_R, Qt::ControlModifier);
    // The row for state went with the first reload, so this time each net is found, and the report
    // of the first reload is cleared.
    EXPECT_EQ(view->m_traces.GetCount(), 3);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "");
}

// The time ruler takes rows above the areas only while it shows: switched
// off, every rectangle is where the seed puts it.
TEST_F(CommandsTest, TimeRulerMakesRoomOnlyWhileShown)
{
    LoadDesign();
    // Taken before the ruler is switched on, as the reference for both the shift and the exact
    // return to the old layout.
    const QRect names = view->m_namesRect, wave = view->m_waveRect, readout = view->m_readoutRect;
    QAction* ruler = frame->FindAction("Time Ruler");
    ASSERT_NE(ruler, nullptr);
    ruler->trigger();
    EXPECT_TRUE(view->TimeRulerShown());
    EXPECT_EQ(view->m_readoutRect, readout);
    EXPECT_EQ(view->m_waveRect.top(), wave.top() + view->m_rowHeight + 6);
    EXPECT_EQ(view->m_rulerRect.left(), wave.left());
    // Ticks in the ruler: 1000 ns over the wave area, every 100 ns (the one
    // at 1000 falls on the area's right edge, just outside it).
    int ticks = 0;
    // The ticks reach the ruler's lowest pixel row, so counting the grey pixels along it counts
    // the ticks: 0, 100 and so on up to 900 make ten.
    const int y = view->m_rulerRect.bottom();
    for (int x = wave.left(); x <= wave.right(); ++x)
        ticks += Pixel(x, y) == QColor(160, 160, 160);
    EXPECT_EQ(ticks, 10);
    EXPECT_TRUE(ReadSetting(kTimeRulerKey, false).toBool());
    // Left of the ruler the window's background shows, not the rows that
    // were there before the areas moved down; also after a text size step.
    const auto expectBackgroundLeftOfTheRuler = [this] {
        const QColor background = view->palette().color(QPalette::Window);
        int others = 0;
        for (int y = view->m_readoutRect.bottom() + 1; y < view->m_waveRect.top(); ++y)
            for (int x = 0; x < view->m_waveRect.left(); ++x)
                others += Pixel(x, y) != background;
        EXPECT_EQ(others, 0);
    };
    expectBackgroundLeftOfTheRuler();
    frame->FindAction("Larger Text")->trigger();
    expectBackgroundLeftOfTheRuler();
    frame->FindAction("Smaller Text")->trigger();
    // Wherever the visible span ends, no label is cut off by the ruler's
    // end: its last column holds no text.
    view->OnZoomIn();
    // Scrolling by an uneven fraction moves the labels to a different place against the right edge
    // at each step, so the check doesn't rest on one lucky position.
    for (int step = 0; step < 12; ++step) {
        view->WheelScrollTime(-0.35);
        const QRect strip = view->m_rulerRect;
        int text = 0;
        // The last four pixel rows are left out, since a tick may stand in the final column there
        // and is not text. Above them, a pixel that differs from the ruler's fill colour counts as
        // part of a label.
        for (int y = strip.top(); y <= strip.bottom() - 4; ++y)
            text += Pixel(strip.right(), y) != QColor(64, 64, 64);
        EXPECT_EQ(text, 0) << "visible from " << view->m_database.window.startTime;
    }
    view->OnZoomFull();

    // The same action switches the ruler off again. The rectangles must match exactly, so neither
    // the text size steps nor the zoom in between may leave a trace in the layout.
    ruler->trigger();
    EXPECT_EQ(view->m_namesRect, names);
    EXPECT_EQ(view->m_waveRect, wave);
    EXPECT_EQ(view->m_readoutRect, readout);
    EXPECT_TRUE(view->m_rulerRect.isEmpty());
}

TEST_F(CommandsTest, TextSizeStepsAndIsKept)
{
    LoadDesign();
    ShowRows({"top.clk", "top.bus[7:0]"});
    const int seedRow = view->m_rowHeight;
    // Two steps up from 85 give 105, so one step adds 10 to the font size. The stored value is the
    // step, 2, and not the size.
    frame->FindAction("Larger Text")->trigger();
    frame->FindAction("Larger Text")->trigger();
    EXPECT_EQ(view->m_fontSize, 105);
    EXPECT_EQ(view->m_smallFontSize, 96);
    EXPECT_GT(view->m_rowHeight, seedRow);
    EXPECT_EQ(ReadSetting(kTextSizeKey, 0).toInt(), 2);
    {
        CQuorlinView another;  // a new window starts with the kept size
        EXPECT_EQ(another.m_fontSize, 105);
    }
    // Far more steps than there are. The size goes from step 2 down to -3 and stays there, and the
    // surplus must not be counted: three steps up have to be enough to reach the starting size
    // again.
    for (int i = 0; i < 20; ++i)
        frame->FindAction("Smaller Text")->trigger();
    EXPECT_EQ(view->TextSizeStep(), -3);  // the smallest step
    EXPECT_LT(view->m_rowHeight, seedRow);
    for (int i = 0; i < 3; ++i)
        frame->FindAction("Larger Text")->trigger();
    EXPECT_EQ(view->m_rowHeight, seedRow);
    EXPECT_EQ(view->m_fontSize, 85);
}

// Drags `url` over `target` and drops it there when the drag is taken;
// false when it is refused.
bool DropUrl(QWidget* target, const QUrl& url)
{
    // Lives only until this function returns, while the file is opened later from the event loop.
    // The receiver therefore has to take the path out of it during the drop event.
    QMimeData data;
    data.setUrls({url});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag gets no drop, as with a real one, so the target never sees the URL a second
    // time.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    return true;
}

void Drop(QWidget* target, const QString& path)
{
    // Only a drag that was taken has an open waiting in the event loop.
    if (DropUrl(target, QUrl::fromLocalFile(path)))
        QApplication::processEvents();  // the file opens once the drop is done
}

// A dump or a .do file dropped on the window opens; other files are refused.
// Every dump that loads goes to the front of File > Recent Files.
TEST_F(CommandsTest, DroppedFilesOpenAndRecentFilesRemember)
{
    const QString design = WriteFile("design.vcd", kDesignVcd);
    Drop(frame.get(), design);
    EXPECT_EQ(view->LastTime(), 1000);
    const QString list = WriteFile("list.do", "Quorlin Config File\n<Net> top.clk\n");
    Drop(frame.get(), list);
    EXPECT_EQ(Names(), std::vector<std::string>{"clk"});
    // The extension decides: the drag is refused, so the list stays as the .do file left it.
    Drop(frame.get(), WriteFile("notes.txt", "hello"));
    EXPECT_EQ(Names(), std::vector<std::string>{"clk"});

    const QString other = WriteFile("other.vcd", kOtherVcd);
    Open(other);
    // Nine runs after design and other overflow the list of eight: it then holds run8 down to
    // run1. Opening design again puts it in front and pushes run1 out too, which leaves design and
    // run8 to run2.
    for (int i = 0; i < 9; ++i)
        Open(WriteFile(QStringLiteral("run%1.vcd").arg(i), kOtherVcd));
    Open(design);
    const std::vector<std::string> recent = ReadPathsSetting(kRecentFilesKey);
    ASSERT_EQ(recent.size(), 8u);
    EXPECT_EQ(recent[0], design.toStdString());
    EXPECT_EQ(recent[1], dir.filePath("run8.vcd").toStdString());
    EXPECT_EQ(std::count(recent.begin(), recent.end(), other.toStdString()), 0);  // pushed out by the later runs

    // The submenu lists them; choosing one opens it.
    QMenu* menu = frame->FindAction("Recent Files")->menu();
    ASSERT_NE(menu, nullptr);
    // Stands in for the user opening the submenu, since its entries have to be up to date when it
    // shows.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 8);
    // The number counts from 1, so the entry at index 1 is "&2". The ampersand makes the digit its
    // shortcut in the open menu.
    EXPECT_EQ(menu->actions()[1]->text(), "&2 " + dir.filePath("run8.vcd"));
    menu->actions()[1]->trigger();
    // run8 has the contents of the other dump, so 5000 instead of the 1000 of design shows that
    // the chosen entry was opened.
    EXPECT_EQ(view->LastTime(), 5000);
}

// A dump whose name is not UTF-8 opens when dropped (its URL carries the
// bytes) and again from File > Recent Files.
TEST_F(CommandsTest, NamesThatAreNotUtf8OpenWhenDroppedAndFromRecentFiles)
{
    // The escape ends before the s, which is no hexadecimal digit, so exactly one byte is written.
    // On its own that byte is not valid UTF-8.
    const std::string latin1 = dir.path().toStdString() + "/d\xe9sign.vcd";  // a Latin-1 e acute
    // Written through the standard library with the raw bytes, because a QString could not carry
    // the name unchanged. The temporary stream is closed at the end of the statement, so the file
    // is complete before it is dropped.
    std::ofstream(latin1, std::ios::binary) << kDesignVcd;
    // Turns the odd byte into %E9 and leaves the slashes alone, so the URL carries the exact name
    // and still reads as a path.
    const QByteArray encoded = QByteArray::fromStdString(latin1).toPercentEncoding("/");
    // DropUrl rather than Drop, because Drop runs the event loop itself and the state between the
    // drop and the load could not be checked.
    ASSERT_TRUE(DropUrl(frame.get(), QUrl::fromEncoded("file://" + encoded)));
    EXPECT_EQ(view->LastTime(), 0);  // not while the drop is being done
    QApplication::processEvents();
    EXPECT_EQ(view->LastTime(), 1000);
    // The stored path must equal the original byte for byte. A detour through UTF-8 text would
    // replace the byte and name a file that doesn't exist.
    EXPECT_EQ(ReadPathsSetting(kRecentFilesKey), std::vector<std::string>{latin1});

    Open(WriteFile("other.vcd", kOtherVcd));
    EXPECT_EQ(view->LastTime(), 5000);
    QMenu* menu = frame->FindAction("Recent Files")->menu();
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    // The dump opened last comes first, so the one with the odd name is now the second entry.
    menu->actions()[1]->trigger();
    EXPECT_EQ(view->LastTime(), 1000);
    EXPECT_TRUE(dialogs.messages.empty());
    std::filesystem::remove(latin1);  // Qt's folder removal cannot name it
}

}  // namespace
