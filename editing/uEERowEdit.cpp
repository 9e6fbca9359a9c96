/*
 * Implements the property row's text field. The constructor wires three signals: Return always
 * reports, leaving the field reports only a modified text, and every typed change passes through
 * Edited, which filters characters by the field's quote mode. Done and Show both clear the
 * modified flag and the refusal shading.
 */
#include "editing/uEERowEdit.h"

#include "platform/uColors.h"
#include "platform/uResourceStrings.h"

#include <QToolTip>

namespace {

const TResourceString seenoquote{"upropertyeditor.seenoquote",
                                 "Doppelte Anführungszeichen sind hier nicht möglich."};
const TResourceString seenoframemark{"upropertyeditor.seenoframemark",
                                     "\";\" und \"#\" sind in einem gesendeten Text nicht möglich."};

constexpr TColor RefusalColor = 0xC8C8FF;

} // namespace

TRowEdit::TRowEdit(QWidget* row, const QRect& geometry, TQuotes quotes) : QLineEdit(row), quotes(quotes) {
    setGeometry(geometry);
    // Return stores even an unchanged text; the editing-finished signal that follows it then
    // finds nothing changed.
    connect(this, &QLineEdit::returnPressed, this, [this] { Done(); });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // The modified flag is cleared by Done and by Show, so leaving the field after Return, or
        // after a value was shown, reports nothing.
        if (isModified()) Done();
    });
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { Edited(text); });
}

void TRowEdit::Show(const QString& text) {
    setText(text);
    setModified(false);
    SetRefusal(false);
}

void TRowEdit::CommitPending() {
    if (isModified()) Done();
}

void TRowEdit::Done() {
    setModified(false);
    SetRefusal(false);
    if (OnDone) OnDone();
}

void TRowEdit::Edited(const QString& text) {
    if (quotes == AnyText) return;
    const int cursor = cursorPosition();
    // One character is swapped for one, so the text keeps its length and the cursor can go back to
    // the same place.
    if (quotes == QuotesToApostrophes) {
        if (!text.contains(u'"')) return;
        QString kept = text;
        kept.replace(u'"', u'\'');
        setText(kept);
        // setText moves the cursor to the end and clears the modified flag, so both are restored
        // here.
        setCursorPosition(cursor);
        setModified(true);
        return;
    }
    // Only a field with RefuseFrameMarks drops ";" and "#"; a field with RefuseQuotes drops double
    // quotes alone.
    const auto frameMark = [this](QChar c) { return quotes == RefuseFrameMarks && (c == u';' || c == u'#'); };
    QString kept;
    int before = 0;
    bool refusedFrameMark = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'"' && !frameMark(c)) {
            kept += c;
            continue;
        }
        // Counts the dropped characters left of the cursor. For a"b;c with the cursor at 4 in a
        // frame-mark field, both marks are left of it, so the result is abc with the cursor at 2,
        // between b and c.
        if (i < cursor) ++before;
        // Any dropped character other than a quote picks the frame-mark message over the quote
        // message.
        refusedFrameMark = refusedFrameMark || c != u'"';
    }
    // Nothing was dropped, so the text stands as typed.
    if (kept.size() == text.size()) return;
    setText(kept);
    setCursorPosition(cursor - before);
    SetRefusal(true);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), RS(refusedFrameMark ? seenoframemark : seenoquote),
                       this);
    // Set again after setText cleared it, so that leaving the field still reports the edit.
    setModified(true);
}

void TRowEdit::SetRefusal(bool on) {
    // Acts only on a change of state, so the palette is not reset on every Show or Done.
    if (refusal == on) return;
    refusal = on;
    if (!on) {
        // Back to the colours the row gives it.
        setPalette(QPalette());
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(RefusalColor));
    setPalette(p);
}
