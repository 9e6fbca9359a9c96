/*
 * Clamps each setter's value into its range: a refresh of 50 becomes 100.
 */
#include "interfaces/uWebVisuSettings.h"

#include <algorithm>

void TWebVisuSettings::SetRefresh(std::int32_t ms) {
    refresh = std::clamp(ms, MinRefresh, MaxRefresh);
}

void TWebVisuSettings::SetAjaxTimeout(std::int32_t ms) {
    ajaxTimeout = std::clamp(ms, MinAjaxTimeout, MaxAjaxTimeout);
}
