/*
 * Builds the console view: a scroll box whose contents hold a frame shape and a read-only memo,
 * plus the TCons object that fills the memo and a settings link through which the project's
 * general section reads and writes the console. Create makes the sheet in the main window's panel,
 * registers it as the console view, empties the memo and wires the console page's controls to the
 * console object, whose lifetime the sheet owns.
 */
#include "workspace/uConsoleSheet.h"

#include "persistence/uProjectsettings.h"
#include "platform/uFontSubstitutes.h"
#include "workspace/uMain.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uShape.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace {

constexpr TColor SheetColor = 0xE9DCD1;
constexpr TColor FrameColor = 0x6C6C6C;
// The frame and the memo keep these distances to every edge of the scroll box.
constexpr int FrameMargin = 16;
// The memo sits 8 pixels inside the frame: at the design size of 320 by 244 the frame is 288 by
// 212 at (16,16) and the memo 272 by 196 at (24,24).
constexpr int MemoMargin = 24;
// Below this the scroll box scrolls.
constexpr QSize DesignSize{320, 244};

// The scroll box's contents: the frame and the memo follow its size.
class TConsoleArea : public QWidget {
public:
    // Holds references to the sheet's pointer fields rather than copies, so resizeEvent places the
    // frame and memo even though they are created after this widget.
    TConsoleArea(TShape*& frame, QPlainTextEdit*& memo) : frame(frame), memo(memo) {}

protected:
    void resizeEvent(QResizeEvent*) override {
        frame->setGeometry(rect().adjusted(FrameMargin, FrameMargin, -FrameMargin, -FrameMargin));
        memo->setGeometry(rect().adjusted(MemoMargin, MemoMargin, -MemoMargin, -MemoMargin));
    }

private:
    TShape*& frame;
    QPlainTextEdit*& memo;
};

// The project's general section reads and writes the console through this.
class TConsoleSettingsLink : public TConsoleSettings {
public:
    // Each call goes straight to the console object, so a setter acts at once, check box and
    // indicators included.
    explicit TConsoleSettingsLink(TCons& cons) : cons(cons) {}

    bool GetActive() const override { return cons.Active(); }
    void SetActive(bool on) override { cons.SetActive(on); }
    bool GetRecording() const override { return cons.Recording(); }
    void SetRecording(bool on) override { cons.SetRecording(on); }
    std::string GetRecordFile() const override { return cons.RecordFileName; }
    void SetRecordFile(const std::string& name) override { cons.RecordFileName = name; }
    TFontData GetFont() const override { return cons.Font(); }
    void SetFont(const TFontData& value) override { cons.SetFont(value); }
    TColor GetBackColor() const override { return cons.BackColor(); }
    void SetBackColor(TColor c) override { cons.SetBackColor(c); }

private:
    TCons& cons;
};

} // namespace

TConsoleSheet::TConsoleSheet(QWidget* parent, const TConsControls& controls) : QWidget(parent) {
    InstallFontSubstitutes();
    setObjectName("ConsoleSheet");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(SheetColor));
    setPalette(palette);
    setAutoFillBackground(true);

    // No layout is used: the sheet's resizeEvent stretches the scroll box over it, and the
    // resizable contents fill the viewport down to DesignSize, below which scroll bars appear.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    auto* area = new TConsoleArea(Shape1, MemoCons);
    area->setMinimumSize(DesignSize);
    Shape1 = new TShape(area, FrameColor, FrameColor);
    Shape1->setObjectName("Shape1");
    MemoCons = new QPlainTextEdit(area);
    MemoCons->setObjectName("MemoCons");
    MemoCons->setFrameShape(QFrame::NoFrame);
    MemoCons->setReadOnly(true);
    MemoCons->setUndoRedoEnabled(false);
    MemoCons->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The document drops its oldest blocks past MaxLines, so TCons never trims the memo itself.
    MemoCons->setMaximumBlockCount(TCons::MaxLines);
    MemoCons->setPlainText("Konsole");
    ScrollBox1->setWidget(area);

    // The console object comes after the memo because its constructor styles the memo and updates
    // the page's controls; the link needs the console object, so it comes last.
    cons = std::make_unique<TCons>(*this, controls);
    settings = std::make_unique<TConsoleSettingsLink>(*cons);
    InstallConsoleSettings(settings.get());
}

TConsoleSheet::~TConsoleSheet() {
    // Uninstalled in the body, before the members are destroyed, so no settings call reaches a
    // dead link or console object.
    InstallConsoleSettings(nullptr);
}

void TConsoleSheet::resizeEvent(QResizeEvent*) {
    ScrollBox1->setGeometry(rect());
}

TConsoleSheet* TConsoleSheet::Create(TMainForm& form) {
    const TConsControls controls{form.CheckBoxConsActive, form.CheckBoxConsRec, form.StatusFrame1,
                                 form.StatusFrameConsRec, form.ConsFontColor,   form.ConsBackColor};
    auto* sheet = new TConsoleSheet(form.Panel1, controls);
    form.SetView(TView::Console, sheet);
    TCons& cons = sheet->Cons();
    // Replaces the constructor's placeholder text with one empty line.
    cons.Clear();
    cons.UpdateIndicators();

    // The sheet is each connection's context object, so the lambdas holding the console object by
    // reference are disconnected when the sheet is destroyed.
    QObject::connect(form.CheckBoxConsActive, &QCheckBox::toggled, sheet,
                     [&cons](bool checked) { cons.SetActive(checked); });
    QObject::connect(form.ButtonClear1, &TRibbonButton::OnClick, sheet, [&cons] { cons.Clear(); });
    QObject::connect(form.ConsFontColor, &TShape::OnClick, sheet, [&cons] { cons.ChooseTextColor(); });
    QObject::connect(form.ConsBackColor, &TShape::OnClick, sheet, [&cons] { cons.ChooseBackColor(); });
    QObject::connect(form.ButtonConsFont, &TRibbonButton::OnClick, sheet, [&cons] { cons.ChooseFont(); });
    QObject::connect(form.CheckBoxConsRec, &QCheckBox::toggled, sheet,
                     [&cons](bool checked) { cons.SetRecording(checked); });
    QObject::connect(form.ButtonConsFile, &TRibbonButton::OnClick, sheet,
                     [&cons] { cons.ChooseRecordFile(); });
    for (QWidget* control :
         std::initializer_list<QWidget*>{form.CheckBoxConsActive, form.ButtonClear1, form.ConsFontColor,
                                         form.ConsBackColor, form.ButtonConsFont, form.CheckBoxConsRec,
                                         form.ButtonConsFile, form.StatusFrame1, form.StatusFrameConsRec})
        control->setEnabled(true);
    return sheet;
}
