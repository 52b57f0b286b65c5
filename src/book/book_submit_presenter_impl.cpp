/*
 * Holds the range configuration of a book being created or edited and turns it, with the name and
 * cover, into a submit request. The choose methods replace _rangeConfig as a whole, so the last
 * call decides which range buildSubmitValue sends. save() checks the name, copies what the request
 * needs and awaits submitWork, a static coroutine that uses no member. The result goes back into
 * _savedBook and _editBook only if the presenter still exists by then.
 */
#include "book/book_submit_presenter_impl.h"

#include <QPointer>
#include <memory>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/functions.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"

BookSubmitPresenterImpl::BookSubmitPresenterImpl(std::optional<Book> editBook) : _editBook(std::move(editBook)) {
    if (_editBook && _editBook->config) _rangeConfig = configFrom(_editBook->config->range);
}

bool BookSubmitPresenterImpl::isMonthly() const {
    if (!_rangeConfig || !_rangeConfig->range || _rangeConfig->range->isEmpty()) return true;
    // A range such as "m5" from chooseStartDay counts as monthly; the "y" and "all" that
    // chooseMode sets do not.
    return _rangeConfig->range->startsWith(QLatin1Char('m'));
}

std::optional<BookConfig> BookSubmitPresenterImpl::configFrom(const std::optional<QString>& range) {
    if (!range) return std::nullopt;
    BookConfig config(range);
    config.monthStartDay = 1;
    config.setRangeValue(range);
    return config;
}

void BookSubmitPresenterImpl::chooseType(const BookType& type) {
    _chosenType = type;
    // Replaces the configuration, so a mode or start day chosen before the type is lost.
    _rangeConfig = configFrom(type.range);
}

void BookSubmitPresenterImpl::chooseMode(DisplayMode mode) {
    switch (mode) {
    case DisplayMode::Monthly: _rangeConfig.reset(); break;
    case DisplayMode::Annual: _rangeConfig = configFrom(QStringLiteral("y")); break;
    case DisplayMode::All: _rangeConfig = configFrom(QStringLiteral("all")); break;
    }
}

// Choosing a day after Annual or All also leaves that mode, because the configuration is built
// anew rather than altered.
void BookSubmitPresenterImpl::chooseStartDay(int day) { _rangeConfig = configFrom(BookConfig::buildRangeValue(day)); }

std::optional<QString> BookSubmitPresenterImpl::nameError(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return S::current().book_name_empty();
    // 24 units pass and 25 fail. A character outside the basic plane takes two units, so twelve
    // such emoji already fill the limit.
    if (trimmed.size() > kNameMaxLength) return S::current().book_name_too_long();
    return std::nullopt;
}

nlohmann::ordered_json BookSubmitPresenterImpl::buildSubmitValue(const QString& name,
                                                                 const std::optional<QString>& cover) const {
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    v["name"] = name.trimmed().toStdString();
    // Without a cover the key is still written, as an explicit null. toStdString gives UTF-8,
    // which the JSON library expects of its strings.
    v["cover"] = cover ? nlohmann::ordered_json(cover->toStdString()) : nlohmann::ordered_json(nullptr);
    if (_chosenType && _chosenType->type) v["type"] = *_chosenType->type;
    if (_editBook) v["bookid"] = _editBook->bookId;
    if (_rangeConfig && _rangeConfig->range) v["range"] = _rangeConfig->range->toStdString();
    else v["range"] = nullptr;
    return v;
}

QCoro::Task<BookSubmitPresenterImpl::SaveResult> BookSubmitPresenterImpl::save(QString name,
                                                                              std::optional<QString> cover) {
    // Nothing suspends between this test and the line that sets _saving, so a second call cannot
    // slip in between. The name is checked before the flag is set, so a refused name does not
    // leave the presenter busy.
    if (_saving) co_return SaveResult::Busy;
    if (const std::optional<QString> error = nameError(name)) {
        functions::toast(*error);
        co_return name.trimmed().isEmpty() ? SaveResult::EmptyName : SaveResult::NameTooLong;
    }
    _saving = true;
    // The presenter may go with its page while the request runs.
    const std::weak_ptr<bool> alive = _alive;
    // Both ranges are copied before the wait, since submitWork compares them and must not reach
    // back into the presenter.
    const std::optional<QString> oldRange = _editBook && _editBook->config ? _editBook->config->range : std::nullopt;
    const std::optional<QString> newRange = _rangeConfig ? _rangeConfig->range : std::nullopt;
    const std::optional<Book> saved = co_await ConfirmedWork::start(
        submitWork(AccountManager::instance().getLoginUserId(), buildSubmitValue(name, cover), oldRange, newRange));
    // From here on members may be gone, so the answer comes from the local result alone. This test
    // has to stay ahead of the first write to a member.
    if (alive.expired()) co_return saved ? SaveResult::Saved : SaveResult::Failed;
    _saving = false;
    if (!saved) co_return SaveResult::Failed;
    _savedBook = *saved;
    if (_editBook) {
        _editBook->name = saved->name;
        _editBook->cover = saved->cover;
        // The name and cover come from the server's book, but the configuration is the one held
        // here, so the next save compares its range with this one.
        _editBook->config = _rangeConfig;
    }
    co_return SaveResult::Saved;
}

QCoro::Task<std::optional<Book>> BookSubmitPresenterImpl::submitWork(QString userId, nlohmann::ordered_json v,
                                                                    std::optional<QString> oldRange,
                                                                    std::optional<QString> newRange) {
    const APIResult result = co_await BookAPI().submit(userId, v);
    const Book* saved = result.isSuccess() ? result.dataAs<Book>() : nullptr;
    // A successful reply that carries no Book counts as a failure too: nothing is stored and no
    // event is sent.
    if (!saved) co_return std::nullopt;
    // Stored before any event goes out, so a listener that reads the table finds the new row.
    BookDao().insertOrReplace(*saved);
    eventBus().sendEvent(EventNames::bookRefreshLocal, QVariantList{saved->visible});
    BookManager& manager = BookManager::instance();
    if (saved->bookId == manager.getCurrentBookId()) {
        manager.updateCurrentBook(*saved);
        eventBus().sendEvent(EventNames::bookSubmit, QVariant::fromValue(*saved));
        // Compares the range held before the save with the one sent, not with the server's reply.
        // No range equals only no range, so going from none to "y" sends the event.
        if (newRange != oldRange) eventBus().sendEvent(EventNames::bookRangeChanged);
    }
    co_return *saved;
}
