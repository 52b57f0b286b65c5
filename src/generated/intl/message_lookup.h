#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zelto::intl {

namespace data {
struct LocaleTable;
}

// The catalog of one locale: a map from message key to message. A message is
// a fixed text, or (for the four parameterised keys) a text with numbered
// placeholders that takes its arguments in order.
class MessageLookup {
public:
    explicit MessageLookup(const data::LocaleTable* table);

    QString localeName() const;
    int messageCount() const;

    // The message of the English key at this index, applied to the arguments;
    // none when the catalog lacks the key. A message without arguments is
    // the same string each time (it shares its characters), so a widget's
    // text can be told to be that message and not another of equal wording.
    std::optional<QString> message(int englishIndex, const QStringList& args = {}) const;
    // The same by key, also for keys that only this catalog holds.
    std::optional<QString> messageFor(const QString& key, const QStringList& args = {}) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    // Inserts the arguments into a text: {0} becomes args[0], and so on.
    static QString apply(const char* text, const QStringList& args);

private:
    // The text of a key, looked up in the compiled table (the English keys
    // are sorted, the few extras scanned): no table of keys is built.
    const char* textFor(const QString& key) const;

    const data::LocaleTable* _table;
    // The fixed messages, decoded on first use; any thread may ask.
    mutable QMutex _decodedLock;
    mutable std::unique_ptr<QString[]> _decoded;
    mutable std::unique_ptr<bool[]> _isDecoded;
};

}  // namespace zelto::intl
