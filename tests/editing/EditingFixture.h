#pragma once

#include "editing/uCopyPaste.h"
#include "editing/uEESheetBckgnd.h"
#include "editing/uEditDialogs.h"
#include "editing/uEditMode.h"
#include "editing/uPropertyPages.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVRemoteLabel.h"
#include "persistence/uFileLoader.h"
#include "tests/workspace/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollArea>
#include <deque>
#include <map>

namespace edittest {

// Answers the dialogs from a script; a missing answer is a cancel. Records the folder and
// filter each file dialog was opened with.
class ScriptedDialogs : public TEditDialogs {
public:
    bool ChooseColor(TColor& color) override {
        ++colorDialogs;
        if (colors.empty()) return false;
        color = colors.front();
        colors.pop_front();
        return true;
    }
    bool ChooseFont(TFontData& font) override {
        ++fontDialogs;
        if (fonts.empty()) return false;
        const TFontData chosen = fonts.front();
        fonts.pop_front();
        const TColor keep = font.Color;
        font = chosen;
        font.Color = keep;
        return true;
    }
    std::string ChooseSaveFile(const std::string&, const std::string& folder, const std::string&) override {
        return Answer(folder, {});
    }
    std::string ChooseOpenFile(const std::string&, const std::string& folder,
                               const std::string& filter) override {
        return Answer(folder, filter);
    }

    std::deque<TColor> colors;
    std::deque<TFontData> fonts;
    std::deque<std::string> files;
    int colorDialogs = 0;
    int fontDialogs = 0;
    std::string lastFolder;
    std::string lastFilter;

private:
    std::string Answer(const std::string& folder, const std::string& filter) {
        lastFolder = folder;
        lastFilter = filter;
        if (files.empty()) return {};
        std::string file = files.front();
        files.pop_front();
        return file;
    }
};

// The program as it starts, in edit mode, with scripted dialogs; each test's instruments go at its end.
class EditingTest : public mwtest::MainWindowTest {
protected:
    void SetUp() override {
        // The main window active again, where the keys go: a test before may have left a closed
        // menu active.
        mwtest::MainWindowTest::SetUp();
        InstallEditDialogs(&dialogs);
        QApplication::clipboard()->clear();
    }
    void TearDown() override {
        TPropertyEditor::HidePanel();
        ClearSelection();
        for (TSheet* sheet : SheetList.Items)
            TSheet::DeleteElements(sheet);
        InstallEditDialogs(nullptr);
        TFileLoad::ProjectPath.clear();
        TFileLoad::ProjectFile.clear();
        testsupport::MouseMove(MainForm, {MainForm->width() - 5, MainForm->height() - 5});
        mwtest::MainWindowTest::TearDown();
    }

    template <class T> static T* Create(int left, int top) {
        T* element = T::ElemCreate();
        element->move(left, top);
        TOVElement::ElementChanged(element);
        return element;
    }

    static TEditComp* Image(TOVElement* element) { return dynamic_cast<TEditComp*>(element->EditImage()); }
    // What an element's edit image shows, and what a widget (or a part of it) shows; opaque, so
    // the two compare by their colours alone.
    static QImage ImageLook(TOVElement* element) {
        return Image(element)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QImage Look(QWidget* widget, const QRect& part = QRect(QPoint(0, 0), QSize(-1, -1))) {
        return widget->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pointer actions on an element's edit image, at a point inside it.
    static void Press(TOVElement* e, QPoint at = {5, 5}, Qt::MouseButton b = Qt::LeftButton,
                      Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(Image(e), b, m, at);
    }
    static void MoveTo(TOVElement* e, QPoint at, Qt::KeyboardModifiers m = {}) {
        QMouseEvent move(QEvent::MouseMove, at, Image(e)->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(Image(e), &move);
    }
    static void Release(TOVElement* e, QPoint at = {5, 5}, Qt::MouseButton b = Qt::LeftButton,
                        Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(Image(e), b, m, at);
    }
    static void ClickImage(TOVElement* e, Qt::KeyboardModifiers m = {}) {
        Press(e, {5, 5}, Qt::LeftButton, m);
        Release(e, {5, 5}, Qt::LeftButton, m);
    }
    static void Key(int key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(CurrentSheet, Qt::Key(key), m); }

    static TEEListing* Page(TElementRecord kind) { return TEEOVControls::ListingOf(kind); }
    static TEEEintrag* Row(TEEListing* listing, std::size_t i) { return listing->Rows().at(i); }
    template <class Row> static Row* RowAs(TEEListing* listing, std::size_t i) {
        return dynamic_cast<Row*>(listing->Rows().at(i));
    }
    // Types into a field and finishes the edit with Return.
    static void Enter(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Every key of the element's section with its value as the project file would hold it,
    // whether the key is written or not.
    static std::map<std::string, std::string> SectionValues(TOVElement* element) {
        std::map<std::string, std::string> values;
        TFileLoad::CurrentObject = element;
        for (const auto& entry : element->Section->Entries) {
            std::string text;
            entry->Save(text);
            values[entry->Key] = text;
        }
        TFileLoad::CurrentObject = nullptr;
        return values;
    }
    // The instruments (not attached elements) of a sheet in list order.
    static std::vector<TOVElement*> Instruments(TSheet* sheet) {
        std::vector<TOVElement*> list;
        for (TOVElement* e : sheet->Elements().Items)
            if (!e->Attached) list.push_back(e);
        return list;
    }
    static void Check(QCheckBox* check) {
        QTest::mouseClick(check, Qt::LeftButton, {}, {5, check->height() / 2});
    }

    ScriptedDialogs dialogs;
};

} // namespace edittest
