#include "platform/uPictureFile.h"

#include "platform/uResourceStrings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

namespace {

const TResourceString snotfound{"upicturefile.snotfound", "Datei nicht gefunden"};
const TResourceString snofile{"upicturefile.snofile", "keine gewöhnliche Datei"};
const TResourceString sfiletoolarge{"upicturefile.sfiletoolarge", "Datei zu groß"};
const TResourceString spicturetoolarge{"upicturefile.spicturetoolarge", "Bild zu groß"};
const TResourceString snopicture{"upicturefile.snopicture", "kein lesbares Bild"};

QImage Refuse(TLangText* error, const TResourceString& why) {
    if (error) *error = why;
    return QImage();
}

// Whole megabytes of the picture the reader will allocate: rows padded to 4 bytes in the
// reader's own format, as it counts them against its limit.
qint64 DecodedMegabytes(const QImageReader& reader, const QSize& size) {
    const QImage::Format format = reader.imageFormat();
    const qint64 bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 row = ((qint64(size.width()) * bits + 31) >> 5) << 2;
    return (row * size.height()) >> 20;
}

} // namespace

QImage ReadPictureFile(const QString& path, TLangText* error) {
    if (error) *error = {};
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return Refuse(error, snotfound);
    if (!info.isFile()) return Refuse(error, snofile);
    if (info.size() > MaxPictureFileBytes) return Refuse(error, sfiletoolarge);
    QImageReader reader(path);
    QImageReader::setAllocationLimit(MaxPictureMegabytes);
    const QSize size = reader.size();
    if (size.isValid() && DecodedMegabytes(reader, size) > MaxPictureMegabytes)
        return Refuse(error, spicturetoolarge);
    QImage picture = reader.read();
    if (picture.isNull()) return Refuse(error, snopicture);
    return picture;
}
