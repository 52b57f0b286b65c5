/*
 * Form that creates a debt or loan, or edits an existing one. The presence of an asset to edit
 * decides the mode: the constructor then leaves out the money, remark, images, book and account
 * rows, and _onSave skips the checks that belong to them. _onSave stops at the first problem,
 * builds the asset and its extra data through the presenter's static helpers, and submits both.
 * The answer comes back through onSubmit, which ends the saving state.
 */
#include "ui/asset/debtloan/submit/submit_loan_page.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/debtloan/debt_form_rows.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "utils/zt_money_formatter.h"

namespace {

// Missing, empty and malformed texts all come out as no date, and so does an impossible day such
// as 2023-02-30. A valid day becomes its first moment in local time.
std::optional<QDateTime> submitLoanDate(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    const QDate date = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
}

}  // namespace

SubmitLoanPage::SubmitLoanPage(int assetSType, std::optional<Asset> editAsset, bool asDialog, QWidget* parent)
    : DebtFormPage(QStringLiteral("SubmitLoanPage"), parent), _presenter(std::make_unique<SubmitLoanPresenterImpl>(this)), _stype(assetSType), _editAsset(std::move(editAsset)) {
    const S& s = S::current();
    const bool debtSide = isDebt();
    buildFrame(isEdit() ? s.title_edit_debtloan() : debtSide ? s.title_add_debt() : s.title_add_loan(), asDialog);
    _name = rows()->addName(s.title_debtloan_name(), _editAsset ? _editAsset->name : QString(), true);
    // While editing, _money and _remark stay null, so code that reads them has to remain in the
    // branch for a new asset.
    if (!isEdit()) {
        _money = rows()->addMoney(s.title_debtloan_money());
        _remark = rows()->addRemark(s.bill_remark_title());
        rows()->addImages(s.title_debtloan_add_image());
        rows()->addBook();
        rows()->addAccount(debtSide ? s.title_debt_account() : s.title_loan_account(),
                          debtSide ? s.hint_debt_account() : s.hint_loan_account(), debtSide);
    }
    const std::optional<LoanInfo> loan = _editAsset ? _editAsset->loanInfo : std::nullopt;
    // A start date that is missing or unreadable falls back to now, whereas the end date below
    // stays empty, since a loan may have no agreed end.
    const std::optional<QDateTime> start = loan ? submitLoanDate(loan->startdate) : std::nullopt;
    _start = rows()->addDate(s.title_debtloan_date(), start.value_or(QDateTime::currentDateTime()), false);
    _end = rows()->addDate(s.title_pay_date(), loan ? submitLoanDate(loan->enddate) : std::nullopt, false);
    const QDate today = QDate::currentDate();
    const auto startRange = SubmitLoanPresenterImpl::startDateRange(today);
    const auto endRange = SubmitLoanPresenterImpl::endDateRange(today);
    rows()->setDateRange(_start, startRange.first, startRange.last);
    rows()->setDateRange(_end, endRange.first, endRange.last);
    // The switch starts on for a new asset, and for an edited one only if its incount is 1.
    rows()->addSwitch(debtSide ? s.title_debt_incount() : s.title_loan_incount(),
                     debtSide ? s.hint_debt_incount() : s.hint_loan_incount(), !_editAsset || _editAsset->incount == 1);
    rows()->addSave(s.save_debtloan(), [this] { _onSave(); });
    if (_name->field()) _name->field()->setFocus();
}

// Cuts the presenter's link to this view before the members are destroyed.
SubmitLoanPage::~SubmitLoanPage() { _presenter->detachView(); }

void SubmitLoanPage::show(QWidget* context, int assetSType, std::optional<Asset> editAsset) {
    // Without a login no form opens at all, because a new asset is built with the user's id.
    if (!AccountManager::instance().checkLogin()) return;
    openDialogOrPage(context, QSize(480, 640), [assetSType, editAsset](bool asDialog) {
        return new SubmitLoanPage(assetSType, editAsset, asDialog);
    });
}

// The edited asset's own type wins over the one passed to the constructor, so a caller's
// mismatched argument does not change the wording.
bool SubmitLoanPage::isDebt() const { return _editAsset ? _editAsset->stype == Asset::kSTypeDebt : _stype == Asset::kSTypeDebt; }

void SubmitLoanPage::_onSave() {
    if (saving()) return;
    const S& s = S::current();
    const QString name = _name->text().trimmed();
    // Shows the message and puts the cursor in the field at fault. It returns nothing, which lets
    // the checks below leave _onSave in the same statement.
    auto refuse = [](OptionEditItem* item, const QString& message) {
        functions::toast(message);
        if (item->field()) item->field()->setFocus();
    };
    if (name.isEmpty()) return refuse(_name, s.alert_no_name());
    if (name.size() > DebtFormRows::kNameMaxLength)
        return refuse(_name, s.alert_name_to_large_x_prefix() + QString::number(DebtFormRows::kNameMaxLength) +
                                 s.alert_name_to_large_x_suffix());
    Asset asset;
    nlohmann::ordered_json extra;
    if (_editAsset) {
        // Changes go into a copy, so the page's own asset keeps its old values if the submit fails
        // and the user tries again.
        asset = *_editAsset;
        asset.name = name;
        extra = SubmitLoanPresenterImpl::buildExtra(false, rows()->book().bookId, QString(), std::nullopt, std::nullopt);
    } else {
        const QString text = _money->text().trimmed();
        if (text.isEmpty()) return refuse(_money, s.alert_no_money());
        // The limit counts characters of the trimmed text, the decimal point included:
        // 123456789.12 has 12 and passes, 1234567890.12 has 13 and is refused.
        if (text.size() > 12) return refuse(_money, s.alert_money_to_large_12());
        const std::optional<double> read = ZTMoneyFormatter::readAmountField(text);
        if (!read) {
            if (_money->field()) _money->field()->setFocus();
            return;
        }
        const double amount = *read;
        // Only a negative amount is refused here; a typed 0 goes through, so a debt or loan may
        // start with nothing owed.
        if (amount < 0) return refuse(_money, s.alert_no_money());
        // Images exist only on the form for a new asset, so the edit branch has no such check.
        if (!rows()->imagesReady()) return;
        asset = SubmitLoanPresenterImpl::buildNewAsset(AccountManager::instance().getLoginUserId(), name, _stype, amount);
        extra = SubmitLoanPresenterImpl::buildExtra(true, rows()->book().bookId, _remark->text().trimmed(), rows()->account(),
                                                    rows()->imageKeys());
    }
    // Runs for both modes. The start date always has a value, while an empty end date is passed on
    // as none.
    SubmitLoanPresenterImpl::applyDatesAndCount(asset, rows()->date(_start).value_or(QDateTime::currentDateTime()).date(),
                                                rows()->date(_end) ? std::optional<QDate>(rows()->date(_end)->date()) : std::nullopt,
                                                rows()->switchValue());
    // Set before the submit, so an answer that arrives during the call finds a saving state to
    // end.
    startSaving();
    static_cast<void>(_presenter->submit(rows()->book(), asset, extra, rows()->account()));
}

void SubmitLoanPage::onSubmit(bool success) { endSave(success); }


