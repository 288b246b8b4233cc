// The main frame: menus, toolbar, prompts, status bar and command enabling.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

#include "ui/shell/main_frame.h"
#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

// Checks the main window by reading its live Qt objects and triggering its actions, with no
// simulated mouse or keyboard. Each test gets a new, shown frame whose settings and dialogs are
// redirected first, so it starts from the same state. Menu contents are compared as literal text
// through Items, ampersands included, while single commands are looked up with FindAction by their
// text without the ampersand. Tests that change the window process pending events before they
// measure it, and tests that change the trace list directly ask the view to update its commands
// afterwards.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must come before the frame is built, because QSettings::setPath does not affect
        // QSettings objects that already exist. The path is process-wide and stays set after the
        // test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        frame = std::make_unique<CMainFrame>();
        frame->resize(900, 500);
        frame->show();
        // Showing and resizing leave events in the queue; handling them here lets the tests start
        // from a window that has been laid out.
        QApplication::processEvents();
    }

    // "text[\tshortcut]" of every item of a menu, "-" for separators.
    QStringList Items(const QString& menuTitle) const
    {
        // Titles are compared with their ampersand, so callers pass "F&ormat", not "Format".
        for (QAction* top : frame->menuBar()->actions()) {
            if (top->text() != menuTitle)
                continue;
            QStringList items;
            for (QAction* item : top->menu()->actions()) {
                QString text = item->isSeparator() ? QStringLiteral("-") : item->text();
                // shortcut() gives just the first key of an action. Reload has F5 and Ctrl+R, yet
                // its entry reads "Re&load\tF5"; the further keys are checked through shortcuts()
                // in other tests.
                if (!item->shortcut().isEmpty())
                    text += "\t" + item->shortcut().toString();
                items << text;
            }
            return items;
        }
        // The ASSERT macros need a function returning void, so a missing menu is recorded as a
        // failure here and the empty list goes back to the caller.
        ADD_FAILURE() << "no menu " << menuTitle.toStdString();
        return {};
    }

    // Members are destroyed in reverse order: the frame goes first, while the dialogs and the
    // settings folder still exist. `dialogs` must also stay above `installed`, which is
    // initialised from it.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    DialogsInstaller installed{dialogs};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameTest, StartsUntitledWithTheViewInside)
{
    EXPECT_EQ(frame->windowTitle(), "Untitled - Quorlin");
    EXPECT_EQ(frame->centralWidget(), frame->View());
    // The global pointer and the frame's accessor must name the same view, or code using one would
    // act on a different object than code using the other.
    EXPECT_EQ(g_pWaveView, frame->View());
    // The view's reports go to the frame's status bar.
    frame->View()->m_statusLine->ShowMessage("report");
    EXPECT_EQ(frame->statusBar()->currentMessage(), "report");
}

TEST_F(FrameTest, MenusHoldEveryItemInOrder)
{
    QStringList titles;
    for (QAction* top : frame->menuBar()->actions())
        titles << top->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "F&ormat", "&Help"}));

    EXPECT_EQ(Items("&File"), QStringList({"&Open VCD File...\tCtrl+O", "-", "Re&load\tF5", "Recent &Files", "-",
                                           "Open &Config File ...", "&Save Config File ...", "-",
                                           "&Print...\tCtrl+P", "Print Pre&view", "P&rint Setup...", "-",
                                           "E&xit"}));
    EXPECT_EQ(Items("&Edit"),
              QStringList({"Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "-", "Select &All",
                           "Select &None", "-", "Insert &Signals ...", "Insert Co&mment ..."}));
    EXPECT_EQ(Items("&View"),
              QStringList({"&Toolbar", "&Status Bar", "Time &Ruler", "&Larger Text", "S&maller Text", "-",
                           "Zoom &In\tI", "Zoom &Out\tO", "Zoom &Full\tF", "Zoom &Between Cursors\tZ", "-",
                           "Move Cursor To &Next Transition\tTab", "Move Cursor To &Previous Transition\tShift+Tab",
                           "&Centre on C1\tC"}));
    EXPECT_EQ(Items("F&ormat"),
              QStringList({"Display Selected &Hex", "Display Selected &Unsigned Decimal",
                           "Display Selected &Signed Decimal", "Display Selected &Binary"}));
    EXPECT_EQ(Items("&Help"), QStringList({"&About Quorlin...", "&General Help ..."}));
}

// Every menu's mnemonics are distinct, so Alt and a letter reaches one item.
TEST_F(FrameTest, MnemonicsAreDistinctInEachMenu)
{
    for (QAction* top : frame->menuBar()->actions()) {
        // The list starts afresh for each menu, so a letter may return in another one: O serves
        // both "&Open VCD File..." and "Zoom &Out".
        QStringList letters;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const qsizetype amp = item->text().indexOf('&');
            // Stops before the letter is taken: with amp at -1, mid(0, 1) would pass off the first
            // character as the mnemonic.
            ASSERT_GE(amp, 0) << item->text().toStdString();
            // "Re&load" gives "l". Lower case makes "&F" and "&f" clash, as they do on the
            // keyboard.
            const QString letter = item->text().mid(amp + 1, 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
            letters << letter;
        }
    }
}

// Keys users of other viewers know, and the desktop's usual ones beside them.
TEST_F(FrameTest, ViewCommandsHaveTheirKeys)
{
    // The order of the keys matters, since whole lists are compared and the first key is the one a
    // menu displays. Ctrl+= stands beside Ctrl++ because plus is a shifted key on many keyboards.
    struct Case {
        const char* command;
        QList<QKeySequence> keys;
    } const cases[] = {
        {"Zoom In", {QKeySequence("I"), QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}},
        {"Zoom Out", {QKeySequence("O"), QKeySequence("Ctrl+-")}},
        {"Zoom Full", {QKeySequence("F"), QKeySequence("Ctrl+0")}},
        {"Zoom Between Cursors", {QKeySequence("Z"), QKeySequence("Ctrl+B")}},
        {"Move Cursor To Next Transition", {QKeySequence("Tab"), QKeySequence("Ctrl+Right")}},
        {"Move Cursor To Previous Transition", {QKeySequence("Shift+Tab"), QKeySequence("Ctrl+Left")}},
        {"Centre on C1", {QKeySequence("C")}},
        {"Reload", {QKeySequence("F5"), QKeySequence("Ctrl+R")}},
    };
    for (const Case& c : cases) {
        QAction* action = frame->FindAction(c.command);
        ASSERT_NE(action, nullptr) << c.command;
        EXPECT_EQ(action->shortcuts(), c.keys) << c.command;
    }
}

TEST_F(FrameTest, SecondShortcutsOfTheEditCommands)
{
    // value(1) yields an empty key sequence when there is no second shortcut, so a lost key fails
    // the comparison instead of reading past the list.
    EXPECT_EQ(frame->FindAction("Cut")->shortcuts().value(1), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(frame->FindAction("Copy")->shortcuts().value(1), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    EXPECT_EQ(frame->FindAction("Paste")->shortcuts().value(1), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
}

TEST_F(FrameTest, ToolbarButtonsPromptsAndTips)
{
    QStringList buttons;
    for (QAction* action : frame->ToolBar()->actions())
        buttons << (action->isSeparator() ? QStringLiteral("|") : action->toolTip());
    // The tips are shorter texts of their own and need not match the menu: "Prev Trans" here,
    // "Move Cursor To &Previous Transition" there.
    EXPECT_EQ(buttons, QStringList({"Open", "|", "Cut", "Copy", "Paste", "|", "Print", "|",
                                    "Insert Signals", "|", "Zoom In", "Zoom Out", "Full View",
                                    "Zoom Between Cursors", "|", "Prev Trans", "Next Trans"}));
    for (QAction* action : frame->ToolBar()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
        }
    }

    // Qt shows an action's status tip in the main window's status bar while the pointer rests on
    // the item.
    struct Prompt {
        const char* item;
        const char* statusTip;
    } prompts[] = {
        {"Open VCD File...", "Open a Value Change Dump File"},
        {"Zoom Full", "Full View"},
        {"Zoom Between Cursors", "Zoom view between cursors"},
        {"Move Cursor To Next Transition", "Moves C1 to next transition"},
        {"Insert Signals ...", "Browse design to add signals to the display"},
        {"Insert Comment ...", "Insert comment into netlist"},
        {"Select None", "Unselect all nets"},
        {"Display Selected Binary", "Display selected waves in binary format"},
    };
    for (const Prompt& p : prompts) {
        SCOPED_TRACE(p.item);
        QAction* action = frame->FindAction(p.item);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->statusTip(), p.statusTip);
    }
}

TEST_F(FrameTest, StatusBarPanes)
{
    QStringList texts;
    // findChildren returns the labels in child order and searches nested widgets too, so an extra
    // label anywhere in the bar also breaks the comparison.
    for (QLabel* label : frame->statusBar()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_EQ(texts, QStringList({"Ready", "CAP", "NUM", "SCRL"}));
}

TEST_F(FrameTest, FormatAndTransitionCommandsNeedSelectedRows)
{
    const QStringList needSelection = {"Display Selected Hex", "Display Selected Unsigned Decimal",
                                       "Display Selected Signed Decimal", "Display Selected Binary",
                                       "Move Cursor To Next Transition",
                                       "Move Cursor To Previous Transition"};
    // Zoom In is checked in both states to show that only the selection-bound commands change, not
    // the whole menu.
    auto enabled = [&](bool expected) {
        for (const QString& text : needSelection)
            EXPECT_EQ(frame->FindAction(text)->isEnabled(), expected) << text.toStdString();
        EXPECT_TRUE(frame->FindAction("Zoom In")->isEnabled());
    };
    enabled(false);
    CQuorlinView* view = frame->View();
    // A comment row is enough to enable the commands, so no dump has to be loaded.
    view->m_traces.AppendComment("row");
    view->m_traces.Select(0);
    // The rows were changed behind the view's back, so the action states are refreshed by hand,
    // here and after SelectNone.
    view->UpdateCommandState();
    enabled(true);
    view->m_traces.SelectNone();
    view->UpdateCommandState();
    enabled(false);
}

TEST_F(FrameTest, ViewMenuTogglesToolbarAndStatusBar)
{
    QAction* toolbar = frame->FindAction("Toolbar");
    QAction* status = frame->FindAction("Status Bar");
    ASSERT_TRUE(toolbar->isChecked());
    toolbar->trigger();
    status->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(frame->ToolBar()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(toolbar->isChecked());
    // Measured with both bars hidden, when the view is at its tallest; once they return it must be
    // smaller again.
    const int hiddenHeight = frame->View()->height();

    toolbar->trigger();
    status->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->isVisible());
    // The toolbar has to come back docked at the top, not merely become visible.
    EXPECT_EQ(frame->toolBarArea(frame->ToolBar()), Qt::TopToolBarArea);
    EXPECT_LT(frame->View()->height(), hiddenHeight);
    // The view laid itself out for its new size.
    EXPECT_EQ(frame->View()->m_scrollBarTop, frame->View()->height() - 24);
}

TEST_F(FrameTest, AboutGoesThroughTheDialogs)
{
    frame->FindAction("About Quorlin...")->trigger();
    // The count shows that the request reached the scripted dialogs exactly once.
    EXPECT_EQ(dialogs.aboutShown, 1);
}

}  // namespace
