#pragma once
// The waveform window: names column, values column and wave area with their
// divider strips, the cursor readout above them and four scroll bars. It owns
// the loaded design and the display list.
//
// Every paint routine draws into a backing image at the moment it is called
// and asks Qt to show the changed rectangle; paintEvent only copies the image
// to the screen. So partial redraws (cursor moves, vertical scrolling) copy
// cached net pictures exactly as if drawn straight onto the window.
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/signal_database.h"
#include "tracelist/trace_list.h"
#include "ui/common/bound_scroll_bar.h"
#include "ui/common/wheel_steps.h"
#include "ui/wave/net_picture_cache.h"
#include "ui/wave/shape_painter.h"
#include "waveform/column_grid.h"
#include "waveform/trace_shape.h"

class LoadProgress;
class QPrinter;
class CSignalSelector;
class CQuorlinView;
class StatusLine;

// The one waveform view; set by its constructor.
extern CQuorlinView* g_pWaveView;

// A painter on the view's backing image, for the partial redraws that happen
// outside paintEvent. Converts to the QPainter* the paint routines take.
// Nested ViewDCs share the outermost painter (an image takes one at a time).
class ViewDC {
public:
    explicit ViewDC(CQuorlinView* view);
    ~ViewDC();
    ViewDC(const ViewDC&) = delete;
    ViewDC& operator=(const ViewDC&) = delete;
    operator QPainter*() { return m_painter; }
    QPainter* operator->() { return m_painter; }

private:
    CQuorlinView* m_view;
    QPainter* m_painter;
    std::unique_ptr<QPainter> m_own;
};

// Which divider strip PaintSizer draws.
enum class Sizer : int { NamesValues = 0, ValuesWave = 1 };

class CQuorlinView final : public QWidget {
    Q_OBJECT
    friend class ViewDC;

public:
    explicit CQuorlinView(QWidget* parent = nullptr);
    ~CQuorlinView() override;

    // Creates the two fonts and measures the row height in the main one.
    void OnInitialUpdate();

    // --- State, layout and scrolling -------------------------------------
    static constexpr int kLayoutVertical = 1;
    static constexpr int kLayoutTime = 2;
    static constexpr int kLayoutNames = 4;
    static constexpr int kLayoutValues = 8;
    static constexpr int kLayoutAll = 15;

    void OnSize();
    void Layout(int flags);
    void MeasureContent(int flags);
    void UpdateTimeScroll();

    // Vertical pixel offset of all three areas: position times scale, truncated.
    int VertOffset() const;
    // The last time of the loaded file (0 when nothing is loaded).
    int64_t LastTime() const { return m_database.currentTime; }

    // --- Painting ----------------------------------------------------------
    void OnDraw(QPainter* dc);
    void PaintNamesColumn(QPainter* dc, bool erase);
    void PaintValuesColumn(QPainter* dc, bool erase);
    void PaintWaveArea(QPainter* dc);
    void PaintReadout(QPainter* dc);
    void PaintSizer(QPainter* dc, Sizer which, bool erase);
    void EraseCursorLines(QPainter* dc);
    void MeasureLabelFont(QPainter* dc);
    void RedrawWave();
    // The time ruler over the wave area, when View > Time Ruler shows one:
    // ticks at the visible range's 1-2-5 steps with their times.
    void PaintTimeRuler(QPainter* dc);
    // OnDraw on a painter of the backing image: repaints the whole view now.
    void PaintAll();

    // The drawn view, pixel for pixel as the screen shows it.
    const QImage& BackingImage() const { return m_backing; }

    // Loads `path` (steps after the file dialog of "Open VCD File"): the
    // loading dialog with its progress bar, OpenVcdFile, the window title
    // and the remembered directory. True when the file loaded.
    bool LoadVcdFile(const QString& path);
    // The same for a path given as bytes (a name that is not UTF-8 stays whole).
    bool LoadVcdFile(const std::string& path);
    // Empties the list and the pictures, loads, then shows the whole file;
    // a failure shows "Can't parse %s correctly\n%s". True when it loaded.
    bool OpenVcdFile(const std::string& path);

    // Reads the changes of the listed nets that the loaded dump has not
    // delivered yet (an FST file's are read on demand), with the loading
    // dialog when that takes long; a failure shows "Can't parse %s
    // correctly\n%s". Call after adding nets. True when nothing failed.
    bool LoadShownNets();

    // Printing: the pages stay blank, so one empty page comes out.
    void PrintPages(QPrinter* printer);
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();

    // Tells the frame whether rows are selected (the format and transition
    // commands are enabled exactly then). Call after every selection change.
    void UpdateCommandState();

signals:
    void CommandEnablingChanged(bool rowsSelected);

public:
    // --- Data ----------------------------------------------------------------
    SignalDatabase m_database;
    TraceList m_traces;
    CSignalSelector* m_pSelector = nullptr;
    int m_insertPoint = 0;
    std::string m_configDir;
    std::string m_vcdDir;
    // The main window's message pane; null in a view without a frame.
    StatusLine* m_statusLine = nullptr;
    // The loading display while LoadVcdFile runs; null otherwise.
    LoadProgress* m_loadProgress = nullptr;
    // The loading display of "Open VCD File", owned while its load runs.
    std::unique_ptr<LoadProgress> m_loadDisplay;
    std::string m_dumpPath;  // the file loaded last

    // --- Time axis -------------------------------------------------------------
    std::array<int64_t, 2> m_cursorTime{0, 0};
    float m_zoom = 1.0f;

    // --- Geometry ----------------------------------------------------------------
    int m_namesRight = 125;
    int m_waveLeft = 250;
    int m_tracesTop = 30;  // the areas' top; 30 plus the ruler's height while it shows
    static constexpr int kReadoutTracesTop = 30;
    bool m_timeRuler = false;
    int m_textStep = 0;
    static constexpr int kTextStepsDown = 3;
    static constexpr int kTextStepsUp = 8;
    int RulerHeight() const { return m_rowHeight + 6; }
    // Font sizes (and the areas' top) for text size `step`.
    void ApplyTextStep(int step);
    // The ruler and the text size as the user left them.
    void ApplyStoredViewChoices();
    // Lays out and repaints the whole view after its areas moved (the ruler
    // shown or hidden, the text size changed).
    void RepaintMovedAreas();
    int m_scrollBarTop = 0;
    int m_rowHeight = 12;  // measured from m_font (12 for Courier New 8.5 pt at 96 dpi)
    QRect m_namesRect;
    QRect m_namesSizerRect;
    QRect m_valuesRect;
    QRect m_valuesSizerRect;
    QRect m_waveRect;
    QRect m_readoutRect;
    QRect m_rulerRect;  // empty while the time ruler is off
    int m_firstLayout = 1;

    // --- Scrolling (every bar has the range 0 .. 9999) -------------------------
    BoundScrollBar m_namesScroll;   // id 1014
    BoundScrollBar m_valuesScroll;  // id 1017
    // Ten-thousandths of the last time; fractional so that deep zooms keep
    // their exact start and the arrows still move when the page is below one.
    BoundScrollBar m_timeScroll;  // id 1016
    BoundScrollBar m_vertScroll;  // id 1015
    WheelSteps m_rowWheel;        // the part of a row step the wheel has moved so far

    // --- Fonts, colours, pointers -------------------------------------------------
    QFont m_font;
    QFont m_smallFont;
    static constexpr int kSeedFontSize = 85;
    static constexpr int kSeedSmallFontSize = 76;
    int m_fontSize = kSeedFontSize;            // tenths of a point
    int m_smallFontSize = kSeedSmallFontSize;  // tenths of a point
    std::string m_fontFace = "Courier New";
    std::array<int, 3> m_backColor{64, 64, 64};
    QCursor m_sizerCursor{Qt::SizeHorCursor};
    QCursor m_arrowCursor{Qt::ArrowCursor};

    // --- Painting state ------------------------------------------------------------
    int m_firstVisibleRow = 0;
    int m_lastVisibleRow = -1;
    std::array<int, 2> m_cursorX{0, 0};  // last drawn cursor columns; negative: not drawn
    int m_labelHeight = 1;
    int m_labelDigitsWidth = 1;
    int m_labelOffset = 0;
    // Label fonts measured for pictures m_labelFontsHeight pixels high at
    // m_labelFontsRatio device pixels per pixel.
    LabelFonts m_labelFonts;
    int m_labelFontsHeight = -1;
    double m_labelFontsRatio = 0.0;
    const LabelFonts& CurrentLabelFonts(int pictureHeight, double pixelRatio);
    // One picture per net and display format, each with the inputs it was drawn from.
    NetPictureCache m_netPictures;
    // The shape being painted into a picture, kept so its storage is reused.
    TraceShape m_shapeScratch;
    // The columns of the visible window, worked out once for all its pictures.
    ColumnGrid m_columnGrid;

    // Times the net pictures were built since construction (for tests and the bench).
    int m_pictureBuildCount = 0;

    // Mouse and commands
    // (the interaction code: view_mouse.cpp, view_commands.cpp, view_config_commands.cpp)
public:
    enum class DragMode : int { None = 0, Cursor = 1, Names = 2, NamesSizer = 3, ValuesSizer = 4 };
    DragMode m_leftDrag = DragMode::None;
    DragMode m_rightDrag = DragMode::None;
    int m_dragLastX = 0;
    int m_dragOffset = 0;

    void SetCursorFromPoint(int which, int x, int y);
    // Appends the rows of the configuration file at `path` as "Open Config
    // File" does after its dialog: lays out and repaints the whole view and
    // names the net lines not found in the status bar. False, after saying
    // "Can't open %s for read", when the file cannot be read.
    bool OpenConfigFile(const QString& path);
    // The same for a path given as bytes.
    bool OpenConfigFile(const std::string& path);

public slots:
    void OnOpenVcdFile();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomFull();
    void OnZoomBetweenCursors();
    void OnNextTransition();
    void OnPreviousTransition();
    // Scrolls time so that C1 is in the middle of the wave area (as far as the file allows).
    void OnCentreOnC1();

    // --- Viewer additions (view_viewer_commands.cpp) -------------------------
    // "Reload": reads the loaded dump again and finds the rows again by their
    // dotted names; formats, comments, cursors, zoom and scrolling stay where
    // they still fit, and rows whose net is gone are reported in the status
    // bar. True when the file loaded again.
    bool OnReload();
    // View > Time Ruler: the ruler above the wave area, or the seed's layout.
    void SetTimeRuler(bool shown);
    bool TimeRulerShown() const { return m_timeRuler; }
    // View > Larger Text / Smaller Text: both fonts one step up or down from
    // the seed's sizes (step 0), within kTextStepsDown and kTextStepsUp; rows, columns and
    // pictures are measured again, and an open selector takes the main font's
    // new size. False when the step limit is reached.
    bool StepTextSize(int steps);
    int TextSizeStep() const { return m_textStep; }

    void OnDisplayHex();
    void OnDisplayUnsigned();
    void OnDisplaySigned();
    void OnDisplayBinary();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnSelectAll();
    void OnSelectNone();
    void OnInsertComment();
    void OnGeneralHelp();
    void OnSaveConfigFile();
    void OnOpenConfigFile();

    // The wheel's verbs (view_wheel.cpp): rows by an angle delta, time and
    // zoom by notches (fractional for fine wheels); `pointer` is the share
    // of the wave area's width left of the pointer.
    void WheelScrollRows(int angleDelta);
    void WheelScrollTime(double notches);
    void WheelZoomAt(double pointer, double notches);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SelectionClick(Qt::KeyboardModifiers modifiers, int y);
    void SetInsertPointFromClick(int y);
    void DragNamesDivider(int x);
    void DragValuesDivider(int x);
    void ShowPointerStatus(int x, int y);
    void RepaintAfterCursorMove(int which);
    void StepC1(bool forward);
    void SetSelectedFormat(DisplayFormat format);
    // After a change of the rows or their formats: measure, rebuild, repaint.
    void RepaintChangedList();
    // The status text a pointer move last wrote; a move outside the rows
    // clears only that, never a command's report.
    QString m_pointerStatus;
    // End of mouse and commands

    // Selector (view_selector.cpp)
public slots:
    void OnInsertSignals();

public:
    void DismissSelector(bool addToWave);
    // Deletes the selector window, if any, and sets m_pSelector to null.
    void DiscardSelector();
    // End of selector

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ComputeVisibleRows();
    // What a net picture drawn now depends on, for any format.
    PictureInputs CurrentPictureInputs() const;
    // The picture of row `row` drawn from `inputs` in the row's format (which
    // it sets), built unless it exists; null for a comment or nothing to draw.
    const QImage* NetPicture(int row, PictureInputs& inputs);
    QColor BackColor() const;

    QImage m_backing;
    std::unique_ptr<QPrinter> m_printer;  // made on first use; keeps Print Setup's choices
    QPainter* m_activePainter = nullptr;  // the ViewDC painting the backing image now
};
