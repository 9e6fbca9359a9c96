/*
 * Helpers for the instruments' drawing code: text width and height from a TFontData, colour
 * blending and scaling, area-averaged bitmap resampling, copying font fields, and moving text into
 * and out of a QBuffer. Resampling shares one line routine between rows and columns through
 * TPixelLine. TColorSum accumulates weighted colours for each target pixel.
 */
#include "instruments/uGraphicsHelper.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The most that StreamToString gives.
constexpr qsizetype MaxStreamText = 256;

// Non-finite values give 0. Otherwise the value is truncated and only its low 8 bits are kept; for
// BlendColor's inputs (f between 0 and 1, components up to 255) the result stays within 0..255.
int ColorByte(double v) {
    if (!std::isfinite(v)) return 0;
    return int(static_cast<std::int64_t>(std::trunc(v)) & 0xFF);
}

// Weighted sums of the three channels. TakeAccumulatedColor rounds each channel and resets the sum
// for the next pixel.
struct TColorSum {
    double red = 0;
    double green = 0;
    double blue = 0;

    void AddWeightedColor(QRgb c, double weight) {
        red += qRed(c) * weight;
        green += qGreen(c) * weight;
        blue += qBlue(c) * weight;
    }

    QRgb TakeAccumulatedColor() {
        auto toByte = [](double v) { return int(static_cast<std::int64_t>(std::nearbyint(v)) & 0xFF); };
        const QRgb c = qRgb(toByte(red), toByte(green), toByte(blue));
        *this = {};
        return c;
    }
};

// One line of pixels, so rows and columns share the averaging below.
struct TPixelLine {
    QImage* image;
    int fixed;     // the row or column index
    bool vertical; // false: a row

    int Length() const { return vertical ? image->height() : image->width(); }
    QRgb Get(int k) const { return vertical ? image->pixel(fixed, k) : image->pixel(k, fixed); }
    void Set(int k, QRgb c) const {
        if (vertical)
            image->setPixel(fixed, k, c);
        else
            image->setPixel(k, fixed, c);
    }
};

// Area averaging: r source pixels make one target pixel, b is where the current target pixel ends
// in source coordinates, and p is how far the source has been used. Example: 3 source to 2 target
// (r = 1.5) gives target0 = 2/3 s0 + 1/3 s1 and target1 = 1/3 s1 + 2/3 s2.
void ResampleLine(const TPixelLine& source, const TPixelLine& target) {
    const int n = source.Length();
    const int m = target.Length();
    if (n == 0 || m == 0) return;
    // The target line is cleared to black first, so any pixel the loop never stores stays black.
    for (int k = 0; k < m; ++k)
        target.Set(k, qRgb(0, 0, 0));
    const double r = double(n) / m;
    double b = r;
    double p = 0;
    int k = 0;
    TColorSum sum;
    auto store = [&] {
        const QRgb c = sum.TakeAccumulatedColor();
        // Rounding can cause one store past the end; that store is dropped.
        if (k < m) target.Set(k, c);
        ++k;
    };
    int i = 1;
    while (i <= n) {
        if (b >= i) {
            sum.AddWeightedColor(source.Get(i - 1), (i - p) / r);
            p = i;
            // The tolerance treats a boundary that falls on a source pixel's end as exact, despite
            // rounding in b.
            if (b - i < 0.000001) {
                store();
                b += r;
            }
            ++i;
        } else {
            sum.AddWeightedColor(source.Get(i - 1), (b - p) / r);
            p = b;
            b += r;
            store();
        }
    }
}

} // namespace

int GetTextWidth(const std::string& text, const TFontData& font) {
    return QFontMetrics(font.ToQFont()).horizontalAdvance(QString::fromStdString(text));
}

int GetTextHeight(const TFontData& font) {
    // The height of a one-line text such as "Qg": ascent plus descent, without the leading.
    return QFontMetrics(font.ToQFont()).height();
}

TColor BlendColor(TColor a, TColor b, double f) {
    // f is the weight of a; a NaN f becomes 0 here. Example: f 0.25 mixes a quarter of a with
    // three quarters of b.
    if (!(f >= 0)) f = 0;
    if (f > 1) f = 1;
    const TColor ca = ColorToRGB(a);
    const TColor cb = ColorToRGB(b);
    const double g = 1 - f;
    return RGBToColor(ColorByte(Red(ca) * f + Red(cb) * g), ColorByte(Green(ca) * f + Green(cb) * g),
                      ColorByte(Blue(ca) * f + Blue(cb) * g));
}

// Each channel is multiplied by f and clamped to 0..255; a NaN product gives 0.
TColor ScaleColor(TColor c, double f) {
    auto scale = [f](int v) {
        const double s = v * f;
        if (!(s > 0)) return 0;
        if (s >= 255) return 255;
        return int(s);
    };
    return RGBToColor(scale(Red(c)), scale(Green(c)), scale(Blue(c)));
}

void ResampleBitmap(const QImage& source, QImage& target) {
    const int sourceHeight = source.height();
    const int targetWidth = target.width();
    if (sourceHeight == 0 || targetWidth == 0 || target.height() == 0) return;
    // Palette formats are converted to RGB32 so that setPixel takes colour values rather than
    // palette indices.
    if (target.format() == QImage::Format_Mono || target.format() == QImage::Format_MonoLSB ||
        target.format() == QImage::Format_Indexed8)
        target = target.convertToFormat(QImage::Format_RGB32);
    // A copy, because TPixelLine needs a non-const image. QImage copies share their data until
    // written.
    QImage src = source;
    // First pass: each row is resampled to the target width, keeping the source height. Second
    // pass: each column of that result is resampled to the target height.
    QImage temp(targetWidth, sourceHeight, QImage::Format_RGB32);
    temp.fill(qRgb(0, 0, 0));
    for (int y = 0; y < sourceHeight; ++y)
        ResampleLine({&src, y, false}, {&temp, y, false});
    for (int x = 0; x < targetWidth; ++x)
        ResampleLine({&temp, x, true}, {&target, x, true});
}

// Copies the font fields one by one: name, size, style flags and colour.
void CopyFont(TFontData& target, const TFontData& source) {
    target.Name = source.Name;
    target.Size = source.Size;
    target.Bold = source.Bold;
    target.Italic = source.Italic;
    target.StrikeOut = source.StrikeOut;
    target.Underline = source.Underline;
    target.Color = source.Color;
}

void StringToStream(QBuffer& stream, std::string_view text) {
    // Through the buffer itself: setData refuses an open stream, and the position must stay.
    stream.buffer() = QByteArray(text.data(), qsizetype(text.size()));
}

// Reads the whole buffer regardless of its position, and gives at most MaxStreamText bytes.
std::string StreamToString(const QBuffer& stream) {
    const QByteArray& bytes = stream.data();
    return std::string(bytes.constData(), std::size_t(std::min<qsizetype>(bytes.size(), MaxStreamText)));
}
