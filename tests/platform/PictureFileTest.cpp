#include "platform/uPictureFile.h"
#include "platform/uPictureStore.h"
#include "tests/support/PngHeader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

using testsupport::PngGrey;
using testsupport::PngHeader;
using testsupport::PngRgba;
using testsupport::WritePngHeader;

// A PNG header that claims 60000 x 60000 pixels: 14 GB once decoded.
QByteArray HugePngHeader() {
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    const unsigned char side[4] = {0x00, 0x00, 0xEA, 0x60};
    png.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    png.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    return png;
}

TEST(PictureFile, ReadsPicturesAndRefusesWhatIsNoPictureFile) {
    QTemporaryDir dir;
    const QString png = dir.filePath("p.png");
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(png));
    TLangText error;
    const QImage read = ReadPictureFile(png, &error);
    EXPECT_EQ(read.size(), QSize(7, 5));
    EXPECT_TRUE(error.IsEmpty());

    const QString fifo = dir.filePath("fifo.png");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString text = dir.filePath("text.png");
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("no picture");
    textFile.close();
    const QString huge = dir.filePath("huge.png");
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    hugeFile.write(HugePngHeader());
    hugeFile.close();

    for (const QString& bad : {QString(), dir.filePath("missing.png"), dir.path(), fifo, text, huge}) {
        error = {};
        EXPECT_TRUE(ReadPictureFile(bad, &error).isNull()) << bad.toStdString();
        EXPECT_FALSE(error.IsEmpty()) << bad.toStdString();
    }
}

// The size is checked in the pixels the reader decodes to, as the reader counts them against its
// own limit: a picture the check lets through is not refused by the reader for its size, and one
// the reader would refuse is named too large, not unreadable.
TEST(PictureFile, TheSizeCheckCountsThePixelsAsTheReaderDecodesThem) {
    QTemporaryDir dir;
    constexpr int Grey = PngGrey;
    constexpr int Rgba = PngRgba;
    const struct {
        int side, bits, colourType;
        bool tooLarge;
    } cases[] = {
        {7000, 16, Rgba, true},  // 374 MB at 8 bytes a pixel, 187 MB at 4
        {7000, 8, Rgba, false},  // 187 MB
        {9000, 8, Rgba, true},   // 309 MB
        {9000, 8, Grey, false},  // 77 MB at 1 byte a pixel
        {9000, 16, Grey, false}, // 154 MB at 2 bytes a pixel
        {5800, 16, Rgba, true},  // 256.65 MB: above the limit by less than a megabyte
        {5792, 16, Rgba, false}, // 255.94 MB
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.side) + " px, " + std::to_string(c.bits) + " bit, type " +
                                 std::to_string(c.colourType);
        const QString path = dir.filePath(QString::fromStdString(name) + ".png");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PngHeader(c.side, c.bits, c.colourType));
        file.close();
        TLangText error;
        EXPECT_TRUE(ReadPictureFile(path, &error).isNull()) << name;
        EXPECT_EQ(error.Utf8() == "Bild zu groß", c.tooLarge) << name << ": " << error.Utf8();
        EXPECT_EQ(error.Utf8() == "kein lesbares Bild", !c.tooLarge) << name << ": " << error.Utf8();
    }
}

// A picture larger than the whole budget, in the reader's pixels or in the store's four bytes a
// pixel, is too large whatever the store holds at the time; one that an empty budget would hold
// is left out for the budget only while other pictures take the room.
TEST(PictureStore, APictureThatCanNeverFitIsTooLargeWhateverIsHeldBefore) {
    QTemporaryDir dir;
    const struct {
        int side, bits, colourType;
        bool tooLarge;
    } cases[] = {
        {9000, 8, PngRgba, true},  // 324 MB
        {7000, 16, PngRgba, true}, // 392 MB as the reader decodes it, 196 MB at 4 bytes a pixel
        {9000, 8, PngGrey, true},  // 81 MB as the reader decodes it, 324 MB at 4 bytes a pixel
        {7000, 8, PngRgba, false}, // 196 MB
        {5800, 16, PngRgba, true}, // 256.65 MB as the reader decodes it, 128 MB at 4 bytes a pixel
    };
    const qint64 before = TPictureStore::Bytes();
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.side) + " px, " + std::to_string(c.bits) + " bit, type " +
                                 std::to_string(c.colourType);
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromStdString(name) + ".png");
        ASSERT_TRUE(WritePngHeader(path, c.side, c.bits, c.colourType));
        for (const bool othersHeld : {false, true}) {
            SCOPED_TRACE(othersHeld ? "after another picture" : "first");
            TPictureStore::TReservation others;
            // As an 8-bit picture of 5000 x 5000 would.
            if (othersHeld) {
                ASSERT_TRUE(others.Take(qint64(5000) * 5000 * 4));
            }
            const TPictureStore::TLoaded loaded = TPictureStore::Load(path);
            EXPECT_FALSE(loaded.picture);
            EXPECT_EQ(loaded.tooLarge, c.tooLarge);
            EXPECT_EQ(loaded.overBudget, !c.tooLarge && othersHeld);
            const std::string reason = c.tooLarge   ? "Bild zu groß"
                                       : othersHeld ? "übersteigt den Speicherrahmen für Bilder"
                                                    : "kein lesbares Bild"; // no pixels in the file
            EXPECT_EQ(loaded.error.Utf8(), reason);
        }
        EXPECT_EQ(TPictureStore::Bytes(), before);
    }
}

} // namespace
