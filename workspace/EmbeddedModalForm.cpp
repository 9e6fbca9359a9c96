/*
 * Shows dialogs as layers inside the main window rather than as separate windows. Each Show or
 * ShowModal pushes a TLayer holding the item, a lightened grab of the window and, for message
 * boxes, the texts; Present then puts only the uppermost layer on the screen. A modal layer spins
 * RunModal's loop until its Done flag is set by OK, Cancel, Escape, a click on the snapshot, Close
 * or the window's close. The caller then reads the result and removes the layer. While anything is
 * shown, an application-wide event filter catches Escape, and a filter on the owner follows its
 * resizes and its close.
 */
#include "workspace/EmbeddedModalForm.h"

#include "platform/uDialogParent.h"
#include "platform/uProgramClose.h"
#include "platform/uWindowFront.h"
#include "workspace/uShape.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <climits>
#include <functional>

// Null until set from outside; the destructor clears it only when it points at the manager being
// destroyed.
TEmbeddedModalFormManager* EmbeddedModalFormManager = nullptr;

namespace {

constexpr TColor BoxColor = clWhite;
constexpr TColor FrameColor = 0x808080;
constexpr TColor DefaultBarColor = 0xE4E4E4;
constexpr int TitleHeight = 35;
constexpr int ButtonBarHeight = 50;
// The room kept free above and below the box.
constexpr int Margin = 160;
// The pause between rounds of RunModal's loop once pending events are handled.
constexpr int LoopSleepMs = 10;

const QString MissingManager =
    QStringLiteral("EmbeddedModalForm - ERROR: Missing reference to a EmbeddedModalFormManager.");
const QString MissingForm =
    QStringLiteral("EmbeddedModalForm - ERROR: Create instance of embedded form before passing.");
const QString OwnerNoForm =
    QStringLiteral("EmbeddedModalForm - ERROR: Owner of EmbeddedModalFormManager has to be of type TForm");

// The manager's own errors report callers' mistakes; they appear as plain message boxes.
void ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvelan"), text, QMessageBox::Ok, DialogParent());
    box.exec();
}

// Sets both the Window and the Base role, so the colour also fills the backgrounds that scroll
// areas and text edits paint with Base.
void Fill(QWidget* w, TColor color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    palette.setColor(QPalette::Base, ToQColor(color));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// The lightened window behind the dialog; a click on it cancels.
class TSnapshotImage : public QWidget {
public:
    TSnapshotImage(QWidget* parent, std::function<void()> clicked)
        : QWidget(parent), clicked(std::move(clicked)) {
        // paintEvent covers every pixel itself, white where the image is smaller than the widget,
        // so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void SetImage(const QImage& value) {
        image = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, image);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a release inside the widget counts, so pressing on the snapshot and dragging off it
        // cancels nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked();
    }

private:
    QImage image;
    std::function<void()> clicked;
};

// Every input is a 16-bit channel. Black in all channels gives 0x7FFF + 0 = 0x7FFF; white gives
// 0x7FFF + (6·65535 + 2·65535) / 16 = 0x7FFF + 32767 = 0xFFFE.
std::uint32_t Lighten16(std::uint32_t c, std::uint32_t o1, std::uint32_t o2) {
    return 0x7FFF + (6 * c + o1 + o2) / 16;
}

} // namespace

TEmbeddedModalFormItem::TEmbeddedModalFormItem(TEmbeddedModalFormManager* manager, QWidget* form)
    : manager(manager), form(form), designSize(form ? form->size() : QSize()) {}

std::unique_ptr<TEmbeddedModalFormItem> TEmbeddedModalFormItem::Create(TEmbeddedModalFormManager* manager,
                                                                       QWidget* form) {
    if (!manager) {
        ShowError(MissingManager);
        return nullptr;
    }
    if (!form) {
        ShowError(MissingForm);
        return nullptr;
    }
    std::unique_ptr<TEmbeddedModalFormItem> item(new TEmbeddedModalFormItem(manager, form));
    // Every form goes into the same grid cell of the host. Only one is visible at a time, because
    // HideAll hides every child before Present shows the current form.
    form->setParent(manager->hostContent);
    form->hide();
    // The host resizes its content to the viewport. The minimum height stops a tall form from
    // being squeezed, so the scroll area scrolls instead.
    form->setMinimumHeight(item->designSize.height());
    static_cast<QGridLayout*>(manager->hostContent->layout())->addWidget(form, 0, 0);
    return item;
}

bool TEmbeddedModalFormItem::ShowModal() {
    return manager->ShowModal(this);
}

void TEmbeddedModalFormItem::Show() {
    manager->Show(this);
}

void TEmbeddedModalFormItem::Close() {
    manager->Close(this);
}

TEmbeddedModalFormManager::TEmbeddedModalFormManager(QWidget* owner) : QWidget(owner), owner(owner) {
    hide();
    // A click on the lightened background ends the uppermost dialog with false.
    Snapshot = new TSnapshotImage(this, [this] { End(false); });
    Frame = new TShape(this, FrameColor, FrameColor);

    TitleBar = new QWidget(this);
    TitleLabel = new QLabel(TitleBar);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    TitleLabel->move(12, 7);

    Host = new QScrollArea(this);
    Host->setFrameShape(QFrame::NoFrame);
    Host->setWidgetResizable(true);
    Host->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Fill(Host, BoxColor);
    hostContent = new QWidget;
    Fill(hostContent, BoxColor);
    auto* formLayout = new QGridLayout(hostContent);
    formLayout->setContentsMargins(0, 0, 0, 0);
    Host->setWidget(hostContent);

    MessagePanel = new QWidget(this);
    Fill(MessagePanel, BoxColor);
    MessageMemo = new QPlainTextEdit(MessagePanel);
    MessageMemo->setReadOnly(true);
    MessageMemo->setFrameShape(QFrame::NoFrame);
    MessageMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MessageMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MessageMemo->setGeometry(5, 10, 300, 50);

    ButtonBar = new QWidget(this);
    OKButton = new QPushButton(QStringLiteral("OK"), ButtonBar);
    CancelButton = new QPushButton(QStringLiteral("Close"), ButtonBar);
    connect(OKButton, &QPushButton::clicked, this, [this] { End(true); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { End(false); });
    OtherButton = new QPushButton(ButtonBar);
    OtherButton->hide();
    connect(OtherButton, &QPushButton::clicked, this, [this] { EndWithOther(); });
    SetBarColor(DefaultBarColor);

    // The shared item behind every message, question and choice box. It has no form; Present fills
    // its captions from the uppermost layer each time.
    messageItem.reset(new TEmbeddedModalFormItem(this, nullptr));
    HideAll();
    if (owner) {
        setGeometry(owner->rect());
        // Lets eventFilter see the owner's close and resize events.
        owner->installEventFilter(this);
    }
}

TEmbeddedModalFormManager::~TEmbeddedModalFormManager() {
    // The application-wide filter is only installed while something is shown, as filteringKeys
    // records.
    if (filteringKeys) qApp->removeEventFilter(this);
    if (EmbeddedModalFormManager == this) EmbeddedModalFormManager = nullptr;
}

void TEmbeddedModalFormManager::SetBarColor(TColor color) {
    Fill(TitleBar, color);
    Fill(ButtonBar, color);
}

TEmbeddedModalFormItem* TEmbeddedModalFormManager::CurrentItem() const {
    // The uppermost layer, which is the one on the screen, even if it is not modal.
    return layers.empty() ? nullptr : layers.back()->Item;
}

int TEmbeddedModalFormManager::ModalDepth() const {
    return int(std::count_if(layers.begin(), layers.end(), [](const auto& l) { return l->Modal; }));
}

// Each 8-bit channel times 257 becomes 16 bits (255 becomes 65535), is lightened, and is shifted
// back. For pure black, 0x7FFF >> 8 = 127; for white, 0xFFFE >> 8 = 255.
QImage TEmbeddedModalFormManager::Lighten(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const std::uint32_t r = qRed(line[x]) * 257u;
            const std::uint32_t g = qGreen(line[x]) * 257u;
            const std::uint32_t b = qBlue(line[x]) * 257u;
            line[x] = qRgb(Lighten16(r, g, b) >> 8, Lighten16(g, r, b) >> 8, Lighten16(b, r, g) >> 8);
        }
    }
    return out;
}

QImage TEmbeddedModalFormManager::TakeSnapshot() {
    // Without an owner there is nothing to grab; the snapshot then paints as plain white.
    if (!owner) return {};
    // The grab includes this manager's own widgets, so a dialog already shown ends up lightened
    // behind a new one.
    return Lighten(owner->grab().toImage());
}

TEmbeddedModalFormManager::TLayer& TEmbeddedModalFormManager::Push(TEmbeddedModalFormItem* item, bool modal) {
    // A question in a window that is in the tray or minimised would wait unseen.
    if (modal && owner && owner->isWindow()) BringBack(owner);
    // Layers live on the heap, so the reference returned stays valid while nested dialogs push
    // more layers onto the vector.
    auto layer = std::make_unique<TLayer>();
    layer->Item = item;
    layer->Modal = modal;
    // A non-modal layer has nobody waiting on it, so it starts out as done.
    layer->Done = !modal;
    // The window's own focus, also while another window is active (at start, before the window
    // is): that is where the keys go back to.
    layer->FocusBefore = owner ? owner->focusWidget() : QApplication::focusWidget();
    layer->Picture = TakeSnapshot();
    layers.push_back(std::move(layer));
    return *layers.back();
}

void TEmbeddedModalFormManager::Remove(const TLayer* layer) {
    const auto it =
        std::find_if(layers.begin(), layers.end(), [layer](const auto& l) { return l.get() == layer; });
    // A layer already removed is ignored.
    if (it == layers.end()) return;
    const bool wasTop = it + 1 == layers.end();
    QPointer<QWidget> focus = (*it)->FocusBefore;
    layers.erase(it);
    // Removing a layer that lies below others leaves the screen unchanged, since only the top is
    // shown.
    if (!wasTop) return;
    // Before the dialog's control with the keys hides, or they would pass to the next control
    // along the tab chain, a ribbon button.
    if (layers.empty() && focus) focus->setFocus();
    Present();
}

void TEmbeddedModalFormManager::Show(TEmbeddedModalFormItem* item) {
    // Showing an item again replaces its earlier non-modal appearance.
    for (const auto& l : layers)
        if (l->Item == item && !l->Modal) {
            // Only the first non-modal layer of the item is removed; modal layers of the same item
            // stay.
            Remove(l.get());
            break;
        }
    Push(item, false);
    Present();
}

bool TEmbeddedModalFormManager::ShowModal(TEmbeddedModalFormItem* item) {
    // Once the program is closing, the dialog is not shown and the answer is false.
    if (ProgramClosing()) return false;
    TLayer& layer = Push(item, true);
    Present();
    RunModal(layer);
    // The result is read before Remove destroys the layer.
    const bool result = layer.Result;
    Remove(&layer);
    return result;
}

void TEmbeddedModalFormManager::ShowMessageBox(const QString& title, const QString& text) {
    ShowQuestionBox(title, text, QString(), QString());
}

bool TEmbeddedModalFormManager::ShowQuestionBox(const QString& title, const QString& text, const QString& yes,
                                                const QString& no) {
    return Ask(title, text, yes, QString(), no) == TChoice::First;
}

TEmbeddedModalFormManager::TChoice
TEmbeddedModalFormManager::ShowChoiceBox(const QString& title, const QString& text, const QString& first,
                                         const QString& second, const QString& third) {
    return Ask(title, text, first, second, third);
}

TEmbeddedModalFormManager::TChoice TEmbeddedModalFormManager::Ask(const QString& title, const QString& text,
                                                                  const QString& yes, const QString& other,
                                                                  const QString& no) {
    // While the program closes, a box gives the careful answer without appearing.
    if (ProgramClosing()) return TChoice::Third;
    TLayer& layer = Push(messageItem.get(), true);
    layer.Title = title;
    layer.Text = text;
    layer.Yes = yes;
    layer.Other = other;
    layer.No = no;
    Present();
    RunModal(layer);
    // OK wins; otherwise the middle button, if it was pressed; anything else, such as Escape, a
    // click beside the box, Close or the window's close, gives Third.
    const TChoice choice = layer.Result        ? TChoice::First
                           : layer.OtherChosen ? TChoice::Second
                                               : TChoice::Third;
    Remove(&layer);
    // Present sets the title bar on for every box it shows from the shared item; it goes back off
    // once this box is gone.
    messageItem->ShowTitleBar = false;
    return choice;
}

void TEmbeddedModalFormManager::Close(TEmbeddedModalFormItem* item) {
    // Searches from the top, so the newest layer of the item is the one closed.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        TLayer& layer = **it;
        if (layer.Item != item) continue;
        if (layer.Modal) {
            // During its loop: the loop ends with false and its caller takes the dialog away.
            if (!layer.Done) {
                layer.Result = false;
                layer.Done = true;
            }
            return;
        }
        Remove(&layer);
        return;
    }
}

void TEmbeddedModalFormManager::CloseCurrent() {
    // On a modal layer this only ends its loop; ShowModal or Ask then removes it.
    if (!layers.empty()) Close(layers.back()->Item);
}

void TEmbeddedModalFormManager::RunModal(TLayer& layer) {
    // A missing or non-window owner is reported, but the loop still runs.
    const bool ownerIsWindow = owner && owner->isWindow();
    if (!ownerIsWindow) ShowError(OwnerNoForm);
    // The window keeps its size while the dialog runs. A maximised or full-screen window keeps it
    // through the window manager, which would drop that state on limits equal to its size.
    constexpr Qt::WindowStates heldByManager =
        Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    // Example: a normal 800 × 600 window gets min and max 800 × 600 until the loop ends, then its
    // earlier limits back. A maximised window is left alone.
    const bool frozen = ownerIsWindow && !(owner->windowState() & heldByManager);
    QSize minSize, maxSize;
    if (frozen) {
        minSize = owner->minimumSize();
        maxSize = owner->maximumSize();
        owner->setMinimumSize(owner->size());
        owner->setMaximumSize(owner->size());
    }
    layer.Done = false;
    layer.Result = false;
    // Once the program closes, nobody is left to answer: the loop ends with false.
    while (!layer.Done && !ProgramClosing()) {
        // A dialog opened from a handler here runs its own loop inside this call, so nested loops
        // end innermost first.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!layer.Done && !ProgramClosing()) QThread::msleep(LoopSleepMs);
    }
    // Reached only when the program began closing; the dialog ends as if cancelled.
    if (!layer.Done) {
        layer.Result = false;
        layer.OtherChosen = false;
        layer.Done = true;
    }
    if (frozen) {
        owner->setMinimumSize(minSize);
        owner->setMaximumSize(maxSize);
    }
}

// Acts on the uppermost layer only, whichever dialog that is.
void TEmbeddedModalFormManager::End(bool result) {
    if (layers.empty()) return;
    TLayer& layer = *layers.back();
    layer.Result = result;
    layer.OtherChosen = false;
    layer.Done = true;
}

void TEmbeddedModalFormManager::EndWithOther() {
    if (layers.empty()) return;
    TLayer& layer = *layers.back();
    layer.Result = false;
    layer.OtherChosen = true;
    layer.Done = true;
}

// Every waiting loop ends with false. The outer ones return as soon as the inner ones they enclose
// have returned.
void TEmbeddedModalFormManager::EndAllModal() {
    for (const auto& l : layers)
        if (l->Modal) {
            l->Result = false;
            l->Done = true;
        }
}

void TEmbeddedModalFormManager::HideAll() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{Host, TitleBar, ButtonBar, Snapshot, MessagePanel, Frame})
        w->hide();
    for (QObject* child : hostContent->children())
        if (child->isWidgetType()) static_cast<QWidget*>(child)->hide();
    MessageMemo->hide();
    hide();
    // The Escape filter runs only while a dialog is shown.
    if (filteringKeys) {
        qApp->removeEventFilter(this);
        filteringKeys = false;
    }
}

void TEmbeddedModalFormManager::Present() {
    HideAll();
    if (layers.empty()) return;
    const TLayer& layer = *layers.back();
    TEmbeddedModalFormItem& item = *layer.Item;
    // Follows the owner's current size, which matters after a resize.
    if (owner) setGeometry(owner->rect());
    static_cast<TSnapshotImage*>(Snapshot)->SetImage(layer.Picture);
    Snapshot->setGeometry(rect());
    Snapshot->show();
    if (&item == messageItem.get()) {
        item.Title = layer.Title;
        item.ShowTitleBar = true;
        // An empty first caption (ShowMessageBox) means a plain message box: just OK, captioned
        // "OK".
        const bool question = !layer.Yes.isEmpty();
        item.ShowCancel = question;
        item.OKCaption = question ? layer.Yes : QStringLiteral("OK");
        item.CancelCaption = layer.No;
        otherCaption = layer.Other;
        LayoutMessage(layer.Text);
        MessagePanel->show();
        MessageMemo->show();
    } else {
        // The box is sized for the form's design size, not its current size.
        Layout(item.DesignSize().width(), item.DesignSize().height());
        // A form shown again starts at its top.
        Host->verticalScrollBar()->setValue(0);
        Host->show();
        item.form->show();
    }
    ApplyItem(item);
    Frame->show();
    show();
    // Above every other child of the main window.
    lower();
    raise();
    if (!filteringKeys) {
        qApp->installEventFilter(this);
        filteringKeys = true;
    }
    // A question's answer by Enter is the careful one, its second button.
    if (&item == messageItem.get() && item.ShowCancel)
        CancelButton->setFocus();
    else if (item.ShowOK)
        OKButton->setFocus();
    else if (item.ShowCancel)
        CancelButton->setFocus();
    else if (item.form)
        item.form->setFocus();
}

void TEmbeddedModalFormManager::Layout(int w, int h) {
    // A form taller than the room scrolls in a box widened by the scroll bar.
    const bool scrolls = height() < h + Margin;
    if (scrolls) {
        w += Host->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Host);
        h = height() - Margin;
    }
    Host->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A box never gets a negative size, even in a client smaller than the margin.
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Centred. Example: an 800 × 600 client and a 400 × 300 box gives a top-left corner at (200,
    // 150).
    const QRect box((width() - w) / 2, (height() - h) / 2, w, h);
    Host->setGeometry(box);
    MessagePanel->setGeometry(box);
    // The bars lie outside the box, below and above it, and take nothing from its height.
    ButtonBar->setGeometry(box.left(), box.top() + box.height(), box.width(), ButtonBarHeight);
    TitleBar->setGeometry(box.left(), box.top() - TitleHeight, box.width(), TitleHeight);
}

void TEmbeddedModalFormManager::LayoutMessage(const QString& text) {
    QString shown = text;
    // Turns Windows and old Mac line ends into plain line breaks, so "a\r\nb" shows as two lines,
    // not three.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const int clientWidth = width();
    // The box is 500 wide unless the client is narrower than 661; then it is the client width less
    // the margin, and never below 100. Example: a client 600 wide gives a = 440 and a memo 430
    // wide.
    const int a = std::max(clientWidth < 661 ? clientWidth - Margin : 500, 100);
    const int memoWidth = a - 10;
    MessageMemo->setPlainText(shown);
    int textHeight = 1;
    // An empty text is measured as one pixel high.
    if (!shown.isEmpty() && memoWidth > 9) {
        // The text is measured at the width the document leaves after its margins on both sides,
        // so the wrapping matches the memo.
        const int margins = 2 * int(MessageMemo->document()->documentMargin());
        textHeight = MessageMemo->fontMetrics()
                         .boundingRect(QRect(0, 0, std::max(memoWidth - margins, 1), INT_MAX / 2),
                                       Qt::TextWordWrap, shown)
                         .height();
    }
    // Example: text 100 high gives a box 125 high, which scrolls only in a client lower than 285.
    int b = textHeight + 25;
    const bool scrolls = height() < b + Margin;
    if (scrolls) b = height() - Margin;
    MessageMemo->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The memo starts 10 pixels down and is 15 pixels shorter than the box, which leaves 5 pixels
    // free below it.
    MessageMemo->setGeometry(5, 10, memoWidth, std::max(b - 15, 0));
    Layout(a, b);
}

void TEmbeddedModalFormManager::ApplyItem(const TEmbeddedModalFormItem& item) {
    OKButton->setText(item.OKCaption);
    CancelButton->setText(item.CancelCaption);
    OKButton->setVisible(item.ShowOK);
    CancelButton->setVisible(item.ShowCancel);
    const int barWidth = ButtonBar->width();
    // Buttons are 100 wide and 110 apart, counted from the bar's right edge. On a bar 500 wide,
    // Cancel sits at 390 and OK at 280, or at 390 when it is alone.
    OKButton->setGeometry(item.ShowCancel ? barWidth - 220 : barWidth - 110, 9, 100, 32);
    CancelButton->setGeometry(barWidth - 110, 9, 100, 32);
    // A choice of three: the third answer between the first and the careful one.
    const bool other = &item == messageItem.get() && item.ShowCancel && !otherCaption.isEmpty();
    OtherButton->setText(otherCaption);
    OtherButton->setVisible(other);
    if (other) {
        // With three buttons on a bar 500 wide: OK at 170, Other at 280, Cancel at 390.
        OKButton->move(barWidth - 330, 9);
        OtherButton->setGeometry(barWidth - 220, 9, 100, 32);
    }
    const bool buttons = item.ShowOK || item.ShowCancel;
    ButtonBar->setVisible(buttons);
    // An item without its own title borrows the form's window title. The message item has no form,
    // so its title is used as it is.
    TitleLabel->setText(item.Title.isEmpty() && item.form ? item.form->windowTitle() : item.Title);
    TitleLabel->adjustSize();
    TitleBar->setVisible(item.ShowTitleBar);

    // The grey line around the box and its bars.
    const QRect box = Host->geometry();
    // One pixel around the box, enlarged by the title bar above and the button bar below. Example:
    // a box (200, 150, 400, 300) gives a frame (199, 114, 402, 387).
    QRect frame(box.left() - 1, box.top() - 1 - TitleHeight, box.width() + 2,
                box.height() + 2 + ButtonBarHeight + TitleHeight);
    // Without a title bar, the frame starts at the box's own top.
    if (!item.ShowTitleBar) frame.adjust(0, TitleHeight, 0, 0);
    if (!buttons) frame.adjust(0, 0, 0, -ButtonBarHeight);
    Frame->setGeometry(frame);
}

// Watches the owner for its close and resize events, and every object in the application for
// Escape presses while a dialog is shown.
bool TEmbeddedModalFormManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner) {
        if (event->type() == QEvent::Close) {
            // The window closes as usual after its dialogs end with false.
            EndAllModal();
        } else if (event->type() == QEvent::Resize && !layers.empty()) {
            // Redraws the top layer for the new size. The snapshot keeps its size from the time
            // the layer was pushed.
            Present();
        }
        // Owner events always go on, so the window still closes or resizes as usual.
        return false;
    }
    // Only Escape pressed on one of the manager's own widgets counts; the key is consumed and ends
    // the uppermost dialog with false.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        End(false);
        return true;
    }
    return false;
}
