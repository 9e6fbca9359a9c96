#include "platform/uPictureFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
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

} // namespace
