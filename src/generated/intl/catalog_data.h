#pragma once

// The compiled catalogs, written by zelto-catgen. Every table is aligned with
// the English key order: texts[i] is the text of keys()[i], or nullptr when
// the catalog lacks that key.
namespace zelto::intl::data {

struct ExtraMessage {
    const char* key;
    const char* text;
};

struct LocaleTable {
    const char* name;
    const char* const* texts;
    const ExtraMessage* extras;  // keys the English catalog lacks; ends with {nullptr, nullptr}
    int messageCount;
};

extern const int kKeyCount;
const char* const* keys();
const bool* hasAccessor();
const LocaleTable* tables();
int tableCount();

}  // namespace zelto::intl::data
