#pragma once

#include "editing/uKeptPicture.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QAction;
class QMenu;
class TEditComp;
class TOVElement;
class TRunSheet;
class TSheet;

// Edit mode: every sheet gets an edit panel that covers it while edit mode is on; on it each
// instrument is stood for by an edit image, a picture of the instrument at its bounds. The user
// selects, drags, stacks, copies, pastes and deletes the images, and a click on one opens its
// instrument's property page. Main thread only.

// The edit-mode layer of one sheet: the sheet's background with a 20-pixel grid, and the edit
// images of the sheet's instruments.
class TEditPanel : public QWidget {
public:
    // The panel of the sheet, made on first use (shown when edit mode is on).
    static TEditPanel* Of(TSheet* sheet);

    // Every image takes its instrument's bounds, then the panel goes to the front. A kept picture
    // stays: every change of an instrument's look has marked its picture to be drawn anew.
    void RefreshImages();

    TSheet* Sheet;
    std::vector<TEditComp*> Images;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit TEditPanel(TSheet* sheet);
};

// The picture of one instrument on the edit panel of the sheet it was created on. A small image
// keeps its picture between paints, within the kept pictures' budget, and copies it when painted.
// A large one keeps no pixels: each paint draws the instrument for the part being painted, so its
// memory follows what the view shows. An instrument fills its rectangle unless its background is
// of no colour, so what images of such instruments above an image hide is not drawn at all: a
// large image is opaque to the window, and a small one whose picture is to be drawn leaves an area
// wholly hidden to the images above, which paint it (a grab of that image alone shows nothing of
// its instrument there). Through an instrument that does not fill its rectangle the panel shows.
class TEditComp : public QWidget {
public:
    TEditComp(TEditPanel* panel, TOVElement* element);
    ~TEditComp() override;

    // Takes the instrument's bounds and is drawn anew when next painted; many changes in a row,
    // as a project load makes them, draw once, and only what shows draws at all.
    void UpdateImage();
    // Takes the instrument's bounds.
    void FitElement();
    // Gives the kept picture's memory back (out of edit mode).
    void DropPicture() { kept.Drop(); }
    // The instrument paints every pixel of its rectangle.
    bool Fills() const;

    TOVElement* Element;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    TKeptPicture kept;
};

// The image menu ("Nach Vorne", "Nach Hinten", "Kopieren", "Einfügen", "Löschen") and the
// sheet menu ("Einfügen").
class TEditPopup {
public:
    TEditPopup();
    ~TEditPopup();
    // The captions again, after a language switch.
    void LangUpdate();

    QMenu* ImageMenu;
    QMenu* SheetMenu;
    QAction* ToFront;
    QAction* ToBack;
    QAction* Copy;
    QAction* Paste;
    QAction* Delete;
    QAction* SheetPaste;
};

class TEditMode {
public:
    // Keeps the run sheet and hands it the key hook; creates the popup menus.
    static void Init(TRunSheet* runSheet);
    // On: every sheet's edit panel shows and goes to the front. Off: they hide, the selection
    // is cleared.
    void SetActive(bool on);

    bool Active = false;
    TEditPopup Popup;
    QPointer<TRunSheet> RunSheetForm;
};

// The edit mode, created by TEditMode::Init.
extern TEditMode* EditMode;

// The selection: at most MaxSelection images in the order they were selected, each framed.
constexpr int MaxSelection = 100;
const std::vector<TEditComp*>& SelectedImages();
int SelectionCount();
// The frame of a selected image (for its bounds and visibility); null when not selected.
QWidget* SelectionFrame(const TEditComp* image);
// The image last released with the right button; the image menu acts on its instrument.
TEditComp* PopupImage();

// Adds the instrument's image to the selection (the channel table calls it).
void SelectElement(TOVElement* element);
void SelectionAdd(TEditComp* image);
void ClearSelection();
void RedrawSelectionFrames();
// Frees every selected instrument; the property panel hides.
void DeleteSelected();
void CopySelected();
// A copy of the instrument named on the clipboard, on the current sheet at (0, 0).
void PasteElement();
// The image menu's stacking commands on PopupImage's instrument.
void BringPopupToFront();
void SendPopupToBack();
// The run sheet's key hook: Ctrl+V pastes; with something selected Ctrl+C copies, the arrow
// keys move the selected instruments to the next multiple of 10, Delete deletes, and every key
// is consumed (key := 0). Keys typed into a text field pass to it untouched.
void EditKeyHook(int& key, Qt::KeyboardModifiers shift);
