// The net-picture cache: one picture per net and format, shown only for the
// inputs it was drawn from.
#include <QImage>
#include <gtest/gtest.h>

#include "ui/wave/net_picture_cache.h"

namespace {

// Builds a 4 by 2 picture in a single colour, so reading one pixel tells which stored picture came
// back. Format_RGB32 reads back with alpha 0xff: 0xff0000 comes out as 0xffff0000.
QImage Filled(QRgb colour)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(NetPictureCache, APictureServesOnlyItsNetFormatAndInputs)
{
    PictureInputs drawn;
    drawn.startTime = 0;
    drawn.endTime = 1000;
    drawn.width = 4;
    drawn.height = 2;
    NetPictureCache cache;
    cache.Store(7, drawn, Filled(0xff0000));
    // Asserted rather than expected, because the next line dereferences the result.
    ASSERT_NE(cache.Find(7, drawn), nullptr);
    EXPECT_EQ(cache.Find(7, drawn)->pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(cache.Find(8, drawn), nullptr);

    struct Change {
        const char* what;
        void (*apply)(PictureInputs&);
    };
    const Change changes[] = {
        {"time range", [](PictureInputs& i) { i.endTime = 2000; }},
        {"width", [](PictureInputs& i) { i.width = 5; }},
        {"height", [](PictureInputs& i) { i.height = 3; }},
        {"label font", [](PictureInputs& i) { i.labelFont.setPointSizeF(20.0); }},
        {"row height", [](PictureInputs& i) { i.rowHeight = 13; }},
        {"format", [](PictureInputs& i) { i.format = DisplayFormat::Binary; }},
    };
    // Each round starts from a fresh copy of the drawn inputs, so a wrong hit points to one input
    // alone. The format row misses because no Binary picture is stored yet.
    for (const Change& change : changes) {
        PictureInputs now = drawn;
        change.apply(now);
        EXPECT_EQ(cache.Find(7, now), nullptr) << change.what;
    }

    // Each format has its own picture; storing again replaces the net's one.
    PictureInputs binary = drawn;
    binary.format = DisplayFormat::Binary;
    cache.Store(7, binary, Filled(0x00ff00));
    PictureInputs later = drawn;
    later.endTime = 2000;
    // Differs from the first picture only in endTime, so net 7 and the format match and it takes
    // that one's place: two pictures remain, not three.
    cache.Store(7, later, Filled(0x0000ff));
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Find(7, drawn), nullptr);
    EXPECT_EQ(cache.Find(7, later)->pixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(cache.Find(7, binary)->pixel(0, 0), 0xff00ff00u);

    cache.Clear();
    EXPECT_EQ(cache.Find(7, later), nullptr);
    EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
