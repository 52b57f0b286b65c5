/*
 * Answers text lookups for one locale from its compiled table. An index leads straight to the
 * text, while a key is found by binary search among the English keys and then by a scan of the
 * extras. Texts without arguments are decoded once and kept under a lock; those with arguments are
 * built anew by apply() on each call.
 */
#include "generated/intl/message_lookup.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "generated/intl/catalog_data.h"

namespace zelto::intl {

MessageLookup::MessageLookup(const data::LocaleTable* table) : _table(table) {}

QString MessageLookup::localeName() const { return QString::fromLatin1(_table->name); }

int MessageLookup::messageCount() const {
    int count = 0;
    for (int i = 0; i < data::kKeyCount; ++i) count += _table->texts[i] ? 1 : 0;
    for (const data::ExtraMessage* e = _table->extras; e->key; ++e) ++count;
    return count;
}

const char* MessageLookup::textFor(const QString& key) const {
    const QByteArray k = key.toLatin1();
    // toLatin1() replaces characters it cannot hold, so without this comparison a foreign key
    // could turn into a different, existing one.
    if (QString::fromLatin1(k) != key) return nullptr;  // every key is plain ASCII
    const char* const* keys = data::keys();
    const char* const* end = keys + data::kKeyCount;
    // The binary search needs the keys sorted by strcmp(), that is by byte value and not by any
    // locale's order.
    const char* const* it =
        std::lower_bound(keys, end, k.constData(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    // An English key without a text here ends the search with nullptr; the extras hold only keys
    // that English lacks.
    if (it != end && std::strcmp(*it, k.constData()) == 0) return _table->texts[it - keys];
    for (const data::ExtraMessage* e = _table->extras; e->key; ++e)
        if (std::strcmp(e->key, k.constData()) == 0) return e->text;
    return nullptr;
}

std::optional<QString> MessageLookup::message(int englishIndex, const QStringList& args) const {
    if (englishIndex < 0 || englishIndex >= data::kKeyCount) return std::nullopt;
    const char* text = _table->texts[englishIndex];
    if (!text) return std::nullopt;
    if (!args.isEmpty()) return apply(text, args);
    // The lock covers creating the arrays as well as filling them, so two threads cannot decode
    // the same entry at once.
    const QMutexLocker lock(&_decodedLock);
    if (!_decoded) {
        _decoded = std::make_unique<QString[]>(data::kKeyCount);
        _isDecoded = std::make_unique<bool[]>(data::kKeyCount);
    }
    if (!_isDecoded[englishIndex]) {
        _decoded[englishIndex] = QString::fromUtf8(text);
        _isDecoded[englishIndex] = true;
    }
    return _decoded[englishIndex];
}

std::optional<QString> MessageLookup::messageFor(const QString& key, const QStringList& args) const {
    const char* text = textFor(key);
    if (!text) return std::nullopt;
    return apply(text, args);
}

bool MessageLookup::contains(const QString& key) const { return textFor(key) != nullptr; }

QStringList MessageLookup::keys() const {
    QStringList out;
    const char* const* keys = data::keys();
    for (int i = 0; i < data::kKeyCount; ++i)
        if (_table->texts[i]) out.append(QString::fromLatin1(keys[i]));
    for (const data::ExtraMessage* e = _table->extras; e->key; ++e) out.append(QString::fromLatin1(e->key));
    // The extras were appended after the English keys, so the joined list has to be sorted again.
    out.sort();
    return out;
}

// Works in one pass over the source, so a "{1}" inside an inserted argument stays as it is. Only
// one-digit placeholders count: "{10}" is copied literally.
QString MessageLookup::apply(const char* text, const QStringList& args) {
    const QString source = QString::fromUtf8(text);
    if (args.isEmpty()) return source;
    QString out;
    out.reserve(source.size() + 16 * args.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('{') && i + 2 < source.size() && source.at(i + 1).isDigit() &&
            source.at(i + 2) == QLatin1Char('}')) {
            const int n = source.at(i + 1).digitValue();
            // A number without an argument stays visible: with two arguments, "{2}" is copied as
            // text.
            if (n < args.size()) {
                out += args.at(n);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace zelto::intl
