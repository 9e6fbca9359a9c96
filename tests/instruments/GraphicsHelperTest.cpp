/*
 * Checks the colour, text, bitmap, font and stream helpers against fixed numbers. BlendColor and
 * ScaleColor mix or dim each byte and cut fractions toward zero. GetTextWidth and GetTextHeight
 * measure with real installed fonts. ResampleBitmap averages by covered area. Each test runs a
 * table of cases through one helper and prints the inputs on a mismatch.
 */
#include "instruments/uGraphicsHelper.h"

#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QPalette>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct BlendCase {
    TColor a;
    TColor b;
    double f;
    TColor expected;
};

// The factor weights a and the rest weights b, so for the first bytes of 0x123456 and 0xABCDEF at
// 0.25 the result is 18 × 0.25 + 171 × 0.75 = 132.75, cut to 132, which is 0x84.
TEST(GraphicsHelperTest, BlendColorMixesBytesAndCutsTowardZero) {
    const std::vector<BlendCase> cases = {
        {clWhite, clBlack, 0.5, 0x7F7F7F},        // 127.5 is cut, not rounded
        {clWhite, clBlack, 1.5, clWhite},         // factor clamped to 1
        {clWhite, clBlack, -1, clBlack},          // factor clamped to 0
        {clWhite, clBlack, NAN, clBlack},         // no factor at all counts as 0
        {0x123456, 0xABCDEF, 0.25, 0x0084A6C8},   // each byte on its own
        {0x00EEEEEE, 0x00E2E2E2, 0.9, 0xECECEC},  // 236.8
        {0x00E4E4E4, 0x00FE9A21, 0.9, 0x00E6DCD0} // a ribbon button's hover face bottom
    };
    for (const BlendCase& c : cases)
        EXPECT_EQ(BlendColor(c.a, c.b, c.f), c.expected) << std::hex << c.a << " " << c.b << " " << c.f;
}

// clBtnFace is no RGB value: the blend must look it up in the palette's Button colour on either
// side, and halving it must match integer halving of each byte.
TEST(GraphicsHelperTest, BlendColorResolvesSystemColours) {
    const TColor face = FromQColor(QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(BlendColor(clBtnFace, clWhite, 1), face);
    EXPECT_EQ(BlendColor(clBlack, clBtnFace, 0), face);
    EXPECT_EQ(BlendColor(clBtnFace, clBlack, 0.5),
              RGBToColor(Red(face) / 2, Green(face) / 2, Blue(face) / 2));
}

// Each byte is multiplied and cut: 0x11BCEE at 0.4 gives 17 → 6, 188 → 75 and 238 → 95, that is
// 0x064B5F; of 0x80000010 only the low byte is kept, 16 → 8.
TEST(GraphicsHelperTest, ScaleColorDimsEachByte) {
    const std::vector<BlendCase> cases = {
        {0x0011BCEE, 0, 0.4, 0x00064B5F}, // the LED row's off colour
        {0x0000FF00, 0, 0.1, 0x00001900}, // the blink LED's off colour
        {0x80000010, 0, 0.5, 0x00000008}, // a system colour number is taken as it is
        {0x00FFFFFF, 0, 0, 0},
        {0x00808080, 0, 3, 0x00FFFFFF}, // outside the callers' range the bytes saturate
        {0x00808080, 0, -1, 0},
    };
    for (const BlendCase& c : cases)
        EXPECT_EQ(ScaleColor(c.a, c.f), c.expected) << std::hex << c.a << " " << c.f;
}

struct TextCase {
    const char* family;
    int size;
    bool bold;
    const char* text;
    int width;
};

TEST(GraphicsHelperTest, TextWidthUsesTheGivenFont) {
    // 9 pt is 12 pixels and 12 pt is 16 pixels on the offscreen screen.
    const std::vector<TextCase> cases = {
        {"DejaVu Sans", 9, false, "Hello", 30},
        {"DejaVu Sans", 12, false, "Hello", 41},
        {"DejaVu Sans", 12, true, "Hello", 46},
        {"DejaVu Sans Mono", 12, false, "MMMM", 39}, // 4 x 0.602 em
        {"DejaVu Sans", 12, false, "", 0},
        {"Noto Sans CJK SC", 12, false, "中文", 32}, // two full-width signs of one em each
        {"Noto Sans CJK SC", 9, false, "中文", 24},
    };
    for (const TextCase& c : cases) {
        TFontData font;
        font.Name = c.family;
        font.Size = c.size;
        font.Bold = c.bold;
        // A missing family would be replaced by another font with other widths, so the case stops
        // here instead of comparing them.
        ASSERT_EQ(QFontInfo(font.ToQFont()).family(), QString(c.family)) << "font not installed";
        EXPECT_EQ(GetTextWidth(c.text, font), c.width) << c.family << " " << c.size << " " << c.text;
    }
}

// Reuses TextCase: width holds the expected height, and text is left empty and unread.
TEST(GraphicsHelperTest, TextHeightIsAscentPlusDescent) {
    const std::vector<TextCase> cases = {
        {"DejaVu Sans", 9, false, "", 14},
        {"DejaVu Sans", 12, false, "", 19},
        {"Noto Sans CJK SC", 12, false, "", 24},
    };
    for (const TextCase& c : cases) {
        TFontData font;
        font.Name = c.family;
        font.Size = c.size;
        EXPECT_EQ(GetTextHeight(font), c.width) << c.family << " " << c.size;
    }
}

QImage Row(const std::vector<QRgb>& pixels) {
    QImage img(int(pixels.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < int(pixels.size()); ++x)
        img.setPixel(x, 0, pixels[x]);
    return img;
}

// Row by row with alpha masked off, so results compare as plain 0xRRGGBB numbers.
std::vector<QRgb> Pixels(const QImage& img) {
    std::vector<QRgb> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.push_back(img.pixel(x, y) & 0xFFFFFF);
    return out;
}

struct ResampleCase {
    const char* name;
    QImage source;
    QSize target;
    std::vector<QRgb> expected; // row by row, without alpha
};

// Shrinking 3 to 2, the first output covers pixel 0 and half of pixel 1: (0 + 45) / 1.5 = 30 =
// 0x1E. Growing 2 to 3, the middle output covers half of each: 45 = 0x2D. Both halves in the first
// case go to the even neighbour.
TEST(GraphicsHelperTest, ResampleBitmapAveragesByArea) {
    const std::vector<ResampleCase> cases = {
        // Halves: 115.5 goes up to 116, 114.5 down to 114.
        {"shrink 4 to 2",
         Row({qRgb(0, 0, 0), qRgb(100, 50, 10), qRgb(200, 200, 200), qRgb(10, 31, 29)}),
         {2, 1},
         {0x321905, 0x697472}},
        {"grow 2 to 4",
         Row({qRgb(10, 20, 30), qRgb(200, 100, 50)}),
         {4, 1},
         {0x0A141E, 0x0A141E, 0xC86432, 0xC86432}},
        {"shrink 3 to 2 by thirds",
         Row({qRgb(0, 0, 0), qRgb(90, 90, 90), qRgb(180, 180, 180)}),
         {2, 1},
         {0x1E1E1E, 0x969696}},
        {"grow 2 to 3 mixes at the cut",
         Row({qRgb(0, 0, 0), qRgb(90, 90, 90)}),
         {3, 1},
         {0x000000, 0x2D2D2D, 0x5A5A5A}},
    };
    for (const ResampleCase& c : cases) {
        QImage target(c.target, QImage::Format_RGB32);
        // Red first, so a pixel the resample leaves unwritten shows up as 0xFF0000.
        target.fill(Qt::red);
        ResampleBitmap(c.source, target);
        EXPECT_EQ(Pixels(target), c.expected) << c.name;
    }
}

// 2 × 2 to 1 × 1 averages all four, for red (0 + 40 + 80 + 200) / 4 = 80; the transparent pixel
// still counts as black.
TEST(GraphicsHelperTest, ResampleBitmapWorksInBothDirections) {
    QImage source(2, 2, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 0)); // alpha is ignored
    source.setPixel(1, 0, qRgb(40, 80, 120));
    source.setPixel(0, 1, qRgb(80, 40, 0));
    source.setPixel(1, 1, qRgb(200, 120, 80));
    QImage target(1, 1, QImage::Format_ARGB32);
    ResampleBitmap(source, target);
    EXPECT_EQ(target.pixel(0, 0), qRgb(80, 60, 50));

    QImage big(3, 4, QImage::Format_RGB32);
    ResampleBitmap(Row({qRgb(7, 8, 9)}), big);
    EXPECT_EQ(Pixels(big), std::vector<QRgb>(12, 0x070809));
}

TEST(GraphicsHelperTest, ResampleBitmapWithoutPixelsLeavesTargetUnchanged) {
    const QImage source = Row({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    // Qt makes an image of zero width null with size 0 × 0, and the resample must keep it so.
    QImage noWidth(0, 3, QImage::Format_RGB32);
    ResampleBitmap(source, noWidth);
    EXPECT_EQ(noWidth.size(), QSize(0, 0));

    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(Qt::red);
    // A null source and one of zero height both leave the red fill as it was.
    ResampleBitmap(QImage(), target);
    ResampleBitmap(QImage(3, 0, QImage::Format_RGB32), target);
    EXPECT_EQ(Pixels(target), std::vector<QRgb>(4, 0xFF0000));
}

TEST(GraphicsHelperTest, CopyFontTakesEveryAttribute) {
    TFontData source;
    source.Name = "DejaVu Serif";
    source.Size = 14;
    source.Color = clRed;
    source.Bold = source.Italic = source.StrikeOut = source.Underline = true;
    TFontData target;
    CopyFont(target, source);
    EXPECT_EQ(target, source);
}

TEST(GraphicsHelperTest, StreamsHoldTheTextsBytesAndGiveBackAtMost256) {
    QBuffer stream;
    stream.buffer() = QByteArray(40, 'x');
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    stream.seek(3);
    // "Grüße" is seven UTF-8 bytes, since ü and ß take two each.
    StringToStream(stream, "Grüße");
    EXPECT_EQ(stream.size(), 7) << "bytes, not characters, and the old content gone";
    EXPECT_EQ(stream.pos(), 3);
    EXPECT_EQ(StreamToString(stream), "Grüße");

    const struct {
        int length;
        int expected;
    } cases[] = {{0, 0}, {255, 255}, {256, 256}, {1000, 256}};
    for (const auto& c : cases) {
        std::string text(std::size_t(c.length), 'a');
        // The last byte is z so that a wrong cut shows: at 256 it must come back, at 1000 only the
        // first 256 bytes, all a.
        if (c.length > 0) text.back() = 'z';
        StringToStream(stream, text);
        EXPECT_EQ(StreamToString(stream), text.substr(0, std::size_t(c.expected))) << c.length;
    }
}

} // namespace
