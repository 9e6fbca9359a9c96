#pragma once

#include "editing/uPropertyPages.h"

#include <functional>
#include <string>

class TPictureSlot;

// The picture slot that a picture row's file goes to, in the element shown; null when the
// element has none.
using TPictureSlotOf = std::function<const TPictureSlot*(TPersistent* element)>;

// A picture file row of an instrument. After every edit it runs then, and tells the user when
// the file could not be read.
TEEEBildDatei* AddPictureRow(const QString& caption, TFLGetter<std::string> get, TFLSetter<std::string> set,
                             TPictureSlotOf slotOf, TEEHook then = {});

// The message for a slot whose named file could not be read; nothing when it was read.
void ReportUnreadablePicture(const TPictureSlot* slot);
