#pragma once

#include "interfaces/uPortTile.h"
#include "platform/uColors.h"
#include "platform/uLangText.h"
#include "platform/uResourceStrings.h"

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class TOVPort;
class TSettingsFrame;

// The colour of the settings panels; the selected tile takes it on.
constexpr TColor SettingsPanelColor = 0xE1DEC4;

// One port's tile in the interface page's column: the kind's picture and name, the port's device
// or addresses, its filter range, and at the right edge the result of the last connect. A red
// result shows the port's reason in place of the addresses. The port creates its tile through
// the page's hooks and owns it; the page owns it as a widget, so whichever goes first takes it
// along. Main thread only.
class TPortBox : public QWidget {
public:
    static constexpr int TileHeight = 55;

    TPortBox(TOVPort& port, TPortKind kind, const TResourceString& caption, int panelHeight);
    ~TPortBox() override;

    // Each kind shows its port's device or addresses and, all but the web visualisation, its
    // filter range.
    virtual void UpdateSummary() {}
    // The caption and a shown reason again, after a language switch.
    void LangUpdate();
    // A click: marks the tile and, while disconnected, shows its port on the settings page.
    void Select();
    void SetSelected(bool selected);
    // Green when the port connected, else red with the port's reason.
    void ShowIndicator(TColor color);
    void HideIndicator();
    // Greys or enables the texts inside the tile; the tile itself can still be selected.
    void SetControlsEnabled(bool enabled);

    QLabel* CaptionLabel;
    QLabel* SummaryLabel;
    QLabel* RangeLabel;
    TOVPort* Port;
    TSettingsFrame* SettingsFrame;
    QWidget* Indicator;
    int PageIndex;
    // The settings panel's height with the filter rows hidden.
    int PanelHeight;
    QLabel* Icon;

protected:
    // The summary, or the reason while one is shown; the tooltip holds both.
    void ShowSummary(const QString& text);
    // "low - high" while the filter is on, else empty.
    void ShowRange();

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetColor(TColor color);

    const TResourceString& caption;
    QString summary;
    TLangText failReason;
};

// The interface page, the view of interface mode: the column of port tiles on the left and,
// beside it, the settings page of the selected tile's kind. Main thread only.
class TInterfaceSheet : public QWidget {
public:
    // The message that deletes the marked port once the key event that asked for it is over.
    static constexpr int MsgDeleteMarked = 1126;

    explicit TInterfaceSheet(QWidget* parent);
    ~TInterfaceSheet() override;

    // After a language switch: every settings page, then every tile.
    void LangUpdate();
    // Every settings page lists the present devices or own addresses anew.
    void UpdateAdresses();
    void BackgroundClick();
    // The tile's texts and every control of the sender's panel but the sender itself follow
    // the port's enable box.
    void SetPortPropertiesEnabledDisabled(bool enabled, QWidget* sender);
    void PostDeleteMarked();

    QScrollArea* Background = nullptr;
    QWidget* PanelPB = nullptr;
    QScrollArea* ScrollBoxPB = nullptr;
    // The tiles' parent inside ScrollBoxPB. The members are null until the constructor makes
    // them, because the event filter already sees events while it does.
    QWidget* TileArea = nullptr;
    // The grey band behind the tiles, which shows as 1 px lines between them.
    QWidget* Frame = nullptr;
    QStackedWidget* NotebookPorts = nullptr;
    // Serial, UDP, HTTP polling, TCP server, TCP client, web visualisation: the notebook's pages.
    std::array<TSettingsFrame*, 6> SettingsFrameList{};

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content = nullptr;
};

// The page, from start-up to the end.
extern TInterfaceSheet* InterfaceSheet;
// Every tile in creation order, which is PortList's order.
extern std::vector<TPortBox*> PortBoxList;
// The tile last clicked, or null.
extern TPortBox* SelectedPortBox;
// The tile whose port the settings page shows; read only while the page is visible.
extern TPortBox* CurrentPortBox;

// Start-up: the page inside the parent, hidden, in fontSource's font, with its six settings
// pages; from now on every new port gets its tile on it.
TInterfaceSheet* CreateInterfaceSheet(const QWidget& fontSource, QWidget* parent);
// The tiles as a column, 1 px apart from top 1; the band follows.
void ArrangePortBoxes();
// No tile selected and no settings shown.
void ClearPortSelection();
// Every tile shows its port anew.
void UpdateAllPortBoxes();
// Destroys the selected tile's port; nothing while connected or with no tile selected.
void DeleteSelectedPort();
// The port the visible settings page edits, or null.
TOVPort* CurrentPort();
