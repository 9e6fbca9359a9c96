#pragma once

#include "platform/uLangText.h"

#include <QImage>
#include <QString>

// Picture files named by the user (sheet backgrounds, picture and bitmap instruments, tray
// icons). Only regular files are read: a device or a pipe would block the reader. Files above
// MaxPictureFileBytes and pictures whose decoded size exceeds MaxPictureBytes are refused, so a
// huge or hostile file cannot take the program's memory.
constexpr qint64 MaxPictureFileBytes = 64LL * 1024 * 1024;
constexpr int MaxPictureBytes = 256 * 1024 * 1024;

// The picture, or a null image when the file is missing, not a regular file, too large or not
// a picture; error (when given) then says why.
QImage ReadPictureFile(const QString& path, TLangText* error = nullptr);
