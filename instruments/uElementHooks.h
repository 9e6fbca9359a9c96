#pragma once

#include <vector>

class QWidget;
class TEEListing;
class TOVElement;
enum class TElementRecord;

// What the instrument base asks of the modules that host and edit instruments. Each of those
// modules implements its interface and installs it once at start-up; Install...(nullptr) puts
// the neutral behaviour back. All calls run on the main thread.

// The sheets: each sheet keeps its instruments in an element list, which is also the stacking
// order. Neutral: one implicit sheet, always shown, holding every living element in creation order.
class TSheetHooks {
public:
    virtual ~TSheetHooks() = default;
    // Appends a new element to the element list of the current sheet.
    virtual void AddElement(TOVElement*) {}
    // Takes a dying element out of the element list that holds it.
    virtual void RemoveElement(TOVElement*) {}
    // Every element of every sheet: sheets in tab order, each sheet in its list order.
    virtual std::vector<TOVElement*> Elements();
    // Whether the element lies on the sheet that is shown.
    virtual bool OnCurrentSheet(const TOVElement*) { return true; }
    // The widget of the current sheet, parent of every instrument created; null while there is
    // no sheet, and then no instrument is created.
    virtual QWidget* CurrentSheetWidget() { return nullptr; }
};

// Edit mode and the property panel.
class TEditingHooks {
public:
    virtual ~TEditingHooks() = default;
    // Makes the edit-mode image of a new element; null when there is none.
    virtual QWidget* CreateEditImage(TOVElement*) { return nullptr; }
    // Redraws the element's edit-mode image after a property change.
    virtual void RefreshEditImage(QWidget*, TOVElement*) {}
    virtual bool EditModeActive() { return false; }
    // Rebuilds every instrument property page, after a language switch.
    virtual void RebuildEditorPages() {}
    // The property page of an instrument kind (what its EditorListing returns); null when none.
    virtual TEEListing* EditorListing(TElementRecord) { return nullptr; }
};

// The web visualisation.
class TWebVisuHooks {
public:
    virtual ~TWebVisuHooks() = default;
    // The element numbered webIndex has drawn a new value.
    virtual void DisplayChanged(int) {}
};

void InstallSheetHooks(TSheetHooks* hooks);
void InstallEditingHooks(TEditingHooks* hooks);
void InstallWebVisuHooks(TWebVisuHooks* hooks);

TSheetHooks& SheetHooks();
TEditingHooks& EditingHooks();
TWebVisuHooks& WebVisuHooks();

// A new element of kind T on the current sheet, shown; null while there is no sheet.
template <class T> T* CreateOnCurrentSheet() {
    QWidget* sheet = SheetHooks().CurrentSheetWidget();
    if (!sheet) return nullptr;
    auto* e = new T(sheet);
    e->show();
    return e;
}
