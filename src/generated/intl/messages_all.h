#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zelto::intl {

class MessageLookup;

// Locale names as the catalog registry compares them.
QString canonicalizedLocale(const QString& name);
QString shortLocale(const QString& name);
// The first of the name, its canonical form, its short form and "fallback"
// that the test accepts; none when the test accepts none of them.
std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& accepts);

// The locale table: the names that have a catalog, in their order.
const QStringList& deferredLibraryNames();

// Registers the catalog of the locale name; false when the name matches no
// entry of the locale table. Completes at once.
bool initializeMessages(const QString& localeName);
MessageLookup* _findExact(const QString& localeName);
MessageLookup* _findGeneratedMessagesFor(const QString& localeName);
bool _messagesExistFor(const QString& localeName);

// The current locale name, set by every load; empty before the first.
QString currentLocaleName();
void setCurrentLocaleName(const QString& name);
// Counts the loads of a catalog: a view that follows the language does its
// work once for each new value, however often the change reaches it.
int catalogGeneration();
bool hasRegistry();
// The catalog registered under a name (after verification against the registry).
MessageLookup* registeredCatalog(const QString& name);

// Text lookup of the accessors: the current catalog's message for the English
// key at the index, or the English text.
QString textOf(int englishIndex, const QStringList& args = {});
QString textOfKey(const QString& key);
QString englishText(int englishIndex, const QStringList& args = {});
int englishIndexOf(const QString& key);
// The number of keys of the English catalog (the indices of textOf).
int messageCount();

// Forgets every registration and the current locale, so a test starts clean.
void resetForTests();

}  // namespace zelto::intl
