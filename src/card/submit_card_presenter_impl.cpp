/*
 * Sends one card to the server and brings the local table in line with the answer. startSubmit
 * stores the card the server returns, not the one passed in, then posts the event or drops the
 * stored refresh time, and informs the view last. Both the callback and the result report the
 * server's verdict, so a failed local write still counts as success.
 */
#include "card/submit_card_presenter_impl.h"

#include "account/account_manager.h"
#include "card/card_manage_presenter_impl.h"
#include "core/database/db_error.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/kv.h"
#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "utils/logger.h"

SubmitCardPresenterImpl::SubmitCardPresenterImpl(SubmitCardView* view) : _view(view) {}

SubmitCardPresenterImpl::~SubmitCardPresenterImpl() { *_alive = false; }

QCoro::Task<bool> SubmitCardPresenterImpl::startSubmit(Card card) {
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await CardAPI().submit(AccountManager::instance().getLoginUserId(), card.toJson());
    if (!result.isSuccess()) {
        // The flag is tested first because _view belongs to a presenter that may have been
        // destroyed during the wait.
        if (*alive && _view) _view->onSubmitFinished(false);
        co_return false;
    }
    bool stored = false;
    if (const Card* answered = result.dataAs<Card>()) {
        try {
            stored = CardDao().insertOrReplace(*answered);
        } catch (const DbError& error) {
            logger::loge(QStringLiteral("SubmitCardPresenterImpl: the card cannot be stored: ") +
                         QString::fromUtf8(error.what()));
        }
    }
    // Only a stored card is announced; without one the list fetches the
    // server's list the next time it loads.
    if (stored) eventBus().sendEvent(EventNames::cardSubmit);
    else KV::removeUser(QString::fromLatin1(CardManagePresenterImpl::kRefreshKey));
    if (*alive && _view) _view->onSubmitFinished(true);
    co_return true;
}
