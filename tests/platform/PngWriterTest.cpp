#include "platform/uPngWriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

namespace {

// Seven by five pixels of differing colours, some of them partly or wholly transparent.
QImage Sample() {
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 36, y * 60, (x * y * 17) % 256, x == 6 ? 0 : 255 - y * 40));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Decoded(const QByteArray& png) {
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

QByteArray Written(const QImage& picture, int grain, qint64 limit = std::numeric_limits<qint64>::max()) {
    TPngWriter writer(picture.width(), picture.height(), grain, limit);
    // In two bands, as drawn pictures come.
    writer.AddRows(picture.copy(0, 0, picture.width(), 3));
    writer.AddRows(picture.copy(0, 3, picture.width(), picture.height() - 3));
    return writer.Finish();
}

// Every pixel as given, or, with a grain, the pixel at the top-left corner of its block; the
// picture keeps its size either way.
TEST(PngWriter, WritesThePictureOrItsBlocksAtItsOwnSize) {
    const QImage sample = Sample();
    const QImage expected = sample.convertToFormat(QImage::Format_ARGB32);
    for (const int grain : {1, 2, 3, 7}) {
        SCOPED_TRACE(grain);
        const QImage read = Decoded(Written(sample, grain));
        ASSERT_EQ(read.size(), sample.size());
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x)
                EXPECT_EQ(read.pixel(x, y), expected.pixel(x - x % grain, y - y % grain)) << x << "," << y;
    }
}

TEST(PngWriter, GivesUpBeyondItsLimitAndWithoutAllRows) {
    const QImage sample = Sample();
    const QByteArray whole = Written(sample, 1);
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(Written(sample, 1, whole.size()), whole) << "exactly at the limit";
    EXPECT_TRUE(Written(sample, 1, whole.size() - 1).isNull());

    TPngWriter missing(7, 5);
    missing.AddRows(sample.copy(0, 0, 7, 4));
    EXPECT_TRUE(missing.Finish().isNull());
    EXPECT_TRUE(TPngWriter(0, 5).Finish().isNull());

    // A large flat picture shrinks to next to nothing; its coarser forms the same.
    QImage flat(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    flat.fill(Qt::darkCyan);
    TPngWriter writer(1000, 1000);
    writer.AddRows(flat);
    EXPECT_LT(writer.Finish().size(), 8 * 1024);
}

// A picture cut into bands whose segments are encoded in any order and added in order decodes
// to the same pixels as one written row by row, the blocks of a grain and rows like the one
// above (flat areas, and bands that begin inside a block) included.
TEST(PngBands, SegmentsEncodedApartMakeThePictureTheWriterMakes) {
    QImage picture(40, 90, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    const QImage sample = Sample();
    for (int y = 20; y < 60; y += sample.height())
        for (int x = 0; x < picture.width(); x += sample.width())
            for (int r = 0; r < sample.height() && y + r < picture.height(); ++r)
                for (int c = 0; c < sample.width() && x + c < picture.width(); ++c)
                    picture.setPixel(x + c, y + r, sample.pixel(c, r));
    for (const int grain : {1, 2, 3, 7})
        for (const int rows : {1, 4, 13, 90}) {
            SCOPED_TRACE(std::to_string(grain) + " " + std::to_string(rows));
            std::vector<TPngBands::TSegment> segments;
            for (int top = 0; top < picture.height(); top += rows) {
                const int above = TPngBands::AboveRow(top, grain);
                segments.push_back(TPngBands::Segment(picture.width(), picture.height(), grain, top,
                                                      picture.copy(0, top, picture.width(), rows),
                                                      picture.copy(0, above, picture.width(), 1)));
            }
            TPngBands bands(picture.width(), picture.height());
            // Out of order: left out.
            if (segments.size() > 1) bands.Add(segments[1]);
            for (const TPngBands::TSegment& segment : segments)
                bands.Add(segment);
            const QImage read = Decoded(bands.Finish());
            ASSERT_EQ(read.size(), picture.size());
            EXPECT_EQ(read, Decoded(Written(picture, grain)));
        }
    TPngBands missing(40, 90);
    missing.Add(TPngBands::Segment(40, 90, 1, 0, picture.copy(0, 0, 40, 30), QImage()));
    EXPECT_TRUE(missing.Finish().isNull());
    EXPECT_TRUE(TPngBands::Segment(40, 90, 1, 30, picture.copy(0, 30, 40, 30), QImage()).Chunk.isNull())
        << "a band inside the picture needs the row above it";
}

} // namespace
