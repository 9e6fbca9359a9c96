/*
 * Makes disabled picture buttons show a faded grey copy of their picture.
 * GreyPicturesWhileDisabled attaches one TPictureGreyer to the root. It stores the picture of each
 * ribbon and icon button found under the root at that moment and filters their events. On each
 * change of enabled state it sets the stored picture or its greyed copy.
 */
#include "workspace/uGreyedPictures.h"

#include "workspace/uIconButton.h"
#include "workspace/uRibbonButton.h"

#include <QEvent>
#include <QHash>
#include <QPointer>

QImage GreyedPicture(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Grey is lifted into 128 to 255 and opacity halved: an opaque black pixel becomes
            // grey 128 at alpha 127.
            const int g = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
    }
    return grey;
}

namespace {

// Keeps the own picture of each watched button and swaps it on every change of its enabled state.
class TPictureGreyer : public QObject {
public:
    // Parented to root, so it is deleted with it; buttons added under root later are not watched.
    explicit TPictureGreyer(QWidget* root) : QObject(root) {
        for (TRibbonButton* b : root->findChildren<TRibbonButton*>())
            Watch(b, b->Picture());
        for (TIconButton* b : root->findChildren<TIconButton*>())
            Watch(b, b->Picture());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) Apply(static_cast<QWidget*>(watched));
        // False lets the button handle the event as well.
        return false;
    }

private:
    void Watch(QWidget* button, const QImage& picture) {
        own.insert(button, picture);
        button->installEventFilter(this);
        Apply(button);
    }

    void Apply(QWidget* button) {
        const QImage& picture = own.value(button);
        const QImage shown = button->isEnabled() ? picture : GreyedPicture(picture);
        if (auto* ribbon = qobject_cast<TRibbonButton*>(button))
            ribbon->SetPicture(shown);
        else if (auto* icon = qobject_cast<TIconButton*>(button))
            icon->SetPicture(shown);
    }

    QHash<QWidget*, QImage> own;
};

} // namespace

void GreyPicturesWhileDisabled(QWidget* root) {
    new TPictureGreyer(root);
}
