#include "platform/uPngWriter.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <zlib.h>

namespace {

constexpr int BytesPerPixel = 4;
// Deflated bytes are written as an IDAT chunk whenever this many have gathered.
constexpr std::size_t ChunkBytes = 64 * 1024;
// The filters tried on each row, as PNG numbers them: none, sub, up, Paeth.
constexpr std::uint8_t FilterTypes[4] = {0, 1, 2, 4};

std::uint8_t Paeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) return std::uint8_t(left);
    return std::uint8_t(pb <= pc ? up : upLeft);
}

// The usual guess of the filter that deflates best: the smallest sum of the bytes taken as
// signed differences.
std::uint64_t Cost(const std::vector<std::uint8_t>& row) {
    std::uint64_t sum = 0;
    for (std::size_t i = 1; i < row.size(); ++i)
        sum += std::uint64_t(std::abs(int(std::int8_t(row[i]))));
    return sum;
}

} // namespace

TPngWriter::TPngWriter(int width, int height, int grain, qint64 limit)
    : width(std::max(width, 0)), height(std::max(height, 0)), grain(std::max(grain, 1)), limit(limit),
      zip(std::make_unique<z_stream_s>()) {
    const std::size_t rowBytes = std::size_t(this->width) * BytesPerPixel;
    current.assign(rowBytes, 0);
    above.assign(rowBytes, 0);
    for (auto& candidate : filtered)
        candidate.assign(rowBytes + 1, 0);
    zipped.resize(ChunkBytes);
    if (deflateInit(zip.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
        GiveUp();
        return;
    }
    // Set once here: Deflate sets it afresh whenever it is full.
    zip->next_out = zipped.data();
    zip->avail_out = uInt(zipped.size());
    png.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13] = {};
    qToBigEndian(quint32(this->width), header);
    qToBigEndian(quint32(this->height), header + 4);
    header[8] = 8; // bits a channel
    header[9] = 6; // RGBA
    WriteChunk("IHDR", header, sizeof header);
}

TPngWriter::~TPngWriter() {
    deflateEnd(zip.get());
}

bool TPngWriter::AddRows(const QImage& band) {
    if (givenUp || finished || band.width() != width) return !givenUp;
    const QImage rows = band.format() == QImage::Format_ARGB32_Premultiplied
                            ? band
                            : band.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows.height() && row < height && !givenUp; ++y)
        AddRow(reinterpret_cast<const QRgb*>(rows.constScanLine(y)));
    return !givenUp;
}

void TPngWriter::AddRow(const QRgb* pixels) {
    // A row inside a block repeats the one above it, which current still holds; the next
    // block's first row takes it as the row above by the swap.
    if (row % grain != 0) {
        ++row;
        return AddRepeatedRow();
    }
    std::swap(current, above);
    std::uint8_t* out = current.data();
    for (int x = 0; x < width; ++x, out += BytesPerPixel) {
        const QRgb pixel = qUnpremultiply(pixels[x - x % grain]);
        out[0] = std::uint8_t(qRed(pixel));
        out[1] = std::uint8_t(qGreen(pixel));
        out[2] = std::uint8_t(qBlue(pixel));
        out[3] = std::uint8_t(qAlpha(pixel));
    }
    const bool first = row == 0;
    ++row;
    // Flat pictures have many rows like the one above.
    if (!first && current == above) return AddRepeatedRow();
    const std::size_t n = current.size();
    for (int f = 0; f < 4; ++f)
        filtered[f][0] = FilterTypes[f];
    for (std::size_t i = 0; i < n; ++i) {
        const int x = current[i];
        const int left = i >= BytesPerPixel ? current[i - BytesPerPixel] : 0;
        const int up = first ? 0 : above[i];
        const int upLeft = first || i < BytesPerPixel ? 0 : above[i - BytesPerPixel];
        filtered[0][i + 1] = std::uint8_t(x);
        filtered[1][i + 1] = std::uint8_t(x - left);
        filtered[2][i + 1] = std::uint8_t(x - up);
        filtered[3][i + 1] = std::uint8_t(x - Paeth(left, up, upLeft));
    }
    int best = 0;
    std::uint64_t bestCost = Cost(filtered[0]);
    for (int f = 1; f < 4; ++f)
        if (const std::uint64_t cost = Cost(filtered[f]); cost < bestCost) {
            best = f;
            bestCost = cost;
        }
    Deflate(filtered[best].data(), filtered[best].size(), Z_NO_FLUSH);
}

void TPngWriter::AddRepeatedRow() {
    // A row like the one above is all zeros under the up filter.
    std::vector<std::uint8_t>& up = filtered[2];
    up[0] = FilterTypes[2];
    std::fill(up.begin() + 1, up.end(), 0);
    Deflate(up.data(), up.size(), Z_NO_FLUSH);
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
    std::uint8_t length[4];
    qToBigEndian(quint32(size), length);
    png.append(reinterpret_cast<const char*>(length), 4);
    png.append(type, 4);
    png.append(reinterpret_cast<const char*>(data), qsizetype(size));
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, uInt(size));
    std::uint8_t sum[4];
    qToBigEndian(quint32(crc), sum);
    png.append(reinterpret_cast<const char*>(sum), 4);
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
