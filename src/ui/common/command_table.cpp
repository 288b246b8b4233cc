/*
 * Turns a table of command rows into menus and actions in one pass, and keeps the actions by
 * number so that toolbars can share them with the menus.
 */
#include "ui/common/command_table.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace {

QAction* AddAction(QMenu& menu, const Command& command)
{
    QAction* action = menu.addAction(command.text);
    // A prompt "Open a file\nOpen" gives the status tip "Open a file" and the tooltip "Open".
    // Without a line break the whole prompt is the status tip.
    const qsizetype split = command.prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(split < 0 ? command.prompt : command.prompt.left(split));
    QString plainText = command.text;
    plainText.remove(QLatin1Char('&'));
    action->setToolTip(split < 0 ? plainText : command.prompt.mid(split + 1));
    action->setShortcuts(command.shortcuts);
    // Shortcuts work anywhere in the window; pictures belong on the toolbar.
    action->setShortcutContext(Qt::WindowShortcut);
    if (!command.icon.isEmpty())
        action->setIcon(QIcon(command.icon));
    action->setIconVisibleInMenu(false);
    return action;
}

}  // namespace

Command Separator(const QString& menu)
{
    Command separator;
    separator.menu = menu;
    return separator;
}

CommandTable::CommandTable(QMainWindow& window, const std::vector<Command>& commands)
{
    std::map<QString, QMenu*> menus;
    for (const Command& command : commands) {
        // A reference into the map, which holds null for a title met for the first time, so the
        // assignment below stores the new menu there. The menu bar follows the order of the rows,
        // not the map's sorting.
        QMenu*& menu = menus[command.menu];
        if (!menu)
            menu = window.menuBar()->addMenu(command.menu);
        if (command.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = AddAction(*menu, command);
        // The handler is copied into the connection, so the table of rows need not outlive this
        // constructor.
        if (command.handler)
            QObject::connect(action, &QAction::triggered, &window, [handler = command.handler] { handler(); });
        m_actions[command.id] = action;
    }
}

QAction* CommandTable::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CommandTable::FillToolBar(QToolBar& bar, std::initializer_list<int> ids) const
{
    bar.setIconSize(QSize(16, 15));
    bar.setMovable(true);
    bar.setAllowedAreas(Qt::AllToolBarAreas);
    // Each number other than 0 must be that of a command in the table, as Action has only null for
    // others.
    for (int id : ids) {
        if (id == 0)
            bar.addSeparator();
        else
            bar.addAction(Action(id));
    }
}
