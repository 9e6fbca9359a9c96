#include "platform/uPictureFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

namespace {

QImage Refuse(QString* error, const QString& why) {
    if (error) *error = why;
    return QImage();
}

} // namespace

QImage ReadPictureFile(const QString& path, QString* error) {
    if (error) error->clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return Refuse(error, QStringLiteral("file not found"));
    if (!info.isFile()) return Refuse(error, QStringLiteral("not a regular file"));
    if (info.size() > MaxPictureFileBytes) return Refuse(error, QStringLiteral("file too large"));
    QImageReader reader(path);
    // The limit is in megabytes and covers the decoded picture.
    reader.setAllocationLimit(MaxPictureBytes / (1024 * 1024));
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > MaxPictureBytes)
        return Refuse(error, QStringLiteral("picture too large"));
    QImage picture = reader.read();
    if (picture.isNull()) return Refuse(error, reader.errorString());
    return picture;
}
