#include "platform/uPngWriter.h"

#include <gtest/gtest.h>

#include <QImage>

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

} // namespace
