/*
 * Shows the progress of project loading and saving as a bar in an embedded dialog. CreateDialog
 * makes the form with its dialog item and installs a TLoadSaveSink. The sink turns the progress
 * calls into showing the dialog, moving the bar and closing it. Steps and percentages all end in
 * SetPercent, which sizes the progress picture over the disabled one and lets pending events run
 * at most every RepaintMs. On Finish a shown dialog keeps its full bar on a single-shot timer
 * before it closes.
 */
#include "workspace/uLoadSaveProgressForm.h"

#include "persistence/uProgressSink.h"
#include "platform/uColors.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uMain.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdint>

// Set by CreateDialog once the dialog item exists; the destructor clears it and removes the sink.
TFormLoadSave* FormLoadSave = nullptr;

namespace {

constexpr int DesignWidth = 500;
constexpr int DesignHeight = 64;
// The bar in design coordinates; PlaceBar keeps its distances to the left, right and bottom edges.
constexpr QRect DesignBar(8, 24, 484, 32);
constexpr TColor BarColor = 0x4080FF;
constexpr TColor BarFrameColor = 0xA8A8A8;
constexpr int BarFrameWidth = 2;
constexpr int BarInset = 2;
// The bar's pictures, stretched over its inside.
constexpr int PictureHeight = 28;
// How long the dialog keeps its full bar before it hides.
constexpr int FullBarMs = 200;
// Pending events are processed at most this often while the bar moves.
constexpr int RepaintMs = 50;

// The 2-pixel outline around the bar.
class TBarFrame : public QWidget {
public:
    explicit TBarFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QPen pen(ToQColor(BarFrameColor), BarFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

QPixmap Gradient(QColor top, QColor bottom) {
    QImage image(1, PictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 0, PictureHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(image.rect(), gradient);
    p.end();
    return QPixmap::fromImage(image);
}

QLabel* NewPicture(QWidget* parent, const char* name, const QPixmap& picture) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setScaledContents(true);
    label->setPixmap(picture);
    return label;
}

// The project file's progress, shown in the embedded dialog.
class TLoadSaveSink : public TProgressSink {
public:
    explicit TLoadSaveSink(TFormLoadSave& form) : form(form) {}
    // A hold still running from the last finish is ended first, so its timer cannot close the
    // dialog just shown; zero or fewer steps leave the bar at its last percent.
    void Start(const std::string& title, int steps) override {
        form.EndHold();
        form.Item->Title = QString::fromStdString(title);
        form.Item->Show();
        if (steps > 0) form.Start(steps);
    }
    void Step() override { form.Step(); }
    void Position(int percent) override { form.SetPercent(percent); }
    void Hide() override {
        form.EndHold();
        form.Item->Close();
    }
    // A dialog that is not shown closes at once instead of waiting on the timer.
    void Finish() override {
        form.SetPercent(100);
        if (Shown())
            form.HoldFullBar();
        else
            Hide();
    }
    bool Shown() const override { return form.Item->Manager()->CurrentItem() == form.Item.get(); }

private:
    TFormLoadSave& form;
};

} // namespace

TFormLoadSave::TFormLoadSave(QWidget* owner) : QWidget(owner) {
    setObjectName("FormLoadSave");
    resize(DesignWidth, DesignHeight);

    PanelProgressBar = new QWidget(this);
    PanelProgressBar->setObjectName("PanelProgressBar");
    QPalette palette = PanelProgressBar->palette();
    palette.setColor(QPalette::Window, ToQColor(BarColor));
    PanelProgressBar->setPalette(palette);
    PanelProgressBar->setAutoFillBackground(true);
    ProgbarBckgnd = new TBarFrame(PanelProgressBar);
    ImageProgDisabled = NewPicture(PanelProgressBar, "ImageProgDisabled",
                                   Gradient(QColor(0xF4, 0xF4, 0xF4), QColor(0xD6, 0xD6, 0xD6)));
    ImageProgress = NewPicture(PanelProgressBar, "ImageProgress",
                               Gradient(QColor(0x8F, 0xE0, 0x8F), QColor(0x2E, 0xA0, 0x43)));
    PlaceBar();
    holdTimer = new QTimer(this);
    holdTimer->setSingleShot(true);
    holdTimer->setInterval(FullBarMs);
    connect(holdTimer, &QTimer::timeout, this, [this] {
        if (Item) Item->Close();
    });
}

// Only the published form uninstalls the sink, so the global never points at a destroyed form.
TFormLoadSave::~TFormLoadSave() {
    if (FormLoadSave != this) return;
    InstallProgressSink(nullptr);
    FormLoadSave = nullptr;
}

void TFormLoadSave::CreateDialog() {
    auto* form = new TFormLoadSave(MainForm);
    form->Item = TEmbeddedModalFormItem::Create(EmbeddedModalFormManager, form);
    // Without an item there is no dialog: the form is deleted, no sink is installed and
    // FormLoadSave is unchanged.
    if (!form->Item) {
        delete form;
        return;
    }
    form->Item->ShowOK = false;
    form->Item->ShowCancel = false;
    form->Item->ShowTitleBar = true;
    form->Item->Title = QStringLiteral("Datei...");
    form->sink = std::make_unique<TLoadSaveSink>(*form);
    InstallProgressSink(form->sink.get());
    FormLoadSave = form;
}

void TFormLoadSave::Start(std::int32_t n) {
    // Fewer than one step counts as one, so Step never divides by zero.
    total = n < 1 ? 1 : n;
    step = 1;
    Step();
}

void TFormLoadSave::Step() {
    // The product is taken in 64 bits against overflow, and Start counts as the first step.
    // Example: a total of 4 gives 26, 51, 76, then 101, which is clamped to 100.
    SetPercent(int(std::int64_t(step) * 100 / total + 1));
    // Saturates at INT32_MAX instead of wrapping.
    if (step < INT32_MAX) ++step;
}

void TFormLoadSave::SetPercent(int p) {
    percent = std::clamp(p, 0, 100);
    PlaceProgress();
    // The first call always processes events, since the timer starts invalid.
    if (sinceRepaint.isValid() && sinceRepaint.elapsed() < RepaintMs) return;
    QCoreApplication::processEvents();
    sinceRepaint.start();
}

void TFormLoadSave::HoldFullBar() {
    holdTimer->start();
}

void TFormLoadSave::EndHold() {
    if (!holdTimer->isActive()) return;
    holdTimer->stop();
    if (Item) Item->Close();
}

bool TFormLoadSave::Holding() const {
    return holdTimer->isActive();
}

void TFormLoadSave::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceBar();
}

// Example: at the design size of 500 by 64 the bar lands at (8, 24) and is 484 wide; a form 80
// high moves it to y 40.
void TFormLoadSave::PlaceBar() {
    // Anchored left, right and bottom.
    PanelProgressBar->setGeometry(DesignBar.left(), height() - (DesignHeight - DesignBar.top()),
                                  width() - (DesignWidth - DesignBar.width()), DesignBar.height());
    ProgbarBckgnd->setGeometry(PanelProgressBar->rect());
    const QRect inside = PanelProgressBar->rect().adjusted(BarInset, BarInset, -BarInset, -BarInset);
    ImageProgDisabled->setGeometry(inside);
    PlaceProgress();
}

void TFormLoadSave::PlaceProgress() {
    // The width grows with percent less the two insets, never below zero: at 50% of a 484-wide bar
    // it is 238, and at 100% the full 480 inside.
    const int width = std::max(PanelProgressBar->width() * percent / 100 - 2 * BarInset, 0);
    ImageProgress->setGeometry(BarInset, BarInset, width, PanelProgressBar->height() - 2 * BarInset);
}
