/*
 * Builds the window around one CQuorlinView and routes commands to it. The rows from Commands()
 * become actions in m_commands, and the toolbar, the toggles and the enabling code look these
 * actions up by number. Most handlers call straight into the view, which reports back through the
 * StatusLine methods and the CommandEnablingChanged signal. Dropped and recent files share one
 * path that picks the loader by suffix. A filter on the whole application watches the keys for the
 * lock indicators.
 */
#include "ui/shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <cctype>
#include <string_view>

#include "ui/common/app_settings.h"
#include "ui/common/command_table.h"
#include "ui/common/user_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

// Lock-key bits of the X11 key state that xcb reports as native modifiers.
constexpr quint32 kX11CapsLock = 0x02;
constexpr quint32 kX11NumLock = 0x10;

// Drops the mnemonic marks, so "Zoom &In" becomes "Zoom In".
QString PlainText(const QString& menuText)
{
    QString text = menuText;
    text.remove(QLatin1Char('&'));
    return text;
}

// Lets a menu row name several shortcuts as plain key combinations. The order matters: Qt takes
// the first as the primary one, which the menu shows.
QList<QKeySequence> Keys(std::initializer_list<QKeyCombination> keys)
{
    QList<QKeySequence> sequences;
    for (QKeyCombination key : keys)
        sequences.push_back(QKeySequence(key));
    return sequences;
}

QLabel* IndicatorPane(const QString& text, QWidget* parent)
{
    auto* pane = new QLabel(text, parent);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    // The minimum width comes from the text itself, with 12 pixels to spare for the frame and
    // margins.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 12);
    pane->setEnabled(false);  // shown greyed until the key is known to be on
    return pane;
}

// True when `path` ends in `suffix`, whatever the letters' case.
bool HasSuffix(std::string_view path, std::string_view suffix)
{
    // The length test must come first: for a path shorter than the suffix, path.end() -
    // suffix.size() would point before its start. The casts to unsigned char are needed because
    // std::tolower is undefined for negative values, which bytes above 127 in a file name can be.
    return path.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), path.end() - suffix.size(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

// The order of the steps matters. The view comes before Commands(), whose handlers copy the view
// pointer, and the command table comes before the three Create methods, which look up its actions.
CMainFrame::CMainFrame()
{
    // Registers the compiled-in resources before the first ":/icons/" path is used.
    Q_INIT_RESOURCE(quorlin);
    setWindowTitle(QStringLiteral("Untitled - Quorlin"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorlin.xpm")));

    m_view = new CQuorlinView(this);
    setCentralWidget(m_view);
    m_commands = std::make_unique<CommandTable>(*this, Commands());
    CreateToolBar();
    CreateStatusBar();
    CreateViewerCommands();
    m_view->m_statusLine = this;

    connect(m_view, &CQuorlinView::CommandEnablingChanged, this, &CMainFrame::EnableSelectionCommands);
    // The signal only tells of later changes, so the starting state is set by hand.
    EnableSelectionCommands(m_view->m_traces.GetSelectedCount() > 0);
    // Key events go to whichever widget has the focus, so the filter sits on the application and
    // not on the frame.
    qApp->installEventFilter(this);
}

// The view is a child widget and is deleted only in the base class destructor, after this body. It
// is therefore still alive here, and clearing m_statusLine keeps it from calling a frame whose own
// part is already gone.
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
    // Gives only the temporary message. While the idle pane shows "Ready" the result is empty.
    return m_statusBar->currentMessage();
}

void CMainFrame::ShowMessage(const QString& text)
{
    // An empty text leaves the pane empty, as the view asks when the pointer
    // leaves the names; Qt alone would bring "Ready" back.
    m_idlePane->setText(text.isEmpty() ? QString() : QStringLiteral("Ready"));
    // No timeout is given, so the message stays until it is replaced or cleared. It covers the
    // idle pane but not the permanent key indicators.
    m_statusBar->showMessage(text);
}

void CMainFrame::ClearMessage()
{
    m_idlePane->setText(QStringLiteral("Ready"));
    m_statusBar->clearMessage();
}

bool CMainFrame::event(QEvent* event)
{
    // A menu or button prompt ends with the idle text, as after any command.
    if (event->type() == QEvent::StatusTip)
        m_idlePane->setText(QStringLiteral("Ready"));
    // The base class shows the tip in the status bar. When the tip is empty the message goes away
    // and uncovers the pane set above.
    return QMainWindow::event(event);
}

// Rows with a null handler get their behaviour elsewhere: the two bar toggles in CreateToolBar and
// CreateStatusBar, Recent Files and Time Ruler in CreateViewerCommands. A new row without a
// handler needs the same kind of wiring.
std::vector<Command> CMainFrame::Commands()
{
    CQuorlinView* view = m_view;
    // Turns a view method without arguments into a callback. The view pointer and the method are
    // captured by value, since the callbacks outlive this function. Calls with an argument, such
    // as StepTextSize(1), need a lambda of their own.
    const auto on = [view](void (CQuorlinView::*handler)()) { return [view, handler] { (view->*handler)(); }; };
    const QString file = QStringLiteral("&File");
    const QString edit = QStringLiteral("&Edit");
    const QString show = QStringLiteral("&View");
    const QString format = QStringLiteral("F&ormat");
    const QString help = QStringLiteral("&Help");
    return {
        {CmdOpenVcdFile, file, "&Open VCD File...", "Open a Value Change Dump File\nOpen",
         {QKeySequence(Qt::CTRL | Qt::Key_O)}, ":/icons/open.xpm", on(&CQuorlinView::OnOpenVcdFile)},
        Separator(file),
        {CmdReload, file, "Re&load", "Read the dump again, keeping the traces and the view\nReload",
         Keys({Qt::Key_F5, Qt::CTRL | Qt::Key_R}), "", [this] { m_view->OnReload(); }},
        // The frame fills the submenu each time it opens.
        {CmdRecentFiles, file, "Recent &Files", "Open a dump opened lately", {}, "", nullptr},
        Separator(file),
        {CmdOpenConfigFile, file, "Open &Config File ...", "", {}, "", on(&CQuorlinView::OnOpenConfigFile)},
        {CmdSaveConfigFile, file, "&Save Config File ...", "", {}, "", on(&CQuorlinView::OnSaveConfigFile)},
        Separator(file),
        {CmdPrint, file, "&Print...", "Print the active document\nPrint", {QKeySequence(Qt::CTRL | Qt::Key_P)},
         ":/icons/print.xpm", on(&CQuorlinView::OnFilePrint)},
        {CmdPrintPreview, file, "Print Pre&view", "Display full pages\nPrint Preview", {}, "",
         on(&CQuorlinView::OnFilePrintPreview)},
        {CmdPrintSetup, file, "P&rint Setup...", "Change the printer and printing options\nPrint Setup", {}, "",
         on(&CQuorlinView::OnFilePrintSetup)},
        Separator(file),
        {CmdExit, file, "E&xit", "Quit the application; prompts to save documents\nExit", {}, "",
         [this] { close(); }},

        {CmdEditCut, edit, "Cu&t", "Cut the selection and put it on the Clipboard\nCut",
         {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}, ":/icons/cut.xpm",
         on(&CQuorlinView::OnCut)},
        {CmdEditCopy, edit, "&Copy", "Copy the selection and put it on the Clipboard\nCopy",
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}, ":/icons/copy.xpm",
         on(&CQuorlinView::OnCopy)},
        {CmdEditPaste, edit, "&Paste", "Insert Clipboard contents\nPaste",
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}, ":/icons/paste.xpm",
         on(&CQuorlinView::OnPaste)},
        Separator(edit),
        {CmdEditSelectAll, edit, "Select &All", "Select the entire document\nSelect All", {}, "",
         on(&CQuorlinView::OnSelectAll)},
        {CmdEditSelectNone, edit, "Select &None", "Unselect all nets", {}, "", on(&CQuorlinView::OnSelectNone)},
        Separator(edit),
        {CmdInsertSignals, edit, "Insert &Signals ...", "Browse design to add signals to the display\nInsert Signals",
         {}, ":/icons/insert_signals.xpm", on(&CQuorlinView::OnInsertSignals)},
        {CmdInsertComment, edit, "Insert Co&mment ...", "Insert comment into netlist", {}, "",
         on(&CQuorlinView::OnInsertComment)},

        // The two toggles follow their bars; CreateToolBar and CreateStatusBar wire them.
        {CmdToggleToolBar, show, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar", {}, "", nullptr},
        {CmdToggleStatusBar, show, "&Status Bar", "Show or hide the status bar\nToggle StatusBar", {}, "", nullptr},
        {CmdTimeRuler, show, "Time &Ruler", "Show or hide the time ruler over the waves\nTime Ruler", {}, "",
         nullptr},
        {CmdLargerText, show, "&Larger Text", "Show names, values and labels in larger text", {}, "",
         [this] { m_view->StepTextSize(1); }},
        {CmdSmallerText, show, "S&maller Text", "Show names, values and labels in smaller text", {}, "",
         [this] { m_view->StepTextSize(-1); }},
        Separator(show),
        // Keys that users of other viewers know first, the desktop's usual ones beside them.
        {CmdZoomIn, show, "Zoom &In", "Zoom In\nZoom In", Keys({Qt::Key_I, Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}),
         ":/icons/zoom_in.xpm", on(&CQuorlinView::OnZoomIn)},
        {CmdZoomOut, show, "Zoom &Out", "Zoom Out\nZoom Out", Keys({Qt::Key_O, Qt::CTRL | Qt::Key_Minus}),
         ":/icons/zoom_out.xpm", on(&CQuorlinView::OnZoomOut)},
        {CmdZoomFull, show, "Zoom &Full", "Full View\nFull View", Keys({Qt::Key_F, Qt::CTRL | Qt::Key_0}),
         ":/icons/zoom_full.xpm", on(&CQuorlinView::OnZoomFull)},
        {CmdZoomBetweenCursors, show, "Zoom &Between Cursors", "Zoom view between cursors\nZoom Between Cursors",
         Keys({Qt::Key_Z, Qt::CTRL | Qt::Key_B}), ":/icons/zoom_cursors.xpm", on(&CQuorlinView::OnZoomBetweenCursors)},
        Separator(show),
        {CmdNextTransition, show, "Move Cursor To &Next Transition", "Moves C1 to next transition\nNext Trans",
         Keys({Qt::Key_Tab, Qt::CTRL | Qt::Key_Right}),
         ":/icons/next_transition.xpm", on(&CQuorlinView::OnNextTransition)},
        {CmdPreviousTransition, show, "Move Cursor To &Previous Transition",
         "Moves C1 to previous transition\nPrev Trans", Keys({Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::Key_Left}), ":/icons/previous_transition.xpm",
         on(&CQuorlinView::OnPreviousTransition)},
        {CmdCentreOnC1, show, "&Centre on C1", "Scroll so that C1 is in the middle of the wave area\nCentre on C1",
         Keys({Qt::Key_C}), "", on(&CQuorlinView::OnCentreOnC1)},

        {CmdDisplayHex, format, "Display Selected &Hex", "Display selected waves in hex format", {}, "",
         on(&CQuorlinView::OnDisplayHex)},
        {CmdDisplayUnsigned, format, "Display Selected &Unsigned Decimal",
         "Display selected waves in unsigned decimal format", {}, "", on(&CQuorlinView::OnDisplayUnsigned)},
        {CmdDisplaySigned, format, "Display Selected &Signed Decimal",
         "Display selected waves in signed decimal format", {}, "", on(&CQuorlinView::OnDisplaySigned)},
        {CmdDisplayBinary, format, "Display Selected &Binary", "Display selected waves in binary format", {}, "",
         on(&CQuorlinView::OnDisplayBinary)},

        {CmdAbout, help, "&About Quorlin...", "Display program information, version number and copyright\nAbout",
         {}, "", [] { Dialogs().ShowAbout(); }},
        {CmdGeneralHelp, help, "&General Help ...", "", {}, "", on(&CQuorlinView::OnGeneralHelp)},
    };
}

// Needs m_commands, from which both the buttons and the toggle action come.
void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_commands->FillToolBar(*m_toolBar, {CmdOpenVcdFile, 0, CmdEditCut, CmdEditCopy, CmdEditPaste, 0, CmdPrint, 0,
                                         CmdInsertSignals, 0, CmdZoomIn, CmdZoomOut, CmdZoomFull,
                                         CmdZoomBetweenCursors, 0, CmdPreviousTransition, CmdNextTransition});

    QAction* toggle = Action(CmdToggleToolBar);
    toggle->setCheckable(true);
    toggle->setChecked(true);
    // The action and the bar drive each other: checking the action shows the bar, and a bar shown
    // or hidden by other means updates the action. This does not go round for ever, because
    // toggled is sent only when the checked state really changes.
    connect(toggle, &QAction::toggled, m_toolBar, &QWidget::setVisible);
    connect(m_toolBar, &QToolBar::visibilityChanged, this, [this, toggle](bool visible) {
        // Minimizing the window can report the bar as hidden too. Unchecking the action for that
        // would hide the bar for good, so it would be missing when the window is restored.
        if (!isMinimized())
            toggle->setChecked(visible);
    });
}

void CMainFrame::CreateStatusBar()
{
    m_statusBar = statusBar();
    m_idlePane = new QLabel(QStringLiteral("Ready"), m_statusBar);
    // The stretch of 1 gives this pane the free width and pushes the indicators to the right. It
    // is added as a normal widget so that messages can cover it.
    m_statusBar->addWidget(m_idlePane, 1);
    m_capsPane = IndicatorPane(QStringLiteral("CAP"), m_statusBar);
    m_numPane = IndicatorPane(QStringLiteral("NUM"), m_statusBar);
    m_scrollPane = IndicatorPane(QStringLiteral("SCRL"), m_statusBar);
    m_statusBar->addPermanentWidget(m_capsPane);
    m_statusBar->addPermanentWidget(m_numPane);
    m_statusBar->addPermanentWidget(m_scrollPane);

    QAction* toggle = Action(CmdToggleStatusBar);
    toggle->setCheckable(true);
    toggle->setChecked(true);
    // Connected after the action was checked, so that setting the starting state does not act on
    // the bar.
    connect(toggle, &QAction::toggled, m_statusBar, &QWidget::setVisible);
}

void CMainFrame::CreateViewerCommands()
{
    auto* recent = new QMenu(this);
    Action(CmdRecentFiles)->setMenu(recent);
    // Filling the list at each opening picks up files added to the setting since the last time.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentFiles(*recent); });

    QAction* ruler = Action(CmdTimeRuler);
    ruler->setCheckable(true);
    // The check mark is taken from the view before the connection is made, so the starting state
    // is not sent back to SetTimeRuler.
    ruler->setChecked(m_view->TimeRulerShown());
    connect(ruler, &QAction::toggled, m_view, &CQuorlinView::SetTimeRuler);

    // Without this Qt would not deliver the drag and drop events handled below.
    setAcceptDrops(true);
}

void CMainFrame::FillRecentFiles(QMenu& menu)
{
    // Also deletes the items of the last opening, which the menu owns, together with their
    // connections.
    menu.clear();
    const std::vector<std::string> recent = ReadPathsSetting(kRecentFilesKey);
    for (size_t i = 0; i < recent.size(); ++i) {
        // A copy, because the handler below runs after the list has gone out of scope.
        const std::string path = recent[i];
        const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
        // The number after "&" is the item's mnemonic: the first file reads "&1 name" and opens
        // with the key 1. Only the shown text is decoded; the handler keeps the bytes of the path.
        QAction* item = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        connect(item, &QAction::triggered, this, [this, path] { OpenDroppedOrRecent(path); });
    }
    // A greyed line tells the user that the list is empty, where the submenu would otherwise have
    // nothing to show.
    if (recent.empty())
        menu.addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
}

// The suffix alone decides, in either case: "run.do" and "RUN.DO" are read as configuration, and
// any other name is loaded as a dump.
void CMainFrame::OpenDroppedOrRecent(const std::string& path)
{
    if (HasSuffix(path, ".do")) {
        m_view->OpenConfigFile(path);
        return;
    }
    m_view->LoadVcdFile(path);
    // A report about the previous file's list must not outlive it.
    ClearMessage();
}

// One local file dropped on the window opens: a .do file as "Open Config
// File ...", a dump as "Open VCD File...".
void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the drop only if the drag was accepted here, so an unsuitable file is turned away
    // while it is still being dragged.
    if (!DroppedFile(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Worked out again from the drop's own data, since the drag handler stores nothing. The path
    // is copied into the queued call because the mime data is not ours to keep after this event.
    const std::string path = DroppedFile(event->mimeData());
    if (path.empty())
        return;
    event->acceptProposedAction();
    // The drag ends first: a program the file was dragged from waits for
    // the drop to be done and must not wait for the load too.
    QMetaObject::invokeMethod(this, [this, path] { OpenDroppedOrRecent(path); }, Qt::QueuedConnection);
}

std::string CMainFrame::DroppedFile(const QMimeData* data)
{
    // Dropping two files at once is refused as a whole, and so is a link to something that is not
    // a local file.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls()[0].isLocalFile())
        return {};
    // The bytes of the name, which need not be UTF-8.
    const QUrl& url = data->urls()[0];
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and decoding the percent
    // signs then gives the raw bytes: "/tmp/a%20b.vcd" becomes "/tmp/a b.vcd".
    const std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    // Only these endings are taken from a drop. An empty result means "not for us" to both drag
    // handlers.
    for (const char* suffix : {".vcd", ".trc", ".fst", ".do"})
        if (HasSuffix(path, suffix))
            return path;
    return {};
}

QAction* CMainFrame::Action(int command) const
{
    return m_commands->Action(command);
}

// Compares the whole text, letter case included, with only the "&" removed. Blanks and dots count,
// so the configuration command is found as "Open Config File ..." with the blank before the dots.
QAction* CMainFrame::FindAction(const QString& text) const
{
    for (const auto& [id, action] : m_commands->Actions()) {
        if (PlainText(action->text()) == text)
            return action;
    }
    return nullptr;
}

// Runs once from the constructor and then on each CommandEnablingChanged signal. Every number
// listed here must have a row in Commands(), because the action is used without a null check.
void CMainFrame::EnableSelectionCommands(bool rowsSelected)
{
    for (int command : {CmdDisplayHex, CmdDisplayUnsigned, CmdDisplaySigned, CmdDisplayBinary, CmdNextTransition,
                        CmdPreviousTransition})
        Action(command)->setEnabled(rowsSelected);
}

// The key indicators follow the lock state that X reports with every key;
// elsewhere the state is unknown and the panes stay greyed.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The platform is checked because native modifiers mean something else on other systems, where
    // the X11 bits below would give false readings.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        UpdateKeyIndicators(static_cast<QKeyEvent*>(event)->nativeModifiers());
    // Only watches: the keys are not consumed here and still reach their widgets.
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateKeyIndicators(quint32 nativeModifiers)
{
    // Any nonzero result of the mask enables the pane. A state of 0x12 lights both CAP and NUM,
    // 0x10 only NUM.
    m_capsPane->setEnabled(nativeModifiers & kX11CapsLock);
    m_numPane->setEnabled(nativeModifiers & kX11NumLock);
}

// The Exit command comes through here as well, since its handler calls close().
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A selector left open would keep the program running after its view.
    m_view->DiscardSelector();
    QMainWindow::closeEvent(event);
}
