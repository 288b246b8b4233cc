#pragma once
// The selector's client window: the chosen list on the left; the modules and
// the nets of the cursor's current scope on the right, each under a caption
// with its wildcard filter field and flowing in columns that scroll sideways.
//
// Every paint routine draws into a backing image at the moment it is called
// and asks Qt to show the changed rectangle; paintEvent only copies the image.
// The hierarchy is browsed through the cursor of the wave view's database.
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <string>

#include "tracelist/trace_list.h"
#include "ui/common/bound_scroll_bar.h"
#include "ui/common/wheel_steps.h"
#include "ui/selector/scope_listing.h"
#include "ui/selector/selector_geometry.h"
#include "ui/selector/text_width_cache.h"

class QPainter;
class SignalDatabase;

class CSigSelectView final : public QWidget {
    Q_OBJECT

public:
    explicit CSigSelectView(QWidget* parent = nullptr);
    ~CSigSelectView() override;

    // Recompute page and scale of a pane's bar or bars from its content; the
    // positions are kept.
    void MeasureModulePane();
    void MeasureNetPane();
    void MeasureChosenPane();
    // Shows every pane's names in the selector's face at `tenthsOfPoint`
    // (the wave view's main font size, so both windows' text follows View >
    // Larger Text / Smaller Text): widths, rows and columns are measured again
    // and the window is laid out anew, as after a resize.
    void SetFontSize(int tenthsOfPoint);

    // Paint one pane into `dc`. Without `erase` the pane is not filled first
    // and the texts are drawn again over their old places (colour changes).
    void PaintModulePane(QPainter& dc);
    void PaintNetPane(QPainter& dc, bool erase);
    void PaintChosenPane(QPainter& dc, bool erase);
    // Everything, as the paint handler draws it: background, caption, panes;
    // then shown on screen.
    void PaintAll();

    // The chosen-list commands of the selector frame.
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnSelectAll();
    void OnSelectNone();

    // Mouse handling in client coordinates, with the Shift and Ctrl state.
    void OnLButtonDown(bool shift, bool ctrl, int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();
    void OnRButtonDown(int x, int y);

    // Enters the module or task under a point of the modules pane, if any.
    void EnterModuleAt(int x, int y);
    // Number of the net under a point of the nets pane, or -1.
    int NetAt(int x, int y);
    // Inserts the nets of the drag range at the insert point, selected.
    void AddDragRange();
    // Selection in the chosen list; x and y relative to the point (10, 10).
    void ClickChosenRow(bool shift, bool ctrl, int x, int y);

    // The drawn view, pixel for pixel as the screen shows it.
    const QImage& BackingImage() const { return m_backing; }

    // --- Members -----------------------------------------------------------
    TraceList m_chosenList;
    bool m_firstLayout = true;
    // Column x, right-hand width, bar sizes, pane tops and heights of the
    // last resize.
    SelectorGeometry m_geometry;

    // A scrolled pane is repainted at once.
    BoundScrollBar m_moduleScroll;  // id 1009
    BoundScrollBar m_netScroll;     // id 1010
    BoundScrollBar m_listHScroll;   // id 1011
    BoundScrollBar m_listVScroll;   // id 1012
    // The part of a step the wheel has moved so far, and the bar it moves.
    WheelSteps m_wheelSteps;
    const BoundScrollBar* m_wheelBar = nullptr;

    QLineEdit m_moduleFilterEdit{this};  // id 1006
    QLineEdit m_netFilterEdit{this};     // id 1007
    QLabel m_moduleCaption{this};        // "Modules in %s"
    QLabel m_netCaption{this};           // "Nets:"
    std::string m_moduleFilterText = "*";
    std::string m_netFilterText = "*";

    int m_rowHeight = 0;
    int m_fontSize = 85;  // tenths of a point
    std::string m_fontFace = "Courier New";

    int m_leftRegion = 0;   // SelectorPane of the current left press
    int m_rightRegion = 0;  // SelectorPane of the current right press
    int m_rangeLow = -1;    // drag range over the nets, inclusive; -1 for none
    int m_rangeAnchor = -1;
    int m_rangeLast = -1;
    int m_rangeHigh = -1;
    int m_insertPoint = 0;  // before this row of m_chosenList; 0 .. GetCount
    std::array<int, 3> m_backColor{64, 64, 128};

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    SignalDatabase& Database() const;
    std::array<QWidget*, 8> ChildControls();
    QColor BackColor() const;
    void Layout(int width, int height);
    void PlaceFilterField(QLineEdit& field, const EdgeRect& where, const std::string& text);
    void OnModuleFilterChanged(const QString& text);
    void OnNetFilterChanged(const QString& text);
    // Ends a net drag without adding anything: the listing it numbers changed.
    void CancelNetDrag();
    // Draws one listing's names into its pane.
    void PaintNames(QPainter& dc, ScopeListing& listing, const EdgeRect& pane, int paneHeight, int offset,
                    bool tasksGreen, bool rangeMagenta);
    // Fills or only sets the text background of a pane, clips to it, sets the font.
    void BeginPane(QPainter& dc, const EdgeRect& pane, bool erase);
    // Paints with a painter on the backing image and shows the result at once.
    template <typename Paint> void RepaintNow(const EdgeRect& area, Paint paint);
    void RepaintChosenPane();

    QFont m_font;
    TextWidthCache m_widths;
    ScopeListing m_moduleListing;
    ScopeListing m_netListing;
    QImage m_backing;
};
