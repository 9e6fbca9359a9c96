#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace testsupport {

inline quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(Crc32(body), crc.data());
    return chunk + body + crc;
}

constexpr int PngGrey = 0;
constexpr int PngRgba = 6;

// A square PNG that only declares its size and pixel kind: a reader learns both, and finds no
// pixels (its data is an empty stream). Huge pictures cost nothing to make this way.
inline QByteArray PngHeader(int side, int bitsPerChannel, int colourType) {
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = char(bitsPerChannel);
    header[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + PngChunk("IEND", {});
}

inline bool WritePngHeader(const QString& path, int side, int bitsPerChannel, int colourType) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(PngHeader(side, bitsPerChannel, colourType)) > 0;
}

} // namespace testsupport
