#pragma once

#include "platform/uFont.h"

#include <QString>
#include <QWidget>
#include <string>

// A caption painted inside an instrument: plain text (never markup), in the label's font and
// font colour, on a transparent background, clipped to the label. Mouse events pass through to
// the instrument. Main thread only.
class TPaintedLabel : public QWidget {
public:
    TPaintedLabel(QWidget* parent, Qt::Alignment alignment, bool wordWrap = false);

    const std::string& Caption() const { return caption; }
    void SetCaption(const std::string& text);
    const TFontData& Font() const { return font; }
    void SetFont(const TFontData& f);
    Qt::Alignment Alignment() const { return alignment; }
    void SetAlignment(Qt::Alignment a);
    // A file name: right-aligned while it is wider than the label, so that its end stays
    // visible; left-aligned otherwise. Called again after the label's width changes.
    void ShowFileName(const std::string& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string caption;
    QString shown;
    TFontData font;
    Qt::Alignment alignment;
    bool wordWrap;
};
