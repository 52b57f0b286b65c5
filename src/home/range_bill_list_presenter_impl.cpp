/*
 * Reads a period's bills from the database and hands the grouped list to the view. Each loadData()
 * call takes a number and awaits the loader or the database read, then delivers only if the
 * presenter is still attached and no newer load has started.
 */
#include "home/range_bill_list_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/book.h"
#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "home/home_data_provider.h"
#include "database/bill_dao.h"
#include "utils/logger.h"

std::shared_ptr<HomePageDataList> loadHomePageData(const DateFilter& filter, std::optional<HomeDataSource>* source) {
    const QString userId = AccountManager::instance().getLoginUserId();
    const std::optional<Book>& book = BookManager::instance().currentBook();
    const BookFilter bookFilter(book);
    // Points into the current book, so it holds only while that book stays in place.
    const BookConfig* config = book && book->config ? &*book->config : nullptr;
    if (source) {
        // Cleared first, so without a current book the caller finds no source instead of an
        // earlier one. An empty range gives 0 for both bounds.
        source->reset();
        if (book) {
            const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
            *source = HomeDataSource{userId, book->bookId, range.value(0), range.value(1)};
        }
    }
    BillDao::List bills = BillDao().listByTime(userId, bookFilter, filter, config);
    // Counted here because the list is moved away below.
    const qsizetype count = bills.size();
    // The list takes the loaded bills over: no copy on the way to the view.
    auto data = std::make_shared<HomePageDataList>(filter);
    data->refreshShared(std::move(bills), filter);
    logger::logd(QStringLiteral("主界面 加载缓存 %1  当前月份 %2 %3")
                     .arg(count)
                     .arg(filter.getKey(), filter.getValue()));
    return data;
}

RangeBillListPresenterImpl::RangeBillListPresenterImpl(RangeBillListView* view, Loader loader)
    : _view(view), _loader(std::move(loader)) {}

QCoro::Task<std::shared_ptr<HomePageDataList>> RangeBillListPresenterImpl::_loadFromDB(DateFilter filter) {
    if (_loader) co_return co_await _loader(filter);
    co_return loadHomePageData(filter);
}

QCoro::Task<> RangeBillListPresenterImpl::loadData(DateFilter filter) {
    const quint64 number = ++_latest;
    // The coroutine keeps its own share of the flag, which outlives the presenter. It must be
    // tested before any member, _latest included, is read.
    const std::shared_ptr<bool> alive = _alive;
    std::shared_ptr<HomePageDataList> data = co_await _loadFromDB(filter);
    // The presenter may be gone with its view while the load ran.
    if (!*alive) co_return;
    // If load 2 starts while load 1 waits, _latest is 2 and load 1's list is dropped.
    if (number != _latest) {
        logger::logd(QStringLiteral("主界面 丢弃旧的加载结果 %1").arg(number));
        co_return;
    }
    if (data) _view->onGetData(std::move(data));
}
