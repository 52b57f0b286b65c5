#include "core/snyc/pull/data_sync_pull_impl.h"

#include <QSet>
#include <chrono>
#include <exception>
#include <qcoro/qcorotimer.h>

#include "account/account_manager.h"
#include "bean/user_log.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/network/api/sync_api.h"
#include "core/network/request_sent_notice.h"
#include "core/snyc/sync_state.h"
#include "database/bill_dao.h"
#include "database/kv_dao.h"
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

// The pull's times as the pages stored so far left them, in the database
// beside the bills, so that they change in the pages' own transactions.
QString pendingTimesKey(const QString& userId) { return QStringLiteral("syncbook_times_v3/") + userId; }
// Counts the resets of the stored times: progress stored before the last
// reset (a row the reset could not remove, a repaired file that kept it) is
// no place to go on from.
const QString kResetsKey = QStringLiteral("syncbook_resets_v3");

// The book a times entry speaks of: its key is the book id, or the book id,
// "@" and more for the place a pull stopped at inside that book.
QString bookOfTimeKey(const std::string& key) {
    const auto at = key.find('@');
    return QString::fromStdString(at == std::string::npos ? key : key.substr(0, at));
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
    // What an earlier pull stored page by page but could not fold into the
    // preferences (it was cut short) counts as stored.
    _foldPendingTimes();
    const Json stored = _getBookLastSyncTimes();
    const qint64 resets = KV::getUserInt(kResetsKey).value_or(0);
    Json fresh = Json::object();
    const bool firstPull = timeEntry(stored, "-1") <= 0;
    int requests = 0;
    int total = 0;
    qint64 bookId = -1;
    int offset = 0;
    std::optional<QString> sign;
    bool storeFailed = false;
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
            // A request that failed: the frame has shown why, and the pull
            // ends as complete with the pages stored so far. A reply that
            // could not be read fails it.
            if (reply.isSuccess()) storeFailed = true;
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
        for (const UnreadablePullItem& item : pulled->unreadable) {
            if (item.bookId) heldBooks.insert(QString::number(*item.bookId));
            if (askedForABook) heldBooks.insert(QString::number(bookId));
            else holdAll = true;
            heldBooks.insert(QStringLiteral("-1"));
        }
        // The progress this page delivered, kept with its bills: a pull cut
        // short after it (the request cap, a failure, the process killed)
        // goes on from here next time, repeating nothing.
        Json pageFresh = fresh;
        if (pulled->params.lastTimes && pulled->params.lastTimes->is_object()) {
            for (const auto& [key, value] : pulled->params.lastTimes->items()) {
                if (holdAll || heldBooks.contains(bookOfTimeKey(key))) {
                    logger::loge(QStringLiteral("=======同步: the time of book %1 is not advanced past an unreadable bill")
                                     .arg(QString::fromStdString(key)));
                    continue;
                }
                pageFresh[key] = value;
            }
        }
        Json progress = stored;
        for (const auto& [key, value] : pageFresh.items()) progress[key] = value;
        KeyValue pending;
        pending.key = pendingTimesKey(userId);
        pending.value = QString::fromStdString(Json{{"resets", resets}, {"times", progress}}.dump());
        const PageOutcome page = _storePage(*pulled, pending);
        if (page.failed) {
            storeFailed = true;
            break;
        }
        fresh = std::move(pageFresh);
        for (const UnreadablePullItem& item : page.unreadable) {
            recordUnreadablePulledBill(item);
            ++unreadable;
        }
        bookId = page.params.bookId;
        offset = page.params.pageOffset;
        sign = page.params.pageSign;
        total += page.params.count;
        syncStateProvider().setState(SyncState{true, total});
        if (requests >= kMaxRequests && page.params.hasMore) {
            logger::logd(QStringLiteral("==========拉取次数太多，停止 %1").arg(requests));
            tooMany = true;
            break;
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
    // with its times.
    _saveLastPullTimes(stored, fresh);
    _foldPendingTimes();
    // The bills stored count even when a later page failed: what shows
    // them reloads.
    co_return PullResult{total, storeFailed || tooMany};
}

QCoro::Task<APIResult> DataSyncPullImpl::_requestPage(const QString& userId, qint64 bookId,
                                                      const nlohmann::ordered_json& lastTimes, int pageOffset,
                                                      const std::optional<QString>& pageSign,
                                                      std::shared_ptr<RequestSentNotice> sentNotice) {
    logger::logd(QStringLiteral("==========拉取翻页参数，curBookId=%1 pageOffset=%2").arg(bookId).arg(pageOffset));
    return SyncApi().pull(userId, bookId, lastTimes, pageOffset, pageSign, std::move(sentNotice));
}

DataSyncPullImpl::PageOutcome DataSyncPullImpl::_storePage(const SyncResultPull& page, const KeyValue& progress) {
    PageOutcome outcome;
    try {
        BillDao().savePullResult(page, progress);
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

void DataSyncPullImpl::_foldPendingTimes() {
    const QString userId = AccountManager::instance().getLoginUserId();
    if (userId.isEmpty()) return;
    const QString key = pendingTimesKey(userId);
    try {
        const KVDao::Ptr row = KVDao().findById(key);
        if (!row) return;
        const Json saved = row->value ? Json::parse(row->value->toStdString(), nullptr, false) : Json();
        const bool current = saved.is_object() && saved.value("resets", qint64(-1)) == KV::getUserInt(kResetsKey).value_or(0);
        const Json pending = current ? saved.value("times", Json()) : Json();
        // The row holds the preferences' times with every stored page's
        // over them: the preferences take it whole.
        if (pending.is_object() && !pending.empty()) {
            Json times = _getBookLastSyncTimes();
            for (const auto& [name, value] : pending.items()) times[name] = value;
            if (!KV::saveUserString(kTimesKey, QString::fromStdString(times.dump()))) return;
            _lastSyncTime = -1;
        }
        KVDao().deleteById(key);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("=======同步: the stored pull progress could not be read: ") + QString::fromUtf8(e.what()));
    }
}

void DataSyncPullImpl::_dropPendingTimes() {
    const QString userId = AccountManager::instance().getLoginUserId();
    // A file that is not open (a damaged one about to be replaced) is left
    // alone: the count of resets makes what it holds stale.
    if (userId.isEmpty() || !DBProvider::db().isOpen()) return;
    try {
        KVDao().deleteById(pendingTimesKey(userId));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("=======同步: the stored pull progress could not be removed: ") + QString::fromUtf8(e.what()));
    }
}

qint64 DataSyncPullImpl::getLastSyncTimeInSec() {
    if (_lastSyncTime >= 0) return _lastSyncTime;
    _lastSyncTime = timeEntry(_getBookLastSyncTimes(), "-1");
    return _lastSyncTime;
}

void DataSyncPullImpl::reset() {
    _lastSyncTime = -1;
    KV::saveUserInt(kResetsKey, KV::getUserInt(kResetsKey).value_or(0) + 1);
    _dropPendingTimes();
    KV::removeUser(kTimesKey);
}

void DataSyncPullImpl::deleteBook(qint64 bookId) {
    _lastSyncTime = -1;
    _foldPendingTimes();
    if (!KV::getUserString(kTimesKey)) return;
    Json times = _getBookLastSyncTimes();
    const QString book = QString::number(bookId);
    for (auto it = times.begin(); it != times.end();) {
        if (bookOfTimeKey(it.key()) == book) it = times.erase(it);
        else ++it;
    }
    KV::saveUserString(kTimesKey, QString::fromStdString(times.dump()));
}
