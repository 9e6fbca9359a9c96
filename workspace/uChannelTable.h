#pragma once

#include "platform/uColors.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class TOVElement;

// The title row of the channel table.
class TChTitel : public QWidget {
public:
    explicit TChTitel(QWidget* parent);
    void LangUpdate();

    QLabel* LblTitel;
    QLabel* LblKommentar;
};

// One row of the channel table: the channel, whether instruments read it ("ein"), send on it
// ("aus") or both, and the channel's comment, which the user edits in place.
class TChannelSet : public QWidget {
public:
    static constexpr int RowWidth = 400;
    static constexpr int RowHeight = 25;
    // A comment keeps at most this many characters.
    static constexpr int MaxCommentLength = 26;

    TChannelSet(QWidget* parent, int channel);
    // Nothing the row's controls still send reaches it while it is taken apart.
    ~TChannelSet() override;

    // Marks the channel as read (input) or sent on; the mark follows.
    void AddDirection(bool input);
    // The mark in the current language.
    void ShowDirection();
    // A click on the row or anything in it: the row is marked and, in edit mode, the instruments
    // that read or send on the channel are selected.
    void MouseClick();
    // The comment edit is done: line breaks become blanks, a double quote refuses the text,
    // longer texts are cut to their first MaxCommentLength characters; the channel keeps it.
    void CommentDone();
    // The instruments that read the channel, then those that send on it; a hidden element
    // stands for the instrument that holds it.
    std::vector<TOVElement*> Instruments() const;
    // Only channels 1..999 keep a comment in the project.
    bool TakesComment() const { return Channel >= 1; }
    void SetColor(TColor color);
    TColor Color() const { return color; }

    const int Channel;
    bool Input = false;
    bool Output = false;
    QLabel* ChannelLabel;
    QLabel* MarkLabel;
    QLineEdit* CommentEdit;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TColor color;
};

// The channel table in the panel at the right of the main window: every channel that the
// compiled instruments read or send on, in channel order, with its comment. Main thread only.
class TChannelTable : public QObject {
public:
    static constexpr TColor RowColor = 0xE0E0E0;
    static constexpr TColor HoverColor = 0xFEF0E7;
    static constexpr TColor SelectedColor = 0xFBC7AA;

    // The table in the scroll box of its panel, which owns it; the rows come with the first Show.
    TChannelTable(QWidget* panel, QScrollArea* scrollBox);
    ~TChannelTable() override;

    // Compiles every instrument, builds the rows anew and shows the panel. A comment still being
    // edited is taken first.
    void Show();
    // Hides the panel; no row stays marked.
    void Hide();
    void LangUpdate();

    // Adds the channel as read (input) or sent on, in a row of its own.
    void AddRow(int channel, bool input);

    // Edit mode's selection, installed by edit mode: the row click's instruments become the
    // selection.
    static inline std::function<void(const std::vector<TOVElement*>&)> SelectInstruments;

    const std::vector<TChannelSet*>& Rows() const { return rows; }
    TChannelSet* SelectedRow() const { return selected; }
    TChTitel* Titel() const { return titel; }

private:
    friend class TChannelSet;
    void ClearRows();

    QWidget* panel;
    QWidget* content;
    TChTitel* titel;
    std::vector<TChannelSet*> rows;
    TChannelSet* selected = nullptr;
};

// The one table, made at start-up; null once its panel is gone.
extern TChannelTable* ChannelTable;
