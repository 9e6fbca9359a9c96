#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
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
class TOVBmpButton : public TOVAnimElement {
public:
    enum TMode : std::int32_t { Standard = 0, DoubleNotify = 1, FreeText = 2, FreeNumber = 3 };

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

    // The title label's events; any mouse button counts for press and release.
    void ButtonClick();
    void ButtonMouseDown();
    void ButtonMouseUp();
    void MouseEnter();
    void MouseLeave();
    // Shows the down, over or up picture.
    void UpdateImages();
    // Whether the down and over pictures take part.
    void UpdateMarkFlags();

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    // The mode also decides whether "freeText" or "freeNumber" is saved.
    std::int32_t GetMode() const;
    void SetMode(std::int32_t m);
    const std::string& GetFreeText() const { return freeText; }
    void SetFreeText(const std::string& s);
    double GetFreeNumber() const { return freeNumber; }
    void SetFreeNumber(double x);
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
    void SelectModeKeys() const;

    static inline TFLSet* section = nullptr;
    static inline TFLEintrag* freeTextKey = nullptr;
    static inline TFLEintrag* freeNumberKey = nullptr;

    TPictureControl* upPicture;
    TPictureControl* downPicture;
    TPictureControl* overPicture;
    TMouseLabel* titleLabel;
    std::int32_t mode = Standard;
    std::string freeText;
    double freeNumber = 0;
    bool showDenom = true;
    bool showSource = false;
    bool pressed = false;
    bool over = false;
    bool useDown = true;
    bool useOver = true;
};

// The title of the picture instruments by their two show flags: name + " >> " + source, the
// name, ">> " + source, or nothing.
std::string PictureTitle(const TOVElement& e, bool showDenom, bool showSource);
