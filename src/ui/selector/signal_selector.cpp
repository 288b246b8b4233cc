#include "ui/selector/signal_selector.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>

#include "ui/selector/selector_help.h"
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

    CreateMenus();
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

QAction* CSignalSelector::AddCommand(QMenu* menu, SelectorCommand command, const QString& text,
                                     const QString& prompt)
{
    QAction* action = menu->addAction(text);
    // The prompt before the line feed is the status tip, the rest the tooltip.
    const qsizetype split = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(split < 0 ? prompt : prompt.left(split));
    if (split >= 0)
        action->setToolTip(prompt.mid(split + 1));
    m_actions[command] = action;
    return action;
}

void CSignalSelector::CreateMenus()
{
    CSigSelectView* view = &m_selectView;
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    connect(AddCommand(file, CmdSelectorClose, QStringLiteral("Close"), QString()), &QAction::triggered, this,
            [] { g_pWaveView->DismissSelector(false); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    connect(AddCommand(edit, CmdCut, QStringLiteral("Cut"),
                       QStringLiteral("Cut the selection and put it on the Clipboard\nCut")),
            &QAction::triggered, view, &CSigSelectView::OnCut);
    connect(AddCommand(edit, CmdCopy, QStringLiteral("Copy"),
                       QStringLiteral("Copy the selection and put it on the Clipboard\nCopy")),
            &QAction::triggered, view, &CSigSelectView::OnCopy);
    connect(AddCommand(edit, CmdPaste, QStringLiteral("Paste"), QStringLiteral("Insert Clipboard contents\nPaste")),
            &QAction::triggered, view, &CSigSelectView::OnPaste);
    edit->addSeparator();
    connect(AddCommand(edit, CmdSelectAll, QStringLiteral("Select All"),
                       QStringLiteral("Select the entire document\nSelect All")),
            &QAction::triggered, view, &CSigSelectView::OnSelectAll);
    connect(AddCommand(edit, CmdSelectNone, QStringLiteral("Select None"), QStringLiteral("Unselect all nets")),
            &QAction::triggered, view, &CSigSelectView::OnSelectNone);
    edit->addSeparator();
    connect(AddCommand(edit, CmdAddToWave, QStringLiteral("Add To Wave"),
                       QStringLiteral("Add Signals to Waveform\nAdd To Wave")),
            &QAction::triggered, this, [] { g_pWaveView->DismissSelector(true); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    connect(AddCommand(help, CmdSelectorHelp, QStringLiteral("General Help ..."), QString()), &QAction::triggered,
            this, &CSignalSelector::OnGeneralHelp);
}

void CSignalSelector::CreateToolBar()
{
    m_toolBar.setWindowTitle(QStringLiteral("Toolbar"));
    m_toolBar.setIconSize(QSize(16, 15));
    m_toolBar.setMovable(true);
    m_toolBar.setAllowedAreas(Qt::AllToolBarAreas);
    const auto button = [this](SelectorCommand command, const char* icon) {
        QAction* action = m_actions.at(command);
        action->setIcon(QIcon(QStringLiteral(":/selector/icons/%1.xpm").arg(QLatin1String(icon))));
        m_toolBar.addAction(action);
    };
    button(CmdCut, "cut");
    button(CmdCopy, "copy");
    button(CmdPaste, "paste");
    m_toolBar.addSeparator();
    button(CmdAddToWave, "add_to_wave");
    addToolBar(Qt::TopToolBarArea, &m_toolBar);
}

QAction* CSignalSelector::Action(SelectorCommand command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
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
