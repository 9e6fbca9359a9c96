#pragma once

#include "persistence/uPersistent.h"
#include "platform/uColors.h"
#include "platform/uPictureStore.h"

#include <QImage>
#include <cstdint>
#include <string>

class TSheet;

// The background of one sheet: a colour and an optional picture, scaled by the picture
// mode and painted at the sheet's top-left corner. Its pictures count into the budget of all
// pictures (platform/uPictureStore.h): a scaled picture that would go beyond it is shown at its
// own size, and a picture that does not fit itself is not shown; its name stays either way. The
// sheet-background property page binds to its getters and setters. Main thread only.
class TSheetBckgnd : public TPersistent {
public:
    enum TPicMode : std::int32_t { pmStretch = 0, pmFixWidth = 1, pmFixHeight = 2, pmOrig = 3 };

    static constexpr TColor DefaultColor = 0x00E9DCD1;
    // Set sizes and sizes derived from a picture's aspect stay within 1..MaxPicSize.
    static constexpr std::int32_t MaxPicSize = 9000;

    explicit TSheetBckgnd(TSheet* owner);
    TSheetBckgnd(const TSheetBckgnd&) = delete;
    TSheetBckgnd& operator=(const TSheetBckgnd&) = delete;

    // Back to a new project's background; the tab row's active tab takes the default colour.
    void Reset();

    TColor GetColor() const { return backgroundColor; }
    // Both colours; the sheet repaints.
    void SetColor(TColor c);
    // The copy that the edit panel and the tab use; the tab row takes the current sheet's colour.
    void SetTabColorFromSheet(TColor c);
    TColor GetColorCopy() const { return backgroundColorCopy; }

    const std::string& GetPicFile() const { return picFile; }
    // Keeps the name even when no picture can be loaded from it.
    void SetPicFile(const std::string& s);
    std::int32_t GetPicMode() const { return picMode; }
    // Modes outside 0..3 are refused; the current mode changes nothing.
    void SetPicMode(std::int32_t m);
    std::int32_t GetPicWidth() const { return picWidth; }
    std::int32_t GetPicHeight() const { return picHeight; }
    // Values outside 1..MaxPicSize are refused.
    void SetPicWidth(std::int32_t v);
    void SetPicHeight(std::int32_t v);
    // The size the page shows: the scaled one where the mode derives it.
    std::int32_t GetShownWidth() const;
    std::int32_t GetShownHeight() const;

    // Loads the picture file (a name without folder lies in the project folder); on any
    // failure, and when the picture would go beyond the budget, there is no picture.
    void LoadPicture();
    // Scales the loaded picture to the mode's size, or shows it at its own size when the scaled
    // one would go beyond the budget; without a picture nothing changes.
    void ResizePicture();

    const QImage& Picture() const { return picture; }
    const QImage& ScaledPicture() const { return scaledPicture; }
    std::int32_t ScaledWidth() const { return scaledWidth; }
    std::int32_t ScaledHeight() const { return scaledHeight; }
    // Why the last load gave no picture; empty after one that succeeded.
    const TLangText& LoadError() const { return loadError; }
    // The last load found the picture but the budget had no room for it.
    bool OverBudget() const { return overBudget; }
    // The last load found the file or its picture too large ever to be shown.
    bool TooLarge() const { return tooLarge; }

private:
    void Repaint();
    void ClearPictures();
    void SetScreenSize();

    TPictureStore::TPicture held;
    QImage picture;
    QImage scaledPicture;
    // Counts the scaled picture when it has pixels of its own.
    TPictureStore::TReservation scaledRoom;
    TLangText loadError;
    bool overBudget = false;
    bool tooLarge = false;
    TSheet* owner;
    std::int32_t scaledWidth = 0;
    std::int32_t scaledHeight = 0;
    TColor backgroundColor = DefaultColor;
    TColor backgroundColorCopy = DefaultColor;
    std::string picFile;
    std::int32_t picWidth = 0;
    std::int32_t picHeight = 0;
    std::int32_t picMode = pmFixWidth;
};
