#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <deque>

class QScrollBar;
class TTermBox;

// How a character cell of the terminal view is drawn.
enum class TTermCharKind : std::uint8_t { Printable, Control, Marker };

// One cell: a received byte, a control byte shown by its picture character, or a marker
// (Value 0 block end, 1 stream end).
struct TTermChar {
    std::uint8_t Value = 0;
    char16_t Picture = 0;
    TTermCharKind Kind = TTermCharKind::Printable;
};

// The picture a control byte (0..31 and 127) is shown with; 0 for every other byte.
constexpr char16_t ControlPicture(std::uint8_t value) {
    return value <= 31 ? char16_t(0x2400 + value) : value == 127 ? u'\u2421' : char16_t(0);
}

constexpr std::uint8_t BlockEndMarker = 0;
constexpr std::uint8_t StreamEndMarker = 1;

// The drawing area of the character display: paints the visible rows only.
class TTermArea : public QWidget {
public:
    explicit TTermArea(TTermBox& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TTermBox& box;
};

// The character display of the terminal view: every cell 14 pixels wide, every row 30 high (a
// band with the hexadecimal code over the character), rows wrapped at the area's width. It keeps
// at most MaxRows rows and about MaxChars characters; the oldest rows go first. Main thread only.
class TTermBox : public QWidget {
public:
    static constexpr int CellWidth = 14;
    static constexpr int RowHeight = 30;
    static constexpr int MaxRows = 200;
    static constexpr int MaxChars = 35000;

    explicit TTermBox(QWidget* parent);

    void AddChar(std::uint8_t value);
    void AddControlChar(std::uint8_t value, char16_t picture);
    void AddBlockMarker();
    void AddStreamMarker();
    void Clear();
    // Makes the picture of every cell a byte or marker can show, so that the first traffic
    // draws from ready pictures.
    void PrepareCells();

    int Count() const { return int(chars.size()); }
    // Rows in use; 1 when empty.
    int RowCount() const { return rowCount; }
    const TTermChar& Char(int i) const { return chars[std::size_t(i)]; }
    // Cells in one row of the current width (at least 1, so that no width wraps without end).
    int CellsPerRow() const;
    QScrollBar* ScrollBar() const { return scrollBar; }
    TTermArea* Area() const { return area; }

    void PaintArea(QPainter& painter);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Append(const TTermChar& c);
    void DeleteFirstRow();
    void Recount();
    void UpdateScrollBar();
    // The picture of one cell over the row's background, made once per kind of cell.
    const QPixmap& CellImage(const TTermChar& c);
    QPixmap RenderCell(const TTermChar& c) const;

    std::deque<TTermChar> chars;
    TTermArea* area = nullptr;
    QScrollBar* scrollBar = nullptr;
    int rowCount = 1;
    int xPosition = 0;
    int laidOutWidth = -1;
    QHash<std::uint32_t, QPixmap> cellImages;
    qreal cellImageScale = 0;
};
