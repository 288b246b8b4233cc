#pragma once
// The main window: menu, toolbar and status bar around the waveform view.
#include <QList>
#include <QMainWindow>

#include "ui/common/status_line.h"

class QAction;
class QMenu;
class QLabel;
class QStatusBar;
class QToolBar;
class CQuorlinView;

// The frame is the view's status line: the view names the row under the
// pointer and reports on commands in the status bar's message pane.
class CMainFrame final : public QMainWindow, public StatusLine {
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    CQuorlinView* View() const { return m_view; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // The action of a menu command by its text without "&" and shortcut
    // ("Zoom In", "Open VCD File..."), or null.
    QAction* FindAction(const QString& text) const;

    QString Message() const override;
    void ShowMessage(const QString& text) override;
    void ClearMessage() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateKeyIndicators(quint32 nativeModifiers);
    QAction* AddCommand(QMenu* menu, const QString& text, const QString& prompt);
    void EnableSelectionCommands(bool rowsSelected);

    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    CQuorlinView* m_view = nullptr;
    QLabel* m_capsPane = nullptr;
    QLabel* m_numPane = nullptr;
    QLabel* m_scrollPane = nullptr;
    QList<QAction*> m_selectionCommands;  // formats and transitions: need selected rows
    QAction* m_toolBarToggle = nullptr;
    QAction* m_statusBarToggle = nullptr;
};
