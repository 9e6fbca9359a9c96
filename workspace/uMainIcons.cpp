/*
 * Paints the main window's pictures in code. MainIcon makes a transparent square image of the
 * asked size, scales its painter so that a 32 by 32 grid fills it, and hands the painter to Draw.
 * Draw chooses the picture with a switch on the icon value and builds it from TIconPainter's
 * shapes; several group and member values share a picture, and a value with no case leaves the
 * image empty. Each drawing helper sets the pen, and each filled shape also the brush, before
 * drawing, so no call relies on painter state left by the one before.
 */
#include "workspace/uMainIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Drawn on a 32 x 32 grid and scaled to the size asked for.
const QColor ink(0x3A, 0x4A, 0x5C);
const QColor blue(0x2F, 0x7B, 0xD6);
const QColor green(0x2E, 0x9E, 0x44);
const QColor red(0xD2, 0x3B, 0x3B);
const QColor yellow(0xF0, 0xC0, 0x20);
const QColor grey(0x8A, 0x90, 0x99);
const QColor paper(0xFF, 0xFF, 0xFF);
const QColor paleBlue(0xD8, 0xE8, 0xF8);

// Named shapes on the grid. Every filled shape takes a fill colour and an outline colour that
// defaults to ink. Pen widths are in grid units, so a width of 2 becomes 1 pixel at size 16.
class TIconPainter {
public:
    explicit TIconPainter(QPainter& p) : p(p) {}

    // Round caps and joins give every stroke round ends and every polyline round corners, whatever
    // the scale.
    void Pen(const QColor& c, double w = 2) {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    void NoPen() { p.setPen(Qt::NoPen); }
    void Fill(const QColor& c) { p.setBrush(c); }
    void NoFill() { p.setBrush(Qt::NoBrush); }

    void Rect(double x, double y, double w, double h, const QColor& fill, const QColor& line = ink) {
        Pen(line);
        Fill(fill);
        p.drawRect(QRectF(x, y, w, h));
    }
    void Round(double x, double y, double w, double h, double r, const QColor& fill,
               const QColor& line = ink) {
        Pen(line);
        Fill(fill);
        p.drawRoundedRect(QRectF(x, y, w, h), r, r);
    }
    void Circle(double cx, double cy, double r, const QColor& fill, const QColor& line = ink) {
        Pen(line);
        Fill(fill);
        p.drawEllipse(QPointF(cx, cy), r, r);
    }
    void Line(double x1, double y1, double x2, double y2, const QColor& c = ink, double w = 2) {
        Pen(c, w);
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void Poly(std::initializer_list<QPointF> points, const QColor& fill, const QColor& line = ink) {
        Pen(line);
        Fill(fill);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    }
    void PolyLine(std::initializer_list<QPointF> points, const QColor& c = ink, double w = 2) {
        Pen(c, w);
        NoFill();
        p.drawPolyline(QPolygonF(QList<QPointF>(points)));
    }
    // The font change stays on the painter after the call. pixelSize is in grid units like
    // everything else, so 22 comes out as 11 pixels in a 16-pixel icon. The text is centred in r,
    // which is why passing the whole grid centres a single character.
    void Text(const QRectF& r, const QString& text, int pixelSize, const QColor& c = ink, bool bold = true) {
        QFont f = p.font();
        f.setPixelSize(pixelSize);
        f.setBold(bold);
        p.setFont(f);
        Pen(c);
        p.drawText(r, Qt::AlignCenter, text);
    }
    // Draws the shaft, then two 7-unit barbs from the tip (x2, y2). The reversed line points from
    // the tip back to the tail, and each barb is that direction turned 35 degrees to one side. For
    // Arrow(4, 16, 28, 16) the reversed line has angle 180, so the barbs at 145 and 215 degrees
    // end near (22.3, 12.0) and (22.3, 20.0), both behind the tip at x 28.
    void Arrow(double x1, double y1, double x2, double y2, const QColor& c) {
        Line(x1, y1, x2, y2, c, 3);
        const QLineF shaft(QPointF(x2, y2), QPointF(x1, y1));
        QLineF a = shaft;
        a.setLength(7);
        a.setAngle(shaft.angle() + 35);
        QLineF b = shaft;
        b.setLength(7);
        b.setAngle(shaft.angle() - 35);
        Line(a.p1().x(), a.p1().y(), a.p2().x(), a.p2().y(), c, 3);
        Line(b.p1().x(), b.p1().y(), b.p2().x(), b.p2().y(), c, 3);
    }
    // Two diagonals through (cx, cy), each reaching r along both axes, so the cross fills a square
    // of side 2r.
    void Cross(double cx, double cy, double r, const QColor& c, double w = 4) {
        Line(cx - r, cy - r, cx + r, cy + r, c, w);
        Line(cx - r, cy + r, cx + r, cy - r, c, w);
    }
    // A page with its top right corner cut off; the polyline draws the fold from (20, 3) down to
    // (20, 9) and across to (26, 9).
    void Document(const QColor& fill = paper) {
        Poly({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}}, fill);
        PolyLine({{20, 3}, {20, 9}, {26, 9}});
    }
    void Folder() {
        Poly({{3, 8}, {12, 8}, {15, 11}, {28, 11}, {28, 27}, {3, 27}}, yellow);
        Poly({{3, 27}, {7, 15}, {31, 15}, {28, 27}}, QColor(0xF8, 0xD8, 0x60));
    }
    // Only the body's fill can be changed by the caller; the file recorder passes grey, and the
    // other callers keep blue.
    void Disk(const QColor& body = blue) {
        Poly({{4, 4}, {24, 4}, {28, 8}, {28, 28}, {4, 28}}, body);
        Rect(9, 4, 13, 8, paper);
        Rect(8, 17, 16, 11, paper);
    }
    // A 10-unit body with its top left corner at (x, y), and two prongs that rise 5 units from its
    // top edge.
    void Plug(double x, double y, const QColor& c) {
        Round(x, y, 10, 10, 2, c);
        Line(x + 3, y, x + 3, y - 5);
        Line(x + 7, y, x + 7, y - 5);
    }
    void Window(double x, double y, double w, double h) {
        Rect(x, y, w, h, paper);
        Rect(x, y, w, 5, blue);
    }
    // The chord's rectangle has its centre at (16, 20) and a radius of 13. Qt counts angles in
    // sixteenths of a degree, so 180 * 16 is a half turn counterclockwise from three o'clock. The
    // result is the upper half, closed by a straight edge at y 20, where the needle's pivot sits.
    void Gauge() {
        p.setBrush(paper);
        Pen(ink);
        p.drawChord(QRectF(3, 7, 26, 26), 0, 180 * 16);
        Line(16, 20, 24, 11, red, 2.5);
        Circle(16, 20, 2, ink);
    }
    void Bars() {
        Rect(5, 18, 6, 10, green);
        Rect(13, 10, 6, 18, green);
        Rect(21, 4, 6, 24, green);
    }
    void Chart() {
        Rect(3, 4, 26, 24, paper);
        PolyLine({{5, 22}, {10, 14}, {15, 18}, {21, 8}, {27, 13}}, blue, 2.5);
    }
    // A track from x 4 to x 28 whose corner radius of 6 is half its height, so both ends are
    // round. The knob sits at x 22 when on and at x 10 when off.
    void Toggle(double y, bool on) {
        Round(4, y, 24, 12, 6, on ? green : grey);
        Circle(on ? 22 : 10, y + 6, 4.5, paper);
    }
    // Adds a white highlight a third of the radius wide, shifted up and left by a third of the
    // radius. Its alpha of 150 lets the colour show through, and NoPen leaves it without an
    // outline.
    void Led(double cx, double cy, double r, const QColor& c) {
        Circle(cx, cy, r, c);
        NoPen();
        Fill(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(cx - r / 3, cy - r / 3), r / 3, r / 3);
    }
    void Picture() {
        Rect(3, 6, 26, 20, paleBlue);
        Poly({{5, 24}, {13, 14}, {19, 20}, {22, 17}, {27, 24}}, green, green);
        Circle(22, 11, 2.5, yellow, yellow);
    }
    // Eight spokes at 45-degree steps, each reaching r + 3 from the centre, are drawn first. The
    // grey disc of radius r then covers their inner parts and leaves 3-unit teeth. The white hole
    // has radius r / 2.5, which is 2.8 for r = 7.
    void Gear(double cx, double cy, double r) {
        Pen(ink, 4);
        for (int i = 0; i < 8; ++i) {
            QLineF ray(QPointF(cx, cy), QPointF(cx + r + 3, cy));
            ray.setAngle(i * 45);
            p.drawLine(ray);
        }
        Circle(cx, cy, r, grey);
        Circle(cx, cy, r / 2.5, paper);
    }
    void Monitor() {
        Rect(4, 5, 24, 16, paleBlue);
        Line(16, 21, 16, 26);
        Line(10, 27, 22, 27);
    }
    void Server() {
        Rect(8, 3, 16, 8, paleBlue);
        Rect(8, 12, 16, 8, paleBlue);
        Rect(8, 21, 16, 8, paleBlue);
        Led(12, 7, 1.5, green);
        Led(12, 16, 1.5, green);
        Led(12, 25, 1.5, green);
    }
    // The narrow ellipse, 5 units wide and 12 high, is the meridian; the three horizontal lines
    // cross the globe at y 10, 16 and 22.
    void Globe() {
        Circle(16, 16, 12, paleBlue, blue);
        Pen(blue, 1.5);
        NoFill();
        p.drawEllipse(QPointF(16, 16), 5, 12);
        p.drawLine(QPointF(4, 16), QPointF(28, 16));
        p.drawLine(QPointF(6, 10), QPointF(26, 10));
        p.drawLine(QPointF(6, 22), QPointF(26, 22));
    }
    void Clock() {
        Circle(16, 16, 12, paper);
        Line(16, 16, 16, 8);
        Line(16, 16, 22, 19);
    }

    // Held by reference, so the painter must outlive this object. Draw reaches it directly for
    // transforms and arcs that no helper covers.
    QPainter& p;
};

// Every case draws in grid units. Each value naming an instrument group shares its picture with
// one member of that group, and the extended group instead gets two small gears.
void Draw(TIconPainter& d, TMainIcon icon) {
    QPainter& p = d.p;
    switch (icon) {
    case TMainIcon::New:
        d.Document();
        d.Line(22, 18, 22, 28, green, 3);
        d.Line(17, 23, 27, 23, green, 3);
        break;
    case TMainIcon::Open:
        d.Folder();
        break;
    case TMainIcon::SaveAs:
        d.Disk();
        d.Line(16, 27, 29, 14, QColor(0xE0, 0x90, 0x30), 4);
        d.Line(16, 27, 18, 25, ink, 3);
        break;
    case TMainIcon::Save:
        d.Disk();
        break;
    case TMainIcon::Extras:
        d.Gear(16, 16, 7);
        break;
    case TMainIcon::Connect:
        d.Plug(5, 14, green);
        d.Plug(17, 14, green);
        d.Line(10, 24, 10, 29);
        d.Line(22, 24, 22, 29);
        d.Line(10, 29, 22, 29);
        break;
    case TMainIcon::Disconnect:
        d.Plug(3, 14, grey);
        d.Plug(19, 14, grey);
        d.Cross(16, 8, 4, red, 3);
        break;
    // The zero fills the left 24 columns. The eraser is drawn about a new origin at (22, 20),
    // turned 40 degrees counterclockwise, and restore puts the painter back to the plain grid
    // scale.
    case TMainIcon::ClearValues:
        d.Text(QRectF(0, 0, 24, 32), "0", 22, blue);
        p.save();
        p.translate(22, 20);
        p.rotate(-40);
        d.Round(-5, -9, 10, 18, 2, QColor(0xF0, 0x80, 0x90));
        p.restore();
        break;
    case TMainIcon::Receive:
        d.Arrow(4, 16, 28, 16, green);
        break;
    case TMainIcon::Send:
        d.Arrow(4, 16, 28, 16, blue);
        break;
    case TMainIcon::FullWindow:
        d.Window(3, 5, 26, 22);
        break;
    // Four arrows run from near the centre out to the corners; StopFullScreen below draws the same
    // four arrows pointing in.
    case TMainIcon::FullScreen:
        d.Arrow(13, 13, 4, 4, ink);
        d.Arrow(19, 13, 28, 4, ink);
        d.Arrow(13, 19, 4, 28, ink);
        d.Arrow(19, 19, 28, 28, ink);
        break;
    case TMainIcon::StopFullWindow:
        d.Window(3, 5, 26, 22);
        d.Cross(16, 18, 5, red, 3);
        break;
    case TMainIcon::StopFullScreen:
        d.Arrow(4, 4, 13, 13, ink);
        d.Arrow(28, 4, 19, 13, ink);
        d.Arrow(4, 28, 13, 19, ink);
        d.Arrow(28, 28, 19, 19, ink);
        break;
    case TMainIcon::Close:
        d.Cross(16, 16, 9, red, 4);
        break;
    case TMainIcon::Delete:
        d.Cross(16, 16, 10, red, 5);
        break;
    case TMainIcon::GroupAnalogDigital:
    case TMainIcon::AnalogGauge:
        d.Gauge();
        break;
    case TMainIcon::GroupCharts:
    case TMainIcon::TimeChart:
        d.Chart();
        break;
    case TMainIcon::GroupText:
    case TMainIcon::RemoteLabel:
        d.Rect(3, 7, 26, 18, paper);
        d.Text(QRectF(3, 7, 26, 18), "Ab", 14);
        break;
    case TMainIcon::GroupSwitches:
    case TMainIcon::SwitchBar:
        d.Toggle(4, true);
        d.Toggle(18, false);
        break;
    case TMainIcon::GroupOptical:
    case TMainIcon::Led:
        d.Led(16, 16, 11, red);
        break;
    case TMainIcon::GroupExtended:
        d.Gear(11, 11, 5);
        d.Gear(22, 22, 5);
        break;
    case TMainIcon::GroupBitmap:
    case TMainIcon::Picture:
        d.Picture();
        break;
    case TMainIcon::ChannelList:
        d.Rect(4, 3, 24, 26, paper);
        for (int y : {9, 15, 21}) {
            d.Text(QRectF(5, y - 4, 8, 8), "#", 8, blue);
            d.Line(14, y, 25, y);
        }
        break;
    case TMainIcon::Background:
        d.Rect(3, 5, 26, 22, QColor(0xD1, 0xDC, 0xE9));
        d.Rect(8, 10, 10, 8, paper);
        break;
    case TMainIcon::ClearView:
        d.Window(3, 5, 26, 22);
        d.Line(8, 15, 24, 15, grey);
        d.Line(8, 20, 20, 20, grey);
        d.Cross(24, 23, 4, red, 3);
        break;
    case TMainIcon::Font:
        d.Text(QRectF(0, 0, 32, 32), "A", 26);
        break;
    case TMainIcon::File:
        d.Document();
        d.Line(11, 14, 22, 14, grey);
        d.Line(11, 19, 22, 19, grey);
        d.Line(11, 24, 18, 24, grey);
        break;
    case TMainIcon::Help:
        d.Circle(16, 16, 13, blue, blue);
        d.Text(QRectF(0, 0, 32, 32), "?", 20, paper);
        break;
    case TMainIcon::SerialPort:
        d.Poly({{3, 9}, {29, 9}, {25, 23}, {7, 23}}, paleBlue);
        // Pins sit one unit right of the listed x: at 10, 14, 18 and 22 on the upper row, and at
        // 12, 16 and 20 on the lower row.
        for (int x : {9, 13, 17, 21})
            d.Led(x + 1, 14, 1.2, ink);
        for (int x : {11, 15, 19})
            d.Led(x + 1, 18, 1.2, ink);
        break;
    case TMainIcon::UdpPort:
        d.Monitor();
        d.Arrow(7, 13, 25, 13, blue);
        break;
    case TMainIcon::TcpServer:
        d.Server();
        break;
    case TMainIcon::TcpClient:
        d.Monitor();
        break;
    case TMainIcon::UrlPort:
        d.Globe();
        break;
    case TMainIcon::WebVisu:
        d.Globe();
        d.Led(23, 23, 5, green);
        break;
    case TMainIcon::ConnectionTest:
        d.PolyLine({{5, 17}, {13, 25}, {27, 7}}, green, 4);
        break;
    case TMainIcon::NumericDisplay:
        d.Rect(2, 8, 28, 16, QColor(0x20, 0x30, 0x20));
        d.Text(QRectF(2, 8, 28, 16), "123", 12, QColor(0x60, 0xF0, 0x60));
        break;
    case TMainIcon::NumericOutput:
        d.Rect(2, 8, 20, 16, paper);
        d.Text(QRectF(2, 8, 20, 16), "12", 12);
        d.Arrow(22, 16, 31, 16, blue);
        break;
    case TMainIcon::BarGraph:
        d.Bars();
        break;
    case TMainIcon::XYChart:
        d.Rect(3, 4, 26, 24, paper);
        for (QPointF pt : {QPointF(8, 20), QPointF(12, 12), QPointF(17, 17), QPointF(22, 9), QPointF(25, 21)})
            d.Led(pt.x(), pt.y(), 2, blue);
        break;
    case TMainIcon::TextSender:
        d.Rect(2, 8, 20, 16, paper);
        d.Text(QRectF(2, 8, 20, 16), "Ab", 11);
        d.Arrow(22, 16, 31, 16, blue);
        break;
    case TMainIcon::Console:
        d.Rect(3, 5, 26, 22, QColor(0x47, 0x47, 0x47));
        d.PolyLine({{7, 11}, {12, 15}, {7, 19}}, paper);
        d.Line(14, 21, 22, 21, paper);
        break;
    case TMainIcon::PushButton:
        d.Circle(16, 17, 11, grey);
        d.Circle(16, 15, 8, red);
        break;
    case TMainIcon::BlinkLed:
        d.Led(16, 16, 8, yellow);
        // Each ray first runs 11 units out from the centre at i * 45 degrees. Moving its start to
        // 0.82 of its length leaves a stroke from about 9.0 to 11 units out, just beyond the
        // light's radius of 8.
        for (int i = 0; i < 8; ++i) {
            QLineF ray(QPointF(16, 16), QPointF(27, 16));
            ray.setAngle(i * 45);
            ray.setP1(ray.pointAt(0.82));
            d.Line(ray.x1(), ray.y1(), ray.x2(), ray.y2(), QColor(0xE0, 0x90, 0x30));
        }
        break;
    case TMainIcon::LedRow:
        d.Led(6, 16, 4, red);
        d.Led(16, 16, 4, green);
        d.Led(26, 16, 4, grey);
        break;
    case TMainIcon::Beeper:
        d.Poly({{4, 12}, {10, 12}, {17, 6}, {17, 26}, {10, 20}, {4, 20}}, grey);
        d.Pen(ink);
        d.NoFill();
        // Both arcs span 100 degrees centred on three o'clock, from -50 to +50 degrees in
        // sixteenths, so they open to the right of the speaker.
        p.drawArc(QRectF(14, 10, 10, 12), -50 * 16, 100 * 16);
        p.drawArc(QRectF(12, 5, 17, 22), -50 * 16, 100 * 16);
        break;
    case TMainIcon::InOut:
        d.Arrow(4, 11, 28, 11, green);
        d.Arrow(28, 21, 4, 21, blue);
        break;
    case TMainIcon::FileRecorder:
        d.Disk(grey);
        d.Led(16, 22, 4, red);
        break;
    case TMainIcon::ClockedOutput:
        d.Clock();
        break;
    case TMainIcon::LookupTable:
        d.Rect(4, 4, 24, 24, paper);
        d.Line(16, 4, 16, 28, grey, 1.5);
        for (int y : {10, 16, 22})
            d.Line(4, y, 28, y, grey, 1.5);
        break;
    case TMainIcon::TrayIcon:
        d.Rect(2, 20, 28, 9, paleBlue);
        d.Led(24, 24.5, 3, green);
        d.Arrow(16, 4, 16, 17, blue);
        break;
    case TMainIcon::BitmapButton:
        d.Picture();
        d.Circle(25, 24, 5, red);
        break;
    case TMainIcon::BitmapSwitch:
        d.Picture();
        d.Round(16, 20, 14, 8, 4, green);
        d.Circle(26, 24, 3, paper);
        break;
    case TMainIcon::BitmapSlider:
        d.Picture();
        d.Line(4, 29, 28, 29, ink, 2);
        d.Rect(18, 25, 5, 6, blue);
        break;
    case TMainIcon::Settings:
        d.Gear(16, 16, 7);
        break;
    case TMainIcon::About:
        d.Circle(16, 16, 13, blue, blue);
        d.Text(QRectF(0, 0, 32, 32), "i", 20, paper);
        break;
    }
}

} // namespace

// The premultiplied ARGB format with a transparent fill leaves see-through every pixel the picture
// does not cover.
QImage MainIcon(TMainIcon icon, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the 32-unit grid onto size pixels. Size 16 gives a factor of 0.5 and size 27 gives
    // 0.84375, so a 2-unit pen becomes 1 pixel or about 1.7 pixels wide.
    p.scale(size / 32.0, size / 32.0);
    TIconPainter d(p);
    Draw(d, icon);
    return image;
}
