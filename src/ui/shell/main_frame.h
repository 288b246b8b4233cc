#pragma once
// The main window: menu, toolbar and status bar around the waveform view.
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "ui/common/status_line.h"

#include "ui/common/command_table.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QStatusBar;
class QToolBar;
class CQuorlinView;

// Command numbers of the main menu and toolbar.
enum MainCommand : int {
    CmdOpenVcdFile = 57601,
    CmdOpenConfigFile = 32788,
    CmdSaveConfigFile = 32787,
    CmdPrint = 57607,
    CmdPrintPreview = 57609,
    CmdPrintSetup = 57606,
    CmdExit = 57665,
    CmdEditCut = 57635,
    CmdEditCopy = 57634,
    CmdEditPaste = 57637,
    CmdEditSelectAll = 57642,
    CmdEditSelectNone = 32775,
    CmdInsertSignals = 32795,
    CmdInsertComment = 32789,
    CmdToggleToolBar = 59392,
    CmdToggleStatusBar = 59393,
    CmdZoomIn = 32780,
    CmdZoomOut = 32781,
    CmdZoomFull = 32782,
    CmdZoomBetweenCursors = 32785,
    CmdNextTransition = 32796,
    CmdPreviousTransition = 32797,
    CmdCentreOnC1 = 33001,
    CmdReload = 33002,
    CmdRecentFiles = 33003,
    CmdTimeRuler = 33004,
    CmdLargerText = 33005,
    CmdSmallerText = 33006,
    CmdDisplayHex = 32790,
    CmdDisplayUnsigned = 32791,
    CmdDisplaySigned = 32792,
    CmdDisplayBinary = 32794,
    CmdAbout = 57664,
    CmdGeneralHelp = 32800,
};

// The frame is the view's status line: the view names the row under the
// pointer and reports on commands in the status bar's message pane.
class CMainFrame final : public QMainWindow, public StatusLine {
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    CQuorlinView* View() const { return m_view; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // The action of a command, or null.
    QAction* Action(int command) const;
    // The action of a menu command by its text without "&" and shortcut
    // ("Zoom In", "Open VCD File..."), or null.
    QAction* FindAction(const QString& text) const;

    QString Message() const override;
    void ShowMessage(const QString& text) override;
    void ClearMessage() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows of the menus, in menu order.
    std::vector<Command> Commands();
    void CreateToolBar();
    void CreateStatusBar();
    // Recent Files, Time Ruler and dropping files on the window.
    void CreateViewerCommands();
    void FillRecentFiles(QMenu& menu);
    void OpenDroppedOrRecent(const std::string& path);
    // The one dump or .do file that `data` names, as the bytes of its name,
    // or an empty text.
    static std::string DroppedFile(const QMimeData* data);
    void UpdateKeyIndicators(quint32 nativeModifiers);
    void EnableSelectionCommands(bool rowsSelected);

    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    CQuorlinView* m_view = nullptr;
    QLabel* m_idlePane = nullptr;  // "Ready", or empty while the view asks for no text
    QLabel* m_capsPane = nullptr;
    QLabel* m_numPane = nullptr;
    QLabel* m_scrollPane = nullptr;
    std::unique_ptr<CommandTable> m_commands;
};
