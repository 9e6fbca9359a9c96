/*
 * Paints the about dialog's pictures with QPainter: a fixed savanna background and the frames of a
 * galloping cheetah. For a frame index, Pose turns the phase of the gallop into a TGaitPose of
 * joint positions, spine arch, leg angles and tail lift. RunCheetahFrame paints from back to
 * front: the shadow, the far legs, the tail, the shaded body with its spots clipped to it, then
 * the near legs and the head, so nearer parts cover farther ones. The helpers share only the
 * painter and the pose, and every coordinate is in frame pixels.
 */
#include "workspace/uCheetahPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace {

constexpr int backgroundWidth = 144;
constexpr int backgroundHeight = 118;
constexpr int frameWidth = 132;
constexpr int frameHeight = 84;
// Only the shadow uses it, drawn two pixels below it.
constexpr double groundY = 76; // where the paws land, in frame pixels

const QColor coat(0xD9, 0xA4, 0x41);
const QColor farCoat(0xB0, 0x7C, 0x2C);
const QColor cream(0xF4, 0xE2, 0xB4);
const QColor spot(0x2B, 0x1E, 0x12);

// An angle of 0 points straight down (+y) and 90 points right (+x): a length of 10 at 90 degrees
// gives from + (10, 0).
QPointF Polar(QPointF from, double length, double degreesFromDown) {
    const double a = degreesFromDown * std::numbers::pi / 180;
    return from + QPointF(length * std::sin(a), length * std::cos(a));
}

// A leg as thigh and shin, angles measured from straight down, positive toward the head.
void DrawLeg(QPainter& p, QPointF joint, double upperAngle, double lowerAngle, double upperLength,
             double lowerLength, const QColor& color) {
    // lowerAngle is absolute, not relative to the thigh, so callers pass upperAngle minus the flex
    // to bend the shin.
    const QPointF knee = Polar(joint, upperLength, upperAngle);
    const QPointF paw = Polar(knee, lowerLength, lowerAngle);
    // A 6.5-pixel thigh, a 4-pixel shin and a slightly darker paw. The painter is left with no pen
    // and the paw's brush, so later drawing sets its own pen and brush.
    p.setPen(QPen(color, 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(joint, knee);
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(knee, paw);
    p.setPen(Qt::NoPen);
    p.setBrush(color.darker(115));
    p.drawEllipse(paw, 3, 2.2);
}

struct TGaitPose {
    QPointF shoulder;
    QPointF hip;
    double arch;          // how far the back bends up, in pixels
    double frontAngle[2]; // near, far
    double frontFlex[2];
    double hindAngle[2];
    double hindFlex[2];
    double tailLift;
};

// A rotary gallop: frame 0 is the stretched flight, frame 4 the gathered one.
TGaitPose Pose(int index) {
    // Each index advances the phase by 45 degrees. Index 0 has stretch 1: spine 57, shoulder x
    // 92.5, hip x 35.5, arch -2, body y 33.5. Index 2 has stretch 0: spine 48, arch 3, no lift.
    const double phi = 2 * std::numbers::pi * index / CheetahFrameCount;
    TGaitPose g{};
    const double stretch = std::cos(phi);
    const double spine = 48 + 9 * stretch;
    const double lift = 2.5 * std::abs(stretch);
    const double centreX = 64;
    const double bodyY = 36 - lift;
    g.shoulder = {centreX + spine / 2, bodyY};
    g.hip = {centreX - spine / 2, bodyY + 1};
    g.arch = 3 - 5 * stretch;
    // The far legs run 0.55 radians ahead in phase of the near ones, so the two pairs do not
    // overlap exactly.
    const double lag[2] = {0, 0.55};
    for (int k = 0; k < 2; ++k) {
        const double a = phi + lag[k];
        // Front and hind legs swing with opposite signs: at phase 0 the front leg points 42
        // degrees toward the head and the hind leg 40 degrees toward the tail.
        g.frontAngle[k] = 42 * std::cos(a);
        // The front shin folds by up to 110 degrees in the half of the cycle where the sine is
        // negative, and the hind shin by up to 75 degrees in the other half; otherwise each keeps
        // a small bend of 12 or 8 degrees.
        g.frontFlex[k] = std::sin(a) < 0 ? 110 * -std::sin(a) : 12;
        g.hindAngle[k] = -40 * std::cos(a);
        g.hindFlex[k] = std::sin(a) > 0 ? 75 * std::sin(a) : 8;
    }
    // The tail tip rises and falls by up to 5 pixels.
    g.tailLift = 5 * std::sin(phi);
    return g;
}

QPainterPath BodyPath(const TGaitPose& g) {
    const QPointF s = g.shoulder;
    const QPointF h = g.hip;
    QPainterPath body;
    body.moveTo(s + QPointF(10, -8));
    // The arch raises the control points of the back curve, since a smaller y is higher; a
    // negative arch, as in the stretched frame, flattens the back.
    body.cubicTo(s + QPointF(-6, -14 - g.arch), h + QPointF(10, -13 - g.arch), h + QPointF(-4, -10));
    body.cubicTo(h + QPointF(-13, -6), h + QPointF(-12, 8), h + QPointF(0, 9));
    body.cubicTo(h + QPointF(10, 7), s + QPointF(-14, 6), s + QPointF(-4, 12));
    body.cubicTo(s + QPointF(6, 14), s + QPointF(16, 4), s + QPointF(10, -8));
    body.closeSubpath();
    return body;
}

void DrawSpots(QPainter& p, const QPainterPath& body, const TGaitPose& g) {
    // A fixed scatter over the coat, laid out between hip and shoulder.
    static const double spots[][2] = {{0.05, -0.55}, {0.15, 0.05}, {0.22, -0.35}, {0.3, 0.3},   {0.36, -0.6},
                                      {0.45, -0.1},  {0.52, 0.35}, {0.58, -0.5},  {0.66, 0.0},  {0.74, -0.3},
                                      {0.8, 0.4},    {0.88, -0.6}, {0.95, -0.05}, {1.02, 0.45}, {0.12, 0.55}};
    p.save();
    // Spots near the edge are clipped to the body outline; save and restore remove the clip again.
    p.setClipPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(spot);
    for (const auto& sp : spots) {
        // The first number is the fraction of the way from hip to shoulder, and the second, times
        // 10, is a vertical offset in pixels: {0.45, -0.1} lies 45% of the way toward the shoulder
        // and one pixel up.
        const QPointF at = g.hip + (g.shoulder - g.hip) * sp[0] + QPointF(0, sp[1] * 10);
        p.drawEllipse(at, 1.5, 1.3);
    }
    p.restore();
}

void DrawHead(QPainter& p, const TGaitPose& g) {
    const QPointF s = g.shoulder;
    const QPointF head = s + QPointF(19, -7);
    QPainterPath neck;
    neck.moveTo(s + QPointF(2, -11));
    neck.quadTo(s + QPointF(12, -14), head + QPointF(-1, -5));
    neck.lineTo(head + QPointF(2, 5));
    neck.quadTo(s + QPointF(12, 2), s + QPointF(8, 6));
    neck.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(coat);
    p.drawPath(neck);
    p.drawEllipse(head, 6.5, 5.8);
    p.setBrush(cream);
    p.drawEllipse(head + QPointF(5.5, 1.8), 4, 3);
    p.setBrush(coat.darker(110));
    p.drawEllipse(head + QPointF(-3, -5.5), 2.2, 2.4);
    p.setBrush(spot);
    p.drawEllipse(head + QPointF(9.2, 0.9), 1.3, 1.1);  // nose
    p.drawEllipse(head + QPointF(2.6, -1.8), 1.1, 1.1); // eye
    p.setPen(QPen(spot, 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(head + QPointF(3, -1), head + QPointF(5.5, 4)); // tear mark
}

void DrawTail(QPainter& p, const TGaitPose& g) {
    const QPointF base = g.hip + QPointF(-10, -6);
    // The tip lies 34 pixels behind the base and 10 pixels below it, less the pose's tail lift.
    const QPointF tip = base + QPointF(-34, 10 - g.tailLift);
    QPainterPath tail;
    tail.moveTo(base);
    tail.cubicTo(base + QPointF(-10, 8), tip + QPointF(8, 8), tip);
    // The tail path is open, and a brush left over from earlier drawing would fill the area
    // between the curve and its chord.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(coat, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tail);
    // Dark rings and a white tip.
    p.setPen(QPen(spot, 3.6, Qt::SolidLine, Qt::FlatCap));
    // The rings cover 62-67%, 74-79% and 86-91% of the tail's length, and the white tip runs from
    // 95% to the end.
    for (double at : {0.62, 0.74, 0.86}) {
        const QPointF a = tail.pointAtPercent(at);
        const QPointF b = tail.pointAtPercent(at + 0.05);
        p.drawLine(a, b);
    }
    p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(tail.pointAtPercent(0.95), tip);
}

} // namespace

QImage CheetahBackground() {
    // Opaque format: every pixel is painted below.
    QImage img(backgroundWidth, backgroundHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 92);
    sky.setColorAt(0, QColor(0xFD, 0xF6, 0xE3));
    sky.setColorAt(1, QColor(0xF7, 0xD3, 0x94));
    p.fillRect(img.rect(), sky);

    QRadialGradient glow(QPointF(116, 24), 24);
    glow.setColorAt(0, QColor(0xFF, 0xE6, 0x9A, 200));
    glow.setColorAt(1, QColor(0xFF, 0xE6, 0x9A, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(116, 24), 24, 24);
    p.setBrush(QColor(0xF5, 0xA8, 0x3C));
    p.drawEllipse(QPointF(116, 24), 10, 10);

    QPainterPath hills;
    hills.moveTo(0, 92);
    hills.cubicTo(30, 74, 52, 80, 74, 86);
    hills.cubicTo(96, 76, 124, 72, 144, 84);
    hills.lineTo(144, 118);
    hills.lineTo(0, 118);
    hills.closeSubpath();
    p.setBrush(QColor(0xE6, 0xBE, 0x7A));
    p.drawPath(hills);

    QLinearGradient ground(0, 94, 0, 118);
    ground.setColorAt(0, QColor(0xDD, 0xB5, 0x62));
    ground.setColorAt(1, QColor(0xC4, 0x96, 0x44));
    p.setBrush(ground);
    p.drawRect(QRectF(0, 94, 144, 24));

    p.setPen(QPen(QColor(0xA8, 0x7E, 0x2E), 1));
    // A tuft every 9 pixels from x 3. Its foot y is 97 plus x*7 mod 17, so x 3 gives y 101 and x
    // 12 gives y 113.
    for (int x = 3; x < backgroundWidth; x += 9) {
        const double y = 97 + (x * 7 % 17);
        p.drawLine(QPointF(x, y), QPointF(x - 2, y - 4));
        p.drawLine(QPointF(x, y), QPointF(x + 2, y - 5));
    }
    return img;
}

QImage RunCheetahFrame(int index) {
    QImage img(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    // Transparent, so that the frame can be laid over the background.
    img.fill(Qt::transparent);
    // Any index wraps into 0..7, negatives too: -1 gives 7 and 9 gives 1.
    const TGaitPose g = Pose(((index % CheetahFrameCount) + CheetahFrameCount) % CheetahFrameCount);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x38, 0x10, 60));
    // The shadow is centred between shoulder and hip, so it follows the body's stretch.
    p.drawEllipse(QPointF((g.shoulder.x() + g.hip.x()) / 2, groundY + 2), 34, 2.5);

    const QPointF frontJoint = g.shoulder + QPointF(1, 6);
    const QPointF hindJoint = g.hip + QPointF(-1, 4);
    // The far legs sit two pixels inward and use the darker coat; they are drawn before the body
    // so that it covers their tops.
    DrawLeg(p, frontJoint + QPointF(-2, 0), g.frontAngle[1], g.frontAngle[1] - g.frontFlex[1], 17, 17,
            farCoat);
    DrawLeg(p, hindJoint + QPointF(2, 0), g.hindAngle[1], g.hindAngle[1] - g.hindFlex[1], 18, 19, farCoat);
    DrawTail(p, g);

    const QPainterPath body = BodyPath(g);
    // The gradient is placed relative to the shoulder's height, so the cream belly shading moves
    // with the body's lift.
    QLinearGradient shade(0, g.shoulder.y() - 14, 0, g.shoulder.y() + 13);
    shade.setColorAt(0, coat);
    shade.setColorAt(0.65, coat);
    shade.setColorAt(1, cream);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(body);
    DrawSpots(p, body, g);

    DrawLeg(p, hindJoint, g.hindAngle[0], g.hindAngle[0] - g.hindFlex[0], 18, 19, coat);
    DrawLeg(p, frontJoint, g.frontAngle[0], g.frontAngle[0] - g.frontFlex[0], 17, 17, coat);
    DrawHead(p, g);
    return img;
}
