#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <zlib.h>

#include <vector>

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

// A square PNG of one colour (transparent black) whose pixels are all there: a reader decodes it
// whole. Flat, it compresses to almost nothing, however large it is.
inline QByteArray FlatPng(int side, int bitsPerChannel, int colourType) {
    const int channels = colourType == PngRgba ? 4 : 1;
    // A row: its filter byte (none), then the pixels.
    const std::vector<Bytef> row(1 + std::size_t(side) * std::size_t(channels * bitsPerChannel / 8), 0);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray data;
    std::vector<Bytef> out(1 << 16);
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        stream.next_in = const_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        int result = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (last ? result != Z_STREAM_END : stream.avail_out == 0);
    }
    deflateEnd(&stream);
    QByteArray header = PngHeader(side, bitsPerChannel, colourType).mid(8, 8 + 13 + 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + header + PngChunk("IDAT", data) + PngChunk("IEND", {});
}

inline bool WriteFlatPng(const QString& path, int side, int bitsPerChannel, int colourType) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(FlatPng(side, bitsPerChannel, colourType)) > 0;
}

} // namespace testsupport
