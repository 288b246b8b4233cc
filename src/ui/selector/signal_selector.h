#pragma once
// The signal selector: a top-level window of its own, apart from the main
// window, in which the user browses the hierarchy and collects nets into the
// chosen list that "Add To Wave" moves into the waveform view. Closing it only
// minimises it; the wave view owns it and deletes it.
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <memory>
#include <vector>

#include "ui/common/command_table.h"
#include "ui/selector/sig_select_view.h"

class QAction;

// Command numbers of the selector's menu and toolbar.
enum SelectorCommand : int {
    CmdSelectorClose = 32777,
    CmdCut = 57635,
    CmdCopy = 57634,
    CmdPaste = 57637,
    CmdSelectAll = 57642,
    CmdSelectNone = 32775,
    CmdAddToWave = 32778,
    CmdSelectorHelp = 32801,
};

class CSignalSelector final : public QMainWindow {
    Q_OBJECT

public:
    CSignalSelector();

    CSigSelectView& SelectView() { return m_selectView; }
    QToolBar& ToolBar() { return m_toolBar; }
    // The menu and toolbar action of a command.
    QAction* Action(SelectorCommand command) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The rows of the menus, in menu order.
    std::vector<Command> Commands();
    void CreateToolBar();
    void OnGeneralHelp();

    CSigSelectView m_selectView;
    QStatusBar m_statusBar;
    QToolBar m_toolBar;
    std::unique_ptr<CommandTable> m_commands;
};
