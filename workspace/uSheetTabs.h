#pragma once

#include "platform/uColors.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QAction;
class TSheetTabs;

// One tab of the sheet tab row, drawn by the row's rules. A press that travels more than
// 10 pixels before the release is no click.
class TTab : public QWidget {
    Q_OBJECT
public:
    explicit TTab(TSheetTabs* row);

    const std::string& Caption() const { return caption; }
    void SetCaption(const std::string& value);
    bool Active() const { return active; }
    void SetActive(bool value);
    // The caption's width in bold, which sets the tab's width whether it is active or not.
    int BoldCaptionWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateMask();

    TSheetTabs* row;
    std::string caption;
    mutable int boldCaptionWidth = -1; // measured when first needed
    QPoint downPos;
    Qt::MouseButton downButton = Qt::NoButton;
    bool moved = false;
    bool active = false;
};

// The piece left of the first tab: the start of the first tab's slant, or a silver box
// while tabs are hidden to the left.
class TTabDummy : public QWidget {
    Q_OBJECT
public:
    explicit TTabDummy(QWidget* owner);
    bool Active() const { return active; }
    void SetActive(bool value);

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool active = true;
};

// A scroll arrow of the tab row, 21 x 20.
class TTabArrow : public QWidget {
    Q_OBJECT
public:
    static constexpr int ArrowWidth = 21;
    static constexpr int ArrowHeight = 20;

    TTabArrow(QWidget* owner, bool direction);
    bool Direction() const { return direction; }
    bool Active() const { return active; }
    void SetActive(bool value);

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool direction; // false left, true right
    bool active = false;
};

// The row of sheet tabs below the sheets: one tab per sheet in SheetList order, the
// selected one in front. A left click selects a tab; while the edit flag is set a right
// click opens the menu to add, delete, move and rename tabs. Arrows scroll the row when
// the tabs do not fit. Sheets follow it through the four callbacks. Main thread only.
class TSheetTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr TColor RowColor = 0xE4E4E4;
    static constexpr TColor DefaultTabColor = 0x00E9DCD1;
    // Every tab is a sheet; a project file cannot make more of them than this.
    static constexpr int MaxTabCount = 1000;

    explicit TSheetTabs(QWidget* owner);
    ~TSheetTabs() override;

    // Selects tab n and fires OnChange; ignored for the selected index and for an index
    // outside the sheets.
    void SelectTab(int n);
    // Appends a tab (not selected) and fires OnAdd; nothing at MaxTabCount tabs.
    void AddTab();
    // The menu commands; they act on the tab the menu was opened on.
    void TabDelete();
    void MoveLeft();
    void MoveRight();
    void Rename();
    // Back to one tab, Blatt 1, selected.
    void Reset();
    // "-" for an index outside the tabs.
    std::string GetTabCaption(int index) const;
    // Ignored for an index outside the tabs and for a name that could not be saved (one
    // with a double quote or a line break).
    void SetTabCaption(int index, const std::string& text);
    void SetTabColor(TColor color);
    TColor TabColor() const { return tabColor; }
    void LangUpdate();

    int Selected() const { return selected; }
    int Previous() const { return previous; }
    int HalfHeight() const { return halfHeight; }
    bool EditFlag() const { return editFlag; }
    void SetEditFlag(bool value) { editFlag = value; }
    int TabCount() const { return int(tabs.size()); }
    // The selected index and the number of tabs that SelectTab accepts, as any thread may read
    // them; published by the row of the running program after every change.
    static int PublishedSelected() { return publishedSelected.load(std::memory_order_relaxed); }
    static int PublishedCount() { return publishedCount.load(std::memory_order_relaxed); }
    // Publishes the row's state, when it is the program's row (SheetTabs).
    void Publish();
    TTab* Tab(int index) const { return index >= 0 && index < TabCount() ? tabs[index] : nullptr; }
    int IndexOf(const TTab* tab) const;
    int FirstVisible() const { return firstVisible; }
    int LastVisible() const { return lastVisible; }
    TTabDummy* LeadingPiece() const { return leadingPiece; }
    TTabArrow* LeftArrow() const { return leftArrow; }
    TTabArrow* RightArrow() const { return rightArrow; }
    QMenu* Menu() const { return menu; }
    TTab* MenuTab() const { return menuTab; }
    QLineEdit* RenameEdit() const { return renameEdit; }

    // A tab's width: half height + its caption in bold + 6, within 80..200; the active
    // tab is half height wider.
    int TabWidth(const TTab* tab) const;

    std::function<void(TSheetTabs*)> OnChange;
    std::function<void(TSheetTabs*)> OnAdd;
    std::function<void(TSheetTabs*, int index)> OnDelete;
    std::function<void(TSheetTabs*, int from, int to)> OnMove;
    // A rename was finished in its field (Return), which had the keys; the sheet takes them.
    std::function<void(TSheetTabs*)> OnRenameDone;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TTab;

    void TabMouseDown();
    void TabClick(TTab* tab, Qt::MouseButton button, QPoint globalPos);
    void EndRename();
    void SetWidths();
    void Relayout();
    void LayoutFrom(int f);
    int FirstForEnd(int n) const;
    int FirstForStart(int s) const;
    void ScrollLeft();
    void ScrollRight();
    void LeadingClick();
    void DestroyTab(TTab* tab);
    void ExchangeTabs(int a, int b);

    int selected = 0;
    int previous = 0;
    TColor tabColor = DefaultTabColor;
    int halfHeight = 0;
    bool editFlag = true;
    std::vector<TTab*> tabs;
    QMenu* menu = nullptr;
    std::vector<QAction*> menuItems;
    QPointer<TTab> menuTab;
    QPointer<QLineEdit> renameEdit;
    TTabDummy* leadingPiece = nullptr;
    TTabArrow* leftArrow = nullptr;
    TTabArrow* rightArrow = nullptr;
    int firstVisible = 0;
    int lastVisible = 0;
    bool renaming = false;
    static inline std::atomic<int> publishedSelected{0};
    static inline std::atomic<int> publishedCount{0};
};

// The sheet tab row of the run sheet; CreateSheetTabs sets it, and it clears itself when destroyed.
extern TSheetTabs* SheetTabs;
