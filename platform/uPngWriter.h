#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct z_stream_s;

// A PNG (8 bits a channel, with alpha) written row by row, so that a picture far larger than
// the memory kept for it is encoded from bands of rows as they are drawn, and only the encoded
// bytes are kept. The rows come as premultiplied ARGB (QImage::Format_ARGB32_Premultiplied;
// other formats are converted).
//
// With a grain g above 1 the picture keeps its size but every g x g block of pixels takes the
// colour of its top-left pixel: a coarser picture whose PNG is about g * g times smaller.
//
// The writer gives up, and keeps nothing more, once the PNG would exceed the byte limit.
class TPngWriter {
public:
    TPngWriter(int width, int height, int grain = 1, qint64 limit = std::numeric_limits<qint64>::max());
    ~TPngWriter();
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;

    // The next rows, top to bottom, from a band of the picture's width; rows beyond the
    // picture's height are left out. False once given up.
    bool AddRows(const QImage& band);
    // After the last row: the PNG. Null when given up, rows are missing or the size is empty.
    QByteArray Finish();
    bool GivenUp() const { return givenUp; }

private:
    void AddRow(const QRgb* pixels);
    // The next row, the same as the one above.
    void AddRepeatedRow();
    void Deflate(const std::uint8_t* data, std::size_t size, int flush);
    void WriteChunk(const char* type, const std::uint8_t* data, std::size_t size);
    void GiveUp();

    int width;
    int height;
    int grain;
    qint64 limit;
    int row = 0;
    bool givenUp = false;
    bool finished = false;
    std::unique_ptr<z_stream_s> zip;
    QByteArray png;
    // The row as RGBA bytes, the one above it, and the row under each filter tried (filter
    // type first).
    std::vector<std::uint8_t> current, above;
    std::vector<std::uint8_t> filtered[4];
    std::vector<std::uint8_t> zipped;
};
