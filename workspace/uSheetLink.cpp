/*
 * Supplies the sheet hooks that instruments call, mapping each call onto the global sheet list and
 * the current sheet. InstallSheetLink registers one static instance and sets TSheet's two element
 * callbacks.
 */
#include "workspace/uSheetLink.h"

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "workspace/uSheet.h"

namespace {

class TSheetLink : public TSheetHooks {
public:
    void AddElement(TOVElement* element) override {
        if (CurrentSheet) CurrentSheet->AddElement(element);
    }
    void RemoveElement(TOVElement* element) override {
        // An element on no sheet gives -1 and is left alone.
        const int index = TSheet::IndexOfControl(element);
        if (index >= 0) SheetList[index]->RemoveElement(element);
    }
    std::vector<TOVElement*> Elements() override {
        std::vector<TOVElement*> all;
        // The sheets are walked in SheetList order, and each sheet's elements keep their list
        // order.
        for (const TSheet* sheet : SheetList.Items)
            all.insert(all.end(), sheet->Elements().Items.begin(), sheet->Elements().Items.end());
        return all;
    }
    QWidget* CurrentSheetWidget() override { return CurrentSheet ? CurrentSheet->Client() : nullptr; }
    bool OnCurrentSheet(const TOVElement* element) override {
        const int index = TSheet::IndexOfControl(element);
        return index >= 0 && SheetList[index] == CurrentSheet;
    }
};

} // namespace

void InstallSheetLink() {
    // Static, so the hooks object outlives every caller.
    static TSheetLink link;
    InstallSheetHooks(&link);
    TSheet::IsAttachedElement = [](TOVElement* element) { return element->Attached; };
    // FreeElement deletes the element outright; TSheet asks IsAttachedElement to decide which ones
    // it frees.
    TSheet::FreeElement = [](TOVElement* element) { delete element; };
}
