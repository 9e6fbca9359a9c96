/*
 * Test sheets built from equal-sized widgets, each paired with a list of element pointers, and
 * registered as the sheet hooks for the object's lifetime. Additions go to the list indexed by
 * current, removals are searched across every list, and the widget at current is handed out as the
 * sheet widget. Every lookup indexes without a check, so current must stay within 0..count-1.
 */
#pragma once

#include "instruments/uElementHooks.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace testsupport {

// Sheets as plain widgets of 400 x 200, each filled with its colour and holding its element list;
// one is shown. They are the sheet hooks while they live.
class WidgetSheets : public TSheetHooks {
public:
    explicit WidgetSheets(int count) {
        for (int i = 0; i < count; ++i) {
            widgets.push_back(std::make_unique<QWidget>());
            widgets.back()->resize(400, 200);
            widgets.back()->setAutoFillBackground(true);
            SetColor(i, QColor(0xE0, 0xF0, 0xD0));
        }
        lists.resize(std::size_t(count));
        // Registered only once the lists exist, so an element added through the hooks always finds
        // its list.
        InstallSheetHooks(this);
    }
    ~WidgetSheets() override {
        // The elements leave their lists while they go.
        for (auto& w : widgets)
            w.reset();
        // Uninstalled only after the widgets are gone, so removals made while they are destroyed
        // still reach these lists.
        InstallSheetHooks(nullptr);
    }

    void AddElement(TOVElement* e) override { lists[std::size_t(current)].push_back(e); }
    // Erases every copy of the pointer from every list, so an element listed twice or on another
    // sheet is still dropped.
    void RemoveElement(TOVElement* e) override {
        for (auto& list : lists)
            std::erase(list, e);
    }
    // Concatenated in sheet order: sheet 0's elements first, then sheet 1's.
    std::vector<TOVElement*> Elements() override {
        std::vector<TOVElement*> all;
        for (auto& list : lists)
            all.insert(all.end(), list.begin(), list.end());
        return all;
    }
    bool OnCurrentSheet(const TOVElement* e) override {
        const auto& list = lists[std::size_t(current)];
        return std::find(list.begin(), list.end(), e) != list.end();
    }
    QWidget* CurrentSheetWidget() override { return widgets[std::size_t(current)].get(); }

    QWidget* Widget(int i) { return widgets[std::size_t(i)].get(); }
    const std::vector<TOVElement*>& List(int i) const { return lists[std::size_t(i)]; }
    // Sets the Window role, which the auto-filled background paints with.
    void SetColor(int i, QColor color) {
        QPalette palette = widgets[std::size_t(i)]->palette();
        palette.setColor(QPalette::Window, color);
        widgets[std::size_t(i)]->setPalette(palette);
    }

    int current = 0;

private:
    std::vector<std::unique_ptr<QWidget>> widgets;
    std::vector<std::vector<TOVElement*>> lists;
};

} // namespace testsupport
