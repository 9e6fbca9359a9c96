/*
 * Wraps a picture file row so that after each edit it first runs an optional follow-up hook, then
 * checks the element's picture slot for a read error. When there is one, the user gets a single
 * message with the file name and the error text.
 */
#include "editing/uEEPictureRows.h"

#include "instruments/uPictureSlot.h"
#include "persistence/uMessageSink.h"

namespace {

const TResourceString sbildnichtlesbar{"upropertyeditor.sbildnichtlesbar",
                                       "Die Bilddatei konnte nicht gelesen werden:"};

} // namespace

void ReportUnreadablePicture(const TPictureSlot* slot) {
    // Nothing is shown when there is no slot, when the slot has no file, or when the file was read
    // without error.
    if (!slot || !slot->HasFile() || slot->LoadError().IsEmpty()) return;
    const QString text = RS(sbildnichtlesbar) + "\r\n" + QString::fromStdString(slot->File()) + " (" +
                         slot->LoadError().Text() + ")";
    MessageSink().ShowMessage(text.toStdString());
}

TEEEBildDatei* AddPictureRow(const QString& caption, TFLGetter<std::string> get, TFLSetter<std::string> set,
                             TPictureSlotOf slotOf, TEEHook then) {
    TEEEBildDatei* row = TEEEBildDatei::Add(caption, std::move(get), std::move(set));
    // The lambda owns moved copies of both callables. then runs first, so a hook such as a bounds
    // update has already run when the message comes up.
    row->OnChange = [slotOf = std::move(slotOf), then = std::move(then)](TPersistent* element) {
        if (then) then(element);
        ReportUnreadablePicture(slotOf(element));
    };
    return row;
}
