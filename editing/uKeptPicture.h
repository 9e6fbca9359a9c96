#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <list>

// The picture an edit image keeps between paints, so that a sheet switch, a scroll or a drag
// copies it instead of drawing the instrument again. Only small pictures are kept, at most
// MaxBytes each, and all of them together stay within BudgetBytes: room for one is made by
// dropping those used longest ago. Images too large for a picture draw their instrument when
// painted. Main thread only.
class TKeptPicture {
public:
    static constexpr qint64 MaxBytes = qint64(1) << 20;
    static constexpr qint64 BudgetBytes = qint64(64) << 20;

    // Whether a picture of that size is kept at all.
    static bool Fits(QSize size);
    // What all kept pictures take together.
    static qint64 KeptBytes();

    TKeptPicture() = default;
    ~TKeptPicture();
    TKeptPicture(const TKeptPicture&) = delete;
    TKeptPicture& operator=(const TKeptPicture&) = delete;

    // Whether the picture was drawn at this size on this background and nothing changed since;
    // a current picture counts as used now.
    bool Current(QSize size, QColor fill);
    // The picture to draw anew, of the size and filled with `fill`; it is current from now on
    // unless marked stale again.
    QImage& Redraw(QSize size, QColor fill);
    // The instrument's look changed: the picture is drawn again when next painted. Its memory
    // stays for that.
    void MarkStale() { stale = true; }
    // Gives the picture's memory back.
    void Drop();

    const QImage& Picture() const { return picture; }

private:
    void MakeRoom(qint64 bytes);

    QImage picture;
    QColor drawnOn;
    bool stale = true;
    bool listed = false;
    std::list<TKeptPicture*>::iterator place;
};
