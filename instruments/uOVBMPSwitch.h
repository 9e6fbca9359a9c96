#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <array>
#include <string>

class QResizeEvent;
class TMouseLabel;
class TPictureControl;

// A two-position switch drawn from pictures. Each click turns it over and sends the new
// position: the number 0 or 1, a fixed text followed by the digit, or a fixed number x 10 plus
// the position. While the pointer is on it, a marked picture lies over the position shown. The
// position is not saved: every switch starts in position 0. The size follows the position-0
// picture. Main thread only.
class TOVBmpSwitch : public TOVAnimElement {
public:
    enum TMode : std::int32_t { Standard = 0, FreeText = 1, FreeNumber = 2 };

    explicit TOVBmpSwitch(QWidget* owner);

    // A new bitmap switch on the current sheet, shown; null while there is no sheet.
    static TOVBmpSwitch* ElemCreate();
    // Declares the section "OVBmpSwitch".
    static void DefineRecord();

    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::BmpSwitch); }

    // A click on the switch: turn it over, show it, send.
    void SwitchClick();
    void MouseEnter();
    void MouseLeave();
    void UpdateImages();
    // Whether the marked pictures take part.
    void UpdateMarkFlags();

    int Position() const { return position; }
    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    // The mode also decides whether "freeText" or "freeNumber" is saved.
    std::int32_t GetMode() const;
    void SetMode(std::int32_t m);
    const std::string& GetFreeText() const { return freeText; }
    void SetFreeText(const std::string& s) { freeText = s; }
    double GetFreeNumber() const { return freeNumber; }
    void SetFreeNumber(double x) { freeNumber = x; }
    // Files of the position-0, position-1, marked position-0 and marked position-1 pictures.
    const std::string& GetFileImage1() const;
    void SetFileImage1(const std::string& s);
    const std::string& GetFileImage2() const;
    void SetFileImage2(const std::string& s);
    const std::string& GetFileImage3() const;
    void SetFileImage3(const std::string& s);
    const std::string& GetFileImage4() const;
    void SetFileImage4(const std::string& s);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    TPictureControl& Picture(int i) const { return *pictures[std::size_t(i)]; }
    TMouseLabel& TitleLabel() const { return *titleLabel; }
    bool UseMarked0() const { return useMarked0; }
    bool UseMarked1() const { return useMarked1; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectModeKeys() const;
    void SetFileImage(int i, const std::string& s);

    static inline TFLSet* section = nullptr;
    static inline TFLEintrag* freeTextKey = nullptr;
    static inline TFLEintrag* freeNumberKey = nullptr;

    // Position 0, position 1, marked position 0, marked position 1, bottom to top.
    std::array<TPictureControl*, 4> pictures{};
    TMouseLabel* titleLabel;
    int position = 0;
    std::int32_t mode = Standard;
    std::string freeText;
    double freeNumber = 0;
    bool showDenom = false;
    bool showSource = false;
    bool over = false;
    bool useMarked0 = true;
    bool useMarked1 = true;
};
