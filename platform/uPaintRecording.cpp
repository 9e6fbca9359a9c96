#include "platform/uPaintRecording.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qrawfont_p.h>
#include <QtGui/private/qtextengine_p.h>

#include <optional>

// The painter played onto, with the recorded state that is not the painter's own.
struct TPaintRecording::TPlayer {
    explicit TPlayer(QPainter& painter) : painter(painter), base(painter.worldTransform()) {}

    // A clip as painted: the shape, under the transform it was given with.
    struct TClip {
        QTransform transform;
        std::optional<QRegion> region;
        QPainterPath path;
    };

    // Draws with the recorded clip in place.
    void Draw(const std::function<void(QPainter&)>& draw) {
        if (clipStale) Clip();
        draw(painter);
    }
    void SetTransform(const QTransform& recorded) {
        transform = recorded;
        painter.setWorldTransform(transform * base);
    }
    void SetClip(Qt::ClipOperation operation, TClip clip) {
        if (operation == Qt::NoClip)
            clips.clear();
        else if (operation == Qt::ReplaceClip)
            clips.assign(1, std::move(clip));
        else
            clips.push_back(std::move(clip));
        clipStale = true;
    }

    QPainter& painter;
    // The painter's transform when play began: the recording's origin.
    const QTransform base;
    QTransform transform;
    // The widget's own clip, in the recording's coordinates; empty for none.
    QRegion system;
    std::vector<TClip> clips;
    bool clipping = false;
    bool clipStale = true;

private:
    // The painter's clip: the system clip within the painted clips, the way a paint engine
    // takes them.
    void Clip() {
        clipStale = false;
        const bool painted = clipping && !clips.empty();
        if (system.isEmpty() && !painted) {
            painter.setClipping(false);
            return;
        }
        Qt::ClipOperation operation = Qt::ReplaceClip;
        if (!system.isEmpty()) {
            painter.setWorldTransform(base);
            painter.setClipRegion(system);
            operation = Qt::IntersectClip;
        }
        if (painted)
            for (const TClip& clip : clips) {
                painter.setWorldTransform(clip.transform * base);
                if (clip.region)
                    painter.setClipRegion(*clip.region, operation);
                else
                    painter.setClipPath(clip.path, operation);
                operation = Qt::IntersectClip;
            }
        painter.setWorldTransform(transform * base);
    }
};

// Turns what a painter asks of it into the recording's commands. Each kind of primitive is kept
// as the kind it came as, so that it is painted again the way it would have been.
class TPaintRecording::TEngine : public QPaintEngine {
public:
    explicit TEngine(TPaintRecording& recording) : QPaintEngine(AllFeatures), recording(recording) {}

    bool begin(QPaintDevice*) override {
        fresh = true;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& changed) override { Take(changed, changed.state()); }

    void drawRects(const QRect* rects, int count) override { Rects(rects, count); }
    void drawRects(const QRectF* rects, int count) override { Rects(rects, count); }
    void drawLines(const QLine* lines, int count) override { Many(lines, count, &QPainter::drawLines); }
    void drawLines(const QLineF* lines, int count) override { Many(lines, count, &QPainter::drawLines); }
    void drawPoints(const QPoint* points, int count) override { Many(points, count, &QPainter::drawPoints); }
    void drawPoints(const QPointF* points, int count) override { Many(points, count, &QPainter::drawPoints); }
    void drawEllipse(const QRect& r) override {
        Draw([r](QPainter& p) { p.drawEllipse(r); });
    }
    void drawEllipse(const QRectF& r) override {
        Draw([r](QPainter& p) { p.drawEllipse(r); });
    }
    void drawPath(const QPainterPath& path) override {
        if (Unstroked())
            Draw([path](QPainter& p) { p.fillPath(path, p.brush()); });
        else
            Draw([path](QPainter& p) { p.drawPath(path); });
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        Draw([v = std::vector<QPoint>(points, points + count), mode](QPainter& p) { Polygon(p, v, mode); });
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        Draw([v = std::vector<QPointF>(points, points + count), mode](QPainter& p) { Polygon(p, v, mode); });
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
        Draw([r, pixmap, source](QPainter& p) { p.drawPixmap(r, pixmap, source); });
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override {
        Draw([r, pixmap, offset](QPainter& p) { p.drawTiledPixmap(r, pixmap, offset); });
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override {
        Draw([r, image, source, flags](QPainter& p) { p.drawImage(r, image, source, flags); });
    }
    // The glyphs where the text engine placed them: laid out again, text could move by a pixel.
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const auto& text = static_cast<const QTextItemInt&>(item);
        if (!text.fontEngine || text.fontEngine->type() == QFontEngine::Multi)
            return QPaintEngine::drawTextItem(at, item);
        QVarLengthArray<glyph_t> glyphs;
        QVarLengthArray<QFixedPoint> positions;
        text.fontEngine->getGlyphPositions(text.glyphs, QTransform::fromTranslate(at.x(), at.y()), text.flags,
                                           glyphs, positions);
        if (glyphs.isEmpty()) return;
        QRawFont font;
        QRawFontPrivate::get(font)->setFontEngine(text.fontEngine);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
        QList<QPointF> points;
        points.reserve(positions.size());
        for (const QFixedPoint& position : positions)
            points.append(position.toPointF());
        run.setPositions(points);
        Draw([run](QPainter& p) { p.drawGlyphRun(QPointF(), run); });
    }

private:
    // On an engine like this one a painter fills a rectangle or a path by drawing it without a
    // pen; on the window's raster engine it fills without taking the pen up. That engine chooses
    // how to blend text by the pen it last took up, and a scaled picture can make it choose before
    // the next pen is taken up: played as a drawing, the fill leaves no pen there, and a caption in
    // a font the window blends gamma-corrected (Noto Sans CJK) comes out darker. So a drawing
    // without a pen is played as the fill it stands for; a painter fills one rectangle at a time.
    bool Unstroked() const { return state->pen().style() == Qt::NoPen; }
    template <class Rect> void Rects(const Rect* rects, int count) {
        if (count != 1 || !Unstroked()) return Many(rects, count, &QPainter::drawRects);
        Draw([r = rects[0]](QPainter& p) {
            if (p.brush().style() == Qt::SolidPattern)
                p.fillRect(r, p.brush().color());
            else
                p.fillRect(r, p.brush());
        });
    }
    // Items of one kind, drawn again by the painter's function for them.
    template <class Item> void Many(const Item* items, int count, void (QPainter::*draw)(const Item*, int)) {
        Draw([v = std::vector<Item>(items, items + count), draw](QPainter& p) {
            (p.*draw)(v.data(), int(v.size()));
        });
    }
    template <class Point>
    static void Polygon(QPainter& p, const std::vector<Point>& points, PolygonDrawMode mode) {
        const int count = int(points.size());
        switch (mode) {
        case PolylineMode:
            return p.drawPolyline(points.data(), count);
        case ConvexMode:
            return p.drawConvexPolygon(points.data(), count);
        case OddEvenMode:
            return p.drawPolygon(points.data(), count, Qt::OddEvenFill);
        case WindingMode:
            return p.drawPolygon(points.data(), count, Qt::WindingFill);
        }
    }

    void Add(TCommand command) { recording.commands.push_back(std::move(command)); }

    // The painter's state as far as it changed; all of it at first, as a painter begun anew does
    // not tell its engine what it starts with.
    void Take(const QPaintEngineState& s, DirtyFlags flags) {
        if (fresh) {
            fresh = false;
            flags = DirtyFlags(AllDirty) & ~DirtyFlags(DirtyClipRegion | DirtyClipPath);
        }
        if (flags & DirtyPen) Add([pen = s.pen()](TPlayer& p) { p.painter.setPen(pen); });
        if (flags & DirtyBrush) Add([brush = s.brush()](TPlayer& p) { p.painter.setBrush(brush); });
        if (flags & DirtyBrushOrigin)
            Add([origin = s.brushOrigin()](TPlayer& p) { p.painter.setBrushOrigin(origin); });
        if (flags & DirtyBackground)
            Add([brush = s.backgroundBrush()](TPlayer& p) { p.painter.setBackground(brush); });
        if (flags & DirtyBackgroundMode)
            Add([mode = s.backgroundMode()](TPlayer& p) { p.painter.setBackgroundMode(mode); });
        if (flags & DirtyTransform) Add([t = s.transform()](TPlayer& p) { p.SetTransform(t); });
        if (flags & DirtyClipEnabled)
            Add([on = s.isClipEnabled()](TPlayer& p) {
                p.clipping = on;
                p.clipStale = true;
            });
        if (flags & DirtyClipRegion)
            Add([op = s.clipOperation(), clip = TPlayer::TClip{s.transform(), s.clipRegion(), {}}](
                    TPlayer& p) { p.SetClip(op, clip); });
        if (flags & DirtyClipPath)
            Add([op = s.clipOperation(), clip = TPlayer::TClip{s.transform(), std::nullopt, s.clipPath()}](
                    TPlayer& p) { p.SetClip(op, clip); });
        if (flags & DirtyHints)
            Add([hints = s.renderHints()](TPlayer& p) {
                p.painter.setRenderHints(~hints, false);
                p.painter.setRenderHints(hints, true);
            });
        if (flags & DirtyCompositionMode)
            Add([mode = s.compositionMode()](TPlayer& p) { p.painter.setCompositionMode(mode); });
        if (flags & DirtyOpacity) Add([opacity = s.opacity()](TPlayer& p) { p.painter.setOpacity(opacity); });
    }

    // A primitive, under the system clip it is painted with now.
    void Draw(std::function<void(QPainter&)> draw) {
        if (fresh) Take(*state, {});
        if (const QRegion clip = systemClip(); clip != system) {
            system = clip;
            Add([clip](TPlayer& p) {
                p.system = clip;
                p.clipStale = true;
            });
        }
        Add([draw = std::move(draw)](TPlayer& p) { p.Draw(draw); });
    }

    TPaintRecording& recording;
    bool fresh = true;
    QRegion system;
};

TPaintRecording::TPaintRecording(QSize size) : size(size), engine(std::make_unique<TEngine>(*this)) {}

TPaintRecording::~TPaintRecording() = default;

QPaintEngine* TPaintRecording::paintEngine() const {
    return engine.get();
}

void TPaintRecording::Play(QPainter& painter) const {
    painter.save();
    TPlayer player(painter);
    for (const TCommand& command : commands)
        command(player);
    painter.restore();
}

int TPaintRecording::metric(PaintDeviceMetric metric) const {
    // Everything but the size as the images it is played onto, so that what is painted is laid
    // out for them.
    struct TImage : QImage {
        using QImage::metric;
        using QImage::QImage;
    };
    static const TImage played(1, 1, QImage::Format_ARGB32_Premultiplied);
    switch (metric) {
    case PdmWidth:
        return size.width();
    case PdmHeight:
        return size.height();
    case PdmWidthMM:
        return qRound(size.width() * 1000.0 / played.dotsPerMeterX());
    case PdmHeightMM:
        return qRound(size.height() * 1000.0 / played.dotsPerMeterY());
    default:
        return played.metric(metric);
    }
}
