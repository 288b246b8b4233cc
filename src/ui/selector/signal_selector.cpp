#include "ui/selector/signal_selector.h"

#include <QAction>
#include <QCloseEvent>

#include "ui/common/command_table.h"
#include "ui/common/help_texts.h"
#include "ui/common/user_dialogs.h"
#include "ui/wave/quorlin_view.h"

// The toolbar pictures live in the library's own resource file, which a
// static library must register by hand (outside any namespace).
static void InitSelectorResources() { Q_INIT_RESOURCE(selector); }

namespace {

const QString kReady = QStringLiteral("Ready");

}  // namespace

CSignalSelector::CSignalSelector() : QMainWindow(nullptr)
{
    InitSelectorResources();
    setWindowTitle(QStringLiteral("Signal Selector"));
    // The outer rectangle from (10, 10) to (1000, 800).
    move(10, 10);
    resize(990, 790);

    m_commands = std::make_unique<CommandTable>(*this, Commands());
    CreateToolBar();

    // One message pane: command prompts while the pointer is on a command,
    // else "Ready".
    setStatusBar(&m_statusBar);
    connect(&m_statusBar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty())
            m_statusBar.showMessage(kReady);
    });
    m_statusBar.showMessage(kReady);

    setCentralWidget(&m_selectView);
}

std::vector<Command> CSignalSelector::Commands()
{
    CSigSelectView* view = &m_selectView;
    const auto on = [view](void (CSigSelectView::*handler)()) { return [view, handler] { (view->*handler)(); }; };
    const QString file = QStringLiteral("&File");
    const QString edit = QStringLiteral("&Edit");
    const QString help = QStringLiteral("&Help");
    return {
        {CmdSelectorClose, file, "&Close", "", {}, "", [] { g_pWaveView->DismissSelector(false); }},

        {CmdCut, edit, "Cu&t", "Cut the selection and put it on the Clipboard\nCut", {}, ":/selector/icons/cut.xpm",
         on(&CSigSelectView::OnCut)},
        {CmdCopy, edit, "&Copy", "Copy the selection and put it on the Clipboard\nCopy", {},
         ":/selector/icons/copy.xpm", on(&CSigSelectView::OnCopy)},
        {CmdPaste, edit, "&Paste", "Insert Clipboard contents\nPaste", {}, ":/selector/icons/paste.xpm",
         on(&CSigSelectView::OnPaste)},
        Separator(edit),
        {CmdSelectAll, edit, "Select &All", "Select the entire document\nSelect All", {}, "",
         on(&CSigSelectView::OnSelectAll)},
        {CmdSelectNone, edit, "Select &None", "Unselect all nets", {}, "", on(&CSigSelectView::OnSelectNone)},
        Separator(edit),
        {CmdAddToWave, edit, "Add To &Wave", "Add Signals to Waveform\nAdd To Wave", {},
         ":/selector/icons/add_to_wave.xpm", [] { g_pWaveView->DismissSelector(true); }},

        {CmdSelectorHelp, help, "&General Help ...", "", {}, "", [this] { OnGeneralHelp(); }},
    };
}

void CSignalSelector::CreateToolBar()
{
    m_toolBar.setWindowTitle(QStringLiteral("Toolbar"));
    m_commands->FillToolBar(m_toolBar, {CmdCut, CmdCopy, CmdPaste, 0, CmdAddToWave});
    addToolBar(Qt::TopToolBarArea, &m_toolBar);
}

QAction* CSignalSelector::Action(SelectorCommand command) const
{
    return m_commands->Action(command);
}

void CSignalSelector::OnGeneralHelp() { Dialogs().ShowHelp(SelectorHelpText()); }

// The close button only minimises: the chosen list and everything else stay.
void CSignalSelector::closeEvent(QCloseEvent* event)
{
    event->ignore();
    g_pWaveView->DismissSelector(false);
}

void CSignalSelector::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Coming back from the minimised state repaints everything, showing the
    // scope the cursor is in now.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
        m_selectView.PaintAll();
}
