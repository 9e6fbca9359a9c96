#include "platform/uPictureFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <sys/stat.h>

namespace {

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

quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(Crc32(body), crc.data());
    return chunk + body + crc;
}

// A PNG that only declares its size and pixel kind: the reader learns both, and finds no pixels
// (its data is an empty stream).
QByteArray PngHeader(int side, int bitsPerChannel, int colourType) {
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = char(bitsPerChannel);
    header[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
           Chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + Chunk("IEND", {});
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
    constexpr int Grey = 0;
    constexpr int Rgba = 6;
    const struct {
        int side, bits, colourType;
        bool tooLarge;
    } cases[] = {
        {7000, 16, Rgba, true},  // 374 MB at 8 bytes a pixel, 187 MB at 4
        {7000, 8, Rgba, false},  // 187 MB
        {9000, 8, Rgba, true},   // 309 MB
        {9000, 8, Grey, false},  // 77 MB at 1 byte a pixel
        {9000, 16, Grey, false}, // 154 MB at 2 bytes a pixel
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

} // namespace
