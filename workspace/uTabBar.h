#pragma once

#include "platform/uColors.h"

#include <QString>
#include <QWidget>
#include <vector>

// One tab of the mode tab strip. An inactive tab sits 4 pixels below the strip's top with
// a grey gradient; the active one is 2 pixels wider on each side, reaches the top and
// flows into the page below in the tab colour.
class TTabElement : public QWidget {
    Q_OBJECT
public:
    explicit TTabElement(QWidget* owner = nullptr);

    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    bool Active() const { return active; }
    void SetActive(bool value);
    const QString& Caption() const { return caption; }
    void SetCaption(const QString& value);
    TColor TabColor() const { return tabColor; }
    void SetTabColor(TColor value);

signals:
    void OnMouseDown(TTabElement* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PaintInactive(QPainter& p);
    void PaintActive(QPainter& p);
    void PaintCaption(QPainter& p, TColor color);

    int index = 0;
    bool active = false;
    QString caption;
    TColor tabColor = clWhite;
};

// The mode tab strip: a fixed number of tabs, one of them selected. Selection follows the
// mouse button going down, not the click.
class TTabBar : public QWidget {
    Q_OBJECT
public:
    TTabBar(QWidget* owner, int count);

    int Count() const { return int(tabs.size()); }
    // The tab with that index, or nullptr.
    TTabElement* Tab(int index) const { return index >= 0 && index < Count() ? tabs[index] : nullptr; }
    int Selected() const { return selected; }
    // Captions and widths show after the next ApplyLayout.
    void SetCaption(int index, const QString& value);
    void SetTabWidth(int index, int value);
    TColor Color() const { return color; }
    void SetColor(TColor value);

    void ApplyLayout();
    // Selects tab n and fires OnChange; nothing happens for the selected index or an index
    // outside the tabs.
    void SelectTab(int n);
    void SetTabColor(TColor value);

signals:
    void OnChange(TTabBar* sender);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void TabMouseDown(TTabElement* sender);
    void Deactivate(int n);
    void Activate(int n);

    std::vector<TTabElement*> tabs;
    std::vector<int> widths;
    std::vector<QString> captions;
    std::vector<int> lefts;
    int selected = 0;
    TColor color = clBtnFace;
};
