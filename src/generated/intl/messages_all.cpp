/*
 * Keeps the process-wide catalogs, the registry of loaded locales and the current locale name, and
 * resolves message texts through them. initializeMessages() registers a catalog and
 * setCurrentLocaleName() selects the name to look up; both are needed before a translation shows.
 * textOf() then asks the current catalog and falls back to English, which needs no registration.
 * Loose locale names are matched through verifiedLocale() both when registering and when looking
 * up.
 */
#include "generated/intl/messages_all.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "generated/intl/catalog_data.h"
#include "generated/intl/message_lookup.h"

namespace zelto::intl {

namespace {

// The pointers are borrowed from instances(), so dropping the registry destroys no catalog. The
// last three fields remember one lookup, which may also have found nothing.
struct Registry {
    QHash<QString, MessageLookup*> catalogs;
    bool cacheValid = false;
    QString lastName;
    MessageLookup* lastCatalog = nullptr;
};

// Catalog instances are made on first use and live until the process ends.
std::map<QString, std::unique_ptr<MessageLookup>>& instances() {
    static std::map<QString, std::unique_ptr<MessageLookup>> made;
    return made;
}

std::unique_ptr<Registry>& registry() {
    // Stays null until a locale name is accepted by initializeMessages(); hasRegistry() and the
    // text lookups read that as "nothing loaded yet".
    static std::unique_ptr<Registry> r;
    return r;
}

QString& currentName() {
    static QString name;
    return name;
}

bool& currentNameSet() {
    // Kept apart from the name, so that a name set to an empty string still differs from one not
    // set at all.
    static bool set = false;
    return set;
}

bool isSeparator(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); }

// Position of a separator at index 2 or 3, or -1.
int separatorIndex(const QString& name) {
    // Index 2 fits two-letter languages as in "zh_CN", index 3 three-letter ones as in "fil_PH".
    if (name.size() > 2 && isSeparator(name.at(2))) return 2;
    if (name.size() > 3 && isSeparator(name.at(3))) return 3;
    return -1;
}

const data::LocaleTable* tableNamed(const char* name) {
    const data::LocaleTable* tables = data::tables();
    for (int i = 0; i < data::tableCount(); ++i)
        if (std::strcmp(tables[i].name, name) == 0) return &tables[i];
    return nullptr;
}

}  // namespace

QString canonicalizedLocale(const QString& name) {
    if (name == QLatin1String("C")) return QStringLiteral("en_ISO");
    if (name.size() <= 4) return name;
    const int sep = separatorIndex(name);
    if (sep < 0) return name;
    QString rest = name.mid(sep + 1);
    // Only a rest shorter than four characters is put in capitals: "zh-cn" becomes "zh_CN", while
    // "zh-Hant" becomes "zh_Hant" with its case kept.
    if (rest.size() < 4) rest = rest.toUpper();
    return name.left(sep) + QLatin1Char('_') + rest;
}

QString shortLocale(const QString& name) {
    if (name == QLatin1String("invalid")) return QStringLiteral("in");
    if (name.size() < 2) return name;
    const int sep = separatorIndex(name);
    // Cuts at the separator, so "zh_TW" gives "zh". A longer name without a separator comes back
    // unchanged.
    if (sep >= 0) return name.left(sep).toLower();
    if (name.size() <= 3) return name.toLower();
    return name;
}

std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& accepts) {
    // The order goes from exact to loose: "en-US" is tried as "en-US", "en_US", "en" and last
    // "fallback".
    const QString candidates[] = {name, canonicalizedLocale(name), shortLocale(name), QStringLiteral("fallback")};
    for (const QString& c : candidates)
        if (accepts(c)) return c;
    return std::nullopt;
}

const QStringList& deferredLibraryNames() {
    static const QStringList names = {QStringLiteral("en"), QStringLiteral("zh_CN"), QStringLiteral("zh_HK"),
                                      QStringLiteral("zh_TW")};
    return names;
}

MessageLookup* _findExact(const QString& localeName) {
    for (const QString& name : deferredLibraryNames()) {
        // The match is exact and case-sensitive, and a name outside the list creates no catalog.
        if (localeName != name) continue;
        auto& made = instances();
        auto it = made.find(name);
        if (it != made.end()) return it->second.get();
        const data::LocaleTable* table = tableNamed(name.toLatin1().constData());
        if (!table) return nullptr;
        auto lookup = std::make_unique<MessageLookup>(table);
        // The address is taken before the move; it stays valid because the map takes over the
        // pointer and not the object.
        MessageLookup* raw = lookup.get();
        made.emplace(name, std::move(lookup));
        return raw;
    }
    return nullptr;
}

bool _messagesExistFor(const QString& localeName) {
    try {
        // Asking already creates the catalog, so the fetch that follows in
        // _findGeneratedMessagesFor() finds it made. An exception counts as "no messages".
        return _findExact(localeName) != nullptr;
    } catch (...) {
        return false;
    }
}

MessageLookup* _findGeneratedMessagesFor(const QString& localeName) {
    auto taken = verifiedLocale(localeName, _messagesExistFor);
    if (!taken) return nullptr;
    return _findExact(*taken);
}

bool initializeMessages(const QString& localeName) {
    const QStringList& table = deferredLibraryNames();
    // "en-US" is accepted as "en", but "zh_SG" is refused: its short form "zh" is not in the
    // table.
    auto taken = verifiedLocale(localeName, [&](const QString& n) { return table.contains(n); });
    if (!taken) return false;
    // Every loader completes at once: the catalogs are compiled in.
    auto& reg = registry();
    if (!reg) reg = std::make_unique<Registry>();
    // Loading a registered locale again changes nothing, so repeated calls are cheap.
    if (!reg->catalogs.contains(*taken)) {
        const QString canonical = canonicalizedLocale(*taken);
        if (MessageLookup* found = _findGeneratedMessagesFor(canonical)) {
            reg->catalogs.insert(*taken, found);
            reg->catalogs.insert(canonical, found);
            // The remembered lookup may be a miss for the very name just added, so it must be
            // dropped whenever the catalogs change.
            reg->cacheValid = false;
        }
    }
    return true;
}

QString currentLocaleName() { return currentName(); }

static int& generationCounter() {
    static int generation = 0;
    return generation;
}

void setCurrentLocaleName(const QString& name) {
    currentName() = name;
    currentNameSet() = true;
    // Rises on every call, also when the same name is set again, since it counts loads and not
    // changes of language.
    ++generationCounter();
}

int catalogGeneration() { return generationCounter(); }

bool hasRegistry() { return registry() != nullptr; }

MessageLookup* registeredCatalog(const QString& name) {
    auto& reg = registry();
    if (!reg) return nullptr;
    if (reg->cacheValid && reg->lastName == name) return reg->lastCatalog;
    // Finds the closest registered name, so "en_US" reaches a catalog registered as "en". With no
    // match the name itself is looked up and gives null.
    const QString verified =
        verifiedLocale(name, [&](const QString& n) { return reg->catalogs.contains(n); }).value_or(name);
    MessageLookup* found = reg->catalogs.value(verified, nullptr);
    // A miss is remembered too, which spares a locale without a catalog the whole search on each
    // text.
    reg->cacheValid = true;
    reg->lastName = name;
    reg->lastCatalog = found;
    return found;
}

int englishIndexOf(const QString& key) {
    const QByteArray k = key.toLatin1();
    const char* const* keys = data::keys();
    const char* const* end = keys + data::kKeyCount;
    const char* const* it =
        std::lower_bound(keys, end, k.constData(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    // lower_bound() gives the first key not less than the one sought, so equality must still be
    // tested. The index found fits the text table of every locale.
    if (it == end || std::strcmp(*it, k.constData()) != 0) return -1;
    return static_cast<int>(it - keys);
}

int messageCount() { return data::kKeyCount; }

QString englishText(int englishIndex, const QStringList& args) {
    if (englishIndex < 0 || englishIndex >= data::kKeyCount) return {};
    // Goes around the registry, so English texts are available before any locale is loaded.
    MessageLookup* en = _findExact(QStringLiteral("en"));
    if (!en) return {};
    return en->message(englishIndex, args).value_or(QString());
}

QString textOf(int englishIndex, const QStringList& args) {
    // Each gap leads to English: nothing loaded, no catalog for the current name, or a catalog
    // that lacks this message.
    if (!registry() || !currentNameSet()) return englishText(englishIndex, args);
    MessageLookup* catalog = registeredCatalog(currentName());
    if (!catalog) return englishText(englishIndex, args);
    if (auto text = catalog->message(englishIndex, args)) return *text;
    return englishText(englishIndex, args);
}

QString textOfKey(const QString& key) {
    const int index = englishIndexOf(key);
    // No arguments are passed on, so numbered placeholders remain in the text.
    if (index >= 0) return textOf(index);
    // A key that only a translated catalog holds.
    if (!registry() || !currentNameSet()) return {};
    MessageLookup* catalog = registeredCatalog(currentName());
    if (!catalog) return {};
    // There is no English text to fall back on for such a key, so a miss gives an empty string.
    return catalog->messageFor(key).value_or(QString());
}

void resetForTests() {
    // The catalogs made so far and the generation count stay, so catalog pointers held elsewhere
    // remain valid and the count does not go back.
    registry().reset();
    currentName().clear();
    currentNameSet() = false;
}

}  // namespace zelto::intl
