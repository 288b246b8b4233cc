// What the waveform view paints, read back from its backing image.
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "ui/support/scripted_dialogs.h"
#include "ui/wave/quorlin_view.h"
#include "ui/wave/view_layout.h"
#include "waveform/time_axis.h"

namespace {

// clk toggles; bus holds AA for a long time, then changes every 2 units
// (boxes far too narrow for labels); en is z, then x, then 1.
const char* const kVcd = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var wire 8 " bus [7:0] $end
$var wire 1 # en $end
$var wire 8 $ busy [7:0] $end
$var wire 32 % wide [31:0] $end
$upscope $end
$enddefinitions $end
#0
0!
b10101010 "
z#
b0 $
b0 %
#200
1!
x#
#400
0!
1#
#600
1!
b11 $
#602
b100 $
#604
b101 $
#606
b110 $
#608
b111 $
#1000
0!
)";

const QColor kBack(64, 64, 64);
const QColor kYellow(255, 255, 0);
const QColor kCyan(0, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kZ(172, 119, 30);
const QColor kRed(255, 0, 0);
const QColor kSizer(200, 200, 128);

class ViewPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        const QString path = dir.filePath("paint.vcd");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kVcd);
        file.close();

        view = std::make_unique<CQuorlinView>();
        view->resize(900, 400);
        view->show();
        QApplication::processEvents();
        ASSERT_TRUE(view->OpenVcdFile(path.toStdString()));
    }

    int Node(const char* name) const
    {
        const auto& nodes = view->m_database.nodes;
        for (int i = 0; i < static_cast<int>(nodes.size()); ++i)
            if (nodes[i].kind == NodeVariable && nodes[i].name == name)
                return i;
        ADD_FAILURE() << "no net " << name;
        return 0;
    }

    void AddNet(const char* name, DisplayFormat format = DisplayFormat::Hex)
    {
        view->m_traces.Append(Node(name), name, "top");
        view->m_traces.SetFormat(view->m_traces.GetCount() - 1, format);
    }

    // Applies a change of the list as the commands do.
    void Refresh()
    {
        view->MeasureContent(CQuorlinView::kLayoutAll);
        view->RedrawWave();
        view->PaintAll();
    }

    QColor Pixel(int x, int y) const { return view->BackingImage().pixelColor(x, y); }

    // Top of row r's text cell in the names column.
    int RowTop(int r) const
    {
        return view->m_namesRect.top() + 5 + r * view->m_rowHeight - view->VertOffset();
    }
    // Top of row r's picture in the wave area.
    int PictureTop(int r) const
    {
        return view->m_waveRect.top() + 7 + r * view->m_rowHeight - view->VertOffset();
    }

    // Pixels of `color` in a rectangle of the backing image.
    int Count(const QRect& area, const QColor& color) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += Pixel(x, y) == color;
        return n;
    }
    // The brightest pixel of an area: the core of a text's strokes.
    QColor Brightest(const QRect& area) const
    {
        QColor best(0, 0, 0);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = Pixel(x, y);
                if (c.red() + c.green() + c.blue() > best.red() + best.green() + best.blue())
                    best = c;
            }
        return best;
    }
    static bool Near(const QColor& a, const QColor& b, int tolerance = 40)
    {
        return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
               std::abs(a.blue() - b.blue()) < tolerance;
    }
    // Pixels of white-ish text (levels are green, x red, z brown).
    int TextPixels(const QRect& area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = Pixel(x, y);
                n += c.red() > 120 && c.green() > 120 && c.blue() > 120;
            }
        return n;
    }

    QRect NameCell(int r) const
    {
        return QRect(view->m_namesRect.left() + 5, RowTop(r) + 1, 60, view->m_rowHeight - 2);
    }
    QRect PictureBand(int r, int left = 0, int width = -1) const
    {
        const QRect wave = view->m_waveRect;
        return QRect(wave.left() + left, PictureTop(r), width < 0 ? wave.width() - left : width,
                     view->m_rowHeight - 4);
    }
    int CursorX(int which) const
    {
        const VisibleSpan range = VisibleRange(view->LastTime(), view->m_timeScroll.pos, view->m_zoom);
        return view->m_waveRect.left() +
               CursorColumn(view->m_cursorTime[which], range, view->m_waveRect.width());
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    DialogsInstaller installed{dialogs};
    std::unique_ptr<CQuorlinView> view;
};

TEST_F(ViewPaintTest, EmptyListShowsBackgroundStripsAndTheShortInsertLine)
{
    const QRect names = view->m_namesRect;
    EXPECT_EQ(Pixel(view->m_waveRect.center().x(), view->m_waveRect.center().y()), kBack);
    EXPECT_EQ(Pixel(view->m_namesSizerRect.left() + 2, 100), kSizer);
    EXPECT_EQ(Pixel(view->m_valuesSizerRect.left() + 2, 100), kSizer);
    EXPECT_EQ(Pixel(view->m_readoutRect.right(), view->m_readoutRect.bottom()), kBack);
    // Insertion point 0 at the end of an empty list: 10 pixels short at each side.
    const int y = RowTop(0);
    EXPECT_EQ(Count(QRect(names.left() + 10, y, names.width() - 20, 1), kRed), names.width() - 20);
    EXPECT_EQ(Pixel(names.left() + 9, y), kBack);
    EXPECT_EQ(Pixel(names.right() - 9, y), kBack);
}

TEST_F(ViewPaintTest, CursorLinesAtTheirColumns)
{
    AddNet("clk");
    view->m_cursorTime = {500, 250};
    Refresh();
    const int gapY = view->m_waveRect.top() + 2;  // above the first picture
    EXPECT_EQ(Pixel(CursorX(0), gapY), kYellow);
    EXPECT_EQ(Pixel(CursorX(1), gapY), kCyan);
    EXPECT_EQ(Pixel(CursorX(0), view->m_waveRect.bottom()), kYellow);
    // Drawn again over the pictures.
    EXPECT_EQ(Pixel(CursorX(0), PictureTop(0) + 3), kYellow);
    EXPECT_EQ(Pixel(CursorX(0) + 1, gapY), kBack);
}

TEST_F(ViewPaintTest, CursorOutsideTheRangeDrawsNoLine)
{
    AddNet("clk");
    view->m_zoom = 4.0f;  // 0 .. 250 visible
    view->m_cursorTime = {800, 100};
    view->UpdateTimeScroll();
    view->PaintAll();
    EXPECT_EQ(view->m_cursorX[0], -1);
    EXPECT_GE(view->m_cursorX[1], 0);
    EXPECT_EQ(Count(QRect(view->m_waveRect.left(), view->m_waveRect.top() + 2,
                          view->m_waveRect.width(), 1), kYellow), 0);
}

TEST_F(ViewPaintTest, NamesColumnColours)
{
    AddNet("clk");
    view->m_traces.AppendComment("a note");
    AddNet("en");
    view->m_traces.Select(2);
    view->m_insertPoint = 1;
    Refresh();
    EXPECT_TRUE(Near(Brightest(NameCell(0)), QColor(255, 255, 255)));
    EXPECT_TRUE(Near(Brightest(NameCell(1)), QColor(255, 255, 150)));
    EXPECT_TRUE(Near(Brightest(NameCell(2)), QColor(255, 0, 255)));
    // A long red line across the column at the top of the row it precedes.
    const QRect names = view->m_namesRect;
    EXPECT_EQ(Count(QRect(names.left(), RowTop(1), names.width(), 1), kRed), names.width());
    EXPECT_EQ(Count(QRect(names.left(), RowTop(3), names.width(), 1), kRed), 0);
}

TEST_F(ViewPaintTest, SelectedCommentIsMagentaToo)
{
    view->m_traces.AppendComment("picked");
    view->m_traces.Select(0);
    Refresh();
    EXPECT_TRUE(Near(Brightest(NameCell(0)), QColor(255, 0, 255)));
}

TEST_F(ViewPaintTest, CommentRowLeavesAGapWithCursorLines)
{
    view->m_traces.AppendComment("gap");
    AddNet("clk");
    view->m_cursorTime = {500, 500};
    Refresh();
    const QRect gap = PictureBand(0);
    EXPECT_EQ(Count(gap, kGreen), 0);
    EXPECT_EQ(Count(gap, kCyan), gap.height());  // C2 drawn last at the same column
    EXPECT_GT(Count(PictureBand(1), kGreen), 100);
}

TEST_F(ViewPaintTest, LevelZAndUnknownColours)
{
    AddNet("clk");
    AddNet("en");
    Refresh();
    EXPECT_GT(Count(PictureBand(0), kGreen), 300);  // levels across the whole width
    const int w = view->m_waveRect.width();
    // en: z for the first fifth, x for the second, then a level.
    EXPECT_GT(Count(PictureBand(1, 0, w / 5 - 2), kZ), w / 5 - 10);
    EXPECT_EQ(Count(PictureBand(1, 0, w / 5 - 2), kRed), 0);
    EXPECT_GT(Count(PictureBand(1, w / 5 + 2, w / 5 - 4), kRed), 10 * (w / 5 - 4) / 2);
    EXPECT_GT(Count(PictureBand(1, 2 * w / 5 + 2, w / 5), kGreen), w / 5 - 4);
}

// The ui.hidpi run repeats this with QT_SCALE_FACTOR=2: the backing image and
// the pictures are that many times as large in each direction with the same
// logical geometry, and a line one logical pixel high covers exactly that many
// device rows, unblurred.
TEST_F(ViewPaintTest, DrawnAtTheDevicePixelRatio)
{
    AddNet("clk");
    Refresh();
    const double ratio = view->devicePixelRatioF();
    EXPECT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    const QImage& image = view->BackingImage();
    EXPECT_EQ(image.devicePixelRatio(), ratio);
    EXPECT_EQ(image.size(), (QSizeF(view->size()) * ratio).toSize());
    EXPECT_EQ(view->m_waveRect.width(), 900 - 26 - view->m_waveLeft);  // logical, as on a 1x screen

    // clk is 0 until 200 of 1000: the picture's bottom row, near the left.
    const int top = view->m_waveRect.top() + 7 - view->VertOffset();
    const int bottom = top + view->m_rowHeight - 5;
    const int x = static_cast<int>((view->m_waveRect.left() + view->m_waveRect.width() / 10) * ratio);
    const int r = static_cast<int>(ratio);
    for (int k = 0; k < r; ++k)
        EXPECT_EQ(image.pixelColor(x, bottom * r + k), kGreen) << k;
    EXPECT_EQ(image.pixelColor(x, bottom * r - 1), kBack);
    EXPECT_EQ(image.pixelColor(x, (bottom + 1) * r), kBack);
}

TEST_F(ViewPaintTest, BusLabelShownOnlyWhereItFits)
{
    AddNet("bus[7:0]");   // one box "aa" over the whole width
    AddNet("busy[7:0]");  // boxes of about one pixel after 600
    Refresh();
    const int w = view->m_waveRect.width();
    EXPECT_GT(TextPixels(PictureBand(0, 0, 20)), 3);
    // busy's first box, 0 .. 600, holds "00"; the boxes of 2 units from 600
    // to 608 are far narrower than a label.
    EXPECT_GT(TextPixels(PictureBand(1, 0, 20)), 3);
    const int from = w * 600 / 1000 + 1;
    const QRect narrow = PictureBand(1, from, w * 608 / 1000 - from);
    ASSERT_GT(narrow.width(), 2);
    EXPECT_EQ(TextPixels(narrow), 0);
    EXPECT_GT(Count(narrow, kGreen), 0);
}

// Checks the bus labels in `band`, the picture of a row as the view drew it:
// `labels` from left to right, one per box.
void ExpectWholeDistinctLabels(CQuorlinView& view, const QRect& band, const std::vector<QString>& labels)
{
    const double ratio = view.devicePixelRatioF();
    const int r = static_cast<int>(ratio);
    ASSERT_EQ(r, ratio);
    const QImage picture = view.BackingImage().copy(band.x() * r, band.y() * r, band.width() * r, band.height() * r);
    // The boxes' left sides: the first physical column of each green run in
    // the picture's middle row (the first box's, at 0, is under its label's
    // faint edge); the last box ends at the picture's right edge.
    std::vector<int> sides{0};
    const int middle = picture.height() / 2;
    for (int x = 1; x < picture.width(); ++x)
        if (picture.pixelColor(x, middle) == kGreen && picture.pixelColor(x - 1, middle) != kGreen)
            sides.push_back(x);
    ASSERT_EQ(sides.size(), labels.size());
    sides.push_back(picture.width());
    const auto labelX = [&](size_t k) { return sides[k] / r + 1; };

    // The labels' glyphs alone, drawn as the painter places them, in an image
    // with room above and below the picture so that ink outside it shows.
    const LabelFonts& fonts = view.CurrentLabelFonts(band.height(), ratio);
    constexpr int kMargin = 10;
    QImage bare(picture.width(), picture.height() + 2 * kMargin * r, QImage::Format_RGB32);
    bare.setDevicePixelRatio(ratio);
    bare.fill(kBack);
    {
        QPainter painter(&bare);
        painter.setPen(Qt::white);
        for (size_t k = 0; k < labels.size(); ++k) {
            const bool main = fonts.UsesMainFont(labels[k]);
            painter.setFont(main ? fonts.font : fonts.compactFont);
            painter.drawText(labelX(k), kMargin + (main ? fonts.baseline : fonts.compactBaseline), labels[k]);
        }
    }
    std::vector<int> inked(labels.size());
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) {
            if (bare.pixelColor(x, y) == kBack)
                continue;
            const size_t k = std::upper_bound(sides.begin(), sides.end(), x) - sides.begin() - 1;
            ASSERT_LT(k, labels.size());
            ++inked[k];
            const int row = y - kMargin * r;
            const std::string label = labels[k].toStdString();
            EXPECT_TRUE(row >= 0 && row < picture.height()) << label << ": ink outside at " << x << "," << row;
            if (row >= 0 && row < picture.height()) {
                EXPECT_NE(picture.pixelColor(x, row), kGreen)
                    << label << ": glyph pixel " << x << "," << row << " under a line";
            }
        }

    // Every box's inside, from its label on, as wide as the narrowest box.
    int narrowest = picture.width();
    for (size_t k = 0; k < labels.size(); ++k)
        narrowest = std::min(narrowest, sides[k + 1] - labelX(k) * r);
    std::vector<QImage> boxes;
    for (size_t k = 0; k < labels.size(); ++k) {
        SCOPED_TRACE("label " + labels[k].toStdString());
        EXPECT_GT(inked[k], 6 * r * r);
        const QImage box = picture.copy(labelX(k) * r, r, narrowest - r, picture.height() - 2 * r);
        for (size_t j = 0; j < boxes.size(); ++j)
            EXPECT_FALSE(box == boxes[j]) << "looks like " << labels[j].toStdString();
        boxes.push_back(box);
    }
}

// Each hex digit, x, z, X and Z as the low digit of a bus label, and string
// values with descenders and brackets, as the view measures and draws labels
// on its screen, at every text size (the ui.hidpi run repeats this at twice
// the pixel density): every glyph pixel stays inside the picture and off the
// box lines, and no two labels look the same.
TEST_F(ViewPaintTest, BusLabelsStayWholeAndDistinctAtTheScreensRatio)
{
    const std::string digits = "0123456789abcdefxzXZ";
    const std::vector<std::string> lows = {"0000", "0001", "0010", "0011", "0100", "0101", "0110",
                                           "0111", "1000", "1001", "1010", "1011", "1100", "1101",
                                           "1110", "1111", "000x", "000z", "xxxx", "zzzz"};
    const std::vector<QString> strings = {"gjpqy", "Q_[]", "{|}@$"};
    std::string vcd = "$timescale 1ns $end\n$scope module top $end\n$var wire 8 ! d [7:0] $end\n"
                      "$var string 1 \" s $end\n$upscope $end\n$enddefinitions $end\n";
    for (size_t k = 0; k < lows.size(); ++k) {
        vcd += QString::asprintf("#%d\nb0000%s !\n", static_cast<int>(100 * k), lows[k].c_str()).toStdString();
        if (k % 7 == 0)
            vcd += QStringLiteral("s%1 \"\n").arg(strings[k / 7]).toStdString();
    }
    vcd += QString::asprintf("#%d\n", static_cast<int>(100 * lows.size())).toStdString();
    const QString path = dir.filePath("digits.vcd");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(vcd.data(), static_cast<qint64>(vcd.size()));
    file.close();
    ASSERT_TRUE(view->OpenVcdFile(path.toStdString()));
    view->m_traces.Append(Node("d[7:0]"), "d[7:0]", "top");
    view->m_traces.Append(Node("s"), "s", "top");
    std::vector<QString> labels;
    for (char digit : digits)
        labels.push_back(QStringLiteral("0") + QLatin1Char(digit));

    for (int step : {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE("text size step " + std::to_string(step));
        view->StepTextSize(step - view->TextSizeStep());
        Refresh();
        ExpectWholeDistinctLabels(*view, PictureBand(0), labels);
        ExpectWholeDistinctLabels(*view, PictureBand(1), strings);
    }
}

TEST_F(ViewPaintTest, SameNetInTwoFormatsShowsEachRowsLabels)
{
    AddNet("bus[7:0]", DisplayFormat::Hex);
    AddNet("bus[7:0]", DisplayFormat::Binary);
    Refresh();
    const QImage hex = view->BackingImage().copy(PictureBand(0, 0, 80));
    const QImage binary = view->BackingImage().copy(PictureBand(1, 0, 80));
    EXPECT_NE(hex, binary);
    EXPECT_EQ(view->m_pictureBuildCount > 0, true);
}

TEST_F(ViewPaintTest, CursorMovesAndVerticalScrollingCopyPictures)
{
    for (int i = 0; i < 60; ++i)
        AddNet(i < 50 ? "clk" : "bus[7:0]");
    Refresh();
    const int built = view->m_pictureBuildCount;
    ASSERT_GT(built, 0);

    view->m_cursorTime[0] = 700;
    {
        ViewDC dc(view.get());
        view->PaintWaveArea(dc);
        view->PaintValuesColumn(dc, false);
        view->PaintReadout(dc);
    }
    EXPECT_EQ(view->m_pictureBuildCount, built);
    EXPECT_EQ(Pixel(CursorX(0), view->m_waveRect.top() + 2), kYellow);
    EXPECT_NE(Pixel(view->m_waveRect.left(), view->m_waveRect.top() + 2), kYellow);

    // Pictures are per net: 50 rows of clk share one. Scrolling down to the
    // bus rows builds the bus picture only; scrolling back builds nothing.
    EXPECT_EQ(built, 1);
    view->m_vertScroll.Bar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view->m_vertScroll.pos, 200);
    EXPECT_EQ(view->m_pictureBuildCount, built);
    view->m_vertScroll.Bar().triggerAction(QAbstractSlider::SliderToMaximum);  // ignored
    EXPECT_EQ(view->m_vertScroll.pos, 200);
    while (view->m_vertScroll.pos < 10000 - view->m_vertScroll.page)
        view->m_vertScroll.Bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->m_pictureBuildCount, built + 1);
    view->m_vertScroll.Bar().triggerAction(QAbstractSlider::SliderPageStepSub);
    view->m_vertScroll.Bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->m_pictureBuildCount, built + 1);

    // A full redraw rebuilds the pictures of the visible rows (clk and bus).
    view->RedrawWave();
    EXPECT_EQ(view->m_pictureBuildCount, built + 3);

    // A picture drawn for another time range is never shown: an ordinary
    // paint after the range changed draws the visible ones anew.
    view->m_database.window.SetTimeRange(0, view->m_database.window.endTime / 2);
    {
        ViewDC dc(view.get());
        view->PaintWaveArea(dc);
    }
    EXPECT_EQ(view->m_pictureBuildCount, built + 5);
}

TEST_F(ViewPaintTest, ReadoutShowsSignedDifference)
{
    view->m_cursorTime = {2000, 500};
    view->PaintAll();
    // "C2-C1: -1.500us" is wider than "C2-C1: 0ns": text reaches further right.
    const QRect first(view->m_readoutRect.left() + 2, view->m_readoutRect.top(),
                      view->m_readoutRect.width() / 3 - 4, 12);
    int rightmost = 0;
    for (int y = first.top(); y <= first.bottom(); ++y)
        for (int x = first.left(); x <= first.right(); ++x)
            if (Pixel(x, y).red() > 150)
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost - first.left(), 90);
}

TEST_F(ViewPaintTest, FailedLoadEmptiesTheWindowAndSaysWhy)
{
    AddNet("clk");
    Refresh();
    const QString bad = dir.filePath("missing.vcd");

    EXPECT_FALSE(view->OpenVcdFile(bad.toStdString()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Can't parse " + bad + " correctly\n"));
    EXPECT_EQ(view->m_traces.GetCount(), 0);
    EXPECT_EQ(Count(PictureBand(0), kGreen), 0);
    EXPECT_EQ(TextPixels(NameCell(0)), 0);
}

TEST_F(ViewPaintTest, ScrollingTheNamesRepaintsOnlyThatColumn)
{
    view->m_traces.AppendComment(std::string(60, 'w'));
    Refresh();
    ASSERT_LT(view->m_namesScroll.page, 10000);
    const QImage before = view->BackingImage();
    view->m_namesScroll.Bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->m_namesScroll.pos, view->m_namesScroll.page);
    const QImage after = view->BackingImage();
    EXPECT_NE(before.copy(view->m_namesRect), after.copy(view->m_namesRect));
    QImage outside = after;
    QImage outsideBefore = before;
    for (QImage* img : {&outside, &outsideBefore}) {
        QPainter p(img);
        p.fillRect(view->m_namesRect, Qt::black);
    }
    EXPECT_EQ(outside, outsideBefore);
}

TEST_F(ViewPaintTest, TimeBarSteps)
{
    AddNet("clk");
    view->m_zoom = 2.0f;
    view->UpdateTimeScroll();
    EXPECT_EQ(view->m_timeScroll.page, 5000);
    view->m_timeScroll.Bar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view->m_timeScroll.pos, 500);
    view->m_timeScroll.Bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->m_timeScroll.pos, 5000);  // clamped at 10000 - page
    // 5000 ten-thousandths of 1000 in single precision: 499, not 500.
    EXPECT_EQ(view->m_database.window.startTime, 499);
    // Far beyond zoom 10000 the arrows still move, by a tenth of the page.
    view->m_zoom = 100000.0f;
    view->m_timeScroll.pos = 0;
    view->UpdateTimeScroll();
    view->m_timeScroll.Bar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(view->m_timeScroll.pos, 0.01);
}

TEST_F(ViewPaintTest, VerticalPageFromRowsAndResizeResetsColumns)
{
    for (int i = 0; i < 100; ++i)
        AddNet("clk");
    Refresh();
    const int total = 100 * view->m_rowHeight + 5;
    EXPECT_EQ(view->m_vertScroll.page, view->m_namesRect.height() * 10000 / total);
    view->m_vertScroll.Bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->m_vertScroll.pos, view->m_vertScroll.page);

    const int vertical = view->m_vertScroll.pos;
    view->m_namesScroll.pos = 300;
    view->resize(700, 300);
    QApplication::processEvents();
    EXPECT_EQ(view->m_namesScroll.pos, 0);
    EXPECT_EQ(view->m_vertScroll.pos, vertical);
    EXPECT_EQ(view->m_waveRect.right() + 1, 700 - 26);
    const ViewLayout expected = ComputeViewLayout(700, 300, 125, 250, 30);
    EXPECT_EQ(view->m_namesScroll.Bar().geometry(), expected.namesBar);
    EXPECT_EQ(view->m_valuesScroll.Bar().geometry(), expected.valuesBar);
    EXPECT_EQ(view->m_vertScroll.Bar().geometry(), expected.vertBar);
    EXPECT_EQ(view->m_timeScroll.Bar().geometry(), expected.timeBar);
    EXPECT_EQ(view->m_vertScroll.Bar().maximum(), 10000 - view->m_vertScroll.page);
    EXPECT_EQ(view->m_vertScroll.Bar().pageStep(), view->m_vertScroll.page);

    // A list that fits goes back to the top whenever it is measured.
    view->m_traces.SelectAll();
    view->m_traces.CutSelected();
    view->MeasureContent(CQuorlinView::kLayoutAll);
    EXPECT_EQ(view->m_vertScroll.page, 10000);
    EXPECT_EQ(view->m_vertScroll.pos, 0);
}

TEST_F(ViewPaintTest, DividerWithoutAPainterSaysSo)
{
    view->PaintSizer(nullptr, Sizer::NamesValues, false);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Sorry about that.  DrawSizer got a null pDC");
}

TEST_F(ViewPaintTest, NamesPageFromTheWidestName)
{
    // With the default dividers 88 pixels are available (125 - 37): a name
    // up to 78 pixels wide (plus 10) still fits.
    const QFontMetrics fm(view->m_font, view.get());
    QString name;
    while (fm.horizontalAdvance(name + "w") <= 78)
        name += "w";
    view->m_traces.AppendComment(name.toStdString());
    view->MeasureContent(CQuorlinView::kLayoutNames);
    EXPECT_EQ(view->m_namesScroll.page, 10000);
    EXPECT_EQ(view->m_namesScroll.scale, 1.0f);

    view->m_traces.AppendComment((name + "w").toStdString());
    view->MeasureContent(CQuorlinView::kLayoutNames);
    const int n = fm.horizontalAdvance(name + "w") + 10;
    EXPECT_EQ(view->m_namesScroll.page, 88 * 10000 / n);
    EXPECT_FLOAT_EQ(view->m_namesScroll.scale, float(n - 88) / float(10000 - view->m_namesScroll.page));
}

TEST_F(ViewPaintTest, ValuesPageFromTheWidestValue)
{
    // 32 bits in binary count 128: (128 + 3) / 4 + 2 = 34.75 digits.
    AddNet("bus[7:0]");
    AddNet("wide[31:0]", DisplayFormat::Binary);
    view->MeasureContent(CQuorlinView::kLayoutValues);
    const int digits = QFontMetrics(view->m_font, view.get()).horizontalAdvance("0123456789");
    const int content = static_cast<int>(34.75 * digits * 0.1 + 0.5);
    const int available = 250 - 18 - 125 - 9;  // 98
    ASSERT_LT(available, content);
    EXPECT_EQ(view->m_valuesScroll.page, available * 10000 / content);
}

}  // namespace
