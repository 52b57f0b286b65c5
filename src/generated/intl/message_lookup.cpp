#include "generated/intl/message_lookup.h"

#include "generated/intl/catalog_data.h"

namespace zelto::intl {

MessageLookup::MessageLookup(const data::LocaleTable* table) : _table(table) {
    const char* const* keys = data::keys();
    _messages.reserve(table->messageCount);
    for (int i = 0; i < data::kKeyCount; ++i) {
        if (table->texts[i]) _messages.insert(QString::fromLatin1(keys[i]), table->texts[i]);
    }
    for (const data::ExtraMessage* e = table->extras; e->key; ++e) _messages.insert(QString::fromLatin1(e->key), e->text);
}

QString MessageLookup::localeName() const { return QString::fromLatin1(_table->name); }

int MessageLookup::messageCount() const { return static_cast<int>(_messages.size()); }

std::optional<QString> MessageLookup::message(int englishIndex, const QStringList& args) const {
    if (englishIndex < 0 || englishIndex >= data::kKeyCount) return std::nullopt;
    const char* text = _table->texts[englishIndex];
    if (!text) return std::nullopt;
    return apply(text, args);
}

std::optional<QString> MessageLookup::messageFor(const QString& key, const QStringList& args) const {
    auto it = _messages.constFind(key);
    if (it == _messages.constEnd()) return std::nullopt;
    return apply(it.value(), args);
}

bool MessageLookup::contains(const QString& key) const { return _messages.contains(key); }

QStringList MessageLookup::keys() const {
    QStringList out = _messages.keys();
    out.sort();
    return out;
}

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
