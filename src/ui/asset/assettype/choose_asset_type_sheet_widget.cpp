/*
 * Lets the user pick the type of a new asset and, where the type needs one, a bank as well. The
 * base list sheet gets its groups from the presenter, and buildItem turns each into a card or into
 * the installment row. A tap reaches chooseType, which goes either straight to _finish or first
 * through the bank sheet; _finish closes this sheet and reports the result. openEditorFor is a
 * separate static step that opens the form for a picked type and uses no state of the sheet.
 */
#include "ui/asset/assettype/choose_asset_type_sheet_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/asseticon/choose_bank_sheet_widget.h"
#include "ui/asset/debtloan/submit/submit_loan_page.h"
#include "ui/asset/assettype/asset_type_group_widget.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/base/app_pages.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_widget_support.h"


OverlayRoute* ChooseAssetTypeSheetWidget::show(QWidget* context, Callback callback, bool withInstallment) {
    SheetOptions options;
    options.isFullHeight = true;
    options.backgroundColor = base::theme().canvasColor;
    return openSheet(context,
                     [callback = std::move(callback), withInstallment](QWidget*) {
                         return new ChooseAssetTypeSheetWidget(callback, withInstallment);
                     },
                     options);
}

void ChooseAssetTypeSheetWidget::openEditorFor(QWidget* context, const AssetType& type, const std::optional<Bank>& bank) {
    // A missing type becomes -1, matches no form and opens nothing.
    const int kind = type.type.value_or(-1);
    if (kind == Asset::kTypeDebtLoan) {
        // Debts and loans have their own form, as from the debt and loan card.
        const int stype = type.stype.value_or(-1);
        // A sub-type other than these two opens nothing. The bank is not passed on, as the loan
        // form takes only the sub-type here.
        if (stype == Asset::kSTypeDebt || stype == Asset::kSTypeLoan) SubmitLoanPage::show(context, stype);
        return;
    }
    // This is a range test, so it depends on the numeric order of the type constants in Asset: a
    // new constant between these two would open the common editor.
    if (kind < Asset::kTypeMoney || kind > Asset::kTypeInvest) return;
    SubmitAssetCommonWidget::show(context, type, bank);
}

ChooseAssetTypeSheetWidget::ChooseAssetTypeSheetWidget(Callback callback, bool withInstallment, QWidget* parent)
    : AbsListSheetState<AssetTypeGroup>(ListSheetOptions{S::current().title_choose_asset_type(), std::nullopt, false,
                                                         std::nullopt},
                                        std::nullopt, {}, parent),
      _callback(std::move(callback)),
      _withInstallment(withInstallment) {
    setObjectName(QStringLiteral("ChooseAssetTypeSheet"));
    setMinimumSize(380, 480);
}

ChooseAssetTypeSheetWidget::~ChooseAssetTypeSheetWidget() = default;

QCoro::Task<std::optional<ChooseAssetTypeSheetWidget::Items>> ChooseAssetTypeSheetWidget::loadFromDB() {
    co_return AssetTypePresenterImpl::loadFromDB();
}

QCoro::Task<bool> ChooseAssetTypeSheetWidget::needRefresh(const std::optional<Items>& local) {
    // Without a stored list the presenter judges an empty one.
    co_return AssetTypePresenterImpl::needRefresh(local.value_or(Items()));
}

QCoro::Task<std::optional<ChooseAssetTypeSheetWidget::Items>> ChooseAssetTypeSheetWidget::loadFromAPI() {
    co_return co_await AssetTypePresenterImpl::loadFromAPI();
}

QWidget* ChooseAssetTypeSheetWidget::buildItem(const AssetTypeGroup& group, int) {
    QPointer<ChooseAssetTypeSheetWidget> self(this);
    if (group.isInstallmentRow()) {
        // The row is part of the loaded data, so callers that did not ask for it get no widget
        // here.
        if (!_withInstallment) return nullptr;
        auto* row = new QToolButton(this);
        row->setObjectName(QStringLiteral("AssetTypeInstallmentRow"));
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setAutoRaise(true);
        row->setText(S::current().installment_submit_title());
        row->setIcon(base::assetPicture(QStringLiteral("assets/icons/ic_asset_installment.png"), QSize(24, 24)));
        row->setIconSize(QSize(24, 24));
        row->setMinimumHeight(48);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(row, &QToolButton::clicked, this, [self] {
            if (!self) return;
            // The parent is read before the route is closed, because the sheet may not outlive the
            // close and the installment page needs a widget to open from.
            QWidget* context = self->parentWidget() ? self->parentWidget() : self.data();
            OverlayRoute::closeRouteOf(self);
            InstallmentSubmitPage::open(context);
        });
        return row;
    }
    return new AssetTypeGroupWidget(group, [self](const AssetType& type) {
        if (self) self->chooseType(type);
    }, this);
}

QList<QWidget*> ChooseAssetTypeSheetWidget::typeCells() const {
    QList<QWidget*> cells;
    // Cells are found by the object name that AssetTypeItemWidget sets, at any depth below the
    // sheet. The installment row is a QToolButton too but has another name, so it is left out;
    // renaming the cells would empty this list.
    for (QToolButton* cell : findChildren<QToolButton*>(QStringLiteral("AssetTypeCell")))
        if (!cell->isHidden()) cells.append(cell);
    return cells;
}

void ChooseAssetTypeSheetWidget::chooseType(const AssetType& type) {
    if (AssetTypePresenterImpl::needsBank(type)) {
        _chooseAssetIcon(type);
        return;
    }
    _finish(type, std::nullopt);
}

void ChooseAssetTypeSheetWidget::_chooseAssetIcon(const AssetType& type) {
    QPointer<ChooseAssetTypeSheetWidget> self(this);
    // This sheet stays open beneath the bank sheet. If the bank sheet is dismissed without a pick,
    // _finish is not called and the user can choose another type.
    ChooseBankSheetWidget::show(this, AssetTypePresenterImpl::bankKindOf(type), [self, type](const Bank& bank, QWidget* sheet) {
        // The upper sheet goes first, then _finish closes this one, which may have gone in the
        // meantime.
        OverlayRoute::closeRouteOf(sheet);
        if (self) self->_finish(type, bank);
    });
}

void ChooseAssetTypeSheetWidget::_finish(const AssetType& type, const std::optional<Bank>& bank) {
    // Closing the route may destroy this sheet and its members, so the callback is copied first
    // and no member is used after the close. The two arguments must not refer to members either.
    const Callback callback = _callback;
    OverlayRoute::closeRouteOf(this);
    if (callback) callback(type, bank);
}
