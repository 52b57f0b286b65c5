// The hand-written half of S: loading a locale and reaching the current
// instance. The accessors themselves are generated.
#include <QLocale>
#include <QObject>
#include <QVariant>
#include <memory>
#include <stdexcept>

#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"

namespace {

std::unique_ptr<S>& currentInstance() {
    static std::unique_ptr<S> instance;
    return instance;
}

}  // namespace

const S& S::load(const AppLocale& locale) {
    const QString name = (locale.hasCountry() && locale.countryCode.isEmpty()) ? locale.languageCode : locale.toString();
    const QString canonical = zelto::intl::canonicalizedLocale(name);
    zelto::intl::initializeMessages(canonical);
    zelto::intl::setCurrentLocaleName(canonical);
    // Dates and numbers formatted without an explicit locale follow the catalog.
    QLocale::setDefault(QLocale(canonical));
    currentInstance() = std::make_unique<S>();
    return *currentInstance();
}

const S& S::current() {
    if (!currentInstance()) {
        static const S english;
        return english;
    }
    return *currentInstance();
}

bool S::hasCurrent() { return currentInstance() != nullptr; }

const S* S::maybeOf(const QObject* context) {
    for (const QObject* o = context; o; o = o->parent()) {
        if (o->property("zeltoLocalizationHost").toBool()) return &current();
    }
    return nullptr;
}

const S& S::of(const QObject* context) {
    if (const S* s = maybeOf(context)) return *s;
    throw std::logic_error("S::of: no localisation host above this object");
}

QString S::lookup(const QString& key) { return zelto::intl::textOfKey(key); }
