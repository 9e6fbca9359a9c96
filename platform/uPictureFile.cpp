/*
 * Checks a user-named picture file before decoding it, then reads it. CheckPictureFile refuses
 * missing paths, non-regular files and files above MaxPictureFileBytes, then compares the decoded
 * bytes of the size the reader declares against MaxPictureMegabytes. ReadPictureFile runs that
 * check first and decodes only when it passes, reporting the reason through the optional error.
 */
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

TPictureFileCheck Refuse(const TResourceString& why, bool tooLarge = false) {
    TPictureFileCheck check;
    check.error = why;
    check.tooLarge = tooLarge;
    return check;
}

// The bytes of the picture the reader will allocate: rows padded to 4 bytes in the reader's own
// format. The reader refuses a picture above its limit by a single byte, so they are counted
// exactly, not in whole megabytes.
qint64 DecodedBytes(const QImageReader& reader, const QSize& size) {
    const QImage::Format format = reader.imageFormat();
    // An unknown format is counted as 32 bits a pixel.
    const qint64 bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    // Bits are rounded up to whole 32-bit words, then turned into bytes: width 3 at 24 bits gives
    // 72 bits, (72+31)>>5 = 3 words, 12 bytes.
    const qint64 row = ((qint64(size.width()) * bits + 31) >> 5) << 2;
    return row * size.height();
}

} // namespace

TPictureFileCheck CheckPictureFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return Refuse(snotfound);
    if (!info.isFile()) return Refuse(snofile);
    if (info.size() > MaxPictureFileBytes) return Refuse(sfiletoolarge, true);
    QImageReader reader(path);
    TPictureFileCheck check;
    check.size = reader.size();
    // A file that declares no size skips this check and is left to the reader's own limit.
    if (check.size.isValid() && DecodedBytes(reader, check.size) > qint64(MaxPictureMegabytes) << 20)
        return Refuse(spicturetoolarge, true);
    return check;
}

TLangText PictureTooLargeText() {
    return spicturetoolarge;
}

QImage ReadPictureFile(const QString& path, TLangText* error) {
    TPictureFileCheck check = CheckPictureFile(path);
    if (error) *error = check.error;
    if (!check.error.IsEmpty()) return QImage();
    QImageReader reader(path);
    // The allocation limit is static, so it holds for every QImageReader in the process.
    QImageReader::setAllocationLimit(MaxPictureMegabytes);
    QImage picture = reader.read();
    if (picture.isNull() && error) *error = snopicture;
    return picture;
}
