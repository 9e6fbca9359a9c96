#pragma once

#include "platform/uLangText.h"

#include <QImage>
#include <QString>
#include <memory>

// The pictures the project decodes from files (sheet backgrounds, picture and bitmap instruments,
// tray icons) and the copies scaled from them share one memory budget. A file is decoded once and
// its pixels are shared by every holder that names it, as long as one of them holds it; a picture
// that does not fit into what the budget leaves is not decoded at all (ten slots naming one large
// file once took gigabytes), and one larger than the whole budget is too large, whatever is held.
// Main thread only.
class TPictureStore {
public:
    // Held pixels; the budget gets them back when the last holder lets go.
    using TPicture = std::shared_ptr<const QImage>;

    // The most memory all pictures may take.
    static inline qint64 Budget = qint64(256) << 20;
    // What the held pictures and the reserved copies take now.
    static qint64 Bytes() { return bytes; }
    static qint64 Room() { return Budget - bytes; }

    struct TLoaded {
        TPicture picture;
        // Why there is no picture; empty on success.
        TLangText error;
        // The picture would fit into the budget, but not beside the pictures held now.
        bool overBudget = false;
        // The file or its picture is too large ever to be shown.
        bool tooLarge = false;
    };

    // The file's picture in a 32-bit format (premultiplied alpha), decoded only when no holder
    // has it already; a changed file is decoded anew.
    static TLoaded Load(const QString& path);

    // Room for a copy a holder makes from a picture: counted while it lives.
    class TReservation {
    public:
        TReservation() = default;
        ~TReservation() { Release(); }
        TReservation(const TReservation&) = delete;
        TReservation& operator=(const TReservation&) = delete;
        // False, and nothing counted, when the bytes do not fit beside everything else held.
        bool Take(qint64 amount);
        void Release();
        qint64 Size() const { return taken; }

    private:
        qint64 taken = 0;
    };

    // The reason shown for a picture beyond the budget.
    static TLangText OverBudgetText();

private:
    static inline qint64 bytes = 0;
};
