/*
 * Keeps one shared home period, worked out lazily from the clock and the current book. A set
 * filter stays until the next set, so a new month shows only after resetMonth().
 */
#include "home/home_time_provider.h"

#include <QDateTime>

#include "bean/book_config.h"
#include "book/book_manager.h"
#include "utils/clock.h"

const DateFilter& HomeTimeProvider::value() {
    if (!_value) _value = checkMonth();
    return *_value;
}

void HomeTimeProvider::set(const DateFilter& filter) {
    _value = filter;
    notifyListeners();
}

void HomeTimeProvider::resetForTests() { _value.reset(); }

HomeTimeProvider& homeTimeProvider() {
    static HomeTimeProvider provider;
    return provider;
}

DateFilter checkMonth() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    const QDate today = now.date();
    const auto& book = BookManager::instance().currentBook();
    const BookConfig* config = book && book->config ? &*book->config : nullptr;
    // Checked before the range setting, so a custom month wins over "y" and "all". If March's
    // range starts on 15 March, then on 10 March the result is February.
    if (config && config->isCustomMonth()) {
        const QList<qint64> range = BookConfig::getTimeRangeInSec(today.year(), today.month(), config);
        if (!range.isEmpty() && now.toSecsSinceEpoch() < range.first()) {
            // addMonths() crosses the year and clamps the day: in January it gives December of the
            // year before.
            const QDate previous = today.addMonths(-1);
            return DateFilter::create(previous.year(), previous.month());
        }
        return DateFilter::create(today.year(), today.month());
    }
    if (config && config->range == QStringLiteral("y")) return DateFilter::create(today.year());
    if (config && config->range == QStringLiteral("all")) return DateFilter();
    return DateFilter::create(today.year(), today.month());
}

void resetMonth(HomeTimeProvider& provider) { provider.set(checkMonth()); }
