#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uPictureSlot.h"

#include <QImage>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QResizeEvent;
class QSystemTrayIcon;
class TPaintedLabel;

// The tray icon: an icon in the desktop's notification area for as long as the instrument lives.
// While connected its value selects one of up to ten icons (the shared green icon where a
// picture is missing); while not connected the offline icon (or the shared black one) shows. A
// click sends the number 1 on the line-out element's channel or, in tray mode, brings the hidden
// main window back; its menu offers "Schließen". On the sheet it is a small panel with a
// symbol, its name and its source. Main thread only, but SetValue (the base's).
class TOVTrayIcon : public TOVAnimElement {
public:
    static constexpr int MaxIcons = 10;

    explicit TOVTrayIcon(QWidget* owner);
    // Gives tray mode back before the pictures go.
    ~TOVTrayIcon() override;

    // A new tray icon on the current sheet, shown; null while there is no sheet.
    static TOVTrayIcon* ElemCreate();
    // Declares the section "OVTrayIcon".
    static void DefineRecord();

    // The icon the value selects: the first n from 0 with n > value - 0.000001, else the last
    // (also for a value that is not a number).
    static int IconIndex(double value, int iconQty);

    void UpdateDisplay() override;
    bool ShowsLatestValueOnly() const override { return true; }
    void StreamStart() override;
    void StreamStop() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    void ShowCompileState() override;
    void LanguageUpdate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::TrayIcon); }

    // Puts the icon for the connection state and the index into the tray.
    void ShowTrayIcon(int index);
    // A click on the tray icon: back from the tray in tray mode, otherwise SendClick.
    void IconClick();
    // The number 1 on the line-out element's channel, with the send animation.
    void SendClick();
    // The menu's "Schließen": the main window closes.
    void CloseClick();
    // Icon n (or the offline icon) from the file named; a file that cannot be read leaves no
    // picture, so the default icon of the connection state shows instead.
    void LoadPicture(int n, const std::string& file);
    void LoadOfflinePicture(const std::string& file);

    const std::string& GetOutSource() const;
    void SetOutSource(const std::string& s);
    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    bool GetTrayMode() const { return trayMode; }
    // Switching tray mode on is refused while another tray icon holds it, and when the desktop
    // has no tray; the value then stays false.
    void SetTrayMode(bool on);
    const std::string& GetOfflineIconFile() const { return offlinePicture.File(); }
    void SetOfflineIconFile(const std::string& s);
    // The count also decides which icon files are saved.
    std::int32_t GetPicQty() const;
    void SetPicQty(std::int32_t n);
    // Icon file CurrentItemIndex.
    std::string GetIconFile() const;
    void SetIconFile(const std::string& s);

    // The hidden element whose source names the click's channel.
    TOVElement& LineOut() const { return *lineOut; }
    QSystemTrayIcon& TrayIcon() const { return *trayIcon; }
    QMenu& Menu() const { return *menu; }
    // The index the last displayed value chose, and the picture last put into the tray: the
    // chosen one, made smaller where it exceeds the few dozen pixels of a tray icon.
    int CurrentIndex() const { return currentIndex; }
    const QImage& ShownIcon() const { return shownIcon; }
    const QImage& IconPicture(int n) const { return iconPictures[std::size_t(n)].Picture(); }
    const QImage& OfflinePicture() const { return offlinePicture.Picture(); }
    // The slots, with the reason when a file could not be read.
    const TPictureSlot& IconSlot(int n) const { return iconPictures[std::size_t(n)]; }
    const TPictureSlot& OfflineSlot() const { return offlinePicture; }
    TPaintedLabel& NameLabel() const { return *nameLabel; }
    TPaintedLabel& SourceLabel() const { return *sourceLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectIconKeys() const;
    // The tool tip names the icon files the picture budget left out.
    void ShowIconsLeftOut();

    static inline TFLSet* section = nullptr;
    static inline std::array<TFLEintrag*, MaxIcons> iconKeys{};

    TOVElement* lineOut;
    TPaintedLabel* nameLabel;
    TPaintedLabel* sourceLabel;
    // The menu outlives the tray icon that shows it.
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> trayIcon;
    std::vector<TPictureSlot> iconPictures;
    TPictureSlot offlinePicture{""};
    QImage shownIcon;
    // The picture shownIcon was made from.
    qint64 shownKey = 0;
    std::int32_t iconQty = 1;
    int currentIndex = 0;
    bool trayMode = false;
    bool showDenom = true;
    bool showSource = true;
};
