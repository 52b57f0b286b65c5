#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/key_value.h"
#include "core/network/api/api_result.h"
#include "core/network/parser/sync_result_pull.h"
#include "core/snyc/pull/i_pull.h"

class RequestSentNotice;

// Pulls the bills changed on the server page by page, book by book, from
// the last-change times stored for the login user ("syncbook_times_v3"),
// and stores every page before asking for the next one. Each page is stored
// with the times it brought, in one transaction, so a pull cut short at any
// point (the request cap, a failed request, the process killed) goes on from
// the last page it stored.
class DataSyncPullImpl final : public IPull {
public:
    static constexpr int kMaxRequests = 200;

    QCoro::Task<PullResult> start() override;
    void stop() override;

    // The time of the last whole pull in seconds (the stored "-1" entry);
    // 0 when none.
    qint64 getLastSyncTimeInSec();
    // Forgets the stored times: the next pull fetches everything.
    void reset();
    // Forgets the stored time of one book.
    void deleteBook(qint64 bookId);

    // The pause after each page of a first pull: minMs plus a random part
    // below spreadMs.
    void setFirstPullPause(int minMs, int spreadMs);

    bool isRunning = false;

private:
    struct PageOutcome {
        SyncParams params;
        bool failed = false;
        QList<UnreadablePullItem> unreadable;
    };
    QCoro::Task<PullResult> _pullNewData();
    // Asks for one page; the request is made when this returns, and has
    // gone out once sentNotice (when given) is marked.
    static QCoro::Task<APIResult> _requestPage(const QString& userId, qint64 bookId,
                                               const nlohmann::ordered_json& lastTimes, int pageOffset,
                                               const std::optional<QString>& pageSign,
                                               std::shared_ptr<RequestSentNotice> sentNotice = nullptr);
    // Stores one page read from its reply with the pull's progress after it
    // (a failure is shown and logged).
    static PageOutcome _storePage(const SyncResultPull& page, const KeyValue& progress);
    nlohmann::ordered_json _getBookLastSyncTimes() const;
    void _saveLastPullTimes(nlohmann::ordered_json stored, const nlohmann::ordered_json& fresh);
    // Moves the progress the pages of a pull stored beside their bills into
    // the preferences; a pull cut short (the process ended) leaves it there.
    void _foldPendingTimes();
    void _dropPendingTimes();

    qint64 _lastSyncTime = -1;
    int _pauseMinMs = 100;
    int _pauseSpreadMs = 150;
};
