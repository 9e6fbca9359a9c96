// Writes a picture made from arbitrary bytes with the PNG writer, in bands as the web
// visualisation draws them, and holds the writer to what a PNG of it is:
// - with every row given, the PNG decodes (QImage::fromData) to the picture's size, each pixel
//   the unpremultiplied colour of the top-left pixel of its grain block;
// - with a byte limit, the PNG is the same bytes when it fits, and nothing (given up) when it
//   does not; a limit below the header gives up at once;
// - rows missing give nothing; rows beyond the height and bands of another width change nothing;
// - the same bands deflated each on its own (TPngBands) give a PNG of the same pixels.
//
// The input: byte 0 the width, byte 1 the height, byte 2 the grain and the bands' pixel format,
// byte 3 the limit, byte 4 how the bands are cut, byte 5 how the pixels are made; the rest is
// the pixels (or their colours).

#include "FuzzCheck.h"

#include "platform/uPngWriter.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using fuzzcheck::Require;

namespace {

constexpr std::size_t HeaderBytes = 6;
// The formats a band may come in: the writer's own, and some it converts.
const QImage::Format Formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                  QImage::Format_RGB32, QImage::Format_RGBA8888};

// The picture: the input's bytes as pixels, a few of its colours in runs (flat areas and rows
// like the one above), or noise.
QImage Picture(int width, int height, int kind, std::string_view bytes, fuzzcheck::TInputRandom& random) {
    QImage picture(width, height, QImage::Format_ARGB32);
    const auto byte = [&](std::size_t i) {
        return bytes.empty() ? 0u : unsigned(std::uint8_t(bytes[i % bytes.size()]));
    };
    QRgb palette[4];
    for (std::size_t i = 0; i < 4; ++i)
        palette[i] =
            qRgba(int(byte(4 * i)), int(byte(4 * i + 1)), int(byte(4 * i + 2)), int(byte(4 * i + 3)));
    std::size_t at = 0;
    QRgb run = palette[0];
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (kind) {
            case 0:
                line[x] = qRgba(int(byte(at)), int(byte(at + 1)), int(byte(at + 2)), int(byte(at + 3)));
                at += 4;
                break;
            case 1:
                if (random.Below(64) == 0) run = palette[random.Below(4)];
                line[x] = run;
                break;
            default:
                line[x] = QRgb(random.Next());
                break;
            }
        }
    }
    return picture;
}

struct TBand {
    QImage image;
    // A band of another width, which the writer leaves out.
    bool wrongWidth = false;
};

// The picture cut into bands of random heights in the format chosen, with rows missing at the
// end, rows beyond the height, or a band of another width now and then.
std::vector<TBand> Bands(const QImage& picture, QImage::Format format, int plan,
                         fuzzcheck::TInputRandom& random, int& rowsGiven) {
    const int height = picture.height();
    int rows = height;
    if (plan % 4 == 1) rows = int(random.Below(std::size_t(height)));
    if (plan % 4 == 2) rows = height + 1 + int(random.Below(8));
    std::vector<TBand> bands;
    rowsGiven = 0;
    for (int y = 0; y < rows;) {
        const int n = std::min(rows - y, 1 + int(random.Below(std::size_t(1 + height / (1 + plan / 4 % 4)))));
        // Rows beyond the picture repeat its last rows.
        QImage band(picture.width(), n, QImage::Format_ARGB32);
        for (int r = 0; r < n; ++r)
            std::copy_n(reinterpret_cast<const QRgb*>(picture.constScanLine(std::min(y + r, height - 1))),
                        picture.width(), reinterpret_cast<QRgb*>(band.scanLine(r)));
        bands.push_back({band.convertToFormat(format)});
        if (plan % 4 == 3 && random.Below(3) == 0)
            bands.push_back({band.copy(0, 0, picture.width() + 1, n).convertToFormat(format), true});
        y += n;
        rowsGiven += n;
    }
    return bands;
}

QByteArray Written(const QImage& picture, int grain, qint64 limit, const std::vector<TBand>& bands) {
    TPngWriter writer(picture.width(), picture.height(), grain, limit);
    for (const TBand& band : bands) {
        const bool going = writer.AddRows(band.image);
        Require(going == !writer.GivenUp(), "AddRows did not tell whether the writer gave up");
    }
    const QByteArray png = writer.Finish();
    Require(png.isNull() || !writer.GivenUp(), "a PNG from a writer that gave up");
    return png;
}

// The same bands deflated each on its own, as the encoder threads do, and put together in order.
QByteArray Segmented(const QImage& picture, QImage::Format format, int grain,
                     const std::vector<TBand>& bands) {
    const QImage given = picture.convertToFormat(format);
    TPngBands png(picture.width(), picture.height());
    int top = 0;
    for (const TBand& band : bands) {
        if (band.wrongWidth) continue;
        const QImage above = given.copy(0, TPngBands::AboveRow(top, grain), given.width(), 1);
        const TPngBands::TSegment segment =
            TPngBands::Segment(picture.width(), picture.height(), grain, top, band.image, above);
        Require(top >= picture.height() ||
                    segment.Rows == std::min(band.image.height(), picture.height() - top),
                "a segment that does not hold its band's rows");
        png.Add(segment);
        top += band.image.height();
    }
    return png.Finish();
}

std::string At(int x, int y, QRgb got, QRgb expected) {
    char text[96];
    std::snprintf(text, sizeof text, "pixel %d,%d is %08x instead of %08x", x, y, got, expected);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HeaderBytes) return 0;
    const std::string_view input = fuzzcheck::AsText(data, size);
    fuzzcheck::TInputRandom random(input);
    const int width = 1 + data[0];
    const int height = 1 + data[1];
    // Below 1 counts as 1.
    const int grain = int(data[2] % 20) - 3;
    const QImage::Format format = Formats[data[2] / 20 % std::size(Formats)];
    const QImage picture = Picture(width, height, data[5] % 3, input.substr(HeaderBytes), random);
    int rowsGiven = 0;
    const std::vector<TBand> bands = Bands(picture, format, data[4], random, rowsGiven);

    const QByteArray png = Written(picture, grain, std::numeric_limits<qint64>::max(), bands);
    if (rowsGiven < height) {
        Require(png.isNull(), "a PNG with rows missing");
        Require(Segmented(picture, format, grain, bands).isNull(), "a PNG of segments with rows missing");
        return 0;
    }
    Require(!png.isNull(), "no PNG of a whole picture");
    // What the writer is given: each band as premultiplied pixels.
    const QImage given = picture.convertToFormat(format).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int g = std::max(grain, 1);
    const QByteArray segmented = Segmented(picture, format, grain, bands);
    for (const QByteArray& written : {png, segmented}) {
        Require(!written.isNull(), "no PNG of a whole picture from its segments");
        const QImage read = QImage::fromData(written, "PNG").convertToFormat(QImage::Format_ARGB32);
        Require(read.size() == picture.size(), "the PNG does not decode to the picture's size");
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb expected = qUnpremultiply(given.pixel(x - x % g, y - y % g));
                const QRgb got = read.pixel(x, y);
                if (got != expected) Require(false, At(x, y, got, expected));
            }
    }

    // The same PNG within a limit it fits, nothing beyond.
    qint64 limit = 0;
    switch (data[3] % 3) {
    case 0:
        limit = png.size() + qint64(data[3] / 3 % 64) - 32;
        break;
    case 1:
        limit = qint64(data[3]) * 4;
        break;
    default:
        limit = png.size() - 1 - qint64(random.Below(std::size_t(png.size())));
        break;
    }
    const QByteArray limited = Written(picture, grain, limit, bands);
    if (png.size() <= limit)
        Require(limited == png, "a PNG within its limit differs from the unlimited one");
    else
        Require(limited.isNull(), "a PNG beyond its limit of " + std::to_string(limit) + " bytes");
    return 0;
}
