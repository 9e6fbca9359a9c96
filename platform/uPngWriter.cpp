#include "platform/uPngWriter.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <zlib.h>

namespace {

constexpr int BytesPerPixel = 4;
// Deflated bytes are written as an IDAT chunk whenever this many have gathered.
constexpr std::size_t ChunkBytes = 64 * 1024;
// The filters tried on each row, as PNG numbers them: none, sub, up, Paeth.
constexpr std::uint8_t FilterTypes[4] = {0, 1, 2, 4};
// A zlib stream's header: deflate with a 32 KB window, default compression.
constexpr std::uint8_t ZlibHeader[2] = {0x78, 0x9C};

std::uint8_t Paeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) return std::uint8_t(left);
    return std::uint8_t(pb <= pc ? up : upLeft);
}

// The usual guess of the filter that deflates best adds up the bytes taken as signed differences.
unsigned Cost(std::uint8_t byte) {
    return unsigned(std::abs(int(std::int8_t(byte))));
}

void AppendChunk(QByteArray& png, const char* type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t length[4];
    qToBigEndian(quint32(size), length);
    png.append(reinterpret_cast<const char*>(length), 4);
    png.append(type, 4);
    if (size > 0) png.append(reinterpret_cast<const char*>(data), qsizetype(size));
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, uInt(size));
    std::uint8_t sum[4];
    qToBigEndian(quint32(crc), sum);
    png.append(reinterpret_cast<const char*>(sum), 4);
}

// The signature and the header of an RGBA picture of 8 bits a channel.
QByteArray PngHead(int width, int height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13] = {};
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8; // bits a channel
    header[9] = 6; // RGBA
    AppendChunk(png, "IHDR", header, sizeof header);
    return png;
}

QImage Premultiplied(const QImage& band) {
    return band.format() == QImage::Format_ARGB32_Premultiplied
               ? band
               : band.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QRgb* Line(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

} // namespace

TPngRowFilter::TPngRowFilter(int width, int grain) : width(std::max(width, 0)), grain(std::max(grain, 1)) {
    const std::size_t rowBytes = std::size_t(this->width) * BytesPerPixel;
    current.assign(rowBytes, 0);
    above.assign(rowBytes, 0);
    for (auto& candidate : filtered)
        candidate.assign(rowBytes + 1, 0);
}

void TPngRowFilter::Convert(const QRgb* pixels, std::vector<std::uint8_t>& out) const {
    std::uint8_t* to = out.data();
    for (int block = 0; block < width; block += grain) {
        const QRgb pixel = qUnpremultiply(pixels[block]);
        const std::uint8_t rgba[BytesPerPixel] = {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)),
                                                  std::uint8_t(qBlue(pixel)), std::uint8_t(qAlpha(pixel))};
        for (int x = block; x < std::min(block + grain, width); ++x, to += BytesPerPixel)
            std::copy_n(rgba, BytesPerPixel, to);
    }
}

void TPngRowFilter::SetAbove(const QRgb* pixels) {
    // Row swaps it into place.
    Convert(pixels, current);
}

const std::vector<std::uint8_t>* TPngRowFilter::Row(const QRgb* pixels, bool first) {
    std::swap(current, above);
    Convert(pixels, current);
    // Flat pictures have many rows like the one above.
    if (!first && current == above) return nullptr;
    const std::size_t n = current.size();
    for (int f = 0; f < 4; ++f)
        filtered[f][0] = FilterTypes[f];
    std::uint8_t* out[4] = {filtered[0].data() + 1, filtered[1].data() + 1, filtered[2].data() + 1,
                            filtered[3].data() + 1};
    unsigned cost[4] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const int x = current[i];
        const int left = i >= BytesPerPixel ? current[i - BytesPerPixel] : 0;
        const int up = first ? 0 : above[i];
        const int upLeft = first || i < BytesPerPixel ? 0 : above[i - BytesPerPixel];
        const std::uint8_t bytes[4] = {std::uint8_t(x), std::uint8_t(x - left), std::uint8_t(x - up),
                                       std::uint8_t(x - Paeth(left, up, upLeft))};
        for (int f = 0; f < 4; ++f) {
            out[f][i] = bytes[f];
            cost[f] += Cost(bytes[f]);
        }
    }
    return &filtered[std::min_element(cost, cost + 4) - cost];
}

const std::vector<std::uint8_t>& TPngRowFilter::Repeated() {
    // A row like the one above is all zeros under the up filter.
    std::vector<std::uint8_t>& up = filtered[2];
    up[0] = FilterTypes[2];
    std::fill(up.begin() + 1, up.end(), 0);
    return up;
}

TPngWriter::TPngWriter(int width, int height, int grain, qint64 limit)
    : width(std::max(width, 0)), height(std::max(height, 0)), grain(std::max(grain, 1)), limit(limit),
      zip(std::make_unique<z_stream_s>()), filter(width, grain) {
    zipped.resize(ChunkBytes);
    if (deflateInit(zip.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
        GiveUp();
        return;
    }
    // Set once here: Deflate sets it afresh whenever it is full.
    zip->next_out = zipped.data();
    zip->avail_out = uInt(zipped.size());
    const QByteArray head = PngHead(this->width, this->height);
    if (head.size() > limit)
        GiveUp();
    else
        png = head;
}

TPngWriter::~TPngWriter() {
    deflateEnd(zip.get());
}

bool TPngWriter::AddRows(const QImage& band) {
    if (givenUp || finished || band.width() != width) return !givenUp;
    const QImage rows = Premultiplied(band);
    for (int y = 0; y < rows.height() && row < height && !givenUp; ++y)
        AddRow(Line(rows, y));
    return !givenUp;
}

void TPngWriter::AddRow(const QRgb* pixels) {
    // A row inside a block repeats the one above it.
    const bool repeated = row % grain != 0;
    const bool first = row == 0;
    ++row;
    const std::vector<std::uint8_t>* filtered = repeated ? nullptr : filter.Row(pixels, first);
    Deflate(filtered ? *filtered : filter.Repeated());
}

void TPngWriter::Deflate(const std::vector<std::uint8_t>& filtered) {
    Deflate(filtered.data(), filtered.size(), Z_NO_FLUSH);
}

void TPngWriter::Deflate(const std::uint8_t* data, std::size_t size, int flush) {
    zip->next_in = const_cast<Bytef*>(data);
    zip->avail_in = uInt(size);
    do {
        const int result = deflate(zip.get(), flush);
        if (result == Z_STREAM_ERROR) return GiveUp();
        const std::size_t full = zipped.size() - zip->avail_out;
        // A full buffer, or the stream's end, becomes a chunk.
        if (zip->avail_out == 0 || (flush == Z_FINISH && full > 0)) {
            WriteChunk("IDAT", zipped.data(), full);
            zip->next_out = zipped.data();
            zip->avail_out = uInt(zipped.size());
        }
        if (givenUp) return;
        if (flush == Z_FINISH && result == Z_STREAM_END) return;
    } while (zip->avail_in > 0 || flush == Z_FINISH);
}

void TPngWriter::WriteChunk(const char* type, const std::uint8_t* data, std::size_t size) {
    if (givenUp) return;
    if (qint64(png.size()) + qint64(size) + 12 > limit) return GiveUp();
    AppendChunk(png, type, data, size);
}

void TPngWriter::GiveUp() {
    givenUp = true;
    png = QByteArray();
}

QByteArray TPngWriter::Finish() {
    if (givenUp || finished || width == 0 || height == 0 || row < height) return {};
    finished = true;
    Deflate(nullptr, 0, Z_FINISH);
    WriteChunk("IEND", nullptr, 0);
    return givenUp ? QByteArray() : std::move(png);
}

int TPngBands::AboveRow(int top, int grain) {
    grain = std::max(grain, 1);
    return std::max(top - 1, 0) - std::max(top - 1, 0) % grain;
}

namespace {

// Grows the chunk by room for what deflate gives next.
void MakeRoom(QByteArray& chunk, z_stream& zip, std::size_t input) {
    const qsizetype before = chunk.size();
    const qsizetype room = qsizetype(std::max<uLong>(deflateBound(&zip, uLong(input)), 1024));
    if (chunk.capacity() < before + room) chunk.reserve(std::max(before + room, 2 * chunk.capacity()));
    chunk.resize(before + room);
    zip.next_out = reinterpret_cast<Bytef*>(chunk.data() + before);
    zip.avail_out = uInt(room);
}

// Deflates the bytes into the chunk with the flush given; false on a failure of zlib.
bool Deflate(QByteArray& chunk, z_stream& zip, const std::uint8_t* data, std::size_t size, int flush) {
    zip.next_in = const_cast<Bytef*>(data);
    zip.avail_in = uInt(size);
    int result = Z_OK;
    do {
        MakeRoom(chunk, zip, zip.avail_in);
        result = deflate(&zip, flush);
        chunk.resize(chunk.size() - qsizetype(zip.avail_out));
    } while (result != Z_STREAM_ERROR && (zip.avail_in > 0 || zip.avail_out == 0) &&
             !(flush == Z_FINISH && result == Z_STREAM_END));
    return result != Z_STREAM_ERROR;
}

// Rows that repeat the one above, deflated once for a row width: a run of them in a band is a
// few copies, instead of deflating its zeros row by row. Unit u stands for 2^u rows: deflate
// blocks on their own (no reference before them), ending on a byte boundary.
struct TRepeatUnits {
    static constexpr int Count = 6;
    struct TUnit {
        QByteArray Bytes;
        std::uint32_t Adler = 1;
        qint64 Length = 0;
    };

    explicit TRepeatUnits(std::size_t rowBytes) : RowBytes(rowBytes) {
        // A repeated row under the up filter: its type and zeros.
        std::vector<std::uint8_t> row(rowBytes + 1, 0);
        row[0] = 2;
        for (int u = 0; u < Count; ++u) {
            TUnit& unit = Units[u];
            z_stream zip = {};
            if (deflateInit2(&zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
            unit.Adler = std::uint32_t(adler32(0, nullptr, 0));
            bool ok = true;
            for (int r = 0; r < (1 << u) && ok; ++r) {
                unit.Adler = std::uint32_t(adler32(unit.Adler, row.data(), uInt(row.size())));
                unit.Length += qint64(row.size());
                ok = Deflate(unit.Bytes, zip, row.data(), row.size(), Z_NO_FLUSH);
            }
            ok = ok && Deflate(unit.Bytes, zip, nullptr, 0, Z_SYNC_FLUSH);
            deflateEnd(&zip);
            if (!ok) return;
        }
        Ready = true;
    }

    std::size_t RowBytes;
    TUnit Units[Count];
    bool Ready = false;
};

// The units of the row width, kept by each encoding thread for the next bands of its picture.
const TRepeatUnits& RepeatUnits(std::size_t rowBytes) {
    thread_local std::unique_ptr<TRepeatUnits> units;
    if (!units || units->RowBytes != rowBytes) units = std::make_unique<TRepeatUnits>(rowBytes);
    return *units;
}

} // namespace

TPngBands::TSegment TPngBands::Segment(int width, int height, int grain, int top, const QImage& band,
                                       const QImage& above) {
    TSegment segment;
    grain = std::max(grain, 1);
    if (width < 1 || height < 1 || top < 0 || top >= height || band.width() != width || band.height() < 1 ||
        (top > 0 && (above.width() != width || above.height() < 1)))
        return segment;
    const QImage rows = Premultiplied(band);
    segment.Top = top;
    segment.Rows = std::min(rows.height(), height - top);
    const bool last = top + segment.Rows == height;
    const std::size_t rowBytes = std::size_t(width) * BytesPerPixel + 1;
    const TRepeatUnits& units = RepeatUnits(rowBytes - 1);
    if (!units.Ready) return {};

    z_stream zip = {};
    // Raw deflate: the stream's header and trailer are the PNG's, around all segments. Large
    // pictures are mostly runs of one byte, which this finds fastest.
    if (deflateInit2(&zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return {};
    QByteArray chunk(8, '\0');
    if (top == 0) chunk.append(reinterpret_cast<const char*>(ZlibHeader), 2);
    uLong adler = adler32(0, nullptr, 0);
    bool ok = true;
    bool deflated = false;
    int repeats = 0;
    // The run of repeated rows so far: zlib's blocks end without reference beyond them, and the
    // units follow.
    const auto Repeats = [&] {
        if (repeats == 0) return;
        if (deflated) ok = ok && Deflate(chunk, zip, nullptr, 0, Z_FULL_FLUSH);
        deflated = false;
        for (int u = TRepeatUnits::Count - 1; u >= 0; --u)
            for (; repeats >= (1 << u); repeats -= 1 << u) {
                const TRepeatUnits::TUnit& unit = units.Units[u];
                chunk.append(unit.Bytes);
                adler = adler32_combine(adler, unit.Adler, unit.Length);
                segment.Length += unit.Length;
            }
    };

    TPngRowFilter filter(width, grain);
    if (top > 0) filter.SetAbove(Line(Premultiplied(above), 0));
    for (int y = 0; y < segment.Rows && ok; ++y) {
        const int row = top + y;
        const std::vector<std::uint8_t>* filtered =
            row % grain != 0 ? nullptr : filter.Row(Line(rows, y), row == 0);
        if (!filtered) {
            ++repeats;
            continue;
        }
        Repeats();
        adler = adler32(adler, filtered->data(), uInt(filtered->size()));
        segment.Length += qint64(filtered->size());
        ok = ok && Deflate(chunk, zip, filtered->data(), filtered->size(), Z_NO_FLUSH);
        deflated = true;
    }
    Repeats();
    // A sync flush ends the segment on a byte boundary, so the next one follows on; the last one
    // ends the stream.
    ok = ok && Deflate(chunk, zip, nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&zip);
    if (!ok) return {};
    const qsizetype data = chunk.size() - 8;
    qToBigEndian(quint32(data), chunk.data());
    std::copy_n("IDAT", 4, chunk.data() + 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(data + 4));
    std::uint8_t sum[4];
    qToBigEndian(quint32(crc), sum);
    chunk.append(reinterpret_cast<const char*>(sum), 4);
    segment.Chunk = std::move(chunk);
    segment.Adler = std::uint32_t(adler);
    return segment;
}

TPngBands::TPngBands(int width, int height)
    : width(std::max(width, 0)), height(std::max(height, 0)), png(PngHead(this->width, this->height)) {}

void TPngBands::Add(const TSegment& segment) {
    if (segment.Chunk.isNull() || segment.Top != rows || rows + segment.Rows > height) return;
    png.append(segment.Chunk);
    adler = std::uint32_t(adler32_combine(adler, segment.Adler, segment.Length));
    rows += segment.Rows;
}

QByteArray TPngBands::Finish() {
    if (width == 0 || height == 0 || rows < height) return {};
    // The stream's trailer, after the last segment's end.
    std::uint8_t trailer[4];
    qToBigEndian(quint32(adler), trailer);
    AppendChunk(png, "IDAT", trailer, sizeof trailer);
    AppendChunk(png, "IEND", nullptr, 0);
    // Done: nothing more is taken.
    height = 0;
    return std::exchange(png, QByteArray());
}
