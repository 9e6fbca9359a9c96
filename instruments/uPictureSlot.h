#pragma once

#include "platform/uPictureStore.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

// One picture of an instrument: the picture file the user names, or a built-in picture
// (instruments/uBuiltinPictures.h) while none is named. A relative name is looked for in the
// project folder, then in the current folder (TFileHandling::FindFile); files go through the
// picture store, so slots naming one file share its pixels and all stay within its budget. Free
// of widgets, so an instrument without a picture control (the tray icon) keeps its pictures the
// same way. Main thread only.
class TPictureSlot {
public:
    explicit TPictureSlot(std::string builtinName);

    const std::string& File() const { return file; }
    bool HasFile() const { return !file.empty(); }
    // Stores the name and loads (Load).
    bool SetFile(const std::string& name);
    // The named file, or the built-in picture when no file is named. A file that cannot be
    // read leaves the picture as it was and returns false; LoadError then says why. A picture
    // beyond the budget leaves no picture (OverBudget).
    bool Load();
    // Forgets the picture shown, so that a file that cannot be read leaves none.
    void Clear();

    const QImage& Picture() const { return picture; }
    int Width() const { return picture.width(); }
    int Height() const { return picture.height(); }
    // Empty after a load that succeeded.
    const TLangText& LoadError() const { return loadError; }
    // The last load found the picture but the budget had no room for it.
    bool OverBudget() const { return overBudget; }

private:
    std::string file;
    std::string builtinName;
    TPictureStore::TPicture held;
    QImage picture;
    TLangText loadError;
    bool overBudget = false;
};

// The tool tip of an instrument with pictures left out (a file missing, unreadable, too large or
// beyond the budget): one line per such file with the reason, in the language in force; no tool
// tip while every named file is shown.
void ShowPicturesLeftOut(QWidget& instrument, const std::vector<const TPictureSlot*>& pictureSlots);

// Shows or hides one of an instrument's pictures; true when that changed what it shows.
bool SetPictureShown(QWidget& picture, bool shown);

// A side of an instrument that takes a picture's side and the frame around it, within the
// sizes every instrument keeps to.
int FramedPictureSide(int pictureSide, int frameWidth);

// A picture slot drawn from the control's top-left corner and clipped to the control: at its
// own size, unless the control stretches it to the control's size or scales it proportionally.
// Proportional scaling only shrinks: a picture larger than the control in either direction is
// drawn at the largest size that fits, keeping its aspect ratio; a smaller one at its own size.
// Stretching goes before proportional scaling. Mouse events pass through to what lies below.
class TPictureControl : public QWidget {
public:
    TPictureControl(QWidget* parent, std::string builtinName);

    // Both off at creation.
    void SetScaling(bool stretch, bool proportional);
    bool Stretch() const { return stretch; }
    bool Proportional() const { return proportional; }
    // Where the picture is drawn, in control coordinates; empty without a picture.
    QRect PictureRect() const;

    const TPictureSlot& Slot() const { return slot; }
    bool OverBudget() const { return slot.OverBudget(); }
    const std::string& File() const { return slot.File(); }
    bool HasFile() const { return slot.HasFile(); }
    bool SetFile(const std::string& name);
    bool Load();
    // No picture until the next load that succeeds.
    void Clear();
    const QImage& Picture() const { return slot.Picture(); }
    int PictureWidth() const { return slot.Width(); }
    int PictureHeight() const { return slot.Height(); }
    // The control takes the picture's size.
    void FitPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPictureSlot slot;
    bool stretch = false;
    bool proportional = false;
};
