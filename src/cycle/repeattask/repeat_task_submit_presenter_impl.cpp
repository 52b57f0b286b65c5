/*
 * Carries the form of a recurring bill between the stored task, the user's choices and the server.
 * The constructor spreads the task into _state, loadInitData adds the book, category and accounts
 * from the database, the setters change _state, and buildTask checks it and folds it back into a
 * task. submit and toggle send their request and pass the reply through storeReply, which writes
 * the task and its bills together and then sends the events. Both watch _alive, which the
 * destructor clears, since the presenter may be destroyed while a request runs.
 */
#include "cycle/repeattask/repeat_task_submit_presenter_impl.h"

#include <QDateTime>
#include <cmath>

#include "account/account_manager.h"
#include "asset/asset_data_helper.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/parser/repeat_task_submit_bean.h"
#include "currency/currency_helper.h"
#include "cycle/repeattask/repeat_task_amounts.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/repeat_task_dao.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/logger.h"

RepeatTaskSubmitPresenterImpl::RepeatTaskSubmitPresenterImpl(std::optional<RepeatTask> task) : _task(std::move(task)) {
    if (!_task) return;
    _state.type = _task->type;
    if (!_task->data) return;
    const RepeatTaskData& data = *_task->data;
    _state.repeat = data.repeat;
    _state.end = data.end;
    _state.start = data.start;
    _state.category = data.category;
    _state.imageKeys = data.images.value_or(QStringList());
    _state.remark = data.remark.value_or(QString());
    // The stored money has the fee taken off, so the total is rebuilt: a transfer stored as 98
    // with a fee of 2 shows 100.
    _state.amounts = {repeat_task_amounts::totalOf(data), data.fee};
    _state.time = parseDateTime(data.time);
    _state.billFlag = data.billflag;
    if (!data.tagList.isEmpty()) _state.tags = data.tagList;
}

// Requests still waiting hold their own share of the flag and learn from it that _state and _task
// are gone.
RepeatTaskSubmitPresenterImpl::~RepeatTaskSubmitPresenterImpl() { *_alive = false; }

bool RepeatTaskSubmitPresenterImpl::canToggle() const {
    return _task && (_task->status == RepeatTask::kStatusRunning || _task->status == RepeatTask::kStatusPaused);
}

void RepeatTaskSubmitPresenterImpl::loadInitData() {
    if (!_task || !_task->data) return;
    const RepeatTaskData& data = *_task->data;
    // The reads fill _state one after another, so a DbError part way keeps what was already found
    // and leaves the rest as it was.
    try {
        const qint64 bookId = data.bookid.value_or(Book::kDefaultBookId);
        // A task without a book id belongs to the default book, which is made in memory when the
        // table has no row for it; any other missing book leaves _state.book unchanged.
        if (const auto book = BookDao().findById(SqlValue(bookId))) _state.book = *book;
        else if (bookId == Book::kDefaultBookId) _state.book = Book::newDefaultBook();
        if (!data.category && data.cateid.value_or(0) > 0)
            if (const auto category = CategoryDao().findById(SqlValue(*data.cateid))) _state.category = *category;
        const AssetDao assets;
        if (const auto first = assets.findById(data.fromid)) _state.first = *first;
        if (isTransfer(_state.type))
            if (const auto second = assets.findById(data.targetid)) _state.second = *second;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("RepeatTaskSubmitPresenterImpl: the task's data cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
}

// --- choices ---------------------------------------------------------------

QStringList RepeatTaskSubmitPresenterImpl::typeOptions() {
    const S& s = S::current();
    return {s.spend(), s.income(), s.baoxiao(), s.tranfser(), s.credit_huankuan()};
}

int RepeatTaskSubmitPresenterImpl::typeOfOption(int index) {
    // The order must match typeOptions, since the index picked there is looked up here; an index
    // outside the five gives spending.
    static const int kTypes[] = {Bill::kTypeSpend, Bill::kTypeIncome, Bill::kTypeBaoxiao, Bill::kTypeTransfer,
                                 Bill::kTypeCreditRepay};
    return index >= 0 && index < 5 ? kTypes[index] : Bill::kTypeSpend;
}

// The result tells whether the type goes with a category: a transfer or repayment drops the
// category and returns false, the others drop the second account and return true.
bool RepeatTaskSubmitPresenterImpl::setType(int type) {
    _state.type = type;
    if (!isTransfer(type)) {
        _state.second.reset();
        // totalOf would add a handling fee to money that netMoney leaves whole for these types:
        // 100 with a fee of 2 would come back as 102. A coupon is negative and stays, as netMoney
        // takes it off for every type.
        if (_state.amounts.second > 0) _state.amounts.second = 0;
        return true;
    }
    _state.category.reset();
    return false;
}

std::optional<QString> RepeatTaskSubmitPresenterImpl::chooseAccount(bool second, const std::optional<Asset>& asset) {
    const std::optional<Asset>& other = second ? _state.first : _state.second;
    // -1 and -2 differ so that two empty choices do not compare equal, and an account can be
    // cleared while the other is unset.
    const qint64 otherId = other ? other->assetId : -1;
    const qint64 pickedId = asset ? asset->assetId : -2;
    if (otherId == pickedId) return S::current().repeattask_account_error_same();
    (second ? _state.second : _state.first) = asset;
    return std::nullopt;
}

std::optional<QString> RepeatTaskSubmitPresenterImpl::setEndCount(const QString& text) {
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    if (!ok || count <= 0) return S::current().repeattask_no_end_count();
    RepeatEnd end;
    end.count = count;
    _state.end = end;
    return std::nullopt;
}

void RepeatTaskSubmitPresenterImpl::setEndDate(const QDate& date) {
    // Starting from a fresh RepeatEnd drops an earlier count; the -1 set below is a value that
    // setEndCount does not accept from the user.
    RepeatEnd end;
    end.date = date.toString(QStringLiteral("yyyy-MM-dd"));
    end.count = -1;
    _state.end = end;
}

void RepeatTaskSubmitPresenterImpl::setStart(const QDate& date) {
    _state.start = date_utils::format2Date(QDateTime(date, QTime(0, 0)));
}

void RepeatTaskSubmitPresenterImpl::setRepeat(const QString& kind, const std::optional<QStringList>& values) {
    RepeatConfig rule;
    rule.type = kind;
    rule.value = values.value_or(QStringList());
    _state.repeat = rule;
}

// --- texts -----------------------------------------------------------------

QString RepeatTaskSubmitPresenterImpl::typeAndCategoryText() const {
    QString text = Bill::getBillTitle(_state.type, nullptr, -1, false);
    if (_state.category) text += QLatin1Char('-') + _state.category->name.value_or(QString());
    return text;
}

QString RepeatTaskSubmitPresenterImpl::accountTitle(bool second) const {
    const S& s = S::current();
    if (second) return s.repeattask_in_account();
    if (_state.type == Bill::kTypeIncome) return s.repeattask_target_account();
    if (isTransfer(_state.type)) return s.repeattask_out_account();
    return s.repeattask_from_account();
}

QString RepeatTaskSubmitPresenterImpl::accountPickerTitle(bool second) const {
    const S& s = S::current();
    if (!isTransfer(_state.type)) return s.repeattask_from_account();
    return second ? s.repeattask_in_account() : s.repeattask_out_account();
}

RepeatTaskSubmitPresenterImpl::AccountText RepeatTaskSubmitPresenterImpl::accountText(bool second) const {
    AccountText out;
    const std::optional<Asset>& asset = second ? _state.second : _state.first;
    if (!asset) {
        out.name = S::current().common_to_select();
        return out;
    }
    out.chosen = true;
    out.name = asset->name;
    // For a transfer of 100 with a fee of 2 the first account shows -100 and the second +98; with
    // a coupon of 5 they show -95 and +100.
    const Pair<double, double> money =
        repeat_task_amounts::getMoneyForAsset(_state.type, _state.amounts.first, _state.amounts.second);
    const double amount = second ? money.second : money.first;
    if (amount == 0) return out;
    out.receives = second || _state.type == Bill::kTypeIncome;
    out.amount = QString(QLatin1Char('(')) + QLatin1Char(out.receives ? '+' : '-') + moneyText(amount) + QLatin1Char(')');
    return out;
}

// The sign follows the first account, for the second account's amounts too; an account without a
// currency counts as base currency. With multiple currencies off there is no sign at all.
QString RepeatTaskSubmitPresenterImpl::moneySign() const {
    if (!UserApiConfigs::isMultiCurrencyOpen()) return QString();
    if (!_state.first) return CurrencyHelper::getCurrencySign(std::nullopt);
    return CurrencyHelper::getCurrencySign(_state.first->currency.value_or(UserApiConfigs::getBaseCurrency()));
}

QString RepeatTaskSubmitPresenterImpl::moneyText(double value) const {
    return date_utils::formatMoney(value, -1, moneySign());
}

std::optional<QString> RepeatTaskSubmitPresenterImpl::moneyHintText() const {
    const S& s = S::current();
    const double total = _state.amounts.first;
    const double fee = _state.amounts.second;
    const auto part = [this](const QString& label, double value) { return label + QLatin1Char(' ') + moneyText(value); };
    // The transfer branches follow getMoneyForAsset: 100 with a fee of 2 reads fee 2, out 100, in
    // 98, and with a coupon of 5 it reads coupon 5, out 95, in 100.
    if (isTransfer(_state.type) && fee > 0)
        return part(s.fee(), fee) + s.common_comma() + part(s.transfer_out_real(), total) + s.common_comma() +
               part(s.transfer_in(), Decimal::sub(total, fee));
    if (isTransfer(_state.type) && fee < 0)
        return part(s.coupon_short(), std::abs(fee)) + s.common_comma() +
               part(s.transfer_out_real(), Decimal::sub(total, std::abs(fee))) + s.common_comma() +
               part(s.transfer_in(), total);
    if (fee < 0)
        return part(s.coupon_short(), std::abs(fee)) + s.common_comma() +
               part(s.spend_real(), Decimal::sub(total, std::abs(fee)));
    return std::nullopt;
}

std::optional<QString> RepeatTaskSubmitPresenterImpl::multipleCurrencyHint() const {
    const QString base = UserApiConfigs::getBaseCurrency();
    const auto differs = [&base](const Asset& asset) { return asset.currency.value_or(base) != base; };
    const bool other = _state.second ? differs(*_state.second) : _state.first && differs(*_state.first);
    if (!other) return std::nullopt;
    return S::current().repeattask_multiple_currency_hint();
}

QString RepeatTaskSubmitPresenterImpl::formatTime(int hour, int minute) {
    return date_utils::twoDigits(hour) + QLatin1Char(':') + date_utils::twoDigits(minute);
}

std::optional<QString> RepeatTaskSubmitPresenterImpl::parseDateTime(const std::optional<QString>& time) {
    if (!time || time->isEmpty()) return time;
    // 8:5 becomes 08:05. Text without exactly one colon is handed back as it is, and a part that
    // is not a number turns into 00.
    const QStringList parts = time->split(QLatin1Char(':'));
    if (parts.size() != 2) return time;
    return formatTime(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
}

// --- saving ----------------------------------------------------------------

std::optional<RepeatTask> RepeatTaskSubmitPresenterImpl::buildTask(const std::optional<QStringList>& imageKeys,
                                                                   QString* refusal) {
    const S& s = S::current();
    const auto refuse = [refusal](const QString& text) -> std::optional<RepeatTask> {
        if (refusal) *refusal = text;
        return std::nullopt;
    };
    RepeatTask task;
    if (_task) {
        // Starting from the stored task keeps the fields the form does not edit, such as its id
        // and status. The changes go to this copy, so a refusal leaves _task untouched.
        task = *_task;
    } else {
        task.userId = AccountManager::instance().getLoginUserId();
        task.createInSec = zelto::clock::nowSeconds();
    }
    RepeatTaskData data = task.data.value_or(RepeatTaskData());
    task.type = _state.type;
    if (!_state.start || _state.start->isEmpty()) return refuse(s.repeattask_start_date_error());
    data.start = _state.start;
    if (!_state.repeat) return refuse(s.repeattask_repeat_error());
    data.repeat = *_state.repeat;
    data.end = _state.end;
    data.bookid = _state.book ? _state.book->bookId : qint64(-1);
    if (_state.tags && !_state.tags->isEmpty()) {
        QStringList ids;
        // data.tags carries the ids alone; the full tags go into tagList below, which the
        // constructor reads when the task is opened again.
        for (const Tag& tag : *_state.tags) ids.append(tag.id);
        data.tags = ids;
    } else {
        data.tags.reset();
    }
    const double total = _state.amounts.first;
    const double fee = _state.amounts.second;
    if (isTransfer(_state.type)) {
        if (!_state.first || !_state.second) return refuse(s.repeattask_account_error());
        data.fromid = _state.first->assetId;
        data.targetid = _state.second->assetId;
    } else {
        if (!_state.category) return refuse(s.repeattask_type_and_category_error());
        // A category without a book counts as the default book's. The check catches a book that
        // was changed after the category was chosen.
        if (_state.category->bookId.value_or(Book::kDefaultBookId) != *data.bookid)
            return refuse(s.repeattask_category_and_book_not_same());
        data.cateid = _state.category->id;
        data.category = _state.category;
        data.fromid = _state.first ? _state.first->assetId : qint64(-1);
    }
    // A task that would book nothing is no task.
    if (total <= 0) return refuse(s.alert_no_money());
    // Must stay the inverse of the totalOf call in the constructor, or the total would shift each
    // time a task is opened and saved.
    data.money = repeat_task_amounts::netMoney(_state.type, total, fee);
    data.fee = fee;
    // The keys come from the caller, not from _state.imageKeys, and an empty list clears the
    // images of the stored task.
    if (imageKeys && !imageKeys->isEmpty()) data.images = imageKeys;
    else data.images.reset();
    const QString remark = _state.remark.trimmed();
    if (remark.isEmpty()) data.remark.reset();
    else data.remark = remark;
    data.billflag = _state.billFlag;
    if (!_state.time || _state.time->isEmpty()) {
        const QTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).time();
        // Written into _state as well, so a later build uses the same time instead of a newer one.
        _state.time = QString::number(now.hour()) + QLatin1Char(':') + QString::number(now.minute());
    }
    data.time = _state.time;
    data.tagList = _state.tags.value_or(QList<Tag>());
    task.data = data;
    return task;
}

bool RepeatTaskSubmitPresenterImpl::storeReply(const std::optional<RepeatTask>& task, const QList<Bill>& bills) {
    try {
        // The task, the bills and the moved accounts are written under one transaction with the
        // commit as its last step, so a DbError on the way skips the commit.
        SqliteTransaction transaction(BillDao::database());
        if (task) RepeatTaskDao().insertOrReplace(*task);
        if (!bills.isEmpty()) {
            // A bill not stored yet moves its accounts here, as it would had
            // it been entered by hand; one already stored has moved them.
            AssetCache moved;
            BillDao::List rows;
            rows.reserve(bills.size());
            for (const Bill& bill : bills) {
                // Has to run before saveAll, after which every bill would be found and no account
                // would move. The changes of all bills gather in moved, and the accounts are
                // written after the loop.
                if (!BillDao().findById(bill.id)) AssetDataHelper::handleAddBill(moved, bill);
                rows.append(std::make_shared<Bill>(bill));
            }
            BillDao().saveAll(rows);
            for (const Asset& asset : moved.assets()) AssetDao().insertOrReplace(asset);
        }
        transaction.commit();
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("RepeatTaskSubmitPresenterImpl: the reply cannot be stored: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
    // The events follow the commit, so listeners that read the tables find the new rows; the
    // failure path above returns without sending any.
    if (!bills.isEmpty()) {
        eventBus().sendEvent(QString(EventNames::assetRefreshForce));
        eventBus().sendEvent(QString(EventNames::billMainRefreshLocal));
    }
    eventBus().sendEvent(QString(EventNames::repeatTaskRefreshLoc));
    return true;
}

QCoro::Task<bool> RepeatTaskSubmitPresenterImpl::submit(const RepeatTask& task) {
    // The task is copied before the request starts, so the caller's reference need not outlive
    // this call.
    _pending = task;
    return _submitPending();
}

QCoro::Task<bool> RepeatTaskSubmitPresenterImpl::_submitPending() {
    const std::shared_ptr<bool> alive = _alive;
    _state.saving = true;
    // A local copy, as _pending goes away with the presenter and could be replaced by another
    // submit during the wait.
    const RepeatTask task = _pending;
    const QString userId = AccountManager::instance().getLoginUserId();
    RepeatTaskAPI api;
    const APIResult result = co_await api.submit(userId, task);
    const RepeatTaskSubmitBean* bean = result.isSuccess() ? result.dataAs<RepeatTaskSubmitBean>() : nullptr;
    bool stored = false;
    if (result.isSuccess()) {
        // The reply's task is the one the server holds; without one, the one sent.
        std::optional<RepeatTask> saved = task;
        if (bean && bean->task) saved = bean->task;
        // A reply task with an empty tag list takes over the tags that were sent, so that they are
        // still there when _task is used again.
        if (saved && saved->data && saved->data->tagList.isEmpty() && task.data) saved->data->tagList = task.data->tagList;
        // Runs even if the presenter is gone, so the reply still reaches the tables; storeReply
        // must therefore stay off the members.
        stored = storeReply(saved, bean && bean->bills ? *bean->bills : QList<Bill>());
        if (stored && *alive) _task = saved;
    }
    if (*alive) _state.saving = false;
    co_return stored;
}

QCoro::Task<bool> RepeatTaskSubmitPresenterImpl::toggle() {
    // The request names the task by its id, so a task that has none yet ends here without one.
    if (!_task || !_task->taskId) co_return false;
    const std::shared_ptr<bool> alive = _alive;
    _state.toggling = true;
    const RepeatTask sent = *_task;
    const QString userId = AccountManager::instance().getLoginUserId();
    RepeatTaskAPI api;
    const APIResult result = co_await api.toggle(userId, *sent.taskId);
    const RepeatTaskSubmitBean* bean = result.isSuccess() ? result.dataAs<RepeatTaskSubmitBean>() : nullptr;
    bool stored = false;
    if (result.isSuccess()) {
        // Without a task in the reply the status is flipped here: paused becomes running and
        // running becomes paused, while another status is stored unchanged.
        std::optional<RepeatTask> toggled = sent;
        if (bean && bean->task) {
            toggled = bean->task;
            if (toggled->data && toggled->data->tagList.isEmpty() && sent.data) toggled->data->tagList = sent.data->tagList;
        } else if (sent.status == RepeatTask::kStatusPaused) {
            toggled->status = RepeatTask::kStatusRunning;
        } else if (sent.status == RepeatTask::kStatusRunning) {
            toggled->status = RepeatTask::kStatusPaused;
        }
        stored = storeReply(toggled, bean && bean->bills ? *bean->bills : QList<Bill>());
        if (stored && *alive) _task = toggled;
    }
    if (*alive) _state.toggling = false;
    co_return stored;
}

QCoro::Task<bool> RepeatTaskSubmitPresenterImpl::remove() {
    if (!_task || !_task->taskId) co_return false;
    // Only locals are used after the wait, so this method needs no check of _alive.
    const qint64 id = *_task->taskId;
    const QString userId = AccountManager::instance().getLoginUserId();
    RepeatTaskAPI api;
    const APIResult result = co_await api.remove(userId, id);
    // The row is deleted only after the server has removed the task; a failed request leaves the
    // table as it was.
    if (!result.isSuccess()) co_return false;
    try {
        RepeatTaskDao().deleteById(SqlValue(id));
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("RepeatTaskSubmitPresenterImpl: the task cannot be removed: ") +
                     QString::fromUtf8(error.what()));
        co_return false;
    }
    eventBus().sendEvent(QString(EventNames::repeatTaskRefreshLoc));
    co_return true;
}
