/*
 * Puts a push button inside the element's frame and forwards press, release and click to the
 * owner's ButtonMouseDown, ButtonMouseUp and ButtonClick. The control's held flag pairs each press
 * with exactly one ButtonMouseUp, whether from a real release or from the button being hidden,
 * disabled or its window deactivated. The caption combines the name and the source as showDenom
 * and showSource say, and the font sets both the typeface and the text colour.
 */
#include "instruments/uOVButton.h"

#include "instruments/uElementHooks.h"
#include "instruments/uPushButton.h"
#include "platform/uResourceStrings.h"

#include <QEvent>
#include <QPushButton>
#include <algorithm>

namespace {

const TResourceString sbuttitel{"uovbutton.sbuttitel", "Taster"};

constexpr int StartWidth = 100;
constexpr int StartHeight = 50;
constexpr TColor ButtonFrameFill = 0x707070;

// The push button control. It reports press and release of any mouse button, and a release
// that never comes because the button lost the mouse (hidden, disabled, its window
// deactivated) is reported all the same, so a press is always followed by one release.
class TButtonControl final : public TPushButton {
public:
    explicit TButtonControl(TOVButton& owner) : TPushButton(&owner), owner(owner) {
        connect(this, &QPushButton::clicked, this, [this] { this->owner.ButtonClick(); });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Set before the owner hears the press, so a hide caused inside ButtonMouseDown still
        // reports the release.
        held = true;
        owner.ButtonMouseDown();
        QPushButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The base class emits clicked here, so ButtonClick comes before ButtonMouseUp.
        QPushButton::mouseReleaseEvent(e);
        Release();
    }
    bool event(QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type == QEvent::Hide || type == QEvent::WindowDeactivate ||
            (type == QEvent::EnabledChange && !isEnabled()))
            Release();
        return TPushButton::event(e);
    }

private:
    void Release() {
        // Without a press these events report nothing, and a second call after one press is
        // ignored.
        if (!held) return;
        held = false;
        owner.ButtonMouseUp();
    }

    TOVButton& owner;
    bool held = false;
};

// A caption shown as it is: "&" would otherwise mark a shortcut key.
QString PlainCaption(const std::string& text) {
    // Example: "A&B" becomes "A&&B", which shows as A&B.
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

TOVButton::TOVButton(QWidget* owner) : TOVButtonSender(owner) {
    ElementType = etButton;
    InternalName = "OVButton";
    SourceKind = skOutput;
    Section = section;
    resize(StartWidth, StartHeight);
    button = new TButtonControl(*this);
    button->setGeometry(6, 6, StartWidth - 12, StartHeight - 12);
    button->show();
    SetFrameBrush(ButtonFrameFill);
    PanelResize();
    SetName(RSUtf8(sbuttitel));
    UpdateTitle();
    MakeEditImage();
}

TOVButton* TOVButton::ElemCreate() {
    return CreateOnCurrentSheet<TOVButton>();
}

void TOVButton::DefineRecord() {
    section = &TFLSet::Create("OVBUTTON", &TOVButton::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showDenom", &TOVButton::GetShowDenom, &TOVButton::SetShowDenom);
    TFLEBool::Create("showSource", &TOVButton::GetShowSource, &TOVButton::SetShowSource);
    DeclarePosition();
    DeclareSize();
    DeclareSendKeys(freeTextKey, freeNumberKey);
    TFLEFont::Create("font", &TOVButton::GetFont, &TOVButton::SetFont);
    DeclareFrameColor();
    DeclareFrameWidth();
    DeclareShowAnim();
}

void TOVButton::UpdateTitle() {
    std::string caption;
    // With neither flag the caption is empty; with both it reads, for example, "Taster >> x".
    if (showDenom && showSource)
        caption = GetName() + " >> " + GetSource();
    else if (showDenom)
        caption = GetName();
    else if (showSource)
        caption = ">> " + GetSource();
    button->setText(PlainCaption(caption));
}

void TOVButton::SourceChanged() {
    UpdateTitle();
}

void TOVButton::PanelResize() {
    // The button overlaps the frame by one pixel on each side: frame 6 and width 100 give x 5 and
    // width 90.
    const int f = LayoutFrameWidth();
    button->setGeometry(f - 1, f - 1, std::max(width() - 2 * f + 2, 0), std::max(height() - 2 * f + 2, 0));
}

// Null when there is no sheet; otherwise the section's fields are copied and the copy is placed at
// 0,0.
void TOVButton::Duplicate() {
    TOVButton* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVButton::SetFont(const TFontData& f) {
    // Kept in the member; the text colour goes through the palette, since setFont alone does not
    // carry it.
    font = f;
    button->setFont(f.ToQFont());
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, f.TextColor());
    button->setPalette(palette);
    ElementChanged(this);
}

void TOVButton::resizeEvent(QResizeEvent*) {
    PanelResize();
}
