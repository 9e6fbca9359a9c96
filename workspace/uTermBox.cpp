/*
 * Shows received bytes as a grid of fixed-size cells, each with its hexadecimal code in a band
 * above the character. TTermBox keeps the cells in a deque and updates rowCount and xPosition (the
 * pixel end of the last row) as each cell is appended, dropping the oldest row once a limit is
 * passed; resizeEvent recounts both from the cell count when the width changes. TTermArea's paint
 * goes to PaintArea, which draws the rows from the scroll bar's row on, taking each cell from a
 * pixmap cache.
 */
#include "workspace/uTermBox.h"

#include "platform/uColors.h"
#include "platform/uFontSubstitutes.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {

constexpr TColor BandColor = 0xE0E0E0;
constexpr TColor RowLineColor = 0x808080;
constexpr TColor ControlBoxColor = 0xF0F0F0;
constexpr TColor StreamEndColor = 0xC0C0C0;
constexpr int BandHeight = 10;
constexpr int CharTop = 9;
constexpr int CharHeight = 20;
constexpr int LineY = 29;

// The fonts of the cells, sized in pixels as their point sizes come out at 96 dpi, so the cells
// keep their size on any screen.
QFont CellFont(const char* family, int pixels) {
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

const QFont& CharFont() {
    static const QFont font = CellFont("Lucida Console", 15); // 11 points
    return font;
}

const QFont& HexFont() {
    static const QFont font = CellFont("Segoe UI", 8); // 6 points
    return font;
}

const QFont& PictureFont() {
    static const QFont font = CellFont("Arial Unicode MS", 16); // 12 points
    return font;
}

// A received byte as one character: bytes above 127 are read as Windows-1252, which gives almost
// every byte a printable character; its five unused codes show as a middle dot.
QChar ByteChar(std::uint8_t value) {
    static const char16_t high[32] = {0x20AC, 0x00B7, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x00B7, 0x017D, 0x00B7,
                                      0x00B7, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x00B7, 0x017E, 0x0178};
    // Only bytes 0x80 to 0x9F go through the table; every other byte becomes the Unicode character
    // with the same number.
    if (value >= 0x80 && value < 0xA0) return QChar(high[value - 0x80]);
    return QChar(char16_t(value));
}

QString HexCode(std::uint8_t value) {
    return QString::asprintf("%02X", unsigned(value));
}

// Draws the text with its top-left corner at (x, top), so the layout's positions name the top
// of the text, not its baseline.
void TextAt(QPainter& p, const QFont& font, int x, int top, const QString& text) {
    p.setFont(font);
    p.drawText(QPointF(x, top + QFontMetrics(font).ascent()), text);
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

// The top of the hexadecimal code in its band: the ink of the digits centred in the band, whatever
// the ascent of the font that stands in for Segoe UI (placed by its ascent, its tops were cut off).
int HexTop() {
    static const int top = [] {
        const QFontMetrics metrics(HexFont());
        const QRect ink = metrics.tightBoundingRect(QStringLiteral("0123456789ABCDEF"));
        // Worked out once. With ink 6 pixels high whose top is 6 above the baseline (top -6), the
        // baseline is (10 - 6) / 2 + 6 = 8, and with an ascent of 8 the text top is 0.
        const int baseline = (BandHeight - ink.height()) / 2 - ink.top();
        return baseline - metrics.ascent();
    }();
    return top;
}

} // namespace

TTermArea::TTermArea(TTermBox& box) : QWidget(&box), box(box) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTermArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    box.PaintArea(painter);
}

TTermBox::TTermBox(QWidget* parent) : QWidget(parent) {
    InstallFontSubstitutes();
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    scrollBar = new QScrollBar(Qt::Vertical, this);
    // The value is the first row shown, counted from 1; the bar stays disabled until there are
    // more rows than fit.
    scrollBar->setRange(1, 1);
    scrollBar->setSingleStep(1);
    scrollBar->setPageStep(5);
    scrollBar->setEnabled(false);
    area = new TTermArea(*this);
    area->move(0, 0);
    // Moving the bar only repaints; PaintArea reads its value to find the first row.
    connect(scrollBar, &QScrollBar::valueChanged, area, qOverload<>(&QWidget::update));
}

int TTermBox::CellsPerRow() const {
    return std::max(1, area->width() / CellWidth);
}

void TTermBox::AddChar(std::uint8_t value) {
    Append({value, 0, TTermCharKind::Printable});
}

void TTermBox::AddControlChar(std::uint8_t value, char16_t picture) {
    Append({value, picture, TTermCharKind::Control});
}

void TTermBox::AddBlockMarker() {
    Append({BlockEndMarker, 0, TTermCharKind::Marker});
}

void TTermBox::AddStreamMarker() {
    Append({StreamEndMarker, 0, TTermCharKind::Marker});
}

void TTermBox::Append(const TTermChar& c) {
    chars.push_back(c);
    if (chars.size() == 1) {
        rowCount = 1;
        xPosition = CellWidth;
    } else if (xPosition + CellWidth > CellsPerRow() * CellWidth) {
        ++rowCount;
        xPosition = CellWidth;
        // Both limits are checked only when a row starts, so the deque can pass MaxChars by less
        // than a row. At 200 cells per row, 35000 cells are already 175 rows.
        if (rowCount > MaxRows) DeleteFirstRow();
        // Wide rows reach the character limit before the row limit.
        if (Count() > MaxChars) DeleteFirstRow();
    } else {
        xPosition += CellWidth;
    }
    UpdateScrollBar();
    area->update();
}

void TTermBox::DeleteFirstRow() {
    // At least two rows are kept. Cutting exactly one row's worth from the front keeps every row
    // starting at a multiple of CellsPerRow, which PaintArea and Recount rely on.
    if (rowCount < 3) return;
    const auto n = std::min(chars.size(), std::size_t(CellsPerRow()));
    chars.erase(chars.begin(), chars.begin() + std::ptrdiff_t(n));
    --rowCount;
}

void TTermBox::Clear() {
    chars.clear();
    rowCount = 1;
    xPosition = 0;
    area->update();
    scrollBar->setValue(1);
    scrollBar->setEnabled(false);
}

void TTermBox::PrepareCells() {
    for (int i = 0; i < 256; ++i) {
        const auto value = std::uint8_t(i);
        // AddChar takes any byte, so a control byte also gets its printable picture.
        if (const char16_t picture = ControlPicture(value))
            CellImage({value, picture, TTermCharKind::Control});
        // After $FF any byte may show as printable.
        CellImage({value, 0, TTermCharKind::Printable});
    }
    CellImage({BlockEndMarker, 0, TTermCharKind::Marker});
    CellImage({StreamEndMarker, 0, TTermCharKind::Marker});
}

void TTermBox::Recount() {
    const int perRow = CellsPerRow();
    const int count = Count();
    // Only the last row can be partial: 15 cells at 7 per row give 3 rows and xPosition (14 % 7 +
    // 1) * 14 = 14, while 14 cells give 2 rows and xPosition 98, a full row.
    rowCount = count == 0 ? 1 : (count + perRow - 1) / perRow;
    xPosition = count == 0 ? 0 : ((count - 1) % perRow + 1) * CellWidth;
}

void TTermBox::UpdateScrollBar() {
    const int visible = area->height() / RowHeight;
    if (!chars.empty() && visible < rowCount) {
        // The largest value puts the last row at the bottom: 10 rows with 4 visible give 1 to 7,
        // and value 7 shows rows 7 to 10. Only whole rows count as visible.
        scrollBar->setRange(1, std::max(1, rowCount - visible + 1));
        scrollBar->setEnabled(true);
    } else {
        scrollBar->setValue(1);
        scrollBar->setEnabled(false);
    }
}

void TTermBox::resizeEvent(QResizeEvent*) {
    const int barWidth = scrollBar->sizeHint().width();
    scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    area->setGeometry(0, 0, std::max(0, width() - barWidth), height());
    // Only the width changes the wrapping, so a change of height skips the recount; laidOutWidth
    // starts at -1, so the first resize always recounts.
    if (area->width() != laidOutWidth) {
        laidOutWidth = area->width();
        Recount();
    }
    UpdateScrollBar();
    area->update();
}

QPixmap TTermBox::RenderCell(const TTermChar& c) const {
    const qreal scale = area->devicePixelRatioF();
    // The pixmap has one pixel per device pixel, while the painter works in the cell's 14 x 30
    // logical pixels.
    QPixmap image(QSize(CellWidth, RowHeight) * scale);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.fillRect(0, 0, CellWidth, BandHeight, ToQColor(BandColor));
    // The white box starts on the band's last row, so 9 rows of the band show.
    p.fillRect(0, CharTop, CellWidth, CharHeight, Qt::white);
    p.fillRect(0, LineY, CellWidth, 1, ToQColor(RowLineColor));
    p.setPen(Qt::black);
    switch (c.Kind) {
    case TTermCharKind::Printable: {
        const QString text(ByteChar(c.Value));
        TextAt(p, CharFont(), (15 - TextWidth(CharFont(), text)) / 2, 11, text);
        const QString hex = HexCode(c.Value);
        TextAt(p, HexFont(), (14 - TextWidth(HexFont(), hex)) / 2, HexTop(), hex);
        break;
    }
    case TTermCharKind::Control: {
        p.fillRect(0, CharTop, CellWidth, CharHeight, ToQColor(ControlBoxColor));
        const QString text(QChar(c.Picture));
        const int top = (20 - QFontMetrics(PictureFont()).height()) / 2 + 8;
        TextAt(p, PictureFont(), (15 - TextWidth(PictureFont(), text)) / 2, top, text);
        const QString hex = HexCode(c.Value);
        TextAt(p, HexFont(), (14 - TextWidth(HexFont(), hex)) / 2, HexTop(), hex);
        break;
    }
    case TTermCharKind::Marker:
        // A stream end greys the whole cell above the row line, band included; a block end shows
        // only the grey box, and neither shows a hex code.
        if (c.Value == StreamEndMarker)
            p.fillRect(0, 0, CellWidth, LineY, ToQColor(StreamEndColor));
        else
            p.fillRect(0, CharTop, CellWidth, CharHeight, ToQColor(ControlBoxColor));
        break;
    }
    return image;
}

const QPixmap& TTermBox::CellImage(const TTermChar& c) {
    // Cached pictures hold one pixel ratio, so a change of the area's ratio drops them all.
    if (cellImageScale != area->devicePixelRatioF()) {
        cellImages.clear();
        cellImageScale = area->devicePixelRatioF();
    }
    // Kind in the top byte, picture in the next 16 bits, value in the lowest byte: control byte
    // 0x0A with picture 0x240A gives 0x01240A0A.
    const std::uint32_t key = std::uint32_t(c.Kind) << 24 | std::uint32_t(c.Picture) << 8 | c.Value;
    auto found = cellImages.find(key);
    if (found == cellImages.end()) found = cellImages.insert(key, RenderCell(c));
    return *found;
}

void TTermBox::PaintArea(QPainter& painter) {
    const int w = area->width();
    const int h = area->height();
    painter.fillRect(0, 0, w, h, Qt::white);
    if (chars.empty()) return;
    const int perRow = CellsPerRow();
    // Rows start at multiples of perRow, so scroll value 3 with 7 cells per row starts at cell 14.
    std::size_t index = std::size_t(scrollBar->value() - 1) * std::size_t(perRow);
    for (int y = 0; index < chars.size() && y < h; y += RowHeight) {
        // The row background spans the whole width, so band and line go on past the last cell; a
        // row cut off at the bottom is still drawn.
        painter.fillRect(0, y, w, BandHeight, ToQColor(BandColor));
        painter.fillRect(0, y + CharTop, w, CharHeight, Qt::white);
        painter.fillRect(0, y + LineY, w, 1, ToQColor(RowLineColor));
        for (int k = 0; k < perRow && index < chars.size(); ++k, ++index)
            painter.drawPixmap(k * CellWidth, y, CellImage(chars[index]));
    }
}
