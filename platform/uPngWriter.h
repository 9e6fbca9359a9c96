#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct z_stream_s;

// Turns a picture's rows into PNG's filtered rows (RGBA, 8 bits a channel): each row
// unpremultiplied, sampled at the grain and preceded by its filter's type. Shared by the two
// writers below.
class TPngRowFilter {
public:
    TPngRowFilter(int width, int grain);

    // The filtered form of the next row, a block's top row with these premultiplied pixels; the
    // first row of a picture has no row above it. Null when it is the same as the row above:
    // Repeated is its filtered form.
    const std::vector<std::uint8_t>* Row(const QRgb* pixels, bool first);
    // The filtered form of the next row when it is the same as the one above (inside a block).
    const std::vector<std::uint8_t>& Repeated();
    // The row above the next one, given as its block's top row; for a band that begins inside
    // the picture.
    void SetAbove(const QRgb* pixels);

private:
    void Convert(const QRgb* pixels, std::vector<std::uint8_t>& out) const;

    int width;
    int grain;
    // The row as RGBA bytes, the one above it, and the row under each filter tried (filter type
    // first).
    std::vector<std::uint8_t> current, above;
    std::vector<std::uint8_t> filtered[4];
};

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
    void Deflate(const std::vector<std::uint8_t>& row);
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
    TPngRowFilter filter;
    std::vector<std::uint8_t> zipped;
};

// A PNG like TPngWriter's whose bands are deflated each on its own, so that several threads can
// encode the bands of one picture at once: a band becomes a segment, raw deflate ending on a byte
// boundary (the picture's last band ends the stream), and the segments, added in order, make
// the PNG. A band's first row is filtered against the row above it, which comes with the band.
class TPngBands {
public:
    struct TSegment {
        // The band deflated, as an IDAT chunk; the top band's begins the stream. Null when the
        // band is not one of the picture's (an empty size, a top outside it, another width).
        QByteArray Chunk;
        // The Adler-32 of the band's filtered bytes, and their count.
        std::uint32_t Adler = 1;
        qint64 Length = 0;
        // The picture's rows it holds, from Top on.
        int Top = 0;
        int Rows = 0;
    };

    // The band whose first row is row `top` of a picture of that size and grain; rows beyond
    // the picture are left out. `above` holds the row AboveRow(top, grain) of the picture, as
    // given (not needed for the top band). Any thread.
    static TSegment Segment(int width, int height, int grain, int top, const QImage& band,
                            const QImage& above);
    // The picture's row that a band beginning at `top` is filtered against: the top row of the
    // block holding the row above it.
    static int AboveRow(int top, int grain);

    TPngBands(int width, int height);
    // The next band's segment; one that does not begin where the last ended is left out.
    void Add(const TSegment& segment);
    // What the PNG takes so far.
    qint64 Size() const { return png.size(); }
    // After the last band's segment: the PNG. Null when segments are missing or the size is empty.
    QByteArray Finish();

private:
    void WriteChunk(const char* type, const std::uint8_t* data, std::size_t size);

    int width;
    int height;
    int rows = 0;
    std::uint32_t adler = 1;
    QByteArray png;
};
