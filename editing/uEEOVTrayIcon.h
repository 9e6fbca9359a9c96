#pragma once

#include "editing/uPropertyPages.h"

// The tray icon's page: the click's output row only outside tray mode, an icon file row per
// icon of the count.
class TEETrayIcon : public TEEPage {
public:
    void Build() override;

private:
    void TrayModeChanged(TPersistent* element);
    void IconQtyChanged(TPersistent* element);

    TEEEintrag* clickOutputRow = nullptr;
    TEEEintrag* iconFileRows[10] = {};
};
