#pragma once

#include "channels/uLists.h"
#include "persistence/uPersistent.h"
#include "workspace/uSheetBckgnd.h"

#include <QPointer>
#include <QScrollArea>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class TOVElement;
class TSheetTabs;

// One drawing surface of the visualisation: a borderless scroll box on the run sheet. Its client
// holds the instruments at fixed positions and paints the background; it grows with the
// instruments beyond the box, and scroll bars reach them. All sheets lie on top of each other;
// only CurrentSheet is visible. Main thread only.
class TSheet : public QScrollArea, public TPersistent {
    Q_OBJECT
public:
    // Hidden, appended to SheetList.
    explicit TSheet(QWidget* owner);
    // Frees the sheet's instruments and leaves SheetList.
    ~TSheet() override;

    // The parent of the sheet's instruments; it scrolls inside the sheet.
    QWidget* Client() const { return client; }
    // The client's size: the visible area, or more where instruments lie beyond it.
    QSize ContentSize() const;
    // A layer over the whole client that follows its size and scrolls with it (edit mode's
    // panel); it does not count as an instrument that makes the client grow.
    void SetOverlay(QWidget* layer);
    QWidget* Overlay() const { return overlay; }

    TSheetBckgnd& Background() { return *background; }
    const TSheetBckgnd& Background() const { return *background; }

    // The instruments in stacking order (attached ones included). Instruments add
    // themselves when created and remove themselves when destroyed.
    const TPtrList<TOVElement>& Elements() const { return elements; }
    // Whether the element list holds the element; without a walk of the list.
    bool HoldsElement(const TOVElement* element) const { return members.contains(element); }
    void AddElement(TOVElement* element);
    void RemoveElement(TOVElement* element);
    // The stacking order: the element moves to the end (drawn on top) or to the start.
    void MoveElementToFront(TOVElement* element);
    void MoveElementToBack(TOVElement* element);

    // Whether edit mode is on for this sheet.
    bool EditModeActive() const { return editModeActive; }

    // How instruments are freed, installed by the instrument base. IsAttachedElement tells
    // the hidden elements that go with their host; FreeElement destroys one. Without them
    // every element is taken as its own, and one that is a direct child of the sheet is
    // deleted as a QObject.
    static inline std::function<bool(TOVElement*)> IsAttachedElement;
    static inline std::function<void(TOVElement*)> FreeElement;

    // Where edit mode plugs in: switching it on and off, redrawing a sheet's edit images,
    // and what happens before another sheet is shown (property panel hidden, selection
    // cleared).
    struct TEditHooks {
        std::function<void(bool active)> SetActive;
        std::function<void(TSheet& sheet)> RefreshImages;
        std::function<void()> BeforeSheetChange;
    };
    static inline TEditHooks EditHooks;

    // The first sheet, on the run sheet above the room of the tab row; it becomes current
    // and the next loaded sheet section fills it.
    static void CreateStartSheet(QWidget* runSheet);
    // The tab row's callbacks.
    static void AddSheet();
    static void SheetChange();
    static void SheetDelete(int index);
    static void MoveSheet(int from, int to);
    // Frees the sheet's instruments from the last to the first; attached ones go with
    // their host.
    static void DeleteElements(TSheet* sheet);
    // The index of the first sheet whose element list holds the control; -1 when none.
    static int IndexOfControl(const TOVElement* control);
    // The number of elements on all sheets.
    static int ElementCount();
    // The sheet that the next OVSHEET section fills (the section's create-object routine);
    // null once the tab row is full, and the last sheet is shown.
    static TSheet* NextLoadSheet();
    // Hides the sheet; keys it had stay with the run sheet instead of passing along the
    // window's tab chain to a ribbon button.
    void HideKeepingKeys();
    // CurrentSheet takes the keys while the run sheet's view shows it (edit mode's keys,
    // Ctrl+S).
    static void FocusCurrent();
    // The sheet steps of switching to run and to edit mode.
    static void LeaveEditMode();
    static void EnterEditMode();
    // After a language switch: every instrument of every sheet, in sheet and list order.
    static void LanguageUpdateAll();
    // Declares the OVSHEET section.
    static void DefineSection();

    // Accessors of the OVSHEET section; they act on the sheet's tab and background.
    std::string GetName() const;
    void SetName(const std::string& name);
    std::string GetPicFile() const;
    void SetPicFile(const std::string& file);
    std::int32_t GetPicMode() const;
    void SetPicMode(std::int32_t mode);
    std::int32_t GetPicWidth() const;
    void SetPicWidth(std::int32_t width);
    std::int32_t GetPicHeight() const;
    void SetPicHeight(std::int32_t height);
    TColor GetBckColor() const;
    void SetBckColor(TColor color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Index() const;
    // The extent of the children: each child's reach (its bottom-right corner; none while hidden)
    // is kept as it moves, so a change costs no walk of all children. Only a child that held the
    // extent and draws back has the extent measured again from the kept reaches.
    QSize ReachOf(const QWidget* child) const;
    void ChildChanged(const QWidget* child);
    void ChildLeft(const QObject* child);
    void Reached(QSize was, QSize now);
    // The client follows the extent on the next pass of the event loop; many changes (a project
    // load) cost one.
    void ScheduleFit();
    void FitClient();

    QWidget* client;
    QPointer<QWidget> overlay;
    QSize extent{0, 0};
    std::unordered_map<const QObject*, QSize> reaches;
    bool measureAgain = false;
    bool fitPending = false;
    std::unique_ptr<TSheetBckgnd> background;
    TPtrList<TOVElement> elements;
    // The entries of elements, for the questions that would otherwise walk it.
    std::unordered_set<const TOVElement*> members;
    bool editModeActive = false;
};

// All sheets in tab order.
extern TPtrList<TSheet> SheetList;
// The sheet shown; new instruments are created on it.
extern TSheet* CurrentSheet;
// The next OVSHEET section of a project load fills CurrentSheet instead of adding a sheet.
extern bool FirstLoadSheetPending;

// Creates the sheet tab row on the run sheet below the sheets, anchored left, right and
// bottom, with its four callbacks bound to the sheet routines.
TSheetTabs* CreateSheetTabs(QWidget* runSheet);
