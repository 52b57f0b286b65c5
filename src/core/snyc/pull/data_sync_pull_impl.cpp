#include "core/snyc/pull/data_sync_pull_impl.h"

#include <QSet>
#include <chrono>
#include <exception>
#include <qcoro/qcorotimer.h>

#include "account/account_manager.h"
#include "bean/user_log.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/database/sqlite_connection.h"
#include "core/network/api/sync_api.h"
#include "core/network/request_sent_notice.h"
#include "core/snyc/sync_state.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

using Json = nlohmann::ordered_json;
const QString kTimesKey = QStringLiteral("syncbook_times_v3");

qint64 timeEntry(const Json& times, const char* key) {
    if (!times.is_object() || !times.contains(key)) return 0;
    const Json& value = times[key];
    return value.is_number_integer() ? value.get<qint64>() : 0;
}

// An unreadable entry is kept whole in the user log, up to this size.
constexpr qsizetype kMaxLoggedItem = 64 * 1024;

// Keeps a pulled bill that could not be read in the user log, so that what
// the server sent can be traced later.
void recordUnreadablePulledBill(const UnreadablePullItem& item) {
    const QString book = item.bookId ? QString::number(*item.bookId) : QStringLiteral("unknown");
    QString raw = item.raw;
    if (raw.size() > kMaxLoggedItem) raw = raw.left(kMaxLoggedItem) + QStringLiteral("...(cut)");
    logger::loge(QStringLiteral("=======同步错误 unreadable pulled bill of book %1: %2; raw=%3").arg(book, item.error, raw));
    try {
        UserLogDao().insertOrReplace(UserLog::newLog(QStringLiteral("SyncPullUnreadable"),
                                                     QStringLiteral("book=%1;error=%2;raw=%3").arg(book, item.error, raw)));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("The unreadable pulled bill could not be logged: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

void DataSyncPullImpl::setFirstPullPause(int minMs, int spreadMs) {
    _pauseMinMs = minMs;
    _pauseSpreadMs = spreadMs;
}

QCoro::Task<PullResult> DataSyncPullImpl::start() {
    logger::logd(QStringLiteral("开始同步[DataSyncPullImpl]"));
    AccountManager& account = AccountManager::instance();
    if (isRunning || !account.user() || !account.hasToken()) co_return PullResult{};
    isRunning = true;
    PullResult result;
    try {
        result = co_await _pullNewData();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("=======同步错误 ") + QString::fromUtf8(e.what()));
        functions::toast(S::current().sync_error_prefix() + QString::fromUtf8(e.what()));
        result = PullResult::fail();
    }
    // The pages' statements were kept for the next page only.
    BillDao::database().releaseCachedStatements();
    isRunning = false;
    co_return result;
}

void DataSyncPullImpl::stop() {
    if (!isRunning) return;
    isRunning = false;
    logger::logd(QStringLiteral("=======Puller 终止同步[DataSyncPullImpl]"));
}

QCoro::Task<PullResult> DataSyncPullImpl::_pullNewData() {
    const QString userId = AccountManager::instance().getLoginUserId();
    const Json stored = _getBookLastSyncTimes();
    Json fresh = Json::object();
    const bool firstPull = timeEntry(stored, "-1") <= 0;
    int requests = 0;
    int total = 0;
    qint64 bookId = -1;
    int offset = 0;
    std::optional<QString> sign;
    bool failed = false;
    bool tooMany = false;
    // Books whose time must not move past a bill that could not be read:
    // from the page that held it on, their times are not taken, so the next
    // pull asks for them again. That is the book the page was asked for (and
    // the one the bill names, if it names another). The first page is asked
    // for no book in particular: a bill there holds the time of every book
    // from then on. The whole-pull time "-1" stays too.
    QSet<QString> heldBooks;
    bool holdAll = false;
    int unreadable = 0;
    // The request of the next page, sent before this page is stored: the
    // server makes the next page while this one is written.
    std::optional<QCoro::Task<APIResult>> nextPage;
    while (isRunning) {
        if (!nextPage) nextPage.emplace(_requestPage(userId, bookId, stored, offset, sign));
        const APIResult reply = co_await *nextPage;
        nextPage.reset();
        const bool askedForABook = requests > 0;
        ++requests;
        const SyncResultPull* pulled = reply.isSuccess() ? reply.dataAs<SyncResultPull>() : nullptr;
        if (!pulled) {
            // The frame has shown why; the pages after this one are unknown.
            failed = true;
            break;
        }
        const bool goesOn = isRunning && pulled->params.hasMore && requests < kMaxRequests;
        // A first pull waits between its pages; the next page is asked for
        // only after the wait.
        const int pause = goesOn && firstPull ? _pauseMinMs + (_pauseSpreadMs > 0 ? int(zelto::random::below(quint32(_pauseSpreadMs))) : 0) : 0;
        if (goesOn && pause <= 0) {
            auto sent = std::make_shared<RequestSentNotice>();
            nextPage.emplace(_requestPage(userId, pulled->params.bookId, stored, pulled->params.pageOffset,
                                          pulled->params.pageSign, sent));
            // The client takes the request's body from this thread's event
            // loop: without this wait the request would go out only once the
            // page is stored, and the server would make the next page after
            // the store instead of during it.
            co_await RequestSentNotice::waitFor(sent);
        }
        const PageOutcome page = _storePage(*pulled);
        if (page.failed) {
            failed = true;
            break;
        }
        for (const UnreadablePullItem& item : page.unreadable) {
            recordUnreadablePulledBill(item);
            ++unreadable;
            if (item.bookId) heldBooks.insert(QString::number(*item.bookId));
            if (askedForABook) heldBooks.insert(QString::number(bookId));
            else holdAll = true;
            heldBooks.insert(QStringLiteral("-1"));
        }
        if (requests >= kMaxRequests) {
            logger::logd(QStringLiteral("==========拉取次数太多，停止 %1").arg(requests));
            tooMany = true;
            break;
        }
        bookId = page.params.bookId;
        offset = page.params.pageOffset;
        sign = page.params.pageSign;
        total += page.params.count;
        syncStateProvider().setState(SyncState{true, total});
        if (page.params.lastTimes && page.params.lastTimes->is_object()) {
            for (const auto& [key, value] : page.params.lastTimes->items()) {
                if (holdAll || heldBooks.contains(QString::fromStdString(key))) {
                    logger::loge(QStringLiteral("=======同步: the time of book %1 is not advanced past an unreadable bill")
                                     .arg(QString::fromStdString(key)));
                    continue;
                }
                fresh[key] = value;
            }
        }
        if (!isRunning || !page.params.hasMore) break;
        if (pause > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(pause));
    }
    // A page asked for ahead of a store that failed is not used; the pull
    // ends only once its request has.
    if (nextPage) co_await *nextPage;
    if (tooMany) functions::toast(S::current().sync_error_too_many_requests());
    if (unreadable > 0) functions::toast(S::current().sync_error_unreadable_bills(QString::number(unreadable)));
    // Only times of pages already stored are kept: each page is stored
    // before its times are taken.
    _saveLastPullTimes(stored, fresh);
    if (failed) co_return PullResult::fail();
    co_return PullResult{total, tooMany};
}

QCoro::Task<APIResult> DataSyncPullImpl::_requestPage(const QString& userId, qint64 bookId,
                                                      const nlohmann::ordered_json& lastTimes, int pageOffset,
                                                      const std::optional<QString>& pageSign,
                                                      std::shared_ptr<RequestSentNotice> sentNotice) {
    logger::logd(QStringLiteral("==========拉取翻页参数，curBookId=%1 pageOffset=%2").arg(bookId).arg(pageOffset));
    return SyncApi().pull(userId, bookId, lastTimes, pageOffset, pageSign, std::move(sentNotice));
}

DataSyncPullImpl::PageOutcome DataSyncPullImpl::_storePage(const SyncResultPull& page) {
    PageOutcome outcome;
    try {
        BillDao().savePullResult(page);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("=======同步错误 ") + QString::fromUtf8(e.what()));
        functions::toast(S::current().sync_error_prefix() + QString::fromUtf8(e.what()));
        outcome.failed = true;
        return outcome;
    }
    outcome.params = page.params;
    outcome.unreadable = page.unreadable;
    return outcome;
}

nlohmann::ordered_json DataSyncPullImpl::_getBookLastSyncTimes() const {
    const auto text = KV::getUserString(kTimesKey);
    if (!text) return Json::object();
    Json times = Json::parse(text->toStdString(), nullptr, false);
    return times.is_object() ? times : Json::object();
}

void DataSyncPullImpl::_saveLastPullTimes(nlohmann::ordered_json stored, const nlohmann::ordered_json& fresh) {
    if (fresh.empty()) return;
    for (const auto& [key, value] : fresh.items()) stored[key] = value;
    if (stored.contains("-1")) _lastSyncTime = timeEntry(stored, "-1");
    KV::saveUserString(kTimesKey, QString::fromStdString(stored.dump()));
}

qint64 DataSyncPullImpl::getLastSyncTimeInSec() {
    if (_lastSyncTime >= 0) return _lastSyncTime;
    _lastSyncTime = timeEntry(_getBookLastSyncTimes(), "-1");
    return _lastSyncTime;
}

void DataSyncPullImpl::reset() {
    _lastSyncTime = -1;
    KV::removeUser(kTimesKey);
}

void DataSyncPullImpl::deleteBook(qint64 bookId) {
    _lastSyncTime = -1;
    if (!KV::getUserString(kTimesKey)) return;
    Json times = _getBookLastSyncTimes();
    times.erase(std::to_string(bookId));
    KV::saveUserString(kTimesKey, QString::fromStdString(times.dump()));
}
