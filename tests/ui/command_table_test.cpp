// The command table that builds both frames' menus and toolbars.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "ui/common/command_table.h"

namespace {

// Writes a separator as a dash, so one list comparison checks texts, order and separators
// together.
QStringList Items(const QMenu* menu)
{
    QStringList items;
    for (const QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

TEST(CommandTable, BuildsMenusToolbarAndHandlersFromItsRows)
{
    QMainWindow window;
    int opened = 0;
    const CommandTable table(window, {
        {1, "&File", "&Open...", "Open a file\nOpen", {QKeySequence(Qt::CTRL | Qt::Key_O)}, ":/none.xpm",
         [&opened] { ++opened; }},
        Separator("&File"),
        {2, "&File", "E&xit", "Quit", {}, "", nullptr},
        {3, "Format", "Hex", "", {}, "", nullptr},
    });

    // Rows that name the same menu share it: three rows give one File menu, and Format becomes the
    // second, in order of first appearance.
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(Items(menus[0]->menu()), QStringList({"&Open...", "-", "E&xit"}));
    EXPECT_EQ(Items(menus[1]->menu()), QStringList({"Hex"}));

    QAction* open = table.Action(1);
    ASSERT_NE(open, nullptr);
    // The prompt is split at its line feed, with the first part going to the status tip and the
    // second to the tooltip.
    EXPECT_EQ(open->statusTip(), "Open a file");
    EXPECT_EQ(open->toolTip(), "Open");
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_FALSE(open->isIconVisibleInMenu());
    // Without a line feed the whole prompt is the status tip, the item text the tooltip.
    EXPECT_EQ(table.Action(2)->statusTip(), "Quit");
    // No tooltip was given, so Qt derives one from the item text and drops the ampersand that
    // marks the shortcut letter.
    EXPECT_EQ(table.Action(2)->toolTip(), "Exit");
    // An id that no row uses gives null, so callers have to check before using the result.
    EXPECT_EQ(table.Action(4), nullptr);

    open->trigger();
    table.Action(2)->trigger();  // wired by nobody: nothing happens
    EXPECT_EQ(opened, 1);

    QToolBar bar;
    // An id of 0 puts a separator on the toolbar; the others reuse the menu's own actions.
    table.FillToolBar(bar, {1, 0, 3});
    ASSERT_EQ(bar.actions().size(), 3);
    EXPECT_EQ(bar.actions()[0], open);
    EXPECT_TRUE(bar.actions()[1]->isSeparator());
    EXPECT_EQ(bar.actions()[2], table.Action(3));
    EXPECT_EQ(bar.iconSize(), QSize(16, 15));
    EXPECT_TRUE(bar.isMovable());
}

}  // namespace
