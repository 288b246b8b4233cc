#include "ui/wave/shape_painter.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "waveform/literal_shape.h"
#include "waveform/net_builder.h"
#include "waveform/shape_records.h"
#include "waveform/trace_shape.h"

namespace {

const QColor kBack(64, 64, 64);
const QColor kGreen(0, 255, 0);
const QColor kBrown(172, 119, 30);
const QColor kRed(255, 0, 0);

QFont SmallFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(7.6);
    return font;
}

// The view's style for pictures of one height; measured once per height, as
// the view does.
const ShapePaintStyle& Style(int pictureHeight)
{
    static std::map<int, ShapePaintStyle> styles;
    auto [it, added] = styles.try_emplace(pictureHeight);
    if (added) {
        ShapePaintStyle& style = it->second;
        style.labelDigitsWidth = QFontMetrics(SmallFont()).horizontalAdvance(QStringLiteral("0123456789"));
        style.rowHeight = pictureHeight + 4;
        style.labels = MeasureLabelFonts(SmallFont(), pictureHeight);
    }
    return it->second;
}

// The shape painted into a width x height image at `offset`, the picture
// being `pictureHeight` rows high (the rest of the image below the offset by
// default).
QImage Render(const TraceShape& shape, int width, int height, QPoint offset = QPoint(0, 0),
              int pictureHeight = -1)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBack);
    PaintTraceShape(image, shape, Style(pictureHeight < 0 ? height - offset.y() : pictureHeight), offset);
    return image;
}

// The pixels of `image` in colour `color`, as "x,y" texts, in row order.
std::vector<std::string> PixelsOf(const QImage& image, const QColor& color)
{
    std::vector<std::string> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                pixels.push_back(std::to_string(x) + "," + std::to_string(y));
    return pixels;
}

std::vector<std::string> Span(int x1, int x2, int y1, int y2)
{
    std::vector<std::string> pixels;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            pixels.push_back(std::to_string(x) + "," + std::to_string(y));
    return pixels;
}

std::vector<std::string> Sorted(std::vector<std::string> a, const std::vector<std::string>& b = {})
{
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end(), [](const std::string& l, const std::string& r) {
        const int ly = std::stoi(l.substr(l.find(',') + 1)), ry = std::stoi(r.substr(r.find(',') + 1));
        return ly != ry ? ly < ry : std::stoi(l) < std::stoi(r);
    });
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

TEST(PaintTraceShape, LevelLinesAreLitUpToTheirLastPoint)
{
    TraceShape shape;
    ShapeRecord line;
    line.points = {{0, 8}, {10, 8}, {10, 0}, {30, 0}};
    shape.records.push_back(line);
    const QImage image = Render(shape, 40, 9);
    EXPECT_EQ(PixelsOf(image, kGreen), Sorted(Span(10, 29, 0, 0), Sorted(Span(10, 10, 1, 8), Span(0, 9, 8, 8))));
}

TEST(PaintTraceShape, RunsAndBlocks)
{
    TraceShape shape;
    shape.records.push_back(Box(ShapeKind::HighZRun, 5, 4, 15, 8));
    shape.records.push_back(Box(ShapeKind::UnknownRun, 15, 0, 25, 8));
    const QImage image = Render(shape, 40, 9);
    EXPECT_EQ(PixelsOf(image, kBrown), Span(5, 14, 4, 4));
    EXPECT_EQ(PixelsOf(image, kRed), Span(15, 24, 0, 7));  // the bottom row stays clear
}

TEST(PaintTraceShape, BusBoxesAreOpenOnTheRightAndHighZClosesThePreviousBox)
{
    TraceShape shape;
    shape.records.push_back(Box(ShapeKind::BusSegment, 2, 0, 10, 8));
    shape.records.push_back(Box(ShapeKind::BusHighZ, 10, 0, 20, 4));
    shape.records.push_back(Box(ShapeKind::BusUnknown, 20, 0, 30, 8));
    const QImage image = Render(shape, 40, 9);
    // Box: bottom from x2 back to x1, up the left side, the top up to x2.
    const auto box = Sorted(Span(3, 10, 8, 8), Sorted(Span(2, 2, 1, 8), Span(2, 9, 0, 0)));
    EXPECT_EQ(PixelsOf(image, kGreen), Sorted(box, Sorted(Span(10, 10, 0, 3), Span(10, 10, 5, 7))));
    EXPECT_EQ(PixelsOf(image, kBrown), Span(10, 19, 4, 4));
    EXPECT_EQ(PixelsOf(image, kRed), Span(20, 29, 0, 7));
}

TEST(PaintTraceShape, LabelsOnlyWhereTheyFit)
{
    const int digit = Style(9).labelDigitsWidth;  // ten characters' width
    auto brightPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() == c.green() && c.green() == c.blue() && c.red() > 100;
            }
        return count;
    };
    // "a5" takes 2 * digit / 10 pixels; the box from x1 = 0 offers x2 - 1.
    const int needed = (2 * digit + 9) / 10 + 1;
    TraceShape fits;
    fits.records.push_back(Box(ShapeKind::BusSegment, 0, 0, needed + 1, 8, "a5"));
    TraceShape tight;
    tight.records.push_back(Box(ShapeKind::BusSegment, 0, 0, 2 * digit / 10 + 1, 8, "a5"));
    EXPECT_GT(brightPixels(Render(fits, 60, 9)), 0);
    EXPECT_EQ(brightPixels(Render(tight, 60, 9)), 0);
}

TEST(PaintTraceShape, DrawsAtTheOffset)
{
    TraceShape shape;
    shape.records.push_back(Box(ShapeKind::UnknownRun, 0, 0, 4, 3));
    const QImage image = Render(shape, 10, 10, QPoint(3, 2));
    EXPECT_EQ(PixelsOf(image, kRed), Span(3, 6, 2, 4));
}

// Label pictures are drawn at (0, 10) of an image 20 rows taller than the
// picture, so that ink outside the picture would show.
constexpr int kLabelTop = 10;

// A label in a box wide enough for it, as the painter draws it.
QImage RenderLabel(const std::string& label, int pictureHeight)
{
    TraceShape shape;
    shape.records.push_back(Box(ShapeKind::BusSegment, 0, 0, 40, pictureHeight - 1, label));
    shape.records.push_back(Box(ShapeKind::BusSegment, 40, 0, 50, pictureHeight - 1));
    QImage image(60, pictureHeight + 20, QImage::Format_RGB32);
    image.fill(kBack);
    PaintTraceShape(image, shape, Style(pictureHeight), QPoint(0, kLabelTop));
    return image;
}

// The same label's glyphs alone, in the font and on the baseline the style
// gives it, one pixel right of the box's left side.
QImage RenderBareLabel(const std::string& label, int pictureHeight)
{
    const LabelFonts& fonts = Style(pictureHeight).labels;
    const QString text = QString::fromStdString(label);
    const bool main = fonts.UsesMainFont(text);
    QImage image(60, pictureHeight + 20, QImage::Format_RGB32);
    image.fill(kBack);
    QPainter painter(&image);
    painter.setFont(main ? fonts.font : fonts.compactFont);
    painter.setPen(Qt::white);
    painter.drawText(1, kLabelTop + (main ? fonts.baseline : fonts.compactBaseline), text);
    return image;
}

// Each hex digit, x and z as a label, in the seed's 8-row pictures and in
// those of larger text: every glyph pixel survives the box lines, the ink
// stays inside the picture, the seed's small font is the one used, and no
// two labels look the same.
TEST(BusLabels, DigitsStayWholeAndDistinct)
{
    const std::string digits = "0123456789abcdefxz";
    for (int pictureHeight : {8, 10, 13}) {
        SCOPED_TRACE("picture height " + std::to_string(pictureHeight));
        EXPECT_TRUE(Style(pictureHeight).labels.UsesMainFont(QString::fromStdString(digits) + "XZ-"));
        std::vector<QImage> boxedLabels;
        for (char c : digits) {
            SCOPED_TRACE(std::string("label ") + c);
            const QImage bare = RenderBareLabel(std::string(1, c), pictureHeight);
            const QImage boxed = RenderLabel(std::string(1, c), pictureHeight);
            int inked = 0;
            for (int y = 0; y < bare.height(); ++y)
                for (int x = 0; x < bare.width(); ++x) {
                    const QColor ink = bare.pixelColor(x, y);
                    if (ink == kBack)
                        continue;
                    ++inked;
                    EXPECT_TRUE(y >= kLabelTop && y < kLabelTop + pictureHeight) << "ink outside at " << x << "," << y;
                    EXPECT_NE(boxed.pixelColor(x, y), kGreen) << "glyph pixel " << x << "," << y << " under a line";
                }
            EXPECT_GT(inked, 3);
            for (size_t k = 0; k < boxedLabels.size(); ++k)
                EXPECT_FALSE(boxed == boxedLabels[k]) << "looks like " << digits[k];
            boxedLabels.push_back(boxed);
        }
    }
}

// String values may hold any character: descenders and brackets too stay
// inside the picture, in a smaller font where the small one would not fit.
TEST(BusLabels, AnyPrintableTextStaysInsideThePicture)
{
    for (int pictureHeight : {8, 13}) {
        for (const std::string label : {"gjpqy", "Q_[]", "{|}@$"}) {
            SCOPED_TRACE(label + " in height " + std::to_string(pictureHeight));
            const QImage bare = RenderBareLabel(label, pictureHeight);
            int inked = 0;
            for (int y = 0; y < bare.height(); ++y)
                for (int x = 0; x < bare.width(); ++x)
                    if (bare.pixelColor(x, y) != kBack) {
                        ++inked;
                        EXPECT_TRUE(y >= kLabelTop && y < kLabelTop + pictureHeight) << x << "," << y;
                    }
            EXPECT_GT(inked, 10);
        }
    }
    EXPECT_FALSE(Style(8).labels.UsesMainFont(QStringLiteral("gjpqy")));
}

// The spans scale with the image's device pixel ratio: a block and a line of
// logical pixels cover twice as many physical ones in each direction.
TEST(PaintTraceShape, ScalesSpansByTheDevicePixelRatio)
{
    TraceShape shape;
    shape.records.push_back(Box(ShapeKind::UnknownRun, 1, 0, 3, 2));
    shape.records.push_back(Box(ShapeKind::HighZRun, 4, 1, 6, 1));
    QImage image(16, 8, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(kBack);
    PaintTraceShape(image, shape, Style(4));
    EXPECT_EQ(PixelsOf(image, kRed), Span(2, 5, 0, 3));
    EXPECT_EQ(PixelsOf(image, kBrown), Span(8, 11, 2, 3));
}

// The first pixel where two pictures differ, for failure messages.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       a.pixelColor(x, y).name().toStdString() + " instead of " +
                       b.pixelColor(x, y).name().toStdString();
    return "none";
}

void ExpectSamePicture(const SignalDatabase& db, int node, DisplayFormat format, const std::string& what)
{
    const std::optional<TraceShape> compact = BuildShape(db, node, format);
    const std::optional<TraceShape> literal = LiteralShape(db, node, format);
    ASSERT_TRUE(compact && literal);
    const QImage a = Render(*compact, db.window.width, db.window.height);
    const QImage b = Render(*literal, db.window.width, db.window.height);
    ASSERT_TRUE(a == b) << what << ": " << FirstDifference(a, b) << " (" << compact->records.size()
                        << " records instead of " << literal->records.size() << ")";
}

// Every sequence of up to five codes inside one column, after each possible
// state and with or without a change in a later column, for a 1-bit net and a
// 4-bit bus (0, 1, all x, all z), at several picture heights (down to ones
// where the middle row meets the top or bottom).
TEST(ShapePicture, EveryShortSequenceInsideOneColumn)
{
    NetBuilder b;
    struct Net {
        int node;
        int width;
        std::string before;  // code in an earlier column, or empty
        std::string inside;  // codes inside column 10
        std::string after;   // code in a later column, or empty
    };
    auto bits = [](int width, char code) {
        return width == 1 ? std::string(1, code)
                          : code == '0' || code == '1' ? std::string(width - 1, '0') + code
                                                       : std::string(width, code);
    };
    std::vector<Net> nets;
    const std::string codes = "01xz";
    std::vector<std::string> sequences;
    for (int length = 1; length <= 5; ++length) {
        int total = 1;
        for (int k = 0; k < length; ++k)
            total *= 4;
        for (int n = 0; n < total; ++n) {
            std::string s;
            for (int k = 0, v = n; k < length; ++k, v /= 4)
                s.push_back(codes[v % 4]);
            sequences.push_back(s);
        }
    }
    for (int width : {1, 4})
        for (const std::string& inside : sequences)
            for (const std::string before : {"", "0", "1", "x", "z"})
                for (const std::string after : {"", "1", "z"})
                    nets.push_back({b.AddNet(width), width, before, inside, after});
    // Times ascend across all nets: earlier column, then column 10, then later.
    for (const Net& n : nets)
        if (!n.before.empty())
            b.Change(n.node, 300, bits(n.width, n.before[0]));
    for (int k = 0; k < 5; ++k)
        for (const Net& n : nets)
            if (k < static_cast<int>(n.inside.size()))
                b.Change(n.node, 1000 + k, bits(n.width, n.inside[k]));
    for (const Net& n : nets)
        if (!n.after.empty())
            b.Change(n.node, 2500, bits(n.width, n.after[0]));
    b.db.window.SetTimeRange(0, 4000);  // 100 time units per column
    for (int height : {9, 1, 2, 3, 4, 5}) {
        b.db.window.SetDrawingArea(0, 0, 40, height);
        for (const Net& n : nets) {
            ExpectSamePicture(b.db, n.node, DisplayFormat::Hex,
                              "width " + std::to_string(n.width) + " height " + std::to_string(height) +
                                  " before '" + n.before + "' inside '" + n.inside + "' after '" + n.after + "'");
            if (HasFatalFailure())
                return;
        }
    }
}

// The sequence inside one column that keeps the most codes, as trying every
// sequence found: each time the column draws one more vertical, every state
// may be visited once more without being cut out.
TEST(ShapePicture, TheColumnThatKeepsTheMostCodes)
{
    NetBuilder b;
    const int node = b.AddNet(1);
    const std::string inside = "1zx1xzx0z1zx1xzx0z0zxz1z0xz10zx1";
    for (size_t k = 0; k < inside.size(); ++k)
        b.Change(node, 1000 + static_cast<int64_t>(k), std::string(1, inside[k]));
    b.Change(node, 2500, "z");
    b.db.window.SetTimeRange(0, 4000);  // 100 time units per column
    b.db.window.SetDrawingArea(0, 0, 40, 9);
    ExpectSamePicture(b.db, node, DisplayFormat::Hex, inside);
}

// One column across the three blocks of the summary's top level, x and z
// alternating in each but for one 0-1-0 in the middle block: the edges drawn
// there are found although the outer blocks are quiet.
TEST(ShapePicture, AColumnAcrossMoreThanTwoOfTheLargestBlocks)
{
    NetBuilder b;
    const int node = b.AddNet(1);
    constexpr int kChanges = 3 * 1024;  // three blocks of 16 leaves
    for (int k = 0; k < kChanges; ++k)
        b.Change(node, k, k >= 1500 && k < 1503 ? std::string(1, "010"[k - 1500]) : std::string(1, "xz"[k % 2]));
    b.db.window.SetTimeRange(0, 40 * 10000);  // every change in column 0
    b.db.window.SetDrawingArea(0, 0, 40, 9);
    ExpectSamePicture(b.db, node, DisplayFormat::Hex, "one column of " + std::to_string(kChanges));
}

std::string RandomBits(std::mt19937& rng, int width, int mode)
{
    std::string bits(width, '0');
    if (mode == 0) {
        for (char& c : bits)
            c = "01"[rng() % 2];
    } else if (mode == 1) {
        for (char& c : bits)
            c = "01xz"[rng() % 4];
    } else if (mode == 2) {
        bits.assign(width, "01xz"[rng() % 4]);
    } else {
        for (char& c : bits)
            c = rng() % 10 == 0 ? "xz"[rng() % 2] : "01"[rng() % 2];
    }
    return bits;
}

// Random 1-bit nets and buses, dense and sparse, regular and random, under random windows,
// heights and formats: the compact shape draws the same picture as one
// primitive per transition.
TEST(ShapePicture, RandomNetsAndWindows)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; ++round) {
        NetBuilder b;
        const int width = round % 2 == 0 ? 1 : std::vector<int>{2, 3, 4, 5, 8, 13, 16, 32, 40}[rng() % 9];
        const int node = b.AddNet(width);
        const int changes = static_cast<int>(rng() % (round % 5 == 0 ? 20000 : 3000));
        // 4: a clock; 5 to 7: 0 and z alternating (an open-drain line), x and
        // z alternating, 1 written again at every step, each now and then
        // broken by another value.
        const int mode = static_cast<int>(rng() % 8);
        int64_t t = static_cast<int64_t>(rng() % 100);
        std::string bits;
        for (int i = 0; i < changes; ++i) {
            if (mode == 4)
                bits = std::string(width, i % 2 ? '1' : '0');
            else if (mode >= 5)
                bits = std::string(width, rng() % 64 == 0 ? "01xz"[rng() % 4]
                                          : mode == 5   ? "0z"[i % 2]
                                          : mode == 6   ? "xz"[i % 2]
                                                        : '1');
            else if (bits.empty() || rng() % 4 != 0)  // some values repeat
                bits = RandomBits(rng, width, static_cast<int>(rng() % 4 == 0 ? rng() % 4 : mode));
            b.Change(node, t, bits);
            const int gapKind = static_cast<int>(rng() % 10);
            t += gapKind == 0 ? 0 : gapKind < 8 ? 1 + rng() % 3 : 1 + rng() % 200;
        }
        const int64_t last = t;
        const int64_t start = static_cast<int64_t>(rng() % (last + 1)) - static_cast<int64_t>(rng() % 50);
        const int64_t span = round % 7 == 0 ? static_cast<int64_t>(rng() % 20) : static_cast<int64_t>(rng() % (last + 100));
        b.db.window.SetTimeRange(start, start + span);
        const int columns = 1 + static_cast<int>(rng() % 600);
        const int height = 1 + static_cast<int>(rng() % 16);
        b.db.window.SetDrawingArea(0, 0, columns, height);
        const auto format = static_cast<DisplayFormat>(rng() % 4);
        ExpectSamePicture(b.db, node, format,
                          "round " + std::to_string(round) + " width " + std::to_string(width) + " changes " +
                              std::to_string(changes) + " window " + std::to_string(start) + "+" +
                              std::to_string(span) + " columns " + std::to_string(columns) + " height " +
                              std::to_string(height));
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
