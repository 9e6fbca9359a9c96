/*
 * Tests TSheet through TFileLoad's OVSHEET sections, its per-sheet element lists with their static
 * lookups, deletion of elements, sizing of a sheet's client, and the edit-mode steps. Instruments
 * are plain QWidgets cast to TOVElement*; AddInstrument registers one on a sheet and removes it
 * again when the widget is destroyed, so deletion keeps the lists current. The TSheet hooks
 * IsAttachedElement, FreeElement and EditHooks are set to lambdas that record what the sheets call
 * and in what order. Loading follows ReadFile then LoadSections, and saving follows OpenWrite,
 * then SaveSet with CurrentObject set to each sheet, then CloseWrite.
 */
#include "persistence/uLineFile.h"
#include "tests/workspace/SheetTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using testsupport::PixelAt;
using testsupport::Shot;

namespace {

using SheetTest = SheetFixture;

// Instruments are plain widgets here: the sheets only keep and hand over their addresses.
TOVElement* AsElement(QWidget* w) {
    // Only the pointer type changes; the tests cast back to QWidget* to read names or to delete.
    return reinterpret_cast<TOVElement*>(w);
}

// A widget that, like an instrument, leaves its sheet's list when it is destroyed.
QWidget* AddInstrument(TSheet* sheet, QWidget* parent) {
    auto* w = new QWidget(parent);
    sheet->AddElement(AsElement(w));
    // The sheet is the connection's context, so the removal only runs while that sheet exists.
    QObject::connect(w, &QObject::destroyed, sheet, [sheet, w] { sheet->RemoveElement(AsElement(w)); });
    return w;
}

std::string ReadText(const QString& path) {
    QFile file(path);
    // A marker text in place of the content makes a failed read show up in the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>";
}

void WriteText(const QString& path, const std::string& text) {
    QFile file(path);
    // An ASSERT failing here only returns from this helper, so the caller goes on without the file
    // written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

void SavePicture(const QString& path) {
    // A 40 x 30 picture, so that the 300 x 200 size checked after loading can only come from
    // picWidth and picHeight.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(path));
}

TEST_F(SheetTest, ThreeSheetSectionsLoadIntoAFreshStartAndSaveBack) {
    QTemporaryDir dir;
    SavePicture(dir.filePath("pic.png"));
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    TFileLoad::ProjectFile = dir.filePath("plant.visu").toStdString();
    WriteText(QString::fromStdString(TFileLoad::ProjectFile), "OVSHEET\r\n"
                                                              "name \"Anlage\"\r\n"
                                                              "picFile \"pic.png\"\r\n"
                                                              "picMode stretch\r\n"
                                                              "picWidth 300\r\n"
                                                              "picHeight 200\r\n"
                                                              "bckColor $00112233\r\n"
                                                              "OVSHEET\r\n"
                                                              "name \"Pumpen\"\r\n"
                                                              "name \"Zwei \"Pumpen\"\"\r\n"
                                                              "bckColor $00445566\r\n"
                                                              "OVSHEET\r\n"
                                                              "name \"Kessel\"\r\n"
                                                              "picMode ORIG\r\n"
                                                              "picMode sideways\r\n"
                                                              "picWidth 0\r\n"
                                                              "picHeight 9001\r\n"
                                                              "bckColor $00778899\r\n");
    bool ok = false;
    // ReadFile must succeed before LoadSections hands the sections to the sheets.
    TFileLoad::ReadFile(ok);
    ASSERT_TRUE(ok);
    TFileLoad::LoadSections();

    ASSERT_EQ(SheetList.Count(), 3);
    // The first section filled the start sheet instead of adding a sheet, which the 600 x 300
    // geometry of sheet 0 confirms.
    EXPECT_FALSE(FirstLoadSheetPending);
    EXPECT_EQ(SheetList[0]->geometry(), QRect(0, 0, 600, 300)) << "the start sheet was filled";
    EXPECT_EQ(SheetList[2]->geometry(), QRect(0, 0, 600, 300));
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Anlage");
    // The second section's second name line contains quotes and is not taken, so the first name
    // stays.
    EXPECT_EQ(SheetTabs->GetTabCaption(1), "Pumpen") << "a name with a quote is refused";
    EXPECT_EQ(SheetTabs->GetTabCaption(2), "Kessel");
    // The last sheet loaded becomes current, and the tab colour follows its bckColor.
    EXPECT_EQ(CurrentSheet, SheetList[2]);
    EXPECT_EQ(SheetTabs->Selected(), 2);
    EXPECT_TRUE(SheetList[2]->isVisible());
    EXPECT_FALSE(SheetList[0]->isVisible());
    EXPECT_FALSE(SheetList[1]->isVisible());
    EXPECT_EQ(SheetTabs->TabColor(), 0x00778899u);

    const TSheetBckgnd& first = SheetList[0]->Background();
    EXPECT_EQ(first.GetColor(), 0x00112233u);
    EXPECT_EQ(first.GetPicMode(), TSheetBckgnd::pmStretch);
    EXPECT_EQ(first.ScaledPicture().size(), QSize(300, 200));
    const TSheetBckgnd& third = SheetList[2]->Background();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // ORIG is taken and saved back as orig, "sideways" is not, and picWidth 0 and picHeight 9001
    // are not kept, leaving the screen size that the second sheet also gets.
    EXPECT_EQ(third.GetPicMode(), TSheetBckgnd::pmOrig);
    EXPECT_EQ(third.GetPicWidth(), screen.width());
    EXPECT_EQ(third.GetPicHeight(), screen.height());
    EXPECT_EQ(PixelAt(Shot(*SheetList[2]), 10, 10), 0x00778899u);

    // Saved back in tab order, every sheet under its tab's caption.
    TFileLoad::ProjectFile = dir.filePath("saved.visu").toStdString();
    TFileLoad::OpenWrite(ok);
    ASSERT_TRUE(ok);
    TFLSet* section = TFileLoad::FindSection("OVSHEET");
    ASSERT_NE(section, nullptr);
    for (TSheet* sheet : SheetList.Items) {
        TFileLoad::CurrentObject = sheet;
        section->SaveSet();
    }
    ASSERT_TRUE(TFileLoad::CloseWrite());
    const std::string w = std::to_string(screen.width());
    const std::string h = std::to_string(screen.height());
    // The second and third sheets save picFile "" and the screen size; the second keeps picMode
    // fixWidth because its section set no mode.
    EXPECT_EQ(ReadText(dir.filePath("saved.visu")), "OVSHEET\r\nname \"Anlage\"\r\npicFile \"pic.png\"\r\n"
                                                    "picMode stretch\r\npicWidth 300\r\npicHeight 200\r\n"
                                                    "bckColor $00112233\r\n"
                                                    "OVSHEET\r\nname \"Pumpen\"\r\npicFile \"\"\r\n"
                                                    "picMode fixWidth\r\npicWidth " +
                                                        w + "\r\npicHeight " + h +
                                                        "\r\nbckColor $00445566\r\n"
                                                        "OVSHEET\r\nname \"Kessel\"\r\npicFile \"\"\r\n"
                                                        "picMode orig\r\npicWidth " +
                                                        w + "\r\npicHeight " + h +
                                                        "\r\nbckColor $00778899\r\n");
}

TEST_F(SheetTest, SectionsBeyondTheLastPossibleSheetFillNothingAndTheLastSheetStaysShown) {
    // The first call hands out the start sheet; each later call adds one sheet until MaxTabCount
    // is reached.
    EXPECT_EQ(TSheet::NextLoadSheet(), SheetList[0]);
    while (SheetList.Count() < TSheetTabs::MaxTabCount) {
        TSheet* added = TSheet::NextLoadSheet();
        ASSERT_EQ(added, SheetList[SheetList.Count() - 1]);
    }
    SheetTabs->SelectTab(0);

    // Once the list is full, the call returns nullptr and the last sheet becomes current again,
    // although tab 0 was selected.
    EXPECT_EQ(TSheet::NextLoadSheet(), nullptr);
    EXPECT_EQ(SheetList.Count(), TSheetTabs::MaxTabCount);
    EXPECT_EQ(CurrentSheet, SheetList[TSheetTabs::MaxTabCount - 1]) << "further instruments go here";
    EXPECT_TRUE(CurrentSheet->isVisible());
    // At MaxTabCount, adding a tab changes nothing.
    SheetTabs->AddTab();
    EXPECT_EQ(SheetTabs->TabCount(), TSheetTabs::MaxTabCount);
}

TEST_F(SheetTest, DeletingElementsFreesHostsFromTheLastAndLeavesAttachedOnesToThem) {
    QWidget* host = AddInstrument(CurrentSheet, CurrentSheet->Client());
    QPointer<QWidget> attached = AddInstrument(CurrentSheet, host);
    QWidget* button = AddInstrument(CurrentSheet, CurrentSheet->Client());
    SheetTabs->AddTab();
    QPointer<QWidget> elsewhere = AddInstrument(SheetList[1], SheetList[1]->Client());
    // ElementCount counts over all sheets, and IndexOfControl gives the index of the sheet holding
    // an element, or -1 when no sheet holds it.
    EXPECT_EQ(TSheet::ElementCount(), 4);
    EXPECT_EQ(TSheet::IndexOfControl(AsElement(button)), 0);
    EXPECT_EQ(TSheet::IndexOfControl(AsElement(elsewhere)), 1);
    EXPECT_EQ(TSheet::IndexOfControl(AsElement(runSheet.get())), -1);
    EXPECT_EQ(CurrentSheet->Elements().Items,
              (std::vector<TOVElement*>{AsElement(host), AsElement(attached), AsElement(button)}));

    std::vector<TOVElement*> freed;
    TSheet::IsAttachedElement = [&](TOVElement* e) { return e == AsElement(attached); };
    TSheet::FreeElement = [&](TOVElement* e) {
        freed.push_back(e);
        // Deleting the widget fires destroyed, which takes the element out of its sheet's list.
        delete reinterpret_cast<QWidget*>(e);
    };
    TSheet::DeleteElements(CurrentSheet);
    // Elements are freed from the last one back, and the attached one is skipped; as a child
    // widget of host it goes when host is deleted.
    EXPECT_EQ(freed, (std::vector<TOVElement*>{AsElement(button), AsElement(host)}));
    EXPECT_TRUE(attached.isNull()) << "went with its host";
    EXPECT_EQ(CurrentSheet->Elements().Count(), 0);
    EXPECT_EQ(TSheet::ElementCount(), 1);

    // Deleting a sheet through its tab frees its instruments.
    ChooseFromMenu(1, 1);
    EXPECT_TRUE(elsewhere.isNull());
    EXPECT_EQ(TSheet::ElementCount(), 0);
}

TEST_F(SheetTest, WithoutTheInstrumentHooksDirectChildrenAreDeleted) {
    QPointer<QWidget> host = AddInstrument(CurrentSheet, CurrentSheet->Client());
    QPointer<QWidget> attached = AddInstrument(CurrentSheet, host);
    QWidget outside;
    // The widget on the stack is not a child of the client; the list is still emptied.
    CurrentSheet->AddElement(AsElement(&outside));
    TSheet::DeleteElements(CurrentSheet);
    EXPECT_TRUE(host.isNull());
    EXPECT_TRUE(attached.isNull());
    EXPECT_EQ(CurrentSheet->Elements().Count(), 0);
}

// The element list is the stacking order and tells which sheet holds an element, also after
// elements left from its middle, came again or moved to either end.
TEST_F(SheetTest, TheElementListKeepsItsOrderAsElementsComeLeaveAndMove) {
    std::map<std::string, QWidget*> w;
    auto add = [&](const std::string& name) {
        w[name] = AddInstrument(CurrentSheet, CurrentSheet->Client());
        w[name]->setObjectName(QString::fromStdString(name));
    };
    auto leave = [&](const std::string& name) { CurrentSheet->RemoveElement(AsElement(w[name])); };
    for (const char* name : {"a", "b", "c", "d", "e"})
        add(name);
    QWidget stranger;
    // Each step is followed by a check of the listed order, of HoldsElement and of IndexOfControl
    // for every named widget.
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> listed;
    } steps[] = {
        {"one from the middle leaves", [&] { leave("c"); }, {"a", "b", "d", "e"}},
        {"the top one to the back",
         [&] { CurrentSheet->MoveElementToBack(AsElement(w["e"])); },
         {"e", "a", "b", "d"}},
        {"the bottom one to the front",
         [&] { CurrentSheet->MoveElementToFront(AsElement(w["a"])); },
         {"e", "b", "d", "a"}},
        {"the bottom one leaves", [&] { leave("e"); }, {"b", "d", "a"}},
        {"one held already is not added again",
         [&] { CurrentSheet->AddElement(AsElement(w["b"])); },
         {"b", "d", "a"}},
        {"one not held neither leaves nor moves",
         [&] {
             // c left in the first step and e in the fourth, so neither call changes the list.
             leave("c");
             CurrentSheet->RemoveElement(AsElement(&stranger));
             CurrentSheet->MoveElementToFront(AsElement(&stranger));
             CurrentSheet->MoveElementToBack(AsElement(w["e"]));
         },
         {"b", "d", "a"}},
        {"one that left comes again on top",
         [&] { CurrentSheet->AddElement(AsElement(w["c"])); },
         {"b", "d", "a", "c"}},
        {"a new one comes on top", [&] { add("f"); }, {"b", "d", "a", "c", "f"}},
        {"one in the middle is destroyed",
         [&] {
             // Deleting the widget removes it from the list through its destroyed connection;
             // erasing it from the map stops later checks from using the dead pointer.
             delete w["a"];
             w.erase("a");
         },
         {"b", "d", "c", "f"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        std::vector<std::string> listed;
        for (TOVElement* e : CurrentSheet->Elements().Items)
            listed.push_back(reinterpret_cast<QWidget*>(e)->objectName().toStdString());
        EXPECT_EQ(listed, s.listed);
        for (const auto& [name, widget] : w) {
            const bool held = std::find(listed.begin(), listed.end(), name) != listed.end();
            EXPECT_EQ(CurrentSheet->HoldsElement(AsElement(widget)), held) << name;
            // All widgets are on sheet 0, so a held one gives 0.
            EXPECT_EQ(TSheet::IndexOfControl(AsElement(widget)), held ? 0 : -1) << name;
        }
        EXPECT_FALSE(CurrentSheet->HoldsElement(AsElement(&stranger)));
    }
    // Leaves no elements behind for the next test.
    TSheet::DeleteElements(CurrentSheet);
    EXPECT_EQ(TSheet::ElementCount(), 0);
}

// The sheet's client is as large as the shown instruments reach (at least the visible area), so
// the scroll bars reach every one; it follows them as they move, resize, hide, show and go.
TEST_F(SheetTest, TheClientReachesAsFarAsTheShownInstruments) {
    QWidget* client = CurrentSheet->Client();
    auto place = [client](QRect r) {
        auto* w = new QWidget(client);
        w->setGeometry(r);
        w->show();
        return w;
    };
    // Beyond the 600 x 300 sheet, so that the instruments alone decide.
    place({0, 0, 700, 400});
    QWidget* right = place({900, 10, 100, 50});
    QWidget* low = place({10, 900, 50, 100});
    QWidget* alsoLow = nullptr;
    const struct {
        const char* what;
        std::function<void()> step;
        QSize reach;
    } steps[] = {
        {"as placed", [] {}, {1000, 1000}},
        {"moved back and made smaller at once", [&] { right->setGeometry(20, 20, 10, 10); }, {700, 1000}},
        {"hidden", [&] { low->hide(); }, {700, 400}},
        {"shown again", [&] { low->show(); }, {700, 1000}},
        {"moved out", [&] { right->move(1490, 20); }, {1500, 1000}},
        {"a second one as low",
         [&] {
             // It reaches 950 + 50 = 1000, as low as low does, so the height stays when low is
             // deleted.
             alsoLow = place({300, 950, 20, 50});
         },
         {1500, 1000}},
        {"one of the two lowest goes", [&] { delete low; }, {1500, 1000}},
        {"the other grows shorter", [&] { alsoLow->resize(20, 10); }, {1500, 960}},
        {"the farthest goes", [&] { delete right; }, {700, 960}},
        {"the last one beyond the first goes", [&] { delete alsoLow; }, {700, 400}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        // The client's size may follow only after queued events, so the check polls until it
        // matches.
        EXPECT_TRUE(testsupport::WaitFor([&] { return CurrentSheet->ContentSize() == s.reach; }))
            << CurrentSheet->ContentSize().width() << " x " << CurrentSheet->ContentSize().height();
    }
}

TEST_F(SheetTest, ModeSwitchingAndSheetChangesRunTheEditSteps) {
    std::vector<std::string> calls;
    TSheet::EditHooks.SetActive = [&](bool on) { calls.push_back(on ? "on" : "off"); };
    TSheet::EditHooks.RefreshImages = [&](TSheet& s) {
        calls.push_back("refresh " + std::to_string(&s == SheetList[0] ? 0 : 1));
    };
    TSheet::EditHooks.BeforeSheetChange = [&] { calls.push_back("before"); };
    SheetTabs->AddTab();
    SheetList[1]->Background().SetColor(0x00204060);

    Click(Tab(1));
    // A tab click first runs BeforeSheetChange, then refreshes the images of the sheet just shown.
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "refresh 1"}));
    EXPECT_EQ(SheetTabs->TabColor(), 0x00204060u);
    EXPECT_EQ(PixelAt(Shot(*Tab(1)), 60, 3), 0x00204060u);

    calls.clear();
    // Clearing the tab colour first shows that the mode switch sets it again from the current
    // sheet.
    SheetTabs->SetTabColor(0);
    TSheet::LeaveEditMode();
    // Leaving edit mode switches off once and refreshes no images.
    EXPECT_EQ(calls, std::vector<std::string>{"off"});
    EXPECT_FALSE(SheetList[0]->EditModeActive());
    EXPECT_EQ(SheetTabs->TabColor(), 0x00204060u);

    calls.clear();
    SheetTabs->SetTabColor(0);
    runSheet->setFocus();
    TSheet::EnterEditMode();
    // Entering edit mode switches on and refreshes each sheet in list order, then focuses the
    // current sheet.
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "refresh 0", "on", "refresh 1"}));
    EXPECT_TRUE(SheetList[0]->EditModeActive());
    EXPECT_TRUE(SheetList[1]->EditModeActive());
    EXPECT_TRUE(testsupport::WaitFor([] { return CurrentSheet->hasFocus(); }));
    EXPECT_EQ(SheetTabs->TabColor(), 0x00204060u);
}

} // namespace
