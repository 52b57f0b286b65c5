/*
 * Builds the form for adding to a debt or loan or for editing one of its bills, and passes the
 * checked input to the presenter. show() supplies the debt and showEdit() the bill; where both
 * could matter, the bill decides. When editing, the debt and account are looked up after
 * construction by _loadInitChoosedAsset(). _onSave() validates, marks the form as saving and
 * starts the presenter, and onFinished() ends that state.
 */
#include "ui/asset/debtloan/append/append_debt_page.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "ui/asset/debtloan/debt_form_rows.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "utils/zt_money_formatter.h"

AppendDebtPage::AppendDebtPage(std::optional<Asset> debt, std::optional<Bill> bill, bool asDialog, QWidget* parent)
    : DebtFormPage(QStringLiteral("AppendDebtPage"), parent), _presenter(std::make_unique<AppendDebtPresenterImpl>(this)), _debt(std::move(debt)), _bill(std::move(bill)) {
    const S& s = S::current();
    // Can be asked this early because the initialiser list has already set _debt and _bill.
    const bool debtSide = isDebt();
    buildFrame(_bill ? s.title_edit_debtloan_bill() : debtSide ? s.title_append_debt() : s.title_append_loan(), asDialog);
    // Empty at first when editing, as only the bill is known; _loadInitChoosedAsset() fills it in.
    _name = rows()->addName(s.title_debtloan_name(), _debt ? _debt->name : QString(), false);
    _money = rows()->addMoney(s.title_debtloan_money(), _bill ? ZTMoneyFormatter::plainText(_bill->money) : QString());
    _remark = rows()->addRemark(s.bill_remark_title(), _bill ? _bill->remark.value_or(QString()) : QString());
    rows()->addImages(s.bill_image_title(), _bill && _bill->images ? *_bill->images : QStringList());
    rows()->addBook();
    rows()->addAccount(debtSide ? s.title_debt_account() : s.title_loan_account(),
                      debtSide ? s.hint_debt_account() : s.hint_loan_account(), debtSide);
    const QDateTime when = _bill ? QDateTime::fromSecsSinceEpoch(_bill->time) : QDateTime::currentDateTime();
    _date = rows()->addDate(s.title_debtloan_date(), when, UserApiConfigs::isBillTimeOpen());
    rows()->addSave(s.save_debtloan(), [this] { _onSave(); });
    if (_bill) {
        QPointer<AppendDebtPage> self(this);
        // A zero timer puts the database lookups off until control is back in the event loop,
        // after the constructor has finished.
        QTimer::singleShot(0, this, [self] {
            if (self) self->_loadInitChoosedAsset();
        });
    }
    if (_money->field()) _money->field()->setFocus();
}

// Detaches first, while the page is still whole, so the presenter does not keep a view that is
// being destroyed.
AppendDebtPage::~AppendDebtPage() { _presenter->detachView(); }

void AppendDebtPage::show(QWidget* context, const Asset& debt) {
    openDialogOrPage(context, QSize(480, 600), [debt](bool asDialog) { return new AppendDebtPage(debt, std::nullopt, asDialog); });
}

void AppendDebtPage::showEdit(QWidget* context, const Bill& bill) {
    openDialogOrPage(context, QSize(480, 600), [bill](bool asDialog) { return new AppendDebtPage(std::nullopt, bill, asDialog); });
}

bool AppendDebtPage::isDebt() const {
    // The bill comes first because _debt is still empty while an edit page is being built. A bill
    // type other than borrowing counts as the loan side.
    if (_bill) return _bill->type == Bill::kTypeDebtBorrow;
    return _debt && _debt->stype == Asset::kSTypeDebt;
}

void AppendDebtPage::_loadInitChoosedAsset() {
    const auto account = AssetDao().findById(_bill->getDebtAboutAssetId());
    const auto debt = AssetDao().findById(_bill->getDebtCurrentAssetId());
    // If the debt is no longer stored, the name stays empty and _debt unset. A missing account
    // alone only leaves the account row without a choice.
    if (!debt) return;
    _debt = *debt;
    rows()->setAccount(account ? std::optional<Asset>(*account) : std::nullopt);
    _name->setText(debt->name);
}

void AppendDebtPage::_onSave() {
    if (saving()) return;
    if (!rows()->imagesReady()) return;
    const S& s = S::current();
    const QString text = _money->text().trimmed();
    auto refuse = [this](const QString& message) {
        functions::toast(message);
        if (_money->field()) _money->field()->setFocus();
    };
    if (text.isEmpty()) return refuse(s.alert_no_money());
    // The limit counts characters, the decimal point included: 1234567890.12 has 13 and is
    // refused.
    if (text.size() > 12) return refuse(s.alert_money_to_large_12());
    const std::optional<double> read = ZTMoneyFormatter::readAmountField(text);
    // Text that cannot be read as an amount only gets the focus back; no message is shown from
    // here.
    if (!read) {
        if (_money->field()) _money->field()->setFocus();
        return;
    }
    const double amount = *read;
    if (amount < 0) return refuse(s.alert_no_money());
    // Must come before the presenter call, which may finish at once: its onFinished() would
    // otherwise be followed by a form stuck in the saving state.
    startSaving();
    const qint64 time = rows()->date(_date).value_or(QDateTime::currentDateTime()).toSecsSinceEpoch();
    const QString remark = _remark->text().trimmed();
    // The page can be deleted during the calls below, so self is tested before any member is used
    // again.
    QPointer<AppendDebtPage> self(this);
    if (_bill) {
        // The returned value is dropped on purpose; the outcome reaches the page through
        // onFinished().
        static_cast<void>(_presenter->saveEditBill(rows()->book(), *_bill, _debt, rows()->account(), amount, remark, time,
                                                   rows()->imageKeys()));
    } else if (_debt) {
        static_cast<void>(_presenter->saveAppendBill(rows()->book(), *_debt, rows()->account(), amount,
                                                     isDebt() ? Bill::kTypeDebtBorrow : Bill::kTypeDebtLend, remark, time,
                                                     rows()->imageKeys()));
    }
    // A save refused before any write (another currency) ends at once; a
    // stored one may have closed the page already.
    if (self && !_presenter->saving()) onFinished(false);
}

void AppendDebtPage::onFinished(bool saved) { endSave(saved); }


