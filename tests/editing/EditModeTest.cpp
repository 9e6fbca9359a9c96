/*
 * Drives the main window's edit mode through the editing fixture. Each test creates instruments on
 * the current sheet, then clicks, drags and types on their edit images. It checks the selection,
 * the property page, the stacking order, how images are drawn, the memory their kept pictures
 * take, saving and loading, and which widget has the keys afterwards. The fixture adds helpers
 * that read the selection, the list order and the widget stacking of the sheet's instruments. The
 * free helpers below it count saves, grab the window as last painted and load single keys. Hooks
 * and file choosers are installed as process-wide pointers, and several tests reset them with
 * nullptr once done.
 */
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVPicture.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVXYChart.h"
#include "persistence/uFileChooser.h"
#include "persistence/uFileHandling.h"
#include "platform/uWidgetPicture.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/MemoryUse.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uChannelTable.h"
#include "workspace/uCmdArgs.h"

#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <fstream>
#include <functional>

namespace {

using edittest::EditingTest;
using mwtest::PaintCounter;

// Fixture on top of the editing test base, with helpers that read back what edit mode holds for
// the current sheet.
class EditModeTest : public EditingTest {
protected:
    // Some tests change the sheet background, so it is reset here before the base fixture's own
    // teardown runs.
    void TearDown() override {
        CurrentSheet->Background().Reset();
        EditingTest::TearDown();
    }

    // Creates a numeric display at left/top and gives it a name; tests reuse names freely ("big",
    // "kept", "d"), so names never identify an instrument.
    static TOVNumericDisp* Display(const char* name, int left, int top) {
        auto* d = Create<TOVNumericDisp>(left, top);
        d->SetName(name);
        return d;
    }
    // Maps the selected images to their instruments, in the order SelectedImages yields them.
    static std::vector<TOVElement*> Selected() {
        std::vector<TOVElement*> elements;
        for (TEditComp* image : SelectedImages())
            elements.push_back(image->Element);
        return elements;
    }
    // Names in the order of the sheet's element list, skipping elements marked Attached; this list
    // order is what saving writes and what the stacking checks compare with.
    static std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        for (TOVElement* e : CurrentSheet->Elements().Items)
            if (!e->Attached) names.push_back(e->GetName());
        return names;
    }
    // The instruments of the current sheet in their on-screen stacking, bottom first.
    static std::vector<std::string> StackedNames() {
        // Qt keeps a widget's children in stacking order, the last on top, so walking children()
        // gives the on-screen order bottom first.
        std::vector<std::string> names;
        for (QObject* child : CurrentSheet->Client()->children())
            if (auto* e = dynamic_cast<TOVElement*>(child); e && !e->Attached) names.push_back(e->GetName());
        return names;
    }
    // Opens the image's popup with a right click, then triggers the action picked by the pointer
    // to member (ToBack, ToFront, Delete, ...).
    static void ChooseFromImageMenu(TOVElement* e, QAction* TEditPopup::*item) {
        Press(e, {5, 5}, Qt::RightButton);
        Release(e, {5, 5}, Qt::RightButton);
        // ASSERT_EQ inside this helper only leaves the helper, so the calling test goes on after a
        // failure here.
        ASSERT_EQ(PopupImage(), Image(e));
        (EditMode->Popup.*item)->trigger();
        // Triggering an action does not close the menu, so it is hidden here to keep it from
        // standing over the sheet for the next step.
        EditMode->Popup.ImageMenu->hide();
    }
    static TEditPanel* Panel() { return TEditPanel::Of(CurrentSheet); }
};

// A click selects one instrument and shows its page; Ctrl-click adds to the selection; a click on
// empty sheet clears it; leaving edit mode clears it and hides the panel.
TEST_F(EditModeTest, ClicksSelectCtrlClicksAddAndTheEmptySheetClears) {
    TOVNumericDisp* a = Display("a", 20, 20);
    TOVNumericDisp* b = Display("b", 20, 100);
    ClickImage(a);
    EXPECT_EQ(Selected(), std::vector<TOVElement*>{a});
    EXPECT_TRUE(TPropertyEditor::PanelVisible());
    EXPECT_EQ(TPropertyEditor::CurrentElement(), a);

    ClickImage(b);
    EXPECT_EQ(Selected(), std::vector<TOVElement*>{b});
    EXPECT_EQ(TPropertyEditor::CurrentElement(), b);
    // The second Ctrl-click on a does not remove it: the selection stays {b, a}, in the order the
    // instruments were picked.
    ClickImage(a, Qt::ControlModifier);
    ClickImage(a, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<TOVElement*>{b, a}));
    // With two instruments selected no single page fits, so the property panel hides.
    EXPECT_FALSE(TPropertyEditor::PanelVisible()) << "no page for several instruments";

    QWidget* frame = SelectionFrame(Image(a));
    ASSERT_NE(frame, nullptr);
    // The selection frame reaches 3 pixels beyond the instrument on every side.
    EXPECT_EQ(frame->geometry(), a->geometry().adjusted(-3, -3, 3, 3));
    const QImage shot = Panel()->grab().toImage();
    // x - 2 lies inside the 3-pixel band of the frame, so the frame's colour must show there.
    EXPECT_EQ(testsupport::PixelAt(shot, a->x() - 2, a->y() + 10), TColor(0xCFC45A)) << "the frame shows";
    // x + 2 lies inside the instrument, so the panel must show the instrument's own pixel at (2,
    // 10).
    EXPECT_EQ(testsupport::PixelAt(shot, a->x() + 2, a->y() + 10),
              testsupport::PixelAt(a->grab().toImage(), 2, 10))
        << "the image shows its instrument inside the frame";

    // (600, 300) is clear of both displays (at y 20 and 100), so this click lands on empty sheet.
    QTest::mouseClick(Panel(), Qt::LeftButton, {}, {600, 300});
    EXPECT_TRUE(Selected().empty());

    SelectElement(b);
    EXPECT_EQ(Selected(), std::vector<TOVElement*>{b});
    PressModeTab(miRun);
    EXPECT_TRUE(Selected().empty()) << "leaving edit mode clears the selection";
    EXPECT_TRUE(Panel()->isHidden());
    PressModeTab(miEdit);
    EXPECT_FALSE(Panel()->isHidden());
}

// A picture is drawn anew only where its instrument changed, yet every change shows: a property
// set in edit mode, and what run mode showed meanwhile.
TEST_F(EditModeTest, ImagesShowWhatTheirInstrumentsShowNow) {
    TOVNumericDisp* a = Display("a", 20, 20);
    TOVNumericDisp* b = Display("b", 20, 100);
    // ImageLook is what the edit image shows and Look is what the instrument itself draws; "shows"
    // means the two are equal.
    const auto shows = [](TOVElement* e) { return ImageLook(e) == Look(e); };
    EXPECT_TRUE(shows(a));
    EXPECT_TRUE(shows(b));

    const QImage before = ImageLook(a);
    a->SetBckGndColor(0x0000FF);
    EXPECT_NE(ImageLook(a), before);
    EXPECT_TRUE(shows(a));

    // The value changes while run mode is shown, so no edit image is visible to be repainted;
    // returning to edit mode must still show it.
    PressModeTab(miRun);
    const QImage shown = ImageLook(b);
    b->SetValue(42.5);
    b->UpdateDisplay();
    PressModeTab(miEdit);
    EXPECT_NE(ImageLook(b), shown);
    EXPECT_TRUE(shows(b));
    EXPECT_TRUE(shows(a));
}

// The image covers its instrument and shows its tool tip: a picture whose file is missing names
// the file and the reason when the pointer rests on it, in edit mode as in run mode; an instrument
// without one shows none.
TEST_F(EditModeTest, ImagesShowTheirInstrumentsToolTips) {
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.png").toStdString();
    auto* picture = Create<TOVPicture>(20, 20);
    TFileLoad::CurrentItemIndex = 1;
    picture->SetPicFile(missing);
    TOVNumericDisp* display = Display("d", 300, 20);
    const QString reason = QString::fromStdString(missing + ": Datei nicht gefunden");
    EXPECT_EQ(picture->toolTip(), reason) << "run mode shows the instrument's own";

    // Sends the ToolTip help event straight to the image, as Qt does once the pointer rests, with
    // the global position the tip is placed at.
    const auto hover = [](TOVElement* e) {
        QHelpEvent rest(QEvent::ToolTip, {5, 5}, Image(e)->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Image(e), &rest);
    };
    hover(picture);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), reason);
    // Resting on an instrument without a tool tip must close the tip already shown; WaitFor polls,
    // since the tip need not vanish at once.
    hover(display);
    EXPECT_TRUE(testsupport::WaitFor([] { return !QToolTip::isVisible(); }));
}

// Instruments as large as a sheet may be: their images keep nothing of that size, and what the
// view shows of them is drawn as the instruments look.
TEST_F(EditModeTest, ImagesOfLargeInstrumentsKeepNoPicturesOfTheirSize) {
    // 4000 × 4000 pixels × 4 bytes = 64,000,000 bytes, so each full picture would dwarf the heap
    // limit checked below.
    constexpr int Side = 4000; // 64 MB a picture
    std::vector<TOVNumericDisp*> displays;
    for (int i = 0; i < 4; ++i) {
        TOVNumericDisp* d = Display("big", 50 * i, 40 * i);
        // Each display gets its own colour, so the pixel comparisons below can tell which
        // instrument a strip came from.
        d->SetBckGndColor(TColor(0x2040F0 + 0x10 * i));
        d->resize(Side, Side);
        // Signals that the instrument changed after the direct resize, as every test here does
        // after it moves or resizes one.
        TOVElement::ElementChanged(d);
        displays.push_back(d);
    }
    const QRect view(0, 0, 800, 600);
    // Heap growth is measured across a grab and a run/edit round trip, which rebuilds the images.
    const std::int64_t before = testsupport::HeapBytes();
    const QImage shot = Panel()->grab(view).toImage();
    PressModeTab(miRun);
    PressModeTab(miEdit);
    Panel()->grab(view);
    // 16 << 20 = 16,777,216 bytes, a quarter of one picture, so no image may have kept a picture
    // of its instrument's size.
    EXPECT_LT(testsupport::HeapBytes() - before, std::int64_t(16) << 20);

    // The top image covers all but the others' left and top strips.
    for (int i = 0; i < 4; ++i) {
        // Display i lies at (50i, 40i) under display i + 1, so only a 50 × 40 corner at its origin
        // is uncovered; the top one (i = 3) is checked over 400 × 300.
        const QRect shown = QRect(50 * i, 40 * i, i == 3 ? 400 : 50, i == 3 ? 300 : 40);
        // The panel strip is compared with the instrument's own look at the same rectangle shifted
        // into the instrument's coordinates.
        EXPECT_EQ(shot.copy(shown).convertToFormat(QImage::Format_RGB32),
                  Look(displays[std::size_t(i)], shown.translated(-50 * i, -40 * i)))
            << i;
    }
}

// An image under others is drawn only where it shows: of instruments stacked on one another, a
// repaint of the sheet draws those in sight, not the ones wholly covered; small ones, which keep
// their pictures, as large ones, which are drawn at every paint.
TEST_F(EditModeTest, OnlyTheVisiblePartsOfImagesAreDrawn) {
    // 200 × 40 × 4 = 32,000 bytes fits under MaxBytes (512 × 512 × 4 = 1,048,576), so those images
    // keep pictures; 600 × 600 × 4 = 1,440,000 exceeds it, so those are drawn at every paint.
    for (const QSize size : {QSize(200, 40), QSize(600, 600)}) {
        SCOPED_TRACE(size.width());
        // Three at one place (the last on top), one beside them, partly under the top one.
        std::vector<TOVNumericDisp*> displays{Display("a", 20, 20), Display("b", 20, 20),
                                              Display("c", 300, 20), Display("d", 20, 20)};
        for (TOVNumericDisp* d : displays) {
            d->resize(size);
            TOVElement::ElementChanged(d);
        }
        // Puts c 10 pixels left of d's right edge (20 + width - 10), so d covers a 10-pixel strip
        // of c.
        displays[2]->move(displays[3]->x() + displays[3]->width() - 10, 20);
        TOVElement::ElementChanged(displays[2]);
        // The counters are installed only after setup, so just the paints of the grab below are
        // counted.
        std::vector<std::unique_ptr<PaintCounter>> counts;
        for (TOVNumericDisp* d : displays) {
            counts.push_back(std::make_unique<PaintCounter>());
            d->installEventFilter(counts.back().get());
        }
        Panel()->grab();
        // a and b lie exactly under d at the same place and size, so a repaint must not draw them
        // at all.
        EXPECT_EQ(counts[0]->paints, 0) << "hidden";
        EXPECT_EQ(counts[1]->paints, 0) << "hidden";
        EXPECT_GE(counts[2]->paints, 1) << "partly shown";
        EXPECT_GE(counts[3]->paints, 1) << "on top";

        // The top one gone, the one below shows and is drawn (but for the strip under c).
        delete displays[3];
        // b's size less 10 pixels of width: its right strip lies under c, which is now on top of
        // b.
        const QRect shown(QPoint(0, 0), displays[1]->size() - QSize(10, 0));
        EXPECT_EQ(Look(Panel(), shown.translated(displays[1]->pos())), Look(displays[1], shown));
        EXPECT_GE(counts[1]->paints, 1);
        for (std::size_t i = 0; i < 3; ++i)
            delete displays[i];
    }
}

// Small images keep their pictures, the largest of them MaxBytes, and all of them together stay
// within the budget: a picture painted again draws nothing, one dropped to make room is drawn
// anew. An image too large for a picture keeps none, also once it grew beyond the bound.
TEST_F(EditModeTest, KeptPicturesStayWithinTheirBoundEachAndTogether) {
    // 512 is chosen so that one full picture is exactly MaxBytes, which the static_assert checks.
    constexpr int Side = 512;
    static_assert(qint64(Side) * Side * 4 == TKeptPicture::MaxBytes);
    // Eight more instruments than the budget can keep pictures for, so some pictures must be
    // dropped.
    const int count = int(TKeptPicture::BudgetBytes / TKeptPicture::MaxBytes) + 8;
    std::vector<TOVNumericDisp*> displays;
    for (int i = 0; i < count; ++i) {
        TOVNumericDisp* d = Display("kept", 10 * i, 10 * i);
        d->resize(Side, Side);
        TOVElement::ElementChanged(d);
        displays.push_back(d);
    }
    // Pictures are made only when an image is painted, so creating the instruments keeps nothing.
    ASSERT_EQ(TKeptPicture::KeptBytes(), 0) << "nothing painted yet";
    const std::int64_t heap = testsupport::HeapBytes();
    for (TOVNumericDisp* d : displays) {
        EXPECT_EQ(ImageLook(d), Look(d));
        // ImageLook paints the image, which keeps a new picture; the total must never pass the
        // budget, even with the eight extra.
        ASSERT_LE(TKeptPicture::KeptBytes(), TKeptPicture::BudgetBytes);
    }
    // The budget ends nearly full: less than one picture's worth is left unused.
    EXPECT_GT(TKeptPicture::KeptBytes(), TKeptPicture::BudgetBytes - TKeptPicture::MaxBytes);
    // Heap growth stays within the budget plus 8 MiB (8 << 20 bytes), so dropped pictures are
    // really freed.
    EXPECT_LT(testsupport::HeapBytes() - heap, TKeptPicture::BudgetBytes + (std::int64_t(8) << 20));

    // Counts the instrument's own paints while its image is grabbed: zero means the image drew
    // from its kept picture.
    const auto instrumentPaints = [](TOVElement* e) {
        PaintCounter count;
        e->installEventFilter(&count);
        Image(e)->grab();
        return count.paints;
    };
    // The last painted image still holds its picture while the first painted one lost it to make
    // room, so the oldest pictures are dropped first.
    EXPECT_EQ(instrumentPaints(displays.back()), 0) << "painted last: kept";
    EXPECT_GT(instrumentPaints(displays.front()), 0) << "painted first: dropped";

    TOVNumericDisp* large = displays.back();
    const qint64 kept = TKeptPicture::KeptBytes();
    // 513 × 512 × 4 = 1,050,624 bytes exceeds MaxBytes by 2,048, so the grown image may no longer
    // keep a picture.
    large->SetWidth(Side + 1);
    TOVElement::ElementChanged(large);
    EXPECT_EQ(ImageLook(large), Look(large));
    EXPECT_EQ(TKeptPicture::KeptBytes(), kept - TKeptPicture::MaxBytes) << "its picture given back";
    EXPECT_GT(instrumentPaints(large), 0) << "drawn at every paint";
    // Painting it again does not take any picture back.
    EXPECT_EQ(TKeptPicture::KeptBytes(), kept - TKeptPicture::MaxBytes);

    PressModeTab(miRun);
    // Entering run mode must give back every kept picture of edit mode.
    EXPECT_EQ(TKeptPicture::KeptBytes(), 0) << "run mode keeps no pictures of edit mode";
}

// A kept picture is drawn anew whenever its instrument's look changes on its page: the edit view
// shows the instrument as it looks now, not as it looked when first painted.
TEST_F(EditModeTest, AKeptPictureFollowsEveryChangeOfItsInstrumentsLook) {
    TOVNumericDisp* d = Display("before", 40, 40);
    // The page rows are addressed by index: 2 the name, 7 the size pair (Edit(0) its width), 13
    // and 14 the two colours, 15 the frame width.
    TEEListing* page = Page(TElementRecord::NumericDisp);
    const auto inView = [&] { return Look(Panel(), d->geometry()); };
    struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"name shown", [&] { Check(RowAs<TEEEZeichenUAuswahl>(page, 2)->CheckBox()); }},
        {"name", [&] { Enter(RowAs<TEEEZeichenUAuswahl>(page, 2)->Edit(), "after"); }},
        {"background colour", [&] { Enter(RowAs<TEEEFarbe>(page, 13)->Edit(), "$000000FF"); }},
        {"frame colour", [&] { Enter(RowAs<TEEEFarbe>(page, 14)->Edit(), "$0000FF00"); }},
        {"frame width", [&] { Enter(RowAs<TEEEIntFeld>(page, 15)->Edit(), "12"); }},
        {"width", [&] { Enter(RowAs<TEEEIntPaar>(page, 7)->Edit(0), "260"); }},
    };
    // Selecting the instrument shows its page, so each change below goes through the property
    // page.
    ClickImage(d);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = inView();
        // Before each change the view must match the instrument, so a later mismatch can only come
        // from that change.
        ASSERT_EQ(before, Look(d));
        // Checks that a picture is kept, so the case tests redrawing a kept picture rather than an
        // image drawn at every paint.
        ASSERT_GT(TKeptPicture::KeptBytes(), 0) << "the image keeps its picture";
        c.change();
        // Guards the case itself: a change that alters nothing could not show a stale picture.
        EXPECT_NE(Look(d), before) << "the instrument looks otherwise";
        EXPECT_EQ(inView(), Look(d));
    }
}

TEST_F(EditModeTest, DragMovesOnlyBeyondFourPixels) {
    struct {
        int dx, dy;
        bool moves;
    } cases[] = {{4, 4, false}, {-4, 3, false}, {5, 0, true}, {0, -5, true}, {-6, 8, true}};
    TOVNumericDisp* d = Display("d", 100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        // Each case starts from the same place with the page hidden, so the page check below sees
        // only what this press did.
        d->move(100, 100);
        TOVElement::ElementChanged(d);
        TPropertyEditor::HidePanel();
        Press(d, {10, 10});
        MoveTo(d, {10 + c.dx, 10 + c.dy});
        Release(d, {10 + c.dx, 10 + c.dy});
        EXPECT_EQ(d->pos(), c.moves ? QPoint(100 + c.dx, 100 + c.dy) : QPoint(100, 100));
        EXPECT_EQ(Image(d)->pos(), d->pos());
        // A press without a drag counts as a click and shows the page; a real drag does not.
        EXPECT_EQ(TPropertyEditor::PanelVisible(), !c.moves) << "a click shows the page";
        EXPECT_EQ(SelectionFrame(Image(d))->geometry(), d->geometry().adjusted(-3, -3, 3, 3));
    }
}

TEST_F(EditModeTest, CtrlDragSnapsToMultiplesOfTenAlsoBelowZero) {
    struct {
        QPoint from, by, to;
    } cases[] = {
        {{33, 47}, {12, -9}, {40, 30}}, {{3, 3}, {-8, -8}, {-10, -10}}, {{20, 20}, {-15, 6}, {0, 20}}};
    TOVNumericDisp* d = Display("d", 0, 0);
    for (const auto& c : cases) {
        d->move(c.from);
        TOVElement::ElementChanged(d);
        Press(d, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
        MoveTo(d, QPoint(10, 10) + c.by, Qt::ControlModifier);
        Release(d, QPoint(10, 10) + c.by, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(d->pos(), c.to) << c.from.x() << "," << c.from.y();
    }
}

TEST_F(EditModeTest, ArrowKeysMoveEverySelectedInstrumentToItsNextMultipleOfTen) {
    // From 30, 35, 0 and -5, Right goes to the next multiple of 10 strictly above (40, 40, 10, 0)
    // and Left to the next strictly below (20, 30, -10, -10); Down and Up do the same on y.
    const int starts[] = {30, 35, 0, -5};
    struct {
        int key;
        int expected[4];
        bool horizontal;
    } cases[] = {
        {Qt::Key_Right, {40, 40, 10, 0}, true},
        {Qt::Key_Left, {20, 30, 0, -10}, true},
        {Qt::Key_Down, {40, 40, 10, 0}, false},
        {Qt::Key_Up, {20, 30, 0, -10}, false},
    };
    std::vector<TOVNumericDisp*> displays;
    for (int i = 0; i < 4; ++i)
        displays.push_back(Display("d", 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The selection is rebuilt for each key, so all four instruments move together.
        ClearSelection();
        for (int i = 0; i < 4; ++i) {
            // Far apart on the other axis, so that every image can be clicked.
            displays[i]->move(c.horizontal ? QPoint(starts[i], 50 * i + 20)
                                           : QPoint(220 * i + 20, starts[i]));
            TOVElement::ElementChanged(displays[i]);
            SelectElement(displays[i]);
        }
        Key(c.key);
        for (int i = 0; i < 4; ++i) {
            const QPoint p = displays[i]->pos();
            EXPECT_EQ(c.horizontal ? p.x() : p.y(), c.expected[i]) << "instrument " << i;
            EXPECT_EQ(SelectionFrame(Image(displays[i]))->geometry(),
                      displays[i]->geometry().adjusted(-3, -3, 3, 3));
        }
    }
    ClickImage(displays[0]);
    Key(Qt::Key_Right);
    // Row 6 of the page is the position pair, and its first field is x.
    auto* position = dynamic_cast<TEEEIntPaar*>(Page(TElementRecord::NumericDisp)->Rows().at(6));
    EXPECT_EQ(position->Edit(0)->text(), QString::number(displays[0]->x())) << "the page shows where it went";
}

TEST_F(EditModeTest, StackingOrderSurvivesSavingAndLoading) {
    QTemporaryDir dir;
    TOVNumericDisp* a = Display("A", 20, 20);
    Display("B", 40, 30);
    TOVNumericDisp* c = Display("C", 60, 40);
    // Created in the order A, B, C; sending C to the back gives C, A, B, then bringing A to the
    // front gives C, B, A.
    ChooseFromImageMenu(c, &TEditPopup::ToBack);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"C", "A", "B"}));
    ChooseFromImageMenu(a, &TEditPopup::ToFront);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(StackedNames(), ListedNames());
    // Raising an instrument must not lift it above the edit panel, which must remain the last
    // child of its parent.
    EXPECT_EQ(Panel()->parentWidget()->children().back(), Panel()) << "the edit panel stays on top";

    TFileLoad::ProjectFile = dir.filePath("stack.visu").toStdString();
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    bool ok = false;
    TFileLoad::SaveProject(ok);
    ASSERT_TRUE(ok);
    // New must leave an empty sheet, so the loaded order comes only from the saved file.
    TFileHandling::New();
    ASSERT_TRUE(ListedNames().empty());
    TFileLoad::ProjectFile = dir.filePath("stack.visu").toStdString();
    TFileLoad::LoadProject(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(StackedNames(), ListedNames());
}

TEST_F(EditModeTest, DeleteFreesTheSelectedInstrumentsAndClosesThePage) {
    // A QPointer becomes null once its object is destroyed, so these show which instruments were
    // freed.
    QPointer<TOVElement> a = Display("a", 20, 20);
    QPointer<TOVElement> b = Display("b", 20, 100);
    QPointer<TOVElement> c = Display("c", 20, 180);
    QPointer<TOVElement> d = Display("d", 300, 20);
    // Delete with nothing selected must leave all four instruments.
    Key(Qt::Key_Delete);
    EXPECT_TRUE(a && b && c && d) << "nothing selected";

    ClickImage(a);
    ASSERT_TRUE(TPropertyEditor::PanelVisible());
    Key(Qt::Key_Delete);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
    EXPECT_EQ(SelectionCount(), 0);

    ClickImage(b);
    ClickImage(c, Qt::ControlModifier);
    Click(MainForm->ButtonDelete);
    EXPECT_TRUE(b.isNull() && c.isNull());
    ASSERT_FALSE(d.isNull());

    ChooseFromImageMenu(d, &TEditPopup::Delete);
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(ListedNames().empty());
    // The panel must hold no image for a freed instrument.
    EXPECT_TRUE(Panel()->Images.empty());
}

// Counts the save command instead of running it, so a test can tell whether a key reached it.
class CountingCommands : public TProjectCommandHooks {
public:
    void Save() override { ++saves; }
    int saves = 0;
};

// A key typed where the keys go now, as the user types it.
void TypeKey(int key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    // Uses the widget that now has focus, falling back to the main window when none does, so the
    // key goes where a user's would.
    QTest::keyClick(focus ? focus : MainForm, Qt::Key(key), modifiers);
}

// Whether Ctrl+S typed where the keys go saves the project once.
bool CtrlSSaves() {
    CountingCommands commands;
    InstallProjectCommandHooks(&commands);
    TypeKey(Qt::Key_S, Qt::ControlModifier);
    // The hook is removed before the local counter goes out of scope, so no hook is left pointing
    // at it.
    InstallProjectCommandHooks(nullptr);
    // True only for exactly one save: none or two both fail.
    return commands.saves == 1;
}

TEST_F(EditModeTest, CtrlSSavesOnlyWhileNothingIsSelected) {
    CountingCommands commands;
    InstallProjectCommandHooks(&commands);
    TOVNumericDisp* d = Display("d", 20, 20);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(commands.saves, 1);
    ClickImage(d);
    // With an instrument selected, Ctrl+S neither saves nor moves the instrument.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(commands.saves, 1) << "the selection takes every key";
    EXPECT_EQ(d->pos(), QPoint(20, 20));
}

TEST_F(EditModeTest, EditPanelShowsTheSheetColourUnderA20PixelGrid) {
    CurrentSheet->Background().SetColor(0x123456);
    const QImage shot = Panel()->grab().toImage();
    struct {
        int x, y;
        TColor color;
    } cases[] = {{10, 10, 0x123456}, {19, 30, 0x123456},  {20, 10, 0xC0C0C0},
                 {40, 77, 0xC0C0C0}, {100, 10, 0x808080}, {200, 33, 0x808080},
                 {10, 20, 0xC0C0C0}, {33, 100, 0x808080}, {21, 21, 0x123456}};
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::PixelAt(shot, c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST_F(EditModeTest, NothingPointsAtAFreedInstrument) {
    TOVNumericDisp* a = Display("a", 20, 20);
    // The right click points the popup at a's image, so deleting a must clear that reference too.
    Press(a, {5, 5}, Qt::RightButton);
    Release(a, {5, 5}, Qt::RightButton);
    EditMode->Popup.ImageMenu->hide();
    ClickImage(a);
    auto* name = dynamic_cast<TEEEZeichenUAuswahl*>(Page(TElementRecord::NumericDisp)->Rows().at(2));
    // The typed "x" stays in the name field as an edit not yet stored, still aimed at a.
    QTest::keyClicks(name->Edit(), "x");

    delete a;
    // After a is deleted, the popup, the selection and the page all drop it.
    EXPECT_EQ(PopupImage(), nullptr);
    EXPECT_EQ(SelectionCount(), 0);
    EXPECT_EQ(TPropertyEditor::CurrentElement(), nullptr);
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
    // These calls run with no instrument behind them and must not reach the freed one.
    EditMode->Popup.ToFront->trigger();
    EditMode->Popup.Copy->trigger();
    TPropertyEditor::RefreshAll();
    TPropertyEditor::CommitPendingEdit();

    QPointer<TOVNumericDisp> b = Display("b", 20, 20);
    ClickImage(b);
    // Leaves a pending edit aimed at b while New frees b.
    QTest::keyClicks(name->Edit(), "y");
    TFileHandling::New();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(TPropertyEditor::CurrentElement(), nullptr);
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
}

TEST_F(EditModeTest, SavingStoresTheFieldBeingEditedFirst) {
    QTemporaryDir dir;
    TFileLoad::ProjectFile = dir.filePath("pending.visu").toStdString();
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    TOVNumericDisp* d = Display("Tank", 20, 20);
    ClickImage(d);
    auto* name = dynamic_cast<TEEEZeichenUAuswahl*>(Page(TElementRecord::NumericDisp)->Rows().at(2));
    // The "1" typed after "Tank" is still only in the field when the save starts.
    QTest::keyClicks(name->Edit(), "1");
    TFileHandling::Save();
    QFile file(dir.filePath("pending.visu"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the name with the pending "1", so the field was stored before writing.
    EXPECT_TRUE(file.readAll().contains("denom \"Tank1\""));
}

// Answers the open dialog with a fixed file (empty: cancel) and cancels every save dialog.
class FixedChooser : public TFileChooser {
public:
    // An empty openAnswer cancels the open dialog.
    std::string ChooseOpen(const std::string&, const std::string&) override { return openAnswer; }
    std::string ChooseSave(const std::string&, const std::string&) override { return {}; }
    std::string openAnswer;
};

TEST_F(EditModeTest, ProjectCommandsStoreTheFieldBeingEditedFirst) {
    FixedChooser chooser;
    InstallFileChooser(&chooser);
    // Open is cancelled through the empty openAnswer and Save As by ChooseSave, yet each must
    // store the pending field first.
    const std::pair<const char*, void (*)()> commands[] = {{"open", &TFileHandling::Open},
                                                           {"save as", &TFileHandling::SaveAs}};
    for (const auto& [label, command] : commands) {
        TOVNumericDisp* d = Display("Tank", 20, 20);
        ClickImage(d);
        auto* name = dynamic_cast<TEEEZeichenUAuswahl*>(Page(TElementRecord::NumericDisp)->Rows().at(2));
        QTest::keyClicks(name->Edit(), "2");
        command();
        EXPECT_EQ(d->GetName(), "Tank2") << label;
        // Each round deletes its instrument, so the next round starts with one alone.
        delete d;
    }
    InstallFileChooser(nullptr);
}

TEST_F(EditModeTest, OpeningAProjectLeavesNothingPointingAtTheOldInstruments) {
    QTemporaryDir dir;
    TFileLoad::ProjectFile = dir.filePath("other.visu").toStdString();
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    // Writes a project with nothing in it to open below; it is saved before the old instrument is
    // created.
    TFileHandling::Save();
    FixedChooser chooser;
    chooser.openAnswer = TFileLoad::ProjectFile;
    InstallFileChooser(&chooser);

    QPointer<TOVNumericDisp> d = Display("old", 20, 20);
    ClickImage(d);
    Press(d, {5, 5}, Qt::RightButton);
    Release(d, {5, 5}, Qt::RightButton);
    EditMode->Popup.ImageMenu->hide();
    // Opening replaces the sheet's instruments, so d must be freed and every reference to it
    // cleared.
    TFileHandling::Open();
    InstallFileChooser(nullptr);

    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(PopupImage(), nullptr);
    EXPECT_EQ(SelectionCount(), 0);
    EXPECT_EQ(TPropertyEditor::CurrentElement(), nullptr);
    EditMode->Popup.ToFront->trigger();
    EditMode->Popup.Copy->trigger();
    TPropertyEditor::RefreshAll();
    TPropertyEditor::CommitPendingEdit();
}

// What the window shows at a point of the edit panel: the pixels last painted, not a fresh
// rendering.
TColor ShownOnPanel(QPoint at) {
    // Maps the panel point into window coordinates; grabWindow returns what the window last put on
    // screen, not a new paint.
    const QPoint inWindow = TEditPanel::Of(CurrentSheet)->mapTo(MainForm, at);
    const QImage shot = MainForm->screen()->grabWindow(MainForm->winId()).toImage();
    return testsupport::PixelAt(shot, inWindow.x(), inWindow.y());
}

TEST_F(EditModeTest, ABackgroundChangeShowsOnTheEditPanelAtOnce) {
    QTemporaryDir dir;
    QImage picture(300, 200, QImage::Format_RGB32);
    // The fill QColor(0x11, 0x22, 0x33) is expected back as TColor 0x332211, the channel bytes in
    // reverse order.
    picture.fill(QColor(0x11, 0x22, 0x33));
    const QString file = dir.filePath("wand.png");
    ASSERT_TRUE(picture.save(file));
    // Opens the sheet background page, whose listing holds the colour row (2) and the picture row
    // (6).
    Click(MainForm->ButtonHintergrund);
    TEEListing* page = SheetBackgroundPage.Listing;
    struct {
        const char* name;
        std::size_t row;
        QString typed;
        TColor shown;
    } cases[] = {{"colour", 2, "$00336699", 0x336699}, {"picture", 6, file, 0x332211}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts only once the panel shows one of two accepted values at (10, 10), so it
        // begins from a settled paint.
        ASSERT_TRUE(testsupport::WaitFor([] {
            return ShownOnPanel({10, 10}) == TColor(0xE9DCD1) || ShownOnPanel({10, 10}) == TColor(0x336699);
        }));
        QLineEdit* edit = page->Rows().at(c.row)->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        Enter(edit, c.typed);
        // Polls the window as last painted until the new background shows, with 1000 passed to
        // WaitFor as its limit.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                return ShownOnPanel({10, 10}) == c.shown;
            },
            1000))
            << std::hex << ShownOnPanel({10, 10});
    }
}

// What the window shows: the pixels last painted, not a fresh rendering.
QImage WindowShot() {
    // Converting to RGB32 lets pixel comparisons ignore any alpha the grab carries.
    return MainForm->screen()->grabWindow(MainForm->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Sets one key of the instrument as a project file does.
void LoadKey(TOVElement* e, const std::string& key, const std::string& value) {
    // Entries load into TFileLoad::CurrentObject, so it points at e only while the key is loaded.
    TFileLoad::CurrentObject = e;
    for (const auto& entry : e->Section->Entries)
        if (entry->Key == key) entry->Load(key + " " + value);
    TFileLoad::CurrentObject = nullptr;
}

// Whether the window shows the instrument as the page does, over the sheet as it shows without
// the instrument: where the instrument's picture is clear, the sheet; where it is opaque, the
// picture. The clear pixels are counted.
bool ShowsOverSheet(TOVElement* e, const QImage& sheet, int& clear) {
    QImage picture(e->size(), QImage::Format_ARGB32_Premultiplied);
    // A transparent start leaves every pixel the instrument does not paint at alpha 0.
    picture.fill(Qt::transparent);
    PaintWidgetInto(e, picture);
    const QImage shown = WindowShot();
    // The instrument's origin in window coordinates, matching the window shot.
    const QPoint at = e->mapTo(MainForm, QPoint(0, 0));
    // Reset on each call, since WaitFor repeats the check until it holds.
    clear = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const QRgb w = shown.pixel(at.x() + x, at.y() + y) & RGB_MASK;
            // A fully clear pixel must show the sheet shot, not an earlier background, text or
            // grid.
            if (qAlpha(p) == 0) {
                ++clear;
                if (w != (sheet.pixel(at.x() + x, at.y() + y) & RGB_MASK)) return false;
            } else if (qAlpha(p) == 255 && w != (p & RGB_MASK)) {
                return false;
            }
        }
    return true;
}

// Every instrument with a background colour that may be none: the window shows the sheet through
// it, as the page does, in run mode and edit mode, and after its value changed; neither its own
// earlier background, nor its earlier text, nor the edit grid stays behind.
TEST_F(EditModeTest, AnInstrumentWithoutBackgroundShowsTheSheetUnderItInTheWindow) {
    // The background key, and keys that show captions (with the value, where the kind can), so
    // that the background shows around them.
    using Keys = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* what;
        std::function<TOVElement*()> make;
        const char* background;
        Keys captions;
    } kinds[] = {
        {"numeric display", [] { return Create<TOVNumericDisp>(20, 20); }, "bckGndColor", {}},
        {"remote label", [] { return Create<TOVRemoteLabel>(20, 20); }, "bckGndColor", {}},
        {"analog gauge",
         [] { return Create<TOVAnalogDisp>(20, 20); },
         "bckGndColor",
         {{"showName", "true"}, {"showNumeric", "true"}}},
        {"bar graph", [] { return Create<TOVBargraph>(20, 20); }, "bckGndColor", {{"showName", "true"}}},
        {"LED row",
         [] { return Create<TOVMultiLED>(20, 20); },
         "backGndColor",
         {{"showDenom", "true"}, {"showValue", "true"}}},
        {"numeric entry", [] { return Create<TOVNumericOut>(20, 20); }, "bckGndColor", {}},
        {"text sender", [] { return Create<TOVStringSend>(20, 20); }, "bckGndColor", {{"showName", "true"}}},
        {"switch bar", [] { return Create<TOVSwitch>(20, 20); }, "bckGndColor", {{"showDenom", "true"}}},
        {"time chart", [] { return Create<TOVTimeChart>(20, 20); }, "bckGndColor", {}},
        {"XY chart", [] { return Create<TOVXYChart>(20, 20); }, "bckGndColor", {}},
    };
    // The sheet as each mode shows it where the instruments will lie, painted now.
    const auto sheetShot = [] {
        MainForm->repaint();
        return WindowShot();
    };
    const QImage editSheet = sheetShot();
    PressModeTab(miRun);
    const QImage runSheet = sheetShot();
    PressModeTab(miEdit);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        TOVElement* e = kind.make();
        ASSERT_NE(e, nullptr);
        // A name gives the caption keys some text to draw over the background.
        e->SetName("Tank 1");
        for (const auto& [key, value] : kind.captions)
            LoadKey(e, key, value);
        int clear = 0;
        const auto shows = [&](const QImage& sheet) {
            return testsupport::WaitFor([&] { return ShowsOverSheet(e, sheet, clear); });
        };
        PressModeTab(miRun);
        // With its own background, some pixels may or may not be clear, so clear is not checked
        // here.
        ASSERT_TRUE(shows(runSheet)) << "with its own background";

        // Loads the background key with the value that, per the checks that follow, leaves the
        // instrument without background; from then on some pixels must be clear.
        LoadKey(e, kind.background, "$1FFFFFFF");
        EXPECT_TRUE(shows(runSheet)) << "its background gone";
        EXPECT_GT(clear, 0);
        // A new value is drawn in run mode; its old text must not stay in the window.
        e->SetValue(1234.5);
        e->UpdateDisplay();
        EXPECT_TRUE(shows(runSheet)) << "its value changed";
        PressModeTab(miEdit);
        EXPECT_TRUE(shows(editSheet)) << "in edit mode";
        PressModeTab(miRun);
        EXPECT_TRUE(shows(runSheet)) << "back in run mode";
        PressModeTab(miEdit);
        // Freed before the next kind, so the instruments never overlap.
        delete e;
    }
}

// Answers the open dialog as a user does: with a key into the dialog's window, then the file.
class KeyedChooser : public TFileChooser {
public:
    // Counts each call and sends Return into a widget of its own, as a user confirming a dialog
    // would, before giving the answer.
    std::string ChooseOpen(const std::string&, const std::string&) override {
        ++opens;
        QLineEdit dialog;
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);
        return answer;
    }
    std::string ChooseSave(const std::string&, const std::string&) override { return {}; }
    std::string answer;
    int opens = 0;
};

TEST_F(EditModeTest, CtrlOOpensTheOpenDialogOnce) {
    QTemporaryDir dir;
    TFileLoad::ProjectFile = dir.filePath("eins.visu").toStdString();
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    // Saves first, so the file the chooser answers with exists.
    TFileHandling::Save();
    KeyedChooser chooser;
    chooser.answer = TFileLoad::ProjectFile;
    InstallFileChooser(&chooser);
    CurrentSheet->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    InstallFileChooser(nullptr);
    // The open dialog must come up exactly once for one Ctrl+O; a second call would make this 2.
    EXPECT_EQ(chooser.opens, 1);
}

// Keys typed after a tab click or an open reach the sheet: Ctrl+S saves, Delete deletes.
TEST_F(EditModeTest, TheSheetHasTheKeysAfterATabClickAndAfterAnOpen) {
    QTemporaryDir dir;
    const std::string project = dir.filePath("zwei.visu").toStdString();
    // With two tabs, Tab(1 - Selected()) is always the other tab: selected 0 clicks 1, selected 1
    // clicks 0.
    SheetTabs->AddTab();
    TFileLoad::ProjectFile = project;
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    TFileHandling::Save();
    FixedChooser chooser;
    chooser.openAnswer = project;
    InstallFileChooser(&chooser);
    CountingCommands commands;
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"tab click", [] { QTest::mouseClick(SheetTabs->Tab(1 - SheetTabs->Selected()), Qt::LeftButton); }},
        {"open", [] { TFileHandling::Open(); }},
        {"command line", [&] { TCmdArgs::Proceed({project}); }},
        {"new", [] { TFileHandling::New(); }},
    };
    for (const auto& [label, action] : actions) {
        SCOPED_TRACE(label);
        // The focus starts on the sheet, so the check below sees only where this action left it.
        CurrentSheet->setFocus();
        action();
        // Installed after the action, so only the Ctrl+S below is counted against the snapshot
        // taken next.
        InstallProjectCommandHooks(&commands);
        const int saves = commands.saves;
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // After a tab click, CurrentSheet is the newly shown sheet; the object name of the widget
        // that has the keys is printed on failure.
        EXPECT_EQ(focus, CurrentSheet) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(commands.saves, saves + 1);
        InstallProjectCommandHooks(nullptr);
    }
    InstallFileChooser(nullptr);
}

// However the keys were left (a project opened from the command line while the window was not
// active, as at start) and whatever of the ribbon is clicked then, the shown sheet has the keys:
// the arrows move the selected instrument, Delete deletes it, Ctrl+S saves.
TEST_F(EditModeTest, TheSheetKeepsTheKeysAfterAClickOnTheRibbon) {
    QTemporaryDir dir;
    const std::string project = dir.filePath("drei.visu").toStdString();
    // A minimal project file, a header line and a name with CRLF endings, loaded from the command
    // line in each case.
    std::ofstream(project, std::ios::binary) << "OVSHEET\r\nname \"Halle\"\r\n";
    const struct {
        const char* what;
        std::function<void()> click;
        bool editMode;
    } clicks[] = {
        {"the Bearbeiten tab", [] { PressModeTab(miEdit); }, true},
        {"an empty ribbon area",
         [] {
             QWidget* page = MainForm->MenueBar->currentWidget();
             // Clicks 10 pixels in from the bottom-right corner of the current ribbon page, where
             // no control is expected.
             QTest::mouseClick(page, Qt::LeftButton, {}, {page->width() - 10, page->height() - 10});
         },
         true},
        {"the Entfernen button", [] { Click(MainForm->ButtonDelete); }, true},
        {"the Kompilierstatus box in run mode",
         [] {
             PressModeTab(miRun);
             Check(MainForm->CheckBoxCompileState);
             // Two checks toggle the box back, so only the click itself is tested.
             Check(MainForm->CheckBoxCompileState);
         },
         false},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        {
            // Another window is active while the project loads, as at start; it is destroyed when
            // this block ends.
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
            TCmdArgs::Proceed({project});
            // The progress of the load holds its full bar a moment.
            ASSERT_TRUE(testsupport::WaitFor([] { return !EmbeddedModalFormManager->isVisible(); }));
        }
        MainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        c.click();
        // Arrow and Delete are tried only where the click leaves edit mode on; the run-mode case
        // tests Ctrl+S alone.
        if (c.editMode) {
            TOVNumericDisp* d = Display("d", 20, 20);
            SelectElement(d);
            TypeKey(Qt::Key_Right);
            // Right moves x from 20 to the next multiple of 10 above it, 30.
            EXPECT_EQ(d->pos(), QPoint(30, 20));
            const QPointer<TOVNumericDisp> deleted(d);
            TypeKey(Qt::Key_Delete);
            EXPECT_TRUE(deleted.isNull());
        }
        EXPECT_TRUE(CtrlSSaves());
        // Back to edit mode, so every case starts there.
        PressModeTab(miEdit);
    }
}

// Closing the property panel leaves the keys with the shown sheet, also when a field of the page
// had them: not with the next control along the window (a push button on the sheet, where Space
// would press it), nor with none. Delete then deletes what is selected and Ctrl+S saves.
TEST_F(EditModeTest, TheSheetHasTheKeysOnceThePropertyPanelCloses) {
    // Puts the keys into the page's name field, so the close must take them from a field of the
    // page.
    const auto fieldTakesTheKeys = [] {
        QLineEdit* name = RowAs<TEEEZeichenUAuswahl>(Page(TElementRecord::NumericDisp), 2)->Edit();
        name->setFocus();
        ASSERT_TRUE(name->hasFocus());
    };
    const struct {
        const char* what;
        std::function<void()> close;
    } closes[] = {
        {"Delete", [&] { TypeKey(Qt::Key_Delete); }},
        {"the Entfernen button, a field of the page holding the keys",
         [&] {
             fieldTakesTheKeys();
             Click(MainForm->ButtonDelete);
         }},
        {"the Kanalliste button, a field of the page holding the keys",
         [&] {
             fieldTakesTheKeys();
             Click(MainForm->ButtonKanalliste);
         }},
    };
    // A push button on the sheet: if the keys passed to it, the Space below would press it and
    // raise pressed.
    TOVButton* button = Create<TOVButton>(300, 200);
    int pressed = 0;
    QObject::connect(&button->Button(), &QPushButton::clicked, [&] { ++pressed; });
    for (const auto& c : closes) {
        SCOPED_TRACE(c.what);
        const QPointer<TOVNumericDisp> d = Display("d", 20, 20);
        ClickImage(d);
        ASSERT_TRUE(TPropertyEditor::PanelVisible());
        // Each way must close the property panel and leave the keys with the shown sheet.
        c.close();
        ASSERT_FALSE(TPropertyEditor::PanelVisible());
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, CurrentSheet) << (focus ? focus->metaObject()->className() : "none");
        TypeKey(Qt::Key_Space);
        EXPECT_EQ(pressed, 0);
        TypeKey(Qt::Key_Delete);
        EXPECT_TRUE(d.isNull());
        EXPECT_TRUE(CtrlSSaves());
    }
    // The channel list button opened the channel table, which the test closes here.
    ChannelTable->Hide();
}

TEST_F(EditModeTest, TheTabRenameFieldTakesKeysWhileAnInstrumentIsSelected) {
    TOVNumericDisp* d = Display("d", 20, 20);
    ClickImage(d);
    ASSERT_EQ(SelectionCount(), 1);
    QTest::mouseClick(SheetTabs->Tab(0), Qt::RightButton);
    // Action 6 of the tab menu opens the rename field for tab 0.
    SheetTabs->Menu()->actions().at(6)->trigger();
    SheetTabs->Menu()->hide();
    QLineEdit* edit = SheetTabs->RenameEdit();
    ASSERT_TRUE(edit->isVisible());
    // Ctrl+A selects the whole caption, then "Pumpenx" replaces it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Pumpenx");
    QTest::keyClick(edit, Qt::Key_Left);
    // Left puts the cursor before the "x" and Delete removes it, leaving "Pumpen"; the key must
    // stay in the field and not delete the selected instrument.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Pumpen");
    EXPECT_EQ(QApplication::focusWidget(), CurrentSheet) << "the sheet has the keys again";
    EXPECT_EQ(Instruments(CurrentSheet).size(), 1u) << "Delete in the field deletes no instrument";
    // The instrument keeps its place: no key of the field reached the selection.
    EXPECT_EQ(d->pos(), QPoint(20, 20));
}

} // namespace
