/*
 * Keeps two process-wide tables behind locks. One is a registry of every live TResourceString,
 * which its constructors fill and its destructor empties. The other is a map of translated texts
 * by key. RS looks up the translation under a shared lock and falls back to the constant's own
 * UTF-8 text, while TranslateResourceStrings merges a catalogue's texts in under the exclusive
 * lock.
 */
#include "platform/uResourceStrings.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

struct TRegistry {
    std::mutex lock;
    std::vector<const TResourceString*> strings;
};

// Made on first use, so that it exists before the first constant registers and outlives the last.
TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

struct TTranslations {
    std::shared_mutex lock;
    std::unordered_map<std::string, QString> texts;
};

TTranslations& Translations() {
    static TTranslations translations;
    return translations;
}

void Register(const TResourceString* r) {
    TRegistry& registry = Registry();
    const std::lock_guard guard(registry.lock);
    registry.strings.push_back(r);
}

} // namespace

TResourceString::TResourceString(const char* id, const char* text) : Id(id), Text(text) {
    Register(this);
}

// A copy is a separate object with its own address, so it registers as well; otherwise its
// destructor would find nothing to erase.
TResourceString::TResourceString(const TResourceString& other) : Id(other.Id), Text(other.Text) {
    Register(this);
}

TResourceString::~TResourceString() {
    TRegistry& registry = Registry();
    const std::lock_guard guard(registry.lock);
    // Searches from the back, where the most recently made strings sit, and erases one occurrence;
    // std::next(it).base() is the forward iterator to the element found.
    const auto it = std::find(registry.strings.rbegin(), registry.strings.rend(), this);
    if (it != registry.strings.rend()) registry.strings.erase(std::next(it).base());
}

QString RS(const TResourceString& r) {
    TTranslations& translations = Translations();
    {
        const std::shared_lock guard(translations.lock);
        const auto it = translations.texts.find(r.Id);
        if (it != translations.texts.end()) return it->second;
    }
    return QString::fromUtf8(r.Text);
}

std::string RSUtf8(const TResourceString& r) {
    return RS(r).toStdString();
}

std::vector<const TResourceString*> AllResourceStrings() {
    TRegistry& registry = Registry();
    const std::lock_guard guard(registry.lock);
    return registry.strings;
}

void TranslateResourceStrings(const std::unordered_map<std::string, std::string>& texts) {
    // Converts outside the lock, so the exclusive hold covers only the insertions;
    // insert_or_assign replaces keys already translated and keeps every other key.
    std::unordered_map<std::string, QString> converted;
    converted.reserve(texts.size());
    for (const auto& [key, text] : texts)
        converted.emplace(key, QString::fromStdString(text));
    TTranslations& translations = Translations();
    const std::unique_lock guard(translations.lock);
    for (auto& [key, text] : converted)
        translations.texts.insert_or_assign(key, std::move(text));
}
