#pragma once

#include <locale.h>

namespace testsupport {

// Whether the system has the locale (scripts/install-deps.sh generates the German and Chinese
// ones); the system's reasons come in a language only where it does.
inline bool HasLocale(const char* name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(nullptr));
    if (locale) freelocale(locale);
    return locale != locale_t(nullptr);
}

} // namespace testsupport
