#pragma once

#include "platform/uLangText.h"

#include <QImage>
#include <QString>

// Picture files named by the user (sheet backgrounds, picture and bitmap instruments, tray
// icons). Only regular files are read: a device or a pipe would block the reader. Files above
// MaxPictureFileBytes and pictures whose decoded size exceeds MaxPictureMegabytes are refused, so
// a huge or hostile file cannot take the program's memory. The decoded size is the one the image
// reader allocates: its own pixel format (8 bytes a pixel for a PNG of 16 bits a channel, 1 for a
// grey one), counted as the reader counts it, so that what passes the check the reader decodes.
constexpr qint64 MaxPictureFileBytes = 64LL * 1024 * 1024;
constexpr int MaxPictureMegabytes = 256;

// What a look at a picture file tells before its picture is decoded.
struct TPictureFileCheck {
    // Why the picture is refused; empty when it may be read.
    TLangText error;
    // Refused for its size alone: no memory freed elsewhere would let it in.
    bool tooLarge = false;
    // The size the file declares; invalid when it declares none.
    QSize size;
};
TPictureFileCheck CheckPictureFile(const QString& path);

// The reason for a picture refused for its size alone.
TLangText PictureTooLargeText();

// The picture, or a null image when the file is missing, not a regular file, too large or not
// a picture; error (when given) then says why.
QImage ReadPictureFile(const QString& path, TLangText* error = nullptr);
