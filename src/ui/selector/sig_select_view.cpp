/*
 * Measures, paints and edits the selector's three panes. Input handlers change shared state (the
 * database cursor, the filters, the chosen list, the scroll positions, the insert point), then
 * measure the panes whose content changed, then paint them into m_backing, from which paintEvent
 * copies. Layout has to run before anything is drawn, since it creates that image and the geometry
 * that painting and hit testing both read. A net drag runs from OnLButtonDown through OnMouseMove
 * to OnLButtonUp, with m_leftRegion telling the later steps where the press began.
 */
#include "ui/selector/sig_select_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "database/signal_database.h"
#include "ui/common/backing_image.h"
#include "ui/common/trace_colors.h"
#include "ui/selector/chosen_list_rules.h"
#include "ui/wave/quorlin_view.h"

namespace {

constexpr int kMaxFilterLength = 999;
const QColor kTaskGreen(128, 255, 128);

// The length is passed along because a string_view need not end in a zero byte.
QString FromBytes(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToQRect(const EdgeRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Sizes are held as whole tenths so that they compare exactly; 85 becomes 8.5 points.
QFont SelectorFont(const std::string& face, int tenthsOfPoint)
{
    QFont font(QString::fromStdString(face));
    font.setPointSizeF(tenthsOfPoint / 10.0);
    return font;
}

}  // namespace

// Members are built in the order the header declares them: m_fontFace and m_fontSize come before
// m_font, m_font before m_widths, and m_widths before the listings that measure through it. The
// callbacks capture this, so they read the members as they stand when called, including a width
// cache replaced later by SetFontSize.
CSigSelectView::CSigSelectView(QWidget* parent)
    : QWidget(parent),
      m_moduleScroll(*this, Qt::Horizontal, ScrollKind::Pane,
                     [this] { RepaintNow(m_geometry.ModulePane(), [this](QPainter& dc) { PaintModulePane(dc); }); }),
      m_netScroll(*this, Qt::Horizontal, ScrollKind::Pane,
                  [this] { RepaintNow(m_geometry.NetPane(), [this](QPainter& dc) { PaintNetPane(dc, true); }); }),
      m_listHScroll(*this, Qt::Horizontal, ScrollKind::Pane, [this] { RepaintChosenPane(); }),
      m_listVScroll(*this, Qt::Vertical, ScrollKind::Pane, [this] { RepaintChosenPane(); }),
      m_font(SelectorFont(m_fontFace, m_fontSize)),
      m_widths(QFontMetrics(m_font, this)),
      m_moduleListing(ListingKind::Modules, [this](std::string_view s) { return m_widths.Width(s); }),
      m_netListing(ListingKind::Nets, [this](std::string_view s) { return m_widths.Width(s); })
{
    m_chosenList.Init();
    m_rowHeight = m_widths.Height();
    // The view covers its whole area with the backing image.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The child controls appear with the first layout.
    for (QWidget* child : ChildControls())
        child->hide();
    m_netCaption.setText(QStringLiteral("Nets:"));
    for (QLineEdit* field : {&m_moduleFilterEdit, &m_netFilterEdit})
        field->setMaxLength(kMaxFilterLength);
    connect(&m_moduleFilterEdit, &QLineEdit::textChanged, this, &CSigSelectView::OnModuleFilterChanged);
    connect(&m_netFilterEdit, &QLineEdit::textChanged, this, &CSigSelectView::OnNetFilterChanged);
}

CSigSelectView::~CSigSelectView() { m_chosenList.FreeAll(); }

// The constructor hides and the first Layout shows the controls through this one list, so a new
// control has to be added here to take part in both.
std::array<QWidget*, 8> CSigSelectView::ChildControls()
{
    return {&m_moduleScroll.Bar(), &m_netScroll.Bar(), &m_listHScroll.Bar(), &m_listVScroll.Bar(),
            &m_moduleFilterEdit,   &m_netFilterEdit,   &m_moduleCaption,       &m_netCaption};
}

// Goes through the global wave view on each call without a check, so that view must exist from the
// first layout onwards. The constructor itself doesn't need it.
SignalDatabase& CSigSelectView::Database() const { return g_pWaveView->m_database; }

QColor CSigSelectView::BackColor() const { return QColor(m_backColor[0], m_backColor[1], m_backColor[2]); }

// --- Geometry ----------------------------------------------------------------

void CSigSelectView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

void CSigSelectView::Layout(int width, int height)
{
    // The image comes first because placing the filter fields below can already trigger a pane
    // repaint into it.
    m_backing = MakeBackingImage(*this, QSize(width, height), palette().color(QPalette::Button));

    m_geometry = ComputeSelectorGeometry(width, height);
    const SelectorGeometry& g = m_geometry;

    m_moduleScroll.Bar().setGeometry(ToQRect(g.ModuleHBar()));
    // Measuring keeps a bar's position, so going back to the left edge after a resize has to be
    // done here, before the measurement.
    m_moduleScroll.pos = 0;
    MeasureModulePane();

    PlaceFilterField(m_moduleFilterEdit, g.ModuleFilter(), m_moduleFilterText);

    m_moduleCaption.setGeometry(ToQRect(g.ModuleCaption()));
    m_moduleCaption.setText(QStringLiteral("Modules in ") + FromBytes(Database().GetPath()));
    m_netCaption.setGeometry(ToQRect(g.NetCaption()));

    m_netScroll.Bar().setGeometry(ToQRect(g.NetHBar()));
    m_netScroll.pos = 0;
    MeasureNetPane();

    PlaceFilterField(m_netFilterEdit, g.NetFilter(), m_netFilterText);

    m_listHScroll.Bar().setGeometry(ToQRect(g.ListHBar()));
    m_listVScroll.Bar().setGeometry(ToQRect(g.ListVBar()));
    m_listHScroll.pos = 0;
    m_listVScroll.pos = 0;
    MeasureChosenPane();

    if (m_firstLayout) {
        for (QWidget* child : ChildControls())
            child->show();
    }
    // Cleared only after both filter fields have received their initial text, and before PaintAll,
    // which returns without drawing while the flag is set.
    m_firstLayout = false;
    PaintAll();
}

// Moves the field on every layout but writes its text only on the first, so a later resize leaves
// the user's typing and cursor alone.
void CSigSelectView::PlaceFilterField(QLineEdit& field, const EdgeRect& where, const std::string& text)
{
    field.setGeometry(ToQRect(where));
    if (!m_firstLayout)
        return;
    // Setting the text raises the change notification, which hands the
    // filter to the cursor at once.
    field.setText(FromBytes(text));
    // Puts the cursor after the first character, which for the initial "*" is the end of the text.
    field.setCursorPosition(1);
}

// --- Measuring -----------------------------------------------------------------

void CSigSelectView::MeasureModulePane()
{
    // Refresh comes before Flow so that the columns are built from the names of the current scope
    // and filter. Flow fills columns of the pane's height, and their total width becomes the range
    // of the horizontal bar.
    m_moduleListing.Refresh(Database());
    const ColumnFlow& flow = m_moduleListing.Flow(m_geometry.moduleHeight, m_rowHeight);
    m_moduleScroll.Measure(m_geometry.rightWidth, flow.totalWidth);
    m_moduleScroll.Show();
}

void CSigSelectView::MeasureNetPane()
{
    m_netListing.Refresh(Database());
    const ColumnFlow& flow = m_netListing.Flow(m_geometry.netHeight, m_rowHeight);
    m_netScroll.Measure(m_geometry.rightWidth, flow.totalWidth);
    m_netScroll.Show();
}

// Path, dot and name are measured separately, so the cache keeps one width per path and one per
// name instead of one per joined row. An empty list measures as the margins alone.
void CSigSelectView::MeasureChosenPane()
{
    const int dotWidth = m_widths.Width(".");
    int widest = 0;
    for (const TraceEntry& entry : m_chosenList.Entries())
        widest = std::max(widest, m_widths.Width(entry.scopePath) + dotWidth + m_widths.Width(entry.name));
    // The 10 pixels are the margins of 5 on either side that PaintChosenPane starts from. With 20
    // rows of 16 pixels the height below comes to 10 + 320 = 330.
    const int totalWidth = widest + 10;
    const int totalHeight = 10 + m_chosenList.GetCount() * m_rowHeight;
    m_listHScroll.Measure(m_geometry.ChosenVisibleWidth(), totalWidth);
    m_listVScroll.Measure(m_geometry.ChosenVisibleHeight(), totalHeight);
    m_listHScroll.Show();
    m_listVScroll.Show();
}

void CSigSelectView::SetFontSize(int tenthsOfPoint)
{
    if (tenthsOfPoint == m_fontSize)
        return;
    m_fontSize = tenthsOfPoint;
    m_font = SelectorFont(m_fontFace, m_fontSize);
    // Replacing the cache drops every width measured in the old font; the row height must be read
    // again from the new one.
    m_widths = TextWidthCache(QFontMetrics(m_font, this));
    m_rowHeight = m_widths.Height();
    // The listings keep the widths of the old font.
    m_moduleListing.Invalidate();
    m_netListing.Invalidate();
    // Before the first layout there is nothing to rearrange, and the first resize event will pick
    // up the new font.
    if (!m_firstLayout)
        Layout(width(), height());
}

// --- Painting ----------------------------------------------------------------------

void CSigSelectView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    ShowBackingImage(painter, m_backing, event->rect());
}

void CSigSelectView::PaintAll()
{
    if (m_firstLayout)
        return;  // nothing is laid out yet
    // One painter serves all three panes in turn; each pane sets its own clip and switches it off
    // when done.
    QPainter dc(&m_backing);
    dc.fillRect(rect(), palette().color(QPalette::Button));
    m_moduleCaption.setText(QStringLiteral("Modules in ") + FromBytes(Database().GetPath()));
    PaintModulePane(dc);
    PaintNetPane(dc, true);
    PaintChosenPane(dc, true);
    update();
}

// The inner block ends the painter before the update is requested. The update only queues a paint
// event, but the image already holds the new pixels, so later steps may change state without
// affecting what was drawn.
template <typename Paint>
void CSigSelectView::RepaintNow(const EdgeRect& area, Paint paint)
{
    {
        QPainter dc(&m_backing);
        paint(dc);
    }
    update(ToQRect(area));
}

void CSigSelectView::RepaintChosenPane()
{
    RepaintNow(m_geometry.ChosenPane(), [this](QPainter& dc) { PaintChosenPane(dc, true); });
}

void CSigSelectView::BeginPane(QPainter& dc, const EdgeRect& pane, bool erase)
{
    const QRect rect = ToQRect(pane);
    if (erase)
        dc.fillRect(rect, BackColor());
    dc.setBackground(BackColor());
    // Opaque mode fills the background behind each text, so a repaint without erase replaces the
    // old colour instead of blending new glyph edges over the old ones.
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setClipRect(rect);
    dc.setPen(kTraceTextColor);
    dc.setFont(m_font);
}

void CSigSelectView::PaintNames(QPainter& dc, ScopeListing& listing, const EdgeRect& pane, int paneHeight,
                                int offset, bool tasksGreen, bool rangeMagenta)
{
    // Index i means the same name in the listing, in flow.boxes and in the drag range, which is
    // why the listing is refreshed before any of them is used.
    listing.Refresh(Database());
    const ColumnFlow& flow = listing.Flow(paneHeight, m_rowHeight);
    const int ascent = m_widths.Ascent();
    const std::vector<HierNode>& nodes = Database().nodes;
    // Names wholly outside the pane would be clipped away; skip them.
    const int slack = m_rowHeight;
    for (int i = 0; i < listing.Count(); ++i) {
        const FlowBox& box = flow.boxes[i];
        const int x = box.x - offset;
        if (x > pane.Width() + slack || x + box.width + slack < 0)
            continue;
        QColor colour = kTraceTextColor;
        if (tasksGreen && !listing.IsModule(i))
            colour = kTaskGreen;
        // Checked after the green so that the drag range wins. The range is -1 to -1 when there is
        // no drag, and then no index matches.
        if (rangeMagenta && i >= m_rangeLow && i <= m_rangeHigh)
            colour = kSelectedTraceColor;
        dc.setPen(colour);
        // drawText takes the baseline, not the top of the text, hence the added ascent.
        dc.drawText(pane.left + x, pane.top + box.y + ascent, FromBytes(ShownName(nodes[listing.Node(i)].name)));
    }
    dc.setClipping(false);
}

void CSigSelectView::PaintModulePane(QPainter& dc)
{
    const EdgeRect pane = m_geometry.ModulePane();
    BeginPane(dc, pane, true);
    PaintNames(dc, m_moduleListing, pane, m_geometry.moduleHeight, m_moduleScroll.Offset(), true, false);
}

void CSigSelectView::PaintNetPane(QPainter& dc, bool erase)
{
    const EdgeRect pane = m_geometry.NetPane();
    BeginPane(dc, pane, erase);
    PaintNames(dc, m_netListing, pane, m_geometry.netHeight, m_netScroll.Offset(), false, true);
}

void CSigSelectView::PaintChosenPane(QPainter& dc, bool erase)
{
    const EdgeRect pane = m_geometry.ChosenPane();
    BeginPane(dc, pane, erase);
    const int ascent = m_widths.Ascent();
    const int x0 = 5 - m_listHScroll.Offset();
    const int yStart = 5 - m_listVScroll.Offset();
    // The row height is used as a divisor below, so it must be at least 1.
    const int rowHeight = std::max(m_rowHeight, 1);
    const int count = m_chosenList.GetCount();
    // Rows above or below the pane would be clipped away; start at the first
    // one that reaches into it and stop after the last.
    const int first = std::clamp((-yStart - rowHeight) / rowHeight, 0, count);
    // With rows of 16 and an offset of 100, yStart is -95 and first is (95 - 16) / 16 = 4, one row
    // before the one that crosses y = 0. That row starts at -95 + 64 = -31.
    int y = yStart + first * rowHeight;
    for (int i = first; i < count && pane.top + y < pane.bottom; ++i, y += rowHeight) {
        dc.setPen(m_chosenList.IsSelected(i) ? kSelectedTraceColor : kTraceTextColor);
        const QString text =
            QString::fromUtf8(m_chosenList.GetScopePath(i)) + QLatin1Char('.') + QString::fromUtf8(m_chosenList.GetName(i));
        dc.drawText(10 + x0, 10 + y + ascent, text);
        // The insert line spans the pane whatever the horizontal scrolling;
        // at the end of the list it is 10 pixels shorter at both ends.
        if (i == m_insertPoint)
            dc.fillRect(pane.left, 10 + y, pane.Width(), 1, kInsertLineColor);
    }
    // The loop never reaches index count, so an insert point behind the last row, or in an empty
    // list, is drawn here.
    if (m_insertPoint == count)
        dc.fillRect(pane.left + 10, 10 + yStart + count * rowHeight, pane.Width() - 20, 1, kInsertLineColor);
    dc.setClipping(false);
}

// --- Commands on the chosen list ------------------------------------------------

void CSigSelectView::OnCut()
{
    m_chosenList.CutSelected();
    // Keeps the insert point within the shortened list: with 5 rows, the point at 5 and 2 rows
    // cut, it becomes 3.
    m_insertPoint = std::min(m_insertPoint, m_chosenList.GetCount());
    MeasureChosenPane();
    RepaintChosenPane();
}

void CSigSelectView::OnCopy() { m_chosenList.CopySelected(); }

void CSigSelectView::OnPaste()
{
    // The point moves down by the number PasteAt returns, so that the next paste or net drag
    // continues behind these rows.
    m_insertPoint += m_chosenList.PasteAt(m_insertPoint);
    MeasureChosenPane();
    RepaintChosenPane();
}

void CSigSelectView::OnSelectAll()
{
    m_chosenList.SelectAll();
    RepaintChosenPane();
}

void CSigSelectView::OnSelectNone()
{
    m_chosenList.SelectNone();
    RepaintChosenPane();
}

// --- Mouse ---------------------------------------------------------------------------

void CSigSelectView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(shift, ctrl, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(p.x(), p.y());
}

// The second press of a double click does nothing.
void CSigSelectView::mouseDoubleClickEvent(QMouseEvent*) {}

void CSigSelectView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    OnMouseMove(p.x(), p.y());
}

void CSigSelectView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button has work to finish on release; the right button acts entirely on its
    // press.
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
}

// The wheel scrolls the pane under the pointer: the module and net columns
// sideways, the chosen list by rows (sideways with Shift or a sideways motion).
void CSigSelectView::wheelEvent(QWheelEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QPoint angle = event->angleDelta();
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || angle.x() != 0;
    // A sideways motion takes precedence over a vertical one when an event carries both.
    const int delta = angle.x() != 0 ? angle.x() : angle.y();
    const double lines = QApplication::wheelScrollLines();
    BoundScrollBar* bar = nullptr;
    double unitsPerNotch = lines * kScrollLineStep;
    switch (SelectorPaneAt(m_geometry, point.x(), point.y())) {
    case PaneModules: bar = &m_moduleScroll; break;
    case PaneNets: bar = &m_netScroll; break;
    case PaneChosen:
        bar = sideways ? &m_listHScroll : &m_listVScroll;
        // Dividing by scale turns pixels into bar units, so a notch moves whole rows: 3 lines of
        // 16 pixels at scale 2 give 24 units. Without a positive scale the plain line step stays
        // in force.
        if (!sideways && m_listVScroll.scale > 0.0f)
            unitsPerNotch = lines * m_rowHeight / m_listVScroll.scale;
        break;
    default: break;
    }
    if (bar) {
        // A part step left over from one bar must not carry over to another.
        if (bar != m_wheelBar)
            m_wheelSteps.Reset();
        m_wheelBar = bar;
        // Wheel up goes back: the position goes down.
        if (const int units = m_wheelSteps.Take(-delta, unitsPerNotch))
            bar->ScrollBy(units);
    }
    // Accepted even when no pane is under the pointer, so the event isn't passed on to the parent
    // widget.
    event->accept();
}

void CSigSelectView::OnLButtonDown(bool shift, bool ctrl, int x, int y)
{
    const SelectorGeometry& g = m_geometry;
    // Remembered for the whole press: moves and the release go by where the press began, not by
    // where the pointer is now.
    m_leftRegion = SelectorPaneAt(g, x, y);
    switch (m_leftRegion) {
    case PaneModules:
        EnterModuleAt(x - g.columnX, y - g.moduleTop);
        break;
    case PaneNets: {
        const int n = NetAt(x - g.columnX, y - g.netTop);
        if (n < 0) {
            m_leftRegion = PaneNone;
            break;
        }
        // All four start at the pressed net, so a click without movement is a range of one and
        // adds just that net on release.
        m_rangeAnchor = m_rangeLow = m_rangeHigh = m_rangeLast = n;
        RepaintNow(g.NetPane(), [this](QPainter& dc) { PaintNetPane(dc, false); });
        break;
    }
    case PaneChosen:
        ClickChosenRow(shift, ctrl, x - 10, y - 10);
        break;
    default:
        break;
    }
    // Qt's implicit grab of the pressed widget carries the moves and the
    // release of the press here wherever the pointer goes.
}

// The range always runs between the anchor and the net under the pointer. With the anchor at 5,
// moving to 2 gives 2 to 5, and moving on to 8 gives 5 to 8. Off any net the last range stays.
void CSigSelectView::OnMouseMove(int x, int y)
{
    if (m_leftRegion != PaneNets)
        return;
    const int n = NetAt(x - m_geometry.columnX, y - m_geometry.netTop);
    if (n < 0 || n == m_rangeLast)
        return;
    m_rangeLow = std::min(m_rangeAnchor, n);
    m_rangeHigh = std::max(m_rangeAnchor, n);
    RepaintNow(m_geometry.NetPane(), [this](QPainter& dc) { PaintNetPane(dc, false); });
    m_rangeLast = n;
}

void CSigSelectView::OnLButtonUp()
{
    if (m_leftRegion == PaneNets) {
        // The range has to be added before it is cleared, and cleared before the net pane is
        // repainted, or the names would keep the drag colour.
        AddDragRange();
        m_rangeLow = m_rangeHigh = -1;
        RepaintNow(m_geometry.NetPane(), [this](QPainter& dc) { PaintNetPane(dc, false); });
        MeasureChosenPane();
        RepaintChosenPane();
    }
    m_leftRegion = PaneNone;
}

void CSigSelectView::OnRButtonDown(int x, int y)
{
    m_rightRegion = SelectorPaneAt(m_geometry, x, y);
    if (m_rightRegion == PaneModules) {
        SignalDatabase& db = Database();
        const int depth = db.cursor.depth;
        db.GoUp();
        // An unchanged depth means the cursor stayed in its scope, so the net numbers of a running
        // drag still hold and it may go on.
        if (db.cursor.depth != depth)
            CancelNetDrag();
        MeasureModulePane();
        MeasureNetPane();
        PaintAll();
    } else if (m_rightRegion == PaneChosen) {
        m_insertPoint = ChosenInsertPointAt(m_listVScroll.Offset(), y, m_rowHeight, m_chosenList.GetCount());
        RepaintChosenPane();
    }
}

void CSigSelectView::EnterModuleAt(int x, int y)
{
    m_moduleListing.Refresh(Database());
    const ColumnFlow& flow = m_moduleListing.Flow(m_geometry.moduleHeight, m_rowHeight);
    const int hit = flow.NameAt(x, y, m_moduleScroll.Offset(), m_rowHeight);
    if (hit < 0)
        return;
    SignalDatabase& db = Database();
    // A copy: the name must outlive any change the cursor makes.
    const std::string name = db.nodes[m_moduleListing.Node(hit)].name;
    db.EnterScope(name);
    MeasureModulePane();
    MeasureNetPane();
    // The caption shows the cursor's path, so a change of scope needs the full repaint and not
    // just the two panes.
    PaintAll();
}

int CSigSelectView::NetAt(int x, int y)
{
    m_netListing.Refresh(Database());
    const ColumnFlow& flow = m_netListing.Flow(m_geometry.netHeight, m_rowHeight);
    return flow.ColumnEntryAt(x, y, m_netScroll.Offset(), m_rowHeight);
}

void CSigSelectView::AddDragRange()
{
    // Clears the old selection first, so that afterwards exactly the new rows are selected. With
    // the insert point at 3 and nets 5 to 7, rows 3 to 5 are filled and the point moves to 6, so
    // the next drag lands behind them.
    m_chosenList.SelectNone();
    SignalDatabase& db = Database();
    m_netListing.Refresh(db);
    // Collect first and insert exactly what was found, so no slot of the gap
    // is left unwritten.
    std::vector<int> nets;
    for (int n = m_rangeLow; n <= m_rangeHigh && n < m_netListing.Count(); ++n)
        nets.push_back(m_netListing.Node(n));
    const int count = static_cast<int>(nets.size());
    const std::string& path = db.GetPath();
    m_chosenList.InsertGap(m_insertPoint, count);
    for (int k = 0; k < count; ++k)
        m_chosenList.SetAt(m_insertPoint + k, nets[k], db.nodes[nets[k]].name, path);
    m_chosenList.SelectRange(m_insertPoint, m_insertPoint + count - 1);
    m_insertPoint += count;
}

void CSigSelectView::ClickChosenRow(bool shift, bool ctrl, int, int y)
{
    const int row = ChosenRowAt(m_listVScroll.Offset(), y, m_rowHeight);
    if (!ApplyChosenClick(m_chosenList, row, ctrl, shift))
        return;
    // A click changes only colours, so the rows are redrawn in place without filling the pane.
    RepaintNow(m_geometry.ChosenPane(), [this](QPainter& dc) { PaintChosenPane(dc, false); });
}

// The pending release then finds no net press and adds nothing.
void CSigSelectView::CancelNetDrag()
{
    if (m_leftRegion != PaneNets)
        return;
    m_leftRegion = PaneNone;
    m_rangeLow = m_rangeHigh = -1;
}

// --- Filters -----------------------------------------------------------------------

void CSigSelectView::OnModuleFilterChanged(const QString& text)
{
    m_moduleFilterText = text.toStdString().substr(0, kMaxFilterLength);
    Database().SetModuleFilter(m_moduleFilterText);
    // Measured before painting, because the shorter or longer listing changes the bar's range and
    // with it the offset the names are drawn at.
    MeasureModulePane();
    RepaintNow(m_geometry.ModulePane(), [this](QPainter& dc) { PaintModulePane(dc); });
}

void CSigSelectView::OnNetFilterChanged(const QString& text)
{
    // Comes before the new filter takes effect, since the drag range counts positions in the old
    // listing.
    CancelNetDrag();
    m_netFilterText = text.toStdString().substr(0, kMaxFilterLength);
    Database().SetNetFilter(m_netFilterText);
    MeasureNetPane();
    RepaintNow(m_geometry.NetPane(), [this](QPainter& dc) { PaintNetPane(dc, true); });
}
