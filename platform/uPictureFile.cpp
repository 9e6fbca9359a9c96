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

} // namespace

QImage ReadPictureFile(const QString& path, TLangText* error) {
    if (error) *error = {};
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return Refuse(error, snotfound);
    if (!info.isFile()) return Refuse(error, snofile);
    if (info.size() > MaxPictureFileBytes) return Refuse(error, sfiletoolarge);
    QImageReader reader(path);
    // The limit is in megabytes and covers the decoded picture.
    reader.setAllocationLimit(MaxPictureBytes / (1024 * 1024));
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > MaxPictureBytes)
        return Refuse(error, spicturetoolarge);
    QImage picture = reader.read();
    if (picture.isNull()) return Refuse(error, snopicture);
    return picture;
}
