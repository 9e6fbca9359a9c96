#pragma once

#include <QLineEdit>
#include <functional>

// The text field of a property row. It reports a finished edit (OnDone) when the user pressed
// Return, or left the field after changing its text; showing a value never reports one.
// Double quotes cannot stand in a project file's texts: a field for names and texts refuses
// them visibly, a field for sources turns them into single quotes, which the expression
// language reads the same. A field for a text that is sent in a frame also refuses ";" and
// "#", which would end or restart the frame.
class TRowEdit : public QLineEdit {
public:
    enum TQuotes { AnyText, RefuseQuotes, QuotesToApostrophes, RefuseFrameMarks };

    TRowEdit(QWidget* row, const QRect& geometry, TQuotes quotes);
    void SetQuotes(TQuotes value) { quotes = value; }

    // Shows a value; the field then counts as unchanged.
    void Show(const QString& text);
    // Reports the edit when the text was changed and not reported yet.
    void CommitPending();
    // Whether a refused quote is shown: from the refusal until the edit is finished or the field
    // shows a value again.
    bool ShowsRefusal() const { return refusal; }

    std::function<void()> OnDone;

private:
    void Edited(const QString& text);
    void Done();
    void SetRefusal(bool on);

    TQuotes quotes;
    bool refusal = false;
};
