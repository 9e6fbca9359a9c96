#include "editing/uEditMode.h"

#include "channels/uLists.h"
#include "editing/uCopyPaste.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uResourceStrings.h"
#include "platform/uWidgetPicture.h"
#include "workspace/uRunSheet.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetSelect.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

TEditMode* EditMode = nullptr;

namespace {

const TResourceString smitofront{"ueditmode.smitofront", "Nach Vorne"};
const TResourceString smitoback{"ueditmode.smitoback", "Nach Hinten"};
const TResourceString smicopy{"ueditmode.smicopy", "Kopieren"};
const TResourceString smipaste{"ueditmode.smipaste", "Einfügen"};
const TResourceString smidelete{"ueditmode.smidelete", "Löschen"};

constexpr TColor FrameColor = 0xCFC45A;
constexpr int FrameWidth = 3;
constexpr TColor GridColor = 0xC0C0C0;
constexpr TColor GridMajorColor = 0x808080;
constexpr int GridStep = 20;
constexpr int GridMajorStep = 100;
// A press becomes a drag once the mouse has moved further than this in either direction.
constexpr int DragThreshold = 4;
constexpr int SnapStep = 10;

// The frame of a selected image: a 3-pixel border around it; the image shows through.
class TSelectionFrame : public QWidget {
public:
    explicit TSelectionFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void Fit(const QRect& image) {
        const QRect outer = image.adjusted(-FrameWidth, -FrameWidth, FrameWidth, FrameWidth);
        setGeometry(outer);
        const QRect local(0, 0, outer.width(), outer.height());
        setMask(QRegion(local).subtracted(
            QRegion(local.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(FrameColor));
    }
};

struct TSelected {
    TEditComp* Image;
    TSelectionFrame* Frame;
};

struct TMouseState {
    bool LeftDown = false;
    bool RightDown = false;
    bool Moved = false;
    QPoint Press;
    QPoint Offset;
};

std::vector<TEditComp*> selectedImages;
std::vector<TSelectionFrame*> selectionFrames;
TMouseState mouse;
QPointer<TEditComp> popupImage;

bool EditModeOn() {
    return EditMode && EditMode->Active;
}

// Keys typed into a text field (the sheet tab's rename field) are that field's: arrows, Delete
// and Ctrl+V edit its text. Fields that take typed text enable input methods.
bool TypingIntoTextField() {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
}

void FocusCurrentSheet() {
    if (CurrentSheet) CurrentSheet->setFocus();
}

TSheet* SheetOf(const TOVElement* element) {
    const int index = TSheet::IndexOfControl(element);
    return index >= 0 ? SheetList[index] : nullptr;
}

void RaiseFrames() {
    for (TSelectionFrame* frame : selectionFrames)
        frame->raise();
}

void BringPanelToFront(TSheet* sheet) {
    if (!sheet) return;
    TEditPanel::Of(sheet)->raise();
    RaiseFrames();
}

void FreeElement(TOVElement* element) {
    if (TSheet::FreeElement)
        TSheet::FreeElement(element);
    else
        delete element;
}

// x cut to a multiple of 10, rounding down (towards minus infinity), so that a position left of
// the sheet moves the same way as one on it.
int Floor10(int x) {
    const int q = x / SnapStep;
    return (x % SnapStep < 0 ? q - 1 : q) * SnapStep;
}

// The arrow keys: the next multiple of 10 below x, but an instrument on the sheet stops at its
// left or top edge; and the next multiple of 10 above x.
int StepDown10(int x) {
    const int down = Floor10(x - 1);
    return x >= 0 ? std::max(down, 0) : down;
}

int StepUp10(int x) {
    return Floor10(x) + SnapStep;
}

void ImagePress(TEditComp* image, QMouseEvent* event) {
    if (!EditModeOn()) return;
    // Leaving the property page stores an edit in progress.
    TPropertyEditor::CommitPendingEdit();
    FocusCurrentSheet();
    if (!(event->modifiers() & Qt::ControlModifier)) ClearSelection();
    SelectionAdd(image);
    mouse.LeftDown = event->button() == Qt::LeftButton;
    mouse.RightDown = event->button() == Qt::RightButton;
    mouse.Press = image->mapToParent(event->position().toPoint());
    mouse.Offset = {};
    mouse.Moved = false;
}

void ImageMove(TEditComp* image, QMouseEvent* event) {
    if (!EditModeOn() || !(mouse.LeftDown || mouse.RightDown) || selectedImages.empty()) return;
    mouse.Offset = image->mapToParent(event->position().toPoint()) - mouse.Press;
    if (!mouse.Moved &&
        (std::abs(mouse.Offset.x()) > DragThreshold || std::abs(mouse.Offset.y()) > DragThreshold)) {
        mouse.Moved = true;
        TPropertyEditor::HidePanel();
        ModeHooks().HideChannelTable();
        for (TSelectionFrame* frame : selectionFrames)
            frame->hide();
    }
    if (!mouse.LeftDown || !mouse.Moved) return;
    const bool snap = event->modifiers() & Qt::ControlModifier;
    for (TEditComp* selected : selectedImages) {
        int x = selected->Element->GetLeft() + mouse.Offset.x();
        int y = selected->Element->GetTop() + mouse.Offset.y();
        if (snap) {
            x = Floor10(x);
            y = Floor10(y);
        }
        selected->move(x, y);
    }
}

void ImageRelease(TEditComp* image, QMouseEvent* event) {
    if (!EditModeOn()) return;
    RedrawSelectionFrames();
    if (mouse.LeftDown && event->button() == Qt::LeftButton) {
        if (mouse.Moved) {
            for (TEditComp* selected : selectedImages) {
                TOVElement* element = selected->Element;
                element->SetLeft(selected->x());
                element->SetTop(selected->y());
                // A position the instrument refused puts the image back.
                selected->move(element->pos());
            }
            RedrawSelectionFrames();
        } else {
            // A click: the property panel takes the channel table's place.
            ModeHooks().HideChannelTable();
            if (selectedImages.size() == 1) {
                TOVElement* element = selectedImages.front()->Element;
                TPropertyEditor::ShowListing(element->EditorListing(), element);
            } else {
                TPropertyEditor::HidePanel();
            }
        }
    } else if (mouse.RightDown && event->button() == Qt::RightButton && !mouse.Moved) {
        TPropertyEditor::HidePanel();
        ModeHooks().HideChannelTable();
        popupImage = image;
        EditMode->Popup.ImageMenu->popup(event->globalPosition().toPoint());
    }
    mouse.LeftDown = false;
    mouse.RightDown = false;
    FocusCurrentSheet();
}

// Whether images just above the image whose instruments fill their rectangles hide all of the
// area (in the image's coordinates); painting the sheet, they paint over it. Only the next few
// images up the stack are looked at, as those pasted or made on one another lie: an image hidden by
// a cover of many is drawn beneath it.
bool HiddenByImagesAbove(const TEditComp* image, const QRect& area) {
    constexpr qsizetype MaxLooked = 16;
    QRegion shown(area.translated(image->pos()));
    const QRect bounds = shown.boundingRect();
    // The panel's children in their stacking order: those above come after the image.
    const QObjectList& siblings = image->parentWidget()->children();
    const qsizetype from = siblings.indexOf(image) + 1;
    for (qsizetype i = from; i < std::min(siblings.size(), from + MaxLooked); ++i) {
        if (!siblings[i]->isWidgetType()) continue;
        const auto* above = static_cast<const QWidget*>(siblings[i]);
        const auto* cover = dynamic_cast<const TEditComp*>(above);
        if (above->isHidden() || !above->geometry().intersects(bounds) || !cover || !cover->Fills()) continue;
        shown -= above->geometry();
        if (shown.isEmpty()) return true;
    }
    return false;
}

void MoveSelected(int key) {
    for (TEditComp* image : selectedImages) {
        TOVElement* element = image->Element;
        switch (key) {
        case Qt::Key_Left:
            element->SetLeft(StepDown10(element->GetLeft()));
            break;
        case Qt::Key_Right:
            element->SetLeft(StepUp10(element->GetLeft()));
            break;
        case Qt::Key_Up:
            element->SetTop(StepDown10(element->GetTop()));
            break;
        case Qt::Key_Down:
            element->SetTop(StepUp10(element->GetTop()));
            break;
        default:
            break;
        }
        image->move(element->pos());
    }
    RedrawSelectionFrames();
    // A page shown for the instrument shows where it went.
    TPropertyEditor::RefreshAll();
}

} // namespace

// Edit panel.

TEditPanel::TEditPanel(TSheet* sheet) : QWidget(sheet->Client()), Sheet(sheet) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Over the sheet's whole client, scrolled with the instruments.
    sheet->SetOverlay(this);
    setVisible(EditModeOn());
}

TEditPanel* TEditPanel::Of(TSheet* sheet) {
    if (!sheet) return nullptr;
    if (auto* panel = dynamic_cast<TEditPanel*>(sheet->Overlay())) return panel;
    auto* panel = new TEditPanel(sheet);
    panel->raise();
    return panel;
}

void TEditPanel::RefreshImages() {
    for (TEditComp* image : Images)
        image->FitElement();
    lower();
    raise();
    RaiseFrames();
}

void TEditPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TSheetBckgnd& background = Sheet->Background();
    p.fillRect(rect(), ToQColor(background.GetColorCopy()));
    const QImage& picture = background.ScaledPicture();
    if (!picture.isNull()) {
        const QRect shown(0, 0, std::min(picture.width(), width()), std::min(picture.height(), height()));
        p.drawImage(shown.topLeft(), picture, shown);
    }
    for (int x = GridStep; x <= width() - 1; x += GridStep)
        p.fillRect(x, 0, 1, height(), ToQColor(x % GridMajorStep == 0 ? GridMajorColor : GridColor));
    for (int y = GridStep; y <= height() - 1; y += GridStep)
        p.fillRect(0, y, width(), 1, ToQColor(y % GridMajorStep == 0 ? GridMajorColor : GridColor));
}

void TEditPanel::mousePressEvent(QMouseEvent*) {
    if (!EditModeOn()) return;
    ClearSelection();
    TPropertyEditor::HidePanel();
    ModeHooks().HideChannelTable();
    FocusCurrentSheet();
}

void TEditPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (EditModeOn() && event->button() == Qt::RightButton)
        EditMode->Popup.SheetMenu->popup(event->globalPosition().toPoint());
}

// Edit images.

TEditComp::TEditComp(TEditPanel* panel, TOVElement* element) : QWidget(panel), Element(element) {
    panel->Images.push_back(this);
    FitElement();
    show();
    panel->raise();
    RaiseFrames();
}

TEditComp::~TEditComp() {
    const auto at = std::find(selectedImages.begin(), selectedImages.end(), this);
    if (at != selectedImages.end()) {
        const auto index = at - selectedImages.begin();
        delete selectionFrames[std::size_t(index)];
        selectionFrames.erase(selectionFrames.begin() + index);
        selectedImages.erase(at);
    }
    if (auto* panel = dynamic_cast<TEditPanel*>(parentWidget())) RemoveLast(panel->Images, this);
    TPropertyEditor::ForgetElement(Element);
}

void TEditComp::FitElement() {
    setGeometry(Element->geometry());
    // Images that draw their instrument at every paint are opaque, so that what images above
    // them hide is not drawn. Small ones are not: copying their kept pictures where others hide
    // them costs less than the window's working out, at every paint, what hundreds of opaque
    // images hide. Nor is one whose instrument shows what lies under it.
    const bool opaque = !TKeptPicture::Fits(size()) && Fills();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque) setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

bool TEditComp::Fills() const {
    return Element->testAttribute(Qt::WA_OpaquePaintEvent);
}

void TEditComp::UpdateImage() {
    FitElement();
    kept.MarkStale();
    update();
}

void TEditComp::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Where an instrument leaves a pixel unpainted, the sheet's colour shows; through one that
    // does not fill its rectangle, the panel under it.
    const auto* panel = dynamic_cast<const TEditPanel*>(parentWidget());
    QColor fill = panel ? ToQColor(panel->Sheet->Background().GetColorCopy()) : QColor(Qt::white);
    if (!Fills()) fill = Qt::transparent;
    if (TKeptPicture::Fits(size())) {
        if (!kept.Current(size(), fill)) {
            // A picture no one sees is drawn once it shows.
            if (HiddenByImagesAbove(this, event->rect())) return;
            PaintWidgetInto(Element, kept.Redraw(size(), fill));
        }
        if (!kept.Picture().isNull()) {
            p.drawImage(event->rect().topLeft(), kept.Picture(), event->rect());
            return;
        }
    }
    kept.Drop();
    PaintInBands(
        event->rect(), [this](QImage& band, QPoint at) { PaintWidgetInto(Element, band, at); },
        [&p](const QImage& band, QPoint at) {
            p.drawImage(at, band);
            return true;
        },
        fill);
}

void TEditComp::mousePressEvent(QMouseEvent* event) {
    ImagePress(this, event);
}

void TEditComp::mouseMoveEvent(QMouseEvent* event) {
    ImageMove(this, event);
}

void TEditComp::mouseReleaseEvent(QMouseEvent* event) {
    ImageRelease(this, event);
}

// The image covers its instrument, so it shows the instrument's tool tip (a picture left out
// says why in edit mode too).
bool TEditComp::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const QString tip = Element->toolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    return true;
}

// Popup menus.

TEditPopup::TEditPopup() : ImageMenu(new QMenu), SheetMenu(new QMenu) {
    ToFront = ImageMenu->addAction(QString());
    ToBack = ImageMenu->addAction(QString());
    ImageMenu->addSeparator();
    Copy = ImageMenu->addAction(QString());
    Paste = ImageMenu->addAction(QString());
    ImageMenu->addSeparator();
    Delete = ImageMenu->addAction(QString());
    SheetPaste = SheetMenu->addAction(QString());
    QObject::connect(ToFront, &QAction::triggered, [] { BringPopupToFront(); });
    QObject::connect(ToBack, &QAction::triggered, [] { SendPopupToBack(); });
    QObject::connect(Copy, &QAction::triggered, [] {
        TEditComp* image = PopupImage();
        if (image && CopyPaste && CurrentSheet && CurrentSheet->Elements().Contains(image->Element))
            CopyPaste->Copy(image->Element);
    });
    QObject::connect(Paste, &QAction::triggered, [] { PasteElement(); });
    QObject::connect(SheetPaste, &QAction::triggered, [] { PasteElement(); });
    QObject::connect(Delete, &QAction::triggered, [] { DeleteSelected(); });
    LangUpdate();
}

TEditPopup::~TEditPopup() {
    delete ImageMenu;
    delete SheetMenu;
}

void TEditPopup::LangUpdate() {
    ToFront->setText(RS(smitofront));
    ToBack->setText(RS(smitoback));
    Copy->setText(RS(smicopy));
    Paste->setText(RS(smipaste));
    Delete->setText(RS(smidelete));
    SheetPaste->setText(RS(smipaste));
}

// Edit mode.

void TEditMode::Init(TRunSheet* runSheet) {
    if (!EditMode) EditMode = new TEditMode;
    EditMode->RunSheetForm = runSheet;
    if (runSheet) runSheet->KeyHook = &EditKeyHook;
}

void TEditMode::SetActive(bool on) {
    if (on == Active) return;
    Active = on;
    for (TSheet* sheet : SheetList.Items) {
        TEditPanel* panel = TEditPanel::Of(sheet);
        // Out of edit mode the instruments showed values and compile states: their pictures are
        // drawn again when edit mode shows them, so run mode keeps none.
        for (TEditComp* image : panel->Images)
            if (on)
                image->UpdateImage();
            else
                image->DropPicture();
        panel->setVisible(on);
        if (on) panel->raise();
    }
    if (!on) ClearSelection();
}

// Selection.

const std::vector<TEditComp*>& SelectedImages() {
    return selectedImages;
}

int SelectionCount() {
    return int(selectedImages.size());
}

QWidget* SelectionFrame(const TEditComp* image) {
    const auto at = std::find(selectedImages.begin(), selectedImages.end(), image);
    return at == selectedImages.end() ? nullptr : selectionFrames[std::size_t(at - selectedImages.begin())];
}

TEditComp* PopupImage() {
    return popupImage;
}

void SelectElement(TOVElement* element) {
    if (auto* image = element ? dynamic_cast<TEditComp*>(element->EditImage()) : nullptr) SelectionAdd(image);
}

void SelectionAdd(TEditComp* image) {
    if (!image || SelectionCount() >= MaxSelection ||
        std::find(selectedImages.begin(), selectedImages.end(), image) != selectedImages.end())
        return;
    auto* frame = new TSelectionFrame(image->parentWidget());
    frame->Fit(image->geometry());
    frame->show();
    frame->raise();
    selectedImages.push_back(image);
    selectionFrames.push_back(frame);
}

void ClearSelection() {
    for (TSelectionFrame* frame : selectionFrames)
        delete frame;
    selectionFrames.clear();
    selectedImages.clear();
}

void RedrawSelectionFrames() {
    for (std::size_t i = 0; i < selectedImages.size(); ++i) {
        selectionFrames[i]->Fit(selectedImages[i]->geometry());
        selectionFrames[i]->show();
        selectionFrames[i]->raise();
    }
}

void DeleteSelected() {
    if (selectedImages.empty()) return;
    TPropertyEditor::HidePanel();
    std::vector<QPointer<TOVElement>> doomed;
    for (TEditComp* image : selectedImages)
        doomed.emplace_back(image->Element);
    ClearSelection();
    for (const QPointer<TOVElement>& element : doomed)
        if (element) FreeElement(element.data());
}

void CopySelected() {
    if (selectedImages.empty() || !CopyPaste) return;
    TOVElement* element = selectedImages.front()->Element;
    if (SheetOf(element)) CopyPaste->Copy(element);
}

void PasteElement() {
    if (!CopyPaste) return;
    bool found = false;
    const std::uint64_t identity = CopyPaste->Paste(found);
    if (!found) return;
    if (TOVElement* original = TCopyPaste::FindOnSheets(identity)) original->Duplicate();
}

void BringPopupToFront() {
    TEditComp* image = PopupImage();
    if (!image) return;
    TOVElement* element = image->Element;
    element->raise();
    image->raise();
    if (TSheet* sheet = SheetOf(element)) sheet->MoveElementToFront(element);
    BringPanelToFront(CurrentSheet);
}

void SendPopupToBack() {
    TEditComp* image = PopupImage();
    if (!image) return;
    TOVElement* element = image->Element;
    element->lower();
    image->lower();
    if (TSheet* sheet = SheetOf(element)) sheet->MoveElementToBack(element);
    BringPanelToFront(CurrentSheet);
}

void EditKeyHook(int& key, Qt::KeyboardModifiers shift) {
    if (!EditModeOn() || TypingIntoTextField()) return;
    const bool ctrl = shift & Qt::ControlModifier;
    if (ctrl && key == Qt::Key_V) PasteElement();
    if (selectedImages.empty()) return;
    if (ctrl && key == Qt::Key_C) CopySelected();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        MoveSelected(key);
        break;
    case Qt::Key_Delete:
        DeleteSelected();
        break;
    default:
        break;
    }
    // While something is selected, the run sheet's own shortcuts stay quiet.
    key = 0;
}
