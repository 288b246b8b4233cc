#pragma once
// The menu commands and toolbar buttons of a frame window, written as one
// table: a row gives a command's number, its menu, its item text, its prompt,
// its shortcuts, its toolbar picture and its handler.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;

struct Command {
    int id = 0;                     // the command number; 0 for a separator
    QString menu;                   // title of the menu that holds the item ("&File")
    QString text;                   // the item text ("&Open VCD File...")
    QString prompt;                 // the status bar prompt, then after "\n" the tooltip
    QList<QKeySequence> shortcuts;  // the first one is shown in the menu
    QString icon;                   // resource of the toolbar picture; empty for none
    std::function<void()> handler;  // null when the frame wires the action itself
};

// A separator row in `menu`.
Command Separator(const QString& menu);

class CommandTable {
public:
    // Builds the menus of `window` in the order their rows first name them,
    // with one action per command, owned by the window. A command's tooltip
    // is the prompt's text after "\n", else its item text without "&".
    CommandTable(QMainWindow& window, const std::vector<Command>& commands);

    // The action of command `id`, or null.
    QAction* Action(int id) const;
    // Every command's action, by number.
    const std::map<int, QAction*>& Actions() const { return m_actions; }
    // Makes `bar` a frame's toolbar of 16 by 15 pictures that moves and docks
    // on any side, with the buttons of the commands `ids` in order; 0 adds a
    // separator.
    void FillToolBar(QToolBar& bar, std::initializer_list<int> ids) const;

private:
    std::map<int, QAction*> m_actions;
};
