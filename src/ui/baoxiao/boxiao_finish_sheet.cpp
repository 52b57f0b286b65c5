/*
 * Builds the reimbursement form row by row from the user's settings and carries its input through
 * to the presenter. The choices live in members, and refreshTexts() writes them to the labels
 * after a change of form, selection or theme. Done runs _onNext(), which checks currency and
 * images, asks for confirmation and then starts _doBaoXiao(), whose coroutine waits for the
 * presenter. The selection is shared with the page: the form listens to it while it exists and
 * clears it only after a success.
 */
#include "ui/baoxiao/boxiao_finish_sheet.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "baoxiao/bx_presenter_impl.h"
#include "baoxiao/select_bill_notifier.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/navigation.h"
#include "ui/bill/bill_date_picker_sheet.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/tags/common/select_tags_list_tile.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/return_key_action.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_app_bar.h"
#include "core/theme/decorations.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

// User-scoped key of the account used last: written or removed after a successful reimbursement,
// read when a form is built.
const QString kBxLastInAsset = QStringLiteral("bx_last_in_asset");
// The largest amount accepted; the test is "greater than", so this value itself still passes.
constexpr double kBxMaxMoney = 9999999999.0;

// Mouse events pass through the label, so a click on the value reaches the row under it.
QLabel* bxTrailingLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The card of the form's first or last row.
OptionDecoration bxRowCard(const CornerRadii& corners, bool bottomLine) {
    // The colour is a function and not a value, so it is read from the current theme each time it
    // is asked for.
    return OptionDecoration{[] { return base::theme().cardColor; }, corners, bottomLine};
}

// An account whose currency is missing or empty counts as one in the base currency.
QString bxAssetCurrency(const Asset& asset) {
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : UserApiConfigs::getBaseCurrency();
}

}  // namespace

// The settings are read once here, so a form that is already open keeps its rows when they change.
// The time starts at the moment of creation.
BoxiaoFinishSheet::BoxiaoFinishSheet(bool isSheet, QWidget* parent)
    : QWidget(parent),
      _isSheet(isSheet),
      _selection(baoxiaoSelectProvider()),
      _time(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs())) {
    setObjectName(QStringLiteral("BoxiaoFinishSheet"));
    _assetOpen = UserApiConfigs::isAssetOpen();
    _billTimeOpen = UserApiConfigs::isBillTimeOpen();
    const S& s = S::current();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, isSheet ? 16 : 8, 12, 12);
    v->setSpacing(0);
    // The callbacks below are held by other objects and may run after the form is gone, so they go
    // through this guarded pointer.
    QPointer<BoxiaoFinishSheet> self(this);

    // Without the account feature this row is not built and both of its labels stay null;
    // refreshTexts() tests _assetLabel for that reason.
    if (_assetOpen) {
        auto* trailing = new QWidget(this);
        trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* tv = new QVBoxLayout(trailing);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(2);
        _assetLabel = bxTrailingLabel(trailing);
        _assetLabel->setObjectName(QStringLiteral("BxFinishAsset"));
        _receiveLabel = bxTrailingLabel(trailing);
        tv->addWidget(_assetLabel);
        tv->addWidget(_receiveLabel);
        OptionItemOptions options;
        options.onTap = [self] { if (self) self->_showChooseAssetSheet(); };
        options.decoration = bxRowCard(base::buildOptionBgTop(), true);
        auto* row = new OptionItem(s.baoxiao_in_assest(), trailing, options, this);
        row->setFocusPolicy(Qt::StrongFocus);
        v->addWidget(row);
    }

    {
        auto* trailing = new QWidget(this);
        auto* th = new QHBoxLayout(trailing);
        th->setContentsMargins(0, 0, 0, 0);
        th->setSpacing(6);
        auto* help = ZTAppBar::buildSimpleBarAction([self] { if (self) self->_showMoneyTipsSheet(); },
                                                    {.tooltips = s.baoxiao_money_rules(), .materialGlyph = QStringLiteral("help_outline")},
                                                    trailing);
        help->setIconSize(QSize(18, 18));
        help->setFixedSize(26, 26);
        th->addWidget(help);
        th->addStretch(1);
        auto* amounts = new QWidget(trailing);
        // Only the amounts let the mouse through, not the whole trailing widget, because the help
        // button beside them needs its own clicks.
        amounts->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* av = new QVBoxLayout(amounts);
        av->setContentsMargins(0, 0, 0, 0);
        av->setSpacing(2);
        _amountLabel = bxTrailingLabel(amounts);
        _amountLabel->setObjectName(QStringLiteral("BxFinishAmount"));
        _totalLabel = bxTrailingLabel(amounts);
        av->addWidget(_amountLabel);
        av->addWidget(_totalLabel);
        th->addWidget(amounts);
        OptionItemOptions options;
        options.onTap = [self] { if (self) self->_showInputMoney(); };
        // Without the account row this one is the first and takes over the rounded top.
        if (!_assetOpen) options.decoration = bxRowCard(base::buildOptionBgTop(), true);
        auto* row = new OptionItem(s.baoxiao_money(), trailing, options, this);
        row->setFocusPolicy(Qt::StrongFocus);
        v->addWidget(row);
    }

    {
        _timeLabel = bxTrailingLabel(this);
        OptionItemOptions options;
        options.onTap = [self] { if (self) self->_showDatePicker(); };
        auto* row = new OptionItem(s.baoxiao_time(), _timeLabel, options, this);
        row->setFocusPolicy(Qt::StrongFocus);
        v->addWidget(row);
    }

    {
        OptionEditItemOptions options;
        options.hint = s.common_click_to_input();
        options.maxLength = 500;
        // The remark closes the card only when neither the tag row nor the image row follows it.
        const bool lastRow = !UserApiConfigs::isTagEnabled() && !UserApiConfigs::isBillImageOpen();
        if (lastRow) options.decoration = bxRowCard(base::buildOptionBgBottom(), false);
        _remark = new OptionEditItem(s.bill_remark_title(), options, this);
        _remark->setObjectName(QStringLiteral("BxFinishRemark"));
        // Enter closes the keyboard.
        ReturnKeyAction::install(_remark->lineEdit(), [self] { if (self) self->hideKeyboard(); });
        v->addWidget(_remark);
    }

    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options options;
        options.showArrow = true;
        options.onChanged = [self](const QList<Tag>& tags) { if (self) self->_tags = tags; };
        v->addWidget(new SelectTagsListTile(options, this));
    }

    // Created even when images are switched off: _onNext() treats a missing panel as images that
    // are not ready and would never get past it.
    _images = new ImagePanelWidget({}, false, this);
    _images->setVisible(false);
    if (UserApiConfigs::isBillImageOpen()) {
        QPointer<ImagePanelWidget> panel(_images);
        OptionItemOptions options;
        options.onTap = [self, panel] {
            if (!self || !panel) return;
            self->hideKeyboard();
            panel->setVisible(!panel->isVisible());
        };
        options.decoration = bxRowCard(base::buildOptionBgBottom(), false);
        auto* row = new OptionItem(s.bill_image_title(), ImagePanelWidget::buildImageIndicator(_images, false), options, this);
        row->setFocusPolicy(Qt::StrongFocus);
        v->addWidget(row);
    }
    v->addWidget(_images);

    v->addSpacing(16);
    _done = new ProcessButton(s.baoxiao_done(), [self] { if (self) self->_onNext(); }, {}, this);
    _done->setObjectName(QStringLiteral("BxFinishDone"));
    v->addWidget(_done);

    // Registered after the rows are built, because refreshTexts() uses the amount, total and time
    // labels without a null check.
    _selectionListener = _selection->addListener([self] { if (self) self->refreshTexts(); });
    base::followTheme(this, [self] { if (self) self->refreshTexts(); });
    // Sets _asset without refreshing, so it has to come before the refreshTexts() below.
    if (_assetOpen) _restoreLastAsset();
    refreshTexts();
}

// The selection is shared and can outlive the form, so the listener must not stay behind in it.
BoxiaoFinishSheet::~BoxiaoFinishSheet() { _selection->removeListener(_selectionListener); }

QSize BoxiaoFinishSheet::sizeHint() const { return QSize(480, QWidget::sizeHint().height()); }

// Presence decides, not the value: a custom amount of 0 is still used in place of the total.
double BoxiaoFinishSheet::finalMoney() const { return _customMoney ? *_customMoney : _selection->totalMoney(); }

void BoxiaoFinishSheet::setAsset(const std::optional<Asset>& asset) {
    _asset = asset;
    refreshTexts();
}

// The source value of the conversion becomes the custom amount, so the form shows and submits the
// figure that was converted. Passing no values drops the conversion but leaves the custom amount
// as it is.
void BoxiaoFinishSheet::setCurrencyValues(const std::optional<CurrencyValues>& values) {
    _currencyValues = values;
    if (values) _customMoney = values->srcValue;
    refreshTexts();
}

void BoxiaoFinishSheet::_restoreLastAsset() {
    // A missing entry reads as -1, and ids of 0 or below are ignored.
    const qint64 id = KV::getUserInt(kBxLastInAsset, -1).value_or(-1);
    if (id <= 0) return;
    // The lookup also asks for the logged-in user's id. When the account no longer exists the list
    // is empty and the form starts without one.
    const AssetDao::List found = AssetDao().listAll({QStringLiteral("userid"), QStringLiteral("id")},
                                                    {AccountManager::instance().getLoginUserId(), id}, {.limit = 1});
    if (!found.isEmpty() && found.first()) _asset = *found.first();
}

// Takes the currency of the first selected bill for the whole selection; _checkCurrency() later
// refuses a mix. The empty case returns early, since first() needs an element.
QString BoxiaoFinishSheet::selectionSign() const {
    if (_selection->isEmpty()) return CurrencyHelper::getCurrencySign(std::nullopt);
    const auto curr = _selection->selection().first().getCurrencyExtra();
    return CurrencyHelper::getCurrencySign(curr ? curr->srcSymbol : std::nullopt);
}

void BoxiaoFinishSheet::refreshTexts() {
    const ThemeData& t = base::theme();
    const S& s = S::current();
    const QString sign = selectionSign();
    if (_assetLabel) {
        _assetLabel->setText(_asset ? _asset->name : s.common_not_select());
        base::styleLabel(_assetLabel, t.bodyLarge.size, 0, _asset ? t.textMain : t.hintColor);
        QString receive;
        // The "+" line shows the side of the conversion that is in the account's currency. After
        // 100 EUR to 108 USD, a USD account shows +108 and a EUR account +100; with any other
        // currency the line is hidden.
        if (_asset && _currencyValues) {
            const QString currency = bxAssetCurrency(*_asset);
            if (_currencyValues->targetSymbol == currency)
                receive = QStringLiteral("+") + date_utils::formatMoney(_currencyValues->targetValue, -1,
                                                                         CurrencyHelper::getCurrencySign(_currencyValues->targetSymbol));
            else if (_currencyValues->srcSymbol == currency)
                receive = QStringLiteral("+") + date_utils::formatMoney(_currencyValues->srcValue, -1,
                                                                         CurrencyHelper::getCurrencySign(_currencyValues->srcSymbol));
        }
        _receiveLabel->setText(receive);
        _receiveLabel->setVisible(!receive.isEmpty());
        base::styleLabel(_receiveLabel, 12, 0, t.colorScheme.secondary);
    }
    const QString total = date_utils::formatMoney(_selection->totalMoney(), -1, sign);
    // A custom amount takes the main line in the accent colour and moves the selection's total to
    // the small line below, so both stay visible.
    if (_customMoney) {
        _amountLabel->setText(date_utils::formatMoney(*_customMoney, -1, sign));
        base::styleLabel(_amountLabel, t.bodyLarge.size, 600, t.colorScheme.secondary);
        _totalLabel->setText(s.baoxiao_money_total_select() + QStringLiteral(": ") + total);
        _totalLabel->setVisible(true);
    } else {
        _amountLabel->setText(total);
        base::styleLabel(_amountLabel, t.bodyLarge.size, 600, t.textMain);
        _totalLabel->setVisible(false);
    }
    base::styleLabel(_totalLabel, 12, 0, t.hintColor);
    _timeLabel->setText(_billTimeOpen ? date_utils::time2DateTimeNoSecond(_time.toSecsSinceEpoch())
                                      : date_utils::time2Date(_time.toSecsSinceEpoch()));
    base::styleLabel(_timeLabel, t.bodyLarge.size, 0, t.textMain);
}

// Asks the window for its focused widget, so it works for whichever field has the focus and not
// just for the remark.
void BoxiaoFinishSheet::hideKeyboard() {
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr) focused->clearFocus();
}

void BoxiaoFinishSheet::_showMoneyTipsSheet() {
    const S& s = S::current();
    const QList<TileItem> tiles{
        {s.baoxiao_money_rule1_title(), s.baoxiao_money_rule1_hint(), QStringLiteral("assets/app/bx_money_order.svg")},
        {s.baoxiao_money_rule2_title(), s.baoxiao_money_rule2_hint(), QStringLiteral("assets/app/bx_money_substract.svg")},
        {s.baoxiao_money_rule3_title(), s.baoxiao_money_rule3_hint(), QStringLiteral("assets/app/bx_money_custom.svg")},
    };
    openSheet(this, [tiles](QWidget*) { return new TileTipsListSheet(S::current().baoxiao_money_rules(), tiles); });
}

bool BoxiaoFinishSheet::setCustomMoneyText(const QString& text) {
    const double value = ZTMoneyFormatter::string2Double(text);
    // Refused before anything is stored, so the former amount and conversion stay in force.
    if (value > kBxMaxMoney) {
        functions::toast(S::current().bill_money_too_large());
        return false;
    }
    _customMoney = value;
    // The conversion was made for the former amount. After converting 100 and then typing 80 it no
    // longer fits, so _checkCurrency() has to ask again where one is needed.
    _currencyValues.reset();
    refreshTexts();
    return true;
}

void BoxiaoFinishSheet::_showInputMoney() {
    const S& s = S::current();
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("BxCustomMoneyField"));
    field->setAlignment(Qt::AlignCenter);
    // The current amount appears only as a placeholder; the field itself starts empty.
    field->setPlaceholderText(date_utils::formatMoney(finalMoney()));
    base::installMoneyInput(field, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; font-size: 18px; padding: 8px; }")
                             .arg(base::theme().colorScheme.secondary.name()));
    // Mirrors the field's text, so the confirm callback can read it without touching a field that
    // may already be deleted.
    auto text = std::make_shared<QString>();
    QObject::connect(field, &QLineEdit::textChanged, field, [text](const QString& t) { *text = t; });
    QPointer<BoxiaoFinishSheet> self(this);
    ZTDialogReact::Options options;
    options.title = s.baoxiao_custom_money();
    options.messageWidget = field;
    options.withCancel = true;
    options.withConfirm = true;
    options.onConfirm = [self, text] { if (self) self->setCustomMoneyText(*text); };
    auto* dialog = new ZTDialogReact(options);
    QPointer<ZTDialogReact> dialogRef(dialog);
    // Enter clicks the confirm button, so it takes the same path as the mouse.
    QObject::connect(field, &QLineEdit::returnPressed, field, [dialogRef] {
        if (dialogRef && dialogRef->confirmButton()) dialogRef->confirmButton()->click();
    });
    showDialogRoute(this, dialog, true);
    field->setFocus();
}

void BoxiaoFinishSheet::_showDatePicker() {
    hideKeyboard();
    QPointer<BoxiaoFinishSheet> self(this);
    showBillDatePicker(this, _time, _billTimeOpen, [self](const QDateTime& picked) {
        if (!self) return;
        self->_time = picked;
        self->refreshTexts();
    });
}

void BoxiaoFinishSheet::_showChooseAssetSheet() {
    hideKeyboard();
    QPointer<BoxiaoFinishSheet> self(this);
    ChooseAssetSheetOptions options;
    options.title = S::current().baoxiao_in_assest();
    // Choosing no account arrives as an empty optional, and setAsset() then clears the current
    // one.
    options.canChooseNull = true;
    options.callback = [self](const std::optional<Asset>& asset) { if (self) self->setAsset(asset); };
    ChooseAssetSheetWidget::pick(this, std::move(options));
}

// Called at each press of Done. Opening the conversion also returns false, and confirming it only
// stores the values, so the user presses Done again and then passes on the stored conversion.
bool BoxiaoFinishSheet::_checkCurrency() {
    const QList<QString> symbols = SelectBillNotifier::sourceSymbols(_selection->selection().values());
    // One reimbursement has one amount and one sign, so bills in two or more currencies cannot be
    // completed together.
    if (symbols.size() >= 2) {
        platform_utils::DialogReactOptions options;
        options.title = S::current().common_tips();
        options.message = S::current().baoxiao_can_not_select_multiple_currency();
        options.confirmText = S::current().common_i_see();
        options.withCancel = false;
        options.themeColor = base::theme().colorScheme.error;
        platform_utils::showDialogReact(options);
        return false;
    }
    // Bills that carry currency data always go through a conversion, also
    // into an account of their own currency; bills without go straight
    // into no account or one in the base currency.
    const QString base = UserApiConfigs::getBaseCurrency();
    const bool carriesCurrency = std::any_of(_selection->selection().cbegin(), _selection->selection().cend(),
                                             [](const Bill& bill) {
                                                 return bill.extra && bill.extra->curr && bill.extra->curr->srcSymbol &&
                                                        !bill.extra->curr->srcSymbol->isEmpty();
                                             });
    if (!carriesCurrency && (!_asset || _asset->isBaseCurrency())) return true;
    if (_currencyValues) return true;
    // With CNY as base, USD bills and no account convert USD to CNY; bills without currency data
    // going into a EUR account convert CNY to EUR.
    const QString source = carriesCurrency && !symbols.isEmpty() ? symbols.first() : base;
    const QString target = _asset ? bxAssetCurrency(*_asset) : base;
    _showSetCurrencyDialog(source, target);
    return false;
}

void BoxiaoFinishSheet::_showSetCurrencyDialog(const QString& sourceSymbol, const QString& targetSymbol) {
    CurrencyValues values;
    values.srcSymbol = sourceSymbol;
    // Starts from the amount now shown, so a custom amount is what gets converted.
    values.srcValue = finalMoney();
    values.targetSymbol = targetSymbol;
    values.baseSymbol = UserApiConfigs::getBaseCurrency();
    QPointer<BoxiaoFinishSheet> self(this);
    CurrencyConvertDialog::show(this, Bill::kTypeBaoxiaoed, _asset, values, [self](const CurrencyValues& confirmed) {
        if (self) self->setCurrencyValues(confirmed);
    });
}

void BoxiaoFinishSheet::_onNext() {
    // _busy stops a second start while the presenter is still working.
    if (_busy || _selection->isEmpty()) return;
    if (!_checkCurrency()) return;
    if (!_images || !_images->checkImagesPrepared()) {
        functions::toast(S::current().bill_image_is_uploading());
        return;
    }
    QPointer<BoxiaoFinishSheet> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = _assetOpen && !_asset ? S::current().baoxiao_finish_confirm_msg_without_asset()
                                            : S::current().baoxiao_finish_confirm_msg();
    // Account, amount and time are read when the user confirms, not when the dialog opens. With
    // the account feature off, no account is passed on.
    options.confirmCallback = [self] {
        if (self) self->_doBaoXiao(self->_assetOpen ? self->_asset : std::nullopt, self->finalMoney(), self->_time);
    };
    platform_utils::showDialogReact(options);
}

void BoxiaoFinishSheet::_doBaoXiao(std::optional<Asset> asset, double money, QDateTime time) {
    const QString remark = _remark && _remark->lineEdit() ? _remark->lineEdit()->text().trimmed() : QString();
    // Images and tags stay unset when there are none, so the presenter gets no value instead of an
    // empty list.
    std::optional<QStringList> images;
    if (_images && !_images->imageKeyList().isEmpty()) images = _images->imageKeyList();
    std::optional<QStringList> tagIds;
    if (_tags && !_tags->isEmpty()) {
        QStringList ids;
        for (const Tag& tag : *_tags) ids << tag.id;
        tagIds = ids;
    }
    _busy = true;
    _done->setLoading(true);
    QPointer<BoxiaoFinishSheet> self(this);
    auto presenter = std::make_shared<BxPresenterImpl>();
    // The lambda captures nothing on purpose. It is a local object that is gone once this method
    // returns, while the coroutine goes on after co_await; parameters are kept in the coroutine's
    // own frame, which also keeps the presenter alive.
    auto run = [](QPointer<BoxiaoFinishSheet> self, std::shared_ptr<BxPresenterImpl> presenter,
                  std::optional<Asset> asset, SelectBillNotifier::Selection selection, double money, QDateTime time,
                  std::optional<CurrencyValues> values, std::optional<QStringList> images, QString remark,
                  std::optional<QStringList> tagIds) -> QCoro::Task<> {
        const bool done = co_await presenter->doBaoxiao(asset, selection, money, time, values, images, remark, tagIds);
        // The form may have been closed during the wait, and nothing of it may be touched then.
        if (!self) co_return;
        self->_busy = false;
        self->_done->setLoading(false);
        // After a failure the amount, conversion and selection stay, so the user can try again
        // from the same state.
        if (!done) co_return;
        self->_customMoney.reset();
        self->_currencyValues.reset();
        if (self->_assetOpen) {
            // Uses the account that was submitted, not the one now in the form. Without an account
            // the key is removed, so the next form does not bring back an older one.
            if (asset && asset->assetId > 0) KV::saveUserInt(kBxLastInAsset, asset->assetId);
            else KV::removeUser(kBxLastInAsset);
        }
        self->refreshTexts();
        // Copied first, because clearing the selection can run listeners that delete this form;
        // the pointer is tested again for the same reason.
        const bool isSheet = self->_isSheet;
        self->_selection->clear();
        if (!self) co_return;
        Q_EMIT self->reimbursed();
        // Slots of reimbursed() may have closed the form already, so the pointer is tested once
        // more before the route is popped.
        if (isSheet && self) popRoute(self);
    };
    // The selection is passed by value, so changes made on the page during the wait do not reach
    // the running reimbursement.
    run(self, presenter, asset, _selection->selection(), money, time, _currencyValues, images, remark, tagIds);
}
