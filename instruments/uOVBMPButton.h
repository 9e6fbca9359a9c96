#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVButtonSender.h"
#include "platform/uFont.h"

#include <string>

class QResizeEvent;
class TMouseLabel;
class TPictureControl;

// A push button drawn from pictures: the up picture at rest, the down picture while pressed,
// the over picture while the pointer is on it. Each is the user's picture file or a built-in
// picture; with an own up picture, the down and over pictures take part only when the user
// gave them too. The size follows the up picture. Sends as the push button does: the number 1
// on click, 1 on press and 0 on release, a fixed text or a fixed number on click. Main thread
// only.
class TOVBmpButton : public TOVButtonSender {
public:
    explicit TOVBmpButton(QWidget* owner);

    // A new bitmap button on the current sheet, shown; null while there is no sheet.
    static TOVBmpButton* ElemCreate();
    // Declares the section "OVBMPBUTTON".
    static void DefineRecord();

    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::BmpButton); }

    void ButtonMouseDown() override;
    void ButtonMouseUp() override;
    void MouseEnter();
    void MouseLeave();
    // Shows the down, over or up picture.
    void UpdateImages();
    // Whether the down and over pictures take part.
    void UpdateMarkFlags();

    // A file that cannot be read keeps the picture shown before (TPictureControl).
    const std::string& GetFileImageUp() const;
    void SetFileImageUp(const std::string& s);
    const std::string& GetFileImageDown() const;
    void SetFileImageDown(const std::string& s);
    const std::string& GetFileImageOver() const;
    void SetFileImageOver(const std::string& s);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    TPictureControl& UpPicture() const { return *upPicture; }
    TPictureControl& DownPicture() const { return *downPicture; }
    TPictureControl& OverPicture() const { return *overPicture; }
    TMouseLabel& TitleLabel() const { return *titleLabel; }
    bool UseDown() const { return useDown; }
    bool UseOver() const { return useOver; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TFLEintrag* FreeTextKey() const override { return freeTextKey; }
    TFLEintrag* FreeNumberKey() const override { return freeNumberKey; }

    static inline TFLSet* section = nullptr;
    static inline TFLEintrag* freeTextKey = nullptr;
    static inline TFLEintrag* freeNumberKey = nullptr;

    TPictureControl* upPicture;
    TPictureControl* downPicture;
    TPictureControl* overPicture;
    TMouseLabel* titleLabel;
    bool pressed = false;
    bool over = false;
    bool useDown = true;
    bool useOver = true;
};

// The title of the picture instruments by their two show flags: name + " >> " + source, the
// name, ">> " + source, or nothing.
std::string PictureTitle(const TOVElement& e, bool showDenom, bool showSource);
