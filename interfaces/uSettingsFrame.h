#pragma once

#include "platform/uColors.h"
#include "platform/uResourceStrings.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TOVPort;

// A settings panel: filled in the panels' colour, with grey lines at top and bottom and, above
// the channel filter block, a grey line across.
class TSettingsPanel : public QWidget {
public:
    TSettingsPanel(QWidget* parent, int separatorY);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int separatorY;
};

// Base of the six settings pages of the interface page. A page shows the port of the current
// tile (CurrentPortBox): the kind's title and enable box, its fields in rows, the channel filter
// block (not the web visualisation's) and, for some kinds, a list of present devices or own
// addresses. Every finished edit of a field writes the whole page back into the port at once;
// nothing is written while the program is connected. Main thread only.
class TSettingsFrame : public QWidget {
public:
    // The row height of the fields and the filter block's extra height.
    static constexpr int RowHeight = 32;
    static constexpr int FilterRowsHeight = 74;

    // filterLine: the y of the grey line above the filter block; 0 for a page without one.
    // addressCaption: the caption of the address panel, or null for a page without one.
    TSettingsFrame(QWidget* parent, const TResourceString& title, int filterLine,
                   const TResourceString* addressCaption);
    ~TSettingsFrame() override;

    // The current port into the controls: enable box, the kind's fields, the filter block.
    void LoadPortSettings();
    // The controls into the current port; hides its tile's indicator first and shows its
    // summary after.
    void StorePortSettings();
    // Texts that the catalogue does not reach; the serial page refills its parity list.
    virtual void LangUpdate() {}
    // The list of present devices or own addresses anew.
    virtual void UpdateAdresses() {}

    TSettingsPanel* PortPanel;
    QLabel* TitleLabel;
    QCheckBox* CheckBoxEnabled;
    QCheckBox* CheckBoxFilter = nullptr;
    QLineEdit* EditFilterA = nullptr;
    QLineEdit* EditFilterB = nullptr;
    QWidget* PanelAddresses = nullptr;
    QTableWidget* StringGridAddresses = nullptr;
    QPushButton* ButtonRefresh = nullptr;

protected:
    // The kind's fields from and into the port.
    virtual void LoadFields(TOVPort& port) = 0;
    virtual void StoreFields(TOVPort& port) = 0;
    // A row of the list was clicked.
    virtual void PickListedAddress(const QString&) {}

    // The rows of fields, from y 40 in steps of RowHeight: a caption at x 16 and a control at
    // x 96, 128 wide. Each control writes the page back when its editing is done.
    QLabel* AddCaption(int row, const TResourceString& caption, bool italic = false);
    QLineEdit* AddEdit(int row, const TResourceString& caption);
    // editable: a text with items to choose from; else a list of fixed items.
    QComboBox* AddCombo(int row, const TResourceString& caption, const QStringList& items, bool editable);
    QCheckBox* AddCheck(int row, const TResourceString& caption, const TResourceString& box);
    // A unit after the row's control, which makes room for it.
    void AddUnit(QWidget* control, const TResourceString& unit);
    // The list's rows.
    void FillList(const std::vector<std::string>& entries);

    // A field's text for the port: line breaks, which no project line can hold, become blanks.
    static std::string FieldText(const QString& text);
    // A whole number typed where one belongs, by the rule of the baud rate and the time-out: a
    // negative number is made positive and written back; false (and the stored value shown
    // again) when the text is no number.
    static bool NumberField(QLineEdit* edit, std::int32_t stored, std::int32_t& value);

private:
    // The current port, about to be edited; null while there is none or while connected.
    TOVPort* EditedPort();
    void EnabledCheckChange(bool checked);
    void FilterCheckChange(bool checked);
    // The panel's height for the filter box's state.
    void ShowFilterRows(bool shown);
    void FilterBoundDone(QLineEdit* edit);
    void CreateFilterBlock(int filterLine);
    void CreateAddressPanel(const TResourceString& caption);
    bool eventFilter(QObject* watched, QEvent* event) override;

    const TResourceString& title;
};

// The bound of a channel filter range as typed: not a number, or below 1, gives 1; above 999
// gives 999. A leading "#" is taken away first.
std::int32_t FilterBound(const QString& text);
