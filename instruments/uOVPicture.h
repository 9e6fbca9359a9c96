#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <array>
#include <string>

class QResizeEvent;
class TPaintedLabel;
class TPictureControl;

// Shows one of up to ten picture files; the value of its source picks which one (1 the first,
// 1.5 the second, anything below 0.000001 none). With an empty source it is a static picture:
// its initial value picks the picture. Its picture mode decides how the pictures are scaled into
// the grey inner panel and whether the instrument takes its width, height or both from the
// picture shown. Sends nothing. Main thread only, but SetValue (the base's).
class TOVPicture : public TOVElement {
public:
    static constexpr int MaxPictures = 10;

    enum TViewMode : std::int32_t { Fit = 0, Stretch = 1, FixWidth = 2, FixHeight = 3, Orig = 4 };

    explicit TOVPicture(QWidget* owner);

    // A new picture instrument on the current sheet, shown; null while there is no sheet.
    static TOVPicture* ElemCreate();
    // Declares the section "OVPICTURE".
    static void DefineRecord();

    // The picture a value selects among count pictures: the smallest k of 0 .. count - 1 with
    // value - 0.000001 < k, else count (also for a value that is not a number); 0 is none.
    static int PictureIndex(double value, int count);

    void UpdateDisplay() override;
    bool ShowsLatestValueOnly() const override { return true; }
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::Picture); }

    // Reads picture n from its file; a file that cannot be read leaves picture n empty.
    void LoadPicture(int n);
    // Lays out picture control n in the inner panel by the picture mode.
    void ResizePicture(int n);
    // Adapts the instrument's size to the current picture by the picture mode.
    void SizeToPicture();
    // Makes picture n the one shown.
    void SetPicture(int n);
    void ShowPicture(int n);
    // A value that selects no picture: the instrument is hidden when run mode is next entered.
    void HidePicture();

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    std::int32_t GetViewMode() const { return viewMode; }
    // A mode outside 0 .. 4 is ignored.
    void SetViewMode(std::int32_t mode);
    // The count also decides which picture-file keys are saved.
    std::int32_t GetPicQty() const;
    // Clamped to 1 .. 10; the picture shown changes with the next display update.
    void SetPicQty(std::int32_t n);
    // The file of picture CurrentItemIndex, as typed.
    std::string GetPicFile() const;
    void SetPicFile(const std::string& s);
    // The initial value; setting it shows the picture it selects at once.
    void SetInitValue(double v);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    // Picture n (1 .. 10).
    const std::string& PicFile(int n) const;
    TPictureControl& PictureControl(int n) const;
    QWidget& InnerPanel() const { return *innerPanel; }
    TPaintedLabel& TitleLabel() const { return *titleLabel; }
    int CurrentPicture() const { return current; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The inner panel's bounds for the instrument's size and frame; no side below 0.
    QRect InnerRect() const;
    void SelectFileKeys() const;

    static inline TFLSet* section = nullptr;
    static inline std::array<TFLEintrag*, MaxPictures> fileKeys{};

    QWidget* innerPanel;
    TPaintedLabel* titleLabel;
    std::array<TPictureControl*, MaxPictures> pictures{};
    std::array<std::string, MaxPictures> files;
    std::int32_t viewMode = FixWidth;
    std::int32_t picQty = 1;
    int current = 1;
    bool showDenom = false;
    bool showSource = false;
};
