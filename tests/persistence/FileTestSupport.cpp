/*
 * Helpers for the files of one TTempFiles folder, working through Qt's file classes on paths built
 * inside that folder.
 */
#include "FileTestSupport.h"

#include <QFile>

std::string TTempFiles::Path(const std::string& name) const {
    return dir.filePath(QString::fromStdString(name)).toStdString();
}

std::string TTempFiles::Write(const std::string& name, const std::string& content) const {
    const std::string path = Path(name);
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened is left unwritten, and its path is still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content.data(), qint64(content.size()));
    return path;
}

std::string TTempFiles::ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A marker instead of an empty string, so an unreadable file never equals expected empty
    // content.
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}
