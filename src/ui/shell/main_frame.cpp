#include "ui/shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "ui/common/user_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

// Lock-key bits of the X11 key state that xcb reports as native modifiers.
constexpr quint32 kX11CapsLock = 0x02;
constexpr quint32 kX11NumLock = 0x10;

QString PlainText(const QString& menuText)
{
    QString text = menuText;
    text.remove(QLatin1Char('&'));
    return text;
}

QLabel* IndicatorPane(const QString& text, QWidget* parent)
{
    auto* pane = new QLabel(text, parent);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 12);
    pane->setEnabled(false);  // shown greyed until the key is known to be on
    return pane;
}

}  // namespace

CMainFrame::CMainFrame()
{
    Q_INIT_RESOURCE(quorlin);
    setWindowTitle(QStringLiteral("Untitled - Quorlin"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorlin.xpm")));

    m_view = new CQuorlinView(this);
    setCentralWidget(m_view);
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    m_view->m_statusLine = this;

    connect(m_view, &CQuorlinView::CommandEnablingChanged, this, &CMainFrame::EnableSelectionCommands);
    EnableSelectionCommands(m_view->m_traces.GetSelectedCount() > 0);
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    if (m_view) {
        m_view->DiscardSelector();
        m_view->m_statusLine = nullptr;
    }
}

QString CMainFrame::Message() const
{
    return m_statusBar->currentMessage();
}

void CMainFrame::ShowMessage(const QString& text)
{
    m_statusBar->showMessage(text);
}

void CMainFrame::ClearMessage()
{
    m_statusBar->clearMessage();
}

// A menu command: the prompt before "\n" goes to the status bar, the text
// after it is the tool tip.
QAction* CMainFrame::AddCommand(QMenu* menu, const QString& text, const QString& prompt)
{
    QAction* action = menu->addAction(text);
    const int split = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(split < 0 ? prompt : prompt.left(split));
    action->setToolTip(split < 0 ? PlainText(text) : prompt.mid(split + 1));
    return action;
}

void CMainFrame::CreateMenus()
{
    auto bind = [this](QAction* action, auto slot) {
        connect(action, &QAction::triggered, m_view, slot);
        return action;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* open = bind(AddCommand(file, QStringLiteral("&Open VCD File..."),
                                    QStringLiteral("Open a Value Change Dump File\nOpen")),
                         &CQuorlinView::OnOpenVcdFile);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    open->setIcon(QIcon(QStringLiteral(":/icons/open.xpm")));
    file->addSeparator();
    bind(AddCommand(file, QStringLiteral("Open Config File ..."), QString()),
         &CQuorlinView::OnOpenConfigFile);
    bind(AddCommand(file, QStringLiteral("&Save Config File ..."), QString()),
         &CQuorlinView::OnSaveConfigFile);
    file->addSeparator();
    QAction* print = bind(AddCommand(file, QStringLiteral("&Print..."),
                                     QStringLiteral("Print the active document\nPrint")),
                          &CQuorlinView::OnFilePrint);
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    print->setIcon(QIcon(QStringLiteral(":/icons/print.xpm")));
    bind(AddCommand(file, QStringLiteral("Print Pre&view"),
                    QStringLiteral("Display full pages\nPrint Preview")),
         &CQuorlinView::OnFilePrintPreview);
    bind(AddCommand(file, QStringLiteral("P&rint Setup..."),
                    QStringLiteral("Change the printer and printing options\nPrint Setup")),
         &CQuorlinView::OnFilePrintSetup);
    file->addSeparator();
    QAction* exit = AddCommand(file, QStringLiteral("E&xit"),
                               QStringLiteral("Quit the application; prompts to save documents\nExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* cut = bind(AddCommand(edit, QStringLiteral("Cu&t"),
                                   QStringLiteral("Cut the selection and put it on the Clipboard\nCut")),
                        &CQuorlinView::OnCut);
    cut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    cut->setIcon(QIcon(QStringLiteral(":/icons/cut.xpm")));
    QAction* copy = bind(AddCommand(edit, QStringLiteral("&Copy"),
                                    QStringLiteral("Copy the selection and put it on the Clipboard\nCopy")),
                         &CQuorlinView::OnCopy);
    copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    copy->setIcon(QIcon(QStringLiteral(":/icons/copy.xpm")));
    QAction* paste = bind(AddCommand(edit, QStringLiteral("&Paste"),
                                     QStringLiteral("Insert Clipboard contents\nPaste")),
                          &CQuorlinView::OnPaste);
    paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    paste->setIcon(QIcon(QStringLiteral(":/icons/paste.xpm")));
    edit->addSeparator();
    bind(AddCommand(edit, QStringLiteral("Select All"),
                    QStringLiteral("Select the entire document\nSelect All")),
         &CQuorlinView::OnSelectAll);
    bind(AddCommand(edit, QStringLiteral("Select None"), QStringLiteral("Unselect all nets")),
         &CQuorlinView::OnSelectNone);
    edit->addSeparator();
    QAction* insertSignals =
        bind(AddCommand(edit, QStringLiteral("Insert Signals ..."),
                        QStringLiteral("Browse design to add signals to the display\nInsert Signals")),
             &CQuorlinView::OnInsertSignals);
    insertSignals->setIcon(QIcon(QStringLiteral(":/icons/insert_signals.xpm")));
    bind(AddCommand(edit, QStringLiteral("Insert Comment ..."),
                    QStringLiteral("Insert comment into netlist")),
         &CQuorlinView::OnInsertComment);

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    m_toolBarToggle = AddCommand(viewMenu, QStringLiteral("&Toolbar"),
                                 QStringLiteral("Show or hide the toolbar\nToggle ToolBar"));
    m_statusBarToggle = AddCommand(viewMenu, QStringLiteral("&Status Bar"),
                                   QStringLiteral("Show or hide the status bar\nToggle StatusBar"));
    viewMenu->addSeparator();
    QAction* zoomIn = bind(AddCommand(viewMenu, QStringLiteral("Zoom In"), QStringLiteral("Zoom In\nZoom In")),
                           &CQuorlinView::OnZoomIn);
    zoomIn->setIcon(QIcon(QStringLiteral(":/icons/zoom_in.xpm")));
    QAction* zoomOut = bind(AddCommand(viewMenu, QStringLiteral("Zoom Out"), QStringLiteral("Zoom Out\nZoom Out")),
                            &CQuorlinView::OnZoomOut);
    zoomOut->setIcon(QIcon(QStringLiteral(":/icons/zoom_out.xpm")));
    QAction* zoomFull = bind(AddCommand(viewMenu, QStringLiteral("Zoom Full"), QStringLiteral("Full View\nFull View")),
                             &CQuorlinView::OnZoomFull);
    zoomFull->setIcon(QIcon(QStringLiteral(":/icons/zoom_full.xpm")));
    QAction* zoomCursors =
        bind(AddCommand(viewMenu, QStringLiteral("Zoom Between Cursors"),
                        QStringLiteral("Zoom view between cursors\nZoom Between Cursors")),
             &CQuorlinView::OnZoomBetweenCursors);
    zoomCursors->setIcon(QIcon(QStringLiteral(":/icons/zoom_cursors.xpm")));
    viewMenu->addSeparator();
    QAction* next = bind(AddCommand(viewMenu, QStringLiteral("Move Cursor To Next Transition"),
                                    QStringLiteral("Moves C1 to next transition\nNext Trans")),
                         &CQuorlinView::OnNextTransition);
    next->setIcon(QIcon(QStringLiteral(":/icons/next_transition.xpm")));
    QAction* previous = bind(AddCommand(viewMenu, QStringLiteral("Move Cursor To Previous Transition"),
                                        QStringLiteral("Moves C1 to previous transition\nPrev Trans")),
                             &CQuorlinView::OnPreviousTransition);
    previous->setIcon(QIcon(QStringLiteral(":/icons/previous_transition.xpm")));

    QMenu* format = menuBar()->addMenu(QStringLiteral("Format"));
    QAction* hex = bind(AddCommand(format, QStringLiteral("Display Selected Hex"),
                                   QStringLiteral("Display selected waves in hex format")),
                        &CQuorlinView::OnDisplayHex);
    QAction* unsignedFormat =
        bind(AddCommand(format, QStringLiteral("Display Selected Unsigned Decimal"),
                        QStringLiteral("Display selected waves in unsigned decimal format")),
             &CQuorlinView::OnDisplayUnsigned);
    QAction* signedFormat =
        bind(AddCommand(format, QStringLiteral("Display Selected Signed Decimal"),
                        QStringLiteral("Display selected waves in signed decimal format")),
             &CQuorlinView::OnDisplaySigned);
    QAction* binary = bind(AddCommand(format, QStringLiteral("Display Selected Binary"),
                                      QStringLiteral("Display selected waves in binary format")),
                           &CQuorlinView::OnDisplayBinary);
    m_selectionCommands = {hex, unsignedFormat, signedFormat, binary, next, previous};

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = AddCommand(help, QStringLiteral("&About Quorlin..."),
                                QStringLiteral("Display program information, version number and copyright\nAbout"));
    connect(about, &QAction::triggered, this, [] { Dialogs().ShowAbout(); });
    bind(AddCommand(help, QStringLiteral("General Help ..."), QString()), &CQuorlinView::OnGeneralHelp);

    // Shortcuts work anywhere in the window; pictures belong on the toolbar.
    for (QAction* action : findChildren<QAction*>()) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setIconVisibleInMenu(false);
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setMovable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    auto add = [this](const char* text) { m_toolBar->addAction(FindAction(QString::fromLatin1(text))); };
    add("Open VCD File...");
    m_toolBar->addSeparator();
    add("Cut");
    add("Copy");
    add("Paste");
    m_toolBar->addSeparator();
    add("Print...");
    m_toolBar->addSeparator();
    add("Insert Signals ...");
    m_toolBar->addSeparator();
    add("Zoom In");
    add("Zoom Out");
    add("Zoom Full");
    add("Zoom Between Cursors");
    m_toolBar->addSeparator();
    add("Move Cursor To Previous Transition");
    add("Move Cursor To Next Transition");

    m_toolBarToggle->setCheckable(true);
    m_toolBarToggle->setChecked(true);
    connect(m_toolBarToggle, &QAction::toggled, m_toolBar, &QWidget::setVisible);
    connect(m_toolBar, &QToolBar::visibilityChanged, this, [this](bool visible) {
        if (!isMinimized())
            m_toolBarToggle->setChecked(visible);
    });
}

void CMainFrame::CreateStatusBar()
{
    m_statusBar = statusBar();
    auto* idle = new QLabel(QStringLiteral("Ready"), m_statusBar);
    m_statusBar->addWidget(idle, 1);
    m_capsPane = IndicatorPane(QStringLiteral("CAP"), m_statusBar);
    m_numPane = IndicatorPane(QStringLiteral("NUM"), m_statusBar);
    m_scrollPane = IndicatorPane(QStringLiteral("SCRL"), m_statusBar);
    m_statusBar->addPermanentWidget(m_capsPane);
    m_statusBar->addPermanentWidget(m_numPane);
    m_statusBar->addPermanentWidget(m_scrollPane);

    m_statusBarToggle->setCheckable(true);
    m_statusBarToggle->setChecked(true);
    connect(m_statusBarToggle, &QAction::toggled, m_statusBar, &QWidget::setVisible);
}

QAction* CMainFrame::FindAction(const QString& text) const
{
    for (QAction* action : findChildren<QAction*>()) {
        if (!action->isSeparator() && PlainText(action->text()) == text)
            return action;
    }
    return nullptr;
}

void CMainFrame::EnableSelectionCommands(bool rowsSelected)
{
    for (QAction* action : m_selectionCommands)
        action->setEnabled(rowsSelected);
}

// The key indicators follow the lock state that X reports with every key;
// elsewhere the state is unknown and the panes stay greyed.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        UpdateKeyIndicators(static_cast<QKeyEvent*>(event)->nativeModifiers());
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateKeyIndicators(quint32 nativeModifiers)
{
    m_capsPane->setEnabled(nativeModifiers & kX11CapsLock);
    m_numPane->setEnabled(nativeModifiers & kX11NumLock);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A selector left open would keep the program running after its view.
    m_view->DiscardSelector();
    QMainWindow::closeEvent(event);
}
