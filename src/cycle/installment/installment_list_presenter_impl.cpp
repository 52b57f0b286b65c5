/*
 * Shows the user's installment plans in the chosen order, reading them from the local table and
 * refreshing that table from the server. The first loadList shows the local plans and goes on to
 * the server if there are none or they are stale; later calls go straight there until refreshLocal
 * resets this. A server reply is not shown directly but stored and read back, so that order,
 * categories and tags come from one place, loadFromDB. A failed fetch or store reports no list.
 */
#include "cycle/installment/installment_list_presenter_impl.h"

#include <QHash>
#include <algorithm>

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/installment_api.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "database/tag_dao.h"
#include "utils/logger.h"

// The empty text for 5 stands for the remaining periods, the difference of totalCount and count,
// which loadFromDB sorts after the read. Unknown types fall back to the creation time.
QString InstallmentListPresenterImpl::sortColumn(int type) {
    switch (type) {
    case 1: return QStringLiteral("status");
    case 2: return QStringLiteral("totalmoney");
    case 3: return QStringLiteral("money");
    case 4: return QStringLiteral("starttime");
    case 5: return QString();
    default: return QStringLiteral("createtime");
    }
}

// The order saved by sort is read back here; when none is saved, parse gets an empty text.
InstallmentListPresenterImpl::InstallmentListPresenterImpl(InstallmentListView* view)
    : _view(view), _sort(SortFilter::parse(KV::getUserString(QString::fromLatin1(kSortKey)).value_or(QString()))) {}

InstallmentListPresenterImpl::~InstallmentListPresenterImpl() { *_alive = false; }

void InstallmentListPresenterImpl::report(const std::optional<QList<Installment>>& list) {
    if (_view) _view->onGetList(list);
}

QList<Installment> InstallmentListPresenterImpl::loadFromDB() const {
    QList<Installment> out;
    try {
        QueryOptions options;
        const QString column = sortColumn(_sort.type);
        // Ties (and the remaining periods, ordered below) keep the newest first.
        if (!column.isEmpty()) options.orderCols.append(OrderByCol{column, _sort.asc});
        // The tie columns follow the chosen direction; for the remaining periods they are
        // descending, and the stable sort below keeps that order among equals.
        const bool tieAsc = column.isEmpty() ? false : _sort.asc;
        options.orderCols.append(OrderByCol{QStringLiteral("createtime"), tieAsc});
        options.orderCols.append(OrderByCol{QStringLiteral("id"), tieAsc});
        const InstallmentDao::List rows = InstallmentDao().listAll(
            {QStringLiteral("userid")}, {AccountManager::instance().getLoginUserId()}, options);
        QHash<qint64, std::optional<Category>> categories;
        QHash<QString, std::optional<Tag>> tags;
        const CategoryDao categoryDao;
        const TagDao tagDao;
        for (const InstallmentDao::Ptr& row : rows) {
            if (!row) continue;
            Installment plan = *row;
            if (plan.data) {
                InstallmentData& data = *plan.data;
                // A category already in the plan's data is kept; -1 and a missing id are not
                // looked up.
                if (!data.category && data.cateid && *data.cateid != -1) {
                    auto found = categories.find(*data.cateid);
                    if (found == categories.end() || !found.value()) {
                        const auto category = categoryDao.findById(*data.cateid);
                        found = categories.insert(*data.cateid, category ? std::optional<Category>(*category) : std::nullopt);
                    }
                    data.category = found.value();
                }
                for (const QString& id : data.tags.value_or(QStringList())) {
                    auto found = tags.find(id);
                    if (found == tags.end()) {
                        const auto tag = tagDao.findById(id);
                        found = tags.insert(id, tag ? std::optional<Tag>(*tag) : std::nullopt);
                    }
                    // An id without a tag in the table is left out of tagList; its empty entry in
                    // the map spares a second query.
                    if (found.value()) data.tagList.append(*found.value());
                }
            }
            out.append(std::move(plan));
        }
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("InstallmentListPresenterImpl: the plans cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    if (_sort.type == 5) {
        const bool asc = _sort.asc;
        // 3 of 12 periods leaves 9 and 5 of 6 leaves 1, so ascending puts the second plan first.
        std::stable_sort(out.begin(), out.end(), [asc](const Installment& a, const Installment& b) {
            const int left = a.totalCount.value_or(0) - a.count.value_or(0);
            const int right = b.totalCount.value_or(0) - b.count.value_or(0);
            return asc ? left < right : left > right;
        });
    }
    return out;
}

QCoro::Task<> InstallmentListPresenterImpl::loadList() {
    if (!_localShown) {
        const QList<Installment> local = loadFromDB();
        report(local);
        _localShown = true;
        if (!local.isEmpty() && !functions::isExpired(QString::fromLatin1(kRefreshKey), kRefreshLifetimeMs)) co_return;
    }
    co_await loadFromAPI();
}

QCoro::Task<> InstallmentListPresenterImpl::loadFromAPI() {
    const std::shared_ptr<bool> alive = _alive;
    const QString userId = AccountManager::instance().getLoginUserId();
    // The request keeps the order it was started with; if sort is called during the wait, the list
    // reported at the end follows the newer one, as loadFromDB reads _sort.
    const SortFilter sort = _sort;
    const APIResult result = co_await InstallmentAPI().list(userId, sort);
    if (!*alive) co_return;
    const QList<Installment>* fetched = result.isSuccess() ? result.dataAs<QList<Installment>>() : nullptr;
    bool stored = false;
    if (fetched) {
        InstallmentDao::List rows;
        rows.reserve(fetched->size());
        for (const Installment& plan : *fetched) rows.append(std::make_shared<Installment>(plan));
        try {
            InstallmentDao().saveUserList(userId, rows);
            stored = true;
        } catch (const DbError& error) {
            logger::loge(QStringLiteral("InstallmentListPresenterImpl: the plans cannot be stored: ") +
                         QString::fromUtf8(error.what()));
        }
    }
    if (!stored) {
        report(std::nullopt);
        co_return;
    }
    // Recorded after the store succeeded, so that a failed fetch or store does not make the local
    // plans count as fresh.
    functions::recordExpire(QString::fromLatin1(kRefreshKey));
    report(loadFromDB());
}

void InstallmentListPresenterImpl::refreshLocal() {
    _localShown = false;
    report(loadFromDB());
}

void InstallmentListPresenterImpl::sort(int type, bool asc) {
    _sort = SortFilter(type, asc);
    report(loadFromDB());
    KV::saveUserString(QString::fromLatin1(kSortKey), _sort.getValue());
}
