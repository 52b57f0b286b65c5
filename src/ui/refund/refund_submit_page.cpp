/*
 * Builds the page that records a refund against an existing bill, or edits one already recorded.
 * The entry point decides the mode: a new refund starts from the source bill, while an edit starts
 * from the old refund and looks up its source bill shortly after the page is built. Callbacks and
 * delayed loads write the account, time, tags and conversion into members, and refreshTexts
 * derives the labels from those. Saving passes a row of checks, each able to stop it, then hands
 * the data to the presenter in a coroutine that can outlive the page.
 */
#include "ui/refund/refund_submit_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "imageupload/file_item.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/tags/common/select_tags_list_tile.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/return_key_action.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

// The colour goes in as a function, so it is read from the theme in force at each call instead of
// being fixed when the row is built.
OptionDecoration refundCard(const CornerRadii& corners, bool bottomLine) {
    return OptionDecoration{[] { return base::theme().cardColor; }, corners, bottomLine};
}

QLabel* refundGroupHeader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setContentsMargins(16, 16, 16, 6);
    base::followTheme(label, [label] { base::styleLabel(label, 13, 600, base::theme().textSubtitle); });
    return label;
}

// Shared by both places that fill the amount field, an edit's stored money and a conversion's
// srcValue, so the two have the same form.
QString refundFormat(double value) { return ZTMoneyFormatter::inputText(value); }

}  // namespace

// Does nothing without a context or when the presenter's check gives anything but open. The bill
// goes in as the source and the old refund stays empty, which is what puts the page in its
// new-refund mode.
void RefundSubmitPage::newRefund(QWidget* context, const Bill& bill) {
    if (!context || RefundSubmitPresenterImpl::checkNewRefund(bill) != RefundSubmitPresenterImpl::Entry::open) return;
    gotoPage(context, new RefundSubmitPage(bill, std::nullopt));
}

// The counterpart of newRefund: here the bill is the refund itself, so the source slot is empty
// and the constructor has to find the source through the refund's extra data.
void RefundSubmitPage::editRefund(QWidget* context, const Bill& bill) {
    if (!context || RefundSubmitPresenterImpl::checkEditRefund(bill) != RefundSubmitPresenterImpl::Entry::open) return;
    gotoPage(context, new RefundSubmitPage(std::nullopt, bill));
}

// A set _oldRefund means edit mode throughout the class. The widgets are created first, then
// filled with the initial state, and the tags tile and image panel come last because they take
// their starting values from that state.
RefundSubmitPage::RefundSubmitPage(std::optional<Bill> sourceBill, std::optional<Bill> oldRefund, QWidget* parent)
    : QWidget(parent), _oldRefund(std::move(oldRefund)) {
    setObjectName(QStringLiteral("RefundSubmitPage"));
    const S& s = S::current();
    QPointer<RefundSubmitPage> self(this);
    // Read once, so the time label and the date picker agree on showing a time of day for as long
    // as the page lives.
    _showTime = AccountManager::instance().isLogin() && UserApiConfigs::isBillTimeOpen();

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = _oldRefund ? s.refund_title_edit() : s.refund_title_add();
    bar.withDivider = true;
    v->addWidget(ZTAppBar::build(bar, this));

    auto* scroll = new QScrollArea(this);
    _scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(12, 0, 12, 0);
    b->setSpacing(0);

    b->addWidget(refundGroupHeader(s.source_bill(), body));
    _sourceRow = new BillListView(body);
    _sourceRow->setShrinkWrap(true);
    _sourceRow->billDelegate()->setHorizontalInset(0);
    // The lambda is called on the spot and only its result is passed on. The source bill is shown
    // for reference, so its row takes no clicks.
    _sourceRow->billModel()->setRowOptions([] {
        BillItemRowOptions options;
        options.canClick = false;
        options.withDivider = false;
        options.showDate = true;
        options.border = base::buildOptionBg();
        return options;
    }());
    _sourceRow->setFocusPolicy(Qt::NoFocus);
    b->addWidget(_sourceRow);
    _sourceLoading = new ZTActivityIndicator(QColor(), 10, body);
    b->addWidget(_sourceLoading, 0, Qt::AlignHCenter);

    b->addWidget(refundGroupHeader(s.refund_info(), body));
    {
        _accountLabel = new QLabel(body);
        // Lets a click on the label fall through to the row beneath, whose onTap opens the sheet.
        _accountLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        OptionItemOptions options;
        options.subTitle = s.refund_account_hint();
        options.decoration = refundCard(base::buildOptionBgTop(), true);
        options.onTap = [self] {
            if (!self) return;
            self->hideKeyboard();
            ChooseAssetSheetOptions sheet;
            // The refund comes into the account.
            sheet.title = S::current().choose_asset_for_income();
            sheet.canChooseNull = true;
            // The callback takes an optional: an empty choice clears _account, and the label goes
            // back to its "to select" text.
            sheet.callback = [self](const std::optional<Asset>& asset) { if (self) self->_onChangeAsset(asset); };
            ChooseAssetSheetWidget::pick(self, std::move(sheet));
        };
        auto* row = new OptionItem(s.refund_account(), _accountLabel, options, body);
        row->setObjectName(QStringLiteral("RefundAccountRow"));
        row->setFocusPolicy(Qt::StrongFocus);
        b->addWidget(row);
    }
    {
        _timeLabel = new QLabel(body);
        _timeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        OptionItemOptions options;
        options.onTap = [self] { if (self) self->_showDatePicker(); };
        auto* row = new OptionItem(s.refund_time(), _timeLabel, options, body);
        row->setObjectName(QStringLiteral("RefundTimeRow"));
        row->setFocusPolicy(Qt::StrongFocus);
        b->addWidget(row);
    }
    {
        OptionEditItemOptions options;
        options.isMoney = true;
        options.moneyWithSign = false;
        options.maxLength = 12;
        options.decoration = refundCard(base::buildOptionBgBottom(), false);
        _amount = new OptionEditItem(s.refund_money(), options, body);
        _amount->setObjectName(QStringLiteral("RefundAmount"));
        b->addWidget(_amount);
    }
    b->addSpacing(12);
    const bool tagsOn = UserApiConfigs::isTagEnabled();
    const bool imagesOn = UserApiConfigs::isBillImageOpen();
    {
        OptionEditItemOptions options;
        options.hint = s.input_bill_remark_hint();
        options.maxLength = 500;
        options.maxLines = 12;
        // The remark is the first row of its card. With tags and images both off it is also the
        // last, so it takes the full background; with either one on it takes only the top shape.
        options.decoration = refundCard(!tagsOn && !imagesOn ? base::buildOptionBg() : base::buildOptionBgTop(), true);
        _remark = new OptionEditItem(s.bill_remark_title(), options, body);
        _remark->setObjectName(QStringLiteral("RefundRemark"));
        b->addWidget(_remark);
    }
    if (_amount->lineEdit()) {
        // Enter moves on to the remark.
        ReturnKeyAction::install(_amount->lineEdit(), [self] {
            if (self && self->_remark->field()) self->_remark->field()->setFocus();
        });
    }

    // The initial state.
    _updateSourceBill(sourceBill);
    QList<FileItemPtr> initialImages;
    if (!_oldRefund) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
        // A new refund gets the later of now and the source bill's time, because the picker allows
        // nothing before that bill. With a bill dated tomorrow 15:00 and now today 10:00, it
        // starts at tomorrow 15:00; with a bill from yesterday, it starts at now.
        _time = _sourceBill && QDateTime::fromSecsSinceEpoch(_sourceBill->time) > now
                    ? QDateTime::fromSecsSinceEpoch(_sourceBill->time)
                    : now;
        // Offers the account of the source bill as the default. The -1 used without a source is
        // dropped by the id check in _loadInitAsset.
        _loadInitAsset(_sourceBill ? _sourceBill->assetid : -1);
        if (_sourceBill && _sourceBill->tagList) _tags = *_sourceBill->tagList;
    } else {
        _amount->setText(refundFormat(_oldRefund->money));
        if (_oldRefund->remark) _remark->setText(*_oldRefund->remark);
        _time = QDateTime::fromSecsSinceEpoch(_oldRefund->time);
        _loadInitAsset(_oldRefund->assetid);
        // The old refund stores only the id of its source. Until the lookup succeeds the spinner
        // stands in for the bill row, and _checkSourceBill holds back the picker and saving.
        if (!_sourceBill && _oldRefund->extra) _loadInitSourceBill(_oldRefund->extra->refundsid);
        for (const QString& key : _oldRefund->images.value_or(QStringList())) initialImages.append(FileItem::fromKey(key));
        // An edit starts without tags and without a conversion: the ones
        // chosen now are sent.
    }

    if (tagsOn) {
        SelectTagsListTile::Options options;
        options.initialTags = _tags;
        options.showArrow = true;
        options.onChanged = [self](const QList<Tag>& tags) { if (self) self->_tags = tags; };
        b->addWidget(new SelectTagsListTile(options, body));
    }
    // Created even when the image setting is off, since _onSave reads the image keys from it. An
    // edit that already has images therefore shows them and keeps sending their keys; only the row
    // that toggles the panel depends on the setting.
    _images = new ImagePanelWidget(initialImages, false, body);
    _images->setVisible(!initialImages.isEmpty());
    if (imagesOn) {
        QPointer<ImagePanelWidget> panel(_images);
        OptionItemOptions options;
        options.decoration = refundCard(base::buildOptionBgBottom(), false);
        options.onTap = [self, panel] {
            if (!self || !panel) return;
            self->hideKeyboard();
            panel->setVisible(!panel->isVisible());
        };
        auto* row = new OptionItem(s.bill_image_title(), ImagePanelWidget::buildImageIndicator(_images, false), options, body);
        row->setFocusPolicy(Qt::StrongFocus);
        b->addWidget(row);
    }
    b->addWidget(_images);
    b->addSpacing(24);
    _save = new ProcessButton(s.common_save(), [self] { if (self) self->_onSave(); }, {}, body);
    _save->setObjectName(QStringLiteral("RefundSave"));
    b->addWidget(_save);
    b->addSpacing(24);
    b->addStretch(1);
    scroll->setWidget(body);
    v->addWidget(scroll, 1);

    // Registered after setWidget because the callback uses _scroll->widget(), which is null until
    // then.
    base::followTheme(this, [self] {
        if (!self) return;
        self->setAutoFillBackground(true);
        QPalette pal = self->palette();
        pal.setColor(QPalette::Window, base::theme().scaffoldBackground);
        self->setPalette(pal);
        // The scrolled body sits on the page's background.
        for (QWidget* w : {static_cast<QWidget*>(self->_scroll->viewport()), self->_scroll->widget()}) {
            w->setAutoFillBackground(true);
            w->setPalette(pal);
        }
        self->refreshTexts();
    });
    refreshTexts();
}

RefundSubmitPage::~RefundSubmitPage() = default;

QString RefundSubmitPage::titleText() const {
    return _oldRefund ? S::current().refund_title_edit() : S::current().refund_title_add();
}

// Keeps the bill row and the spinner exclusive: exactly one is meant to show, depending on whether
// a source is held. The last-in-group mark goes on the page's own copy, not the caller's bill.
// Callers must run refreshTexts afterwards, as the amount placeholder depends on the source.
void RefundSubmitPage::_updateSourceBill(const std::optional<Bill>& bill) {
    _sourceBill = bill;
    if (_sourceBill) {
        _sourceBill->isLastInGroup = true;
        _sourceRow->billModel()->setBills({*_sourceBill});
    }
    _sourceRow->setVisible(_sourceBill.has_value());
    _sourceLoading->setVisible(!_sourceBill);
}

void RefundSubmitPage::_loadInitSourceBill(qint64 id) {
    QPointer<RefundSubmitPage> self(this);
    // With this as the timer's context, Qt drops the call if the page is destroyed first. When no
    // bill is found, the page stays in its loading state.
    QTimer::singleShot(250, this, [self, id] {
        if (!self) return;
        const auto found = BillDao().findById(id, true, true);
        if (!found || !self) return;
        self->_updateSourceBill(*found);
        self->refreshTexts();
    });
}

void RefundSubmitPage::_loadInitAsset(qint64 id) {
    // Zero and negative ids mean no account to look up, so _account stays empty.
    if (id <= 0) return;
    QPointer<RefundSubmitPage> self(this);
    QTimer::singleShot(250, this, [self, id] {
        if (!self) return;
        const auto found = AssetDao().findById(id);
        if (!found || !self) return;
        self->_account = *found;
        self->refreshTexts();
    });
}

// Can be called at any time after the widgets exist, with or without an account or source.
// Whatever changes _account, _time or _sourceBill has to call it, because the labels do not follow
// the members by themselves.
void RefundSubmitPage::refreshTexts() {
    const ThemeData& t = base::theme();
    const S& s = S::current();
    _accountLabel->setText(_account ? _account->name : s.common_to_select());
    base::styleLabel(_accountLabel, t.bodyLarge.size, 0, _account ? t.textMain : t.hintColor);
    _timeLabel->setText(_showTime ? date_utils::time2DateTimeNoSecond(_time.toSecsSinceEpoch())
                                  : date_utils::format2Date(_time));
    base::styleLabel(_timeLabel, t.bodyLarge.size, 0, t.textMain);
    if (_amount->lineEdit())
        _amount->lineEdit()->setPlaceholderText(date_utils::formatMoney(RefundSubmitPresenterImpl::restMoney(_sourceBill)));
}

void RefundSubmitPage::hideKeyboard() {
    // Looks at the whole window's focus widget, so it works whichever field is being edited.
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr) focused->clearFocus();
}

// Computed afresh from the field's text and the source bill on each call, so no stored amount can
// lag behind the typing.
double RefundSubmitPage::getRefundMoney() const {
    return RefundSubmitPresenterImpl::getRefundMoney(_amount->text(), _sourceBill);
}

// Stores the time as given. The lower limit at the source bill's time is set on the picker, not
// checked here.
void RefundSubmitPage::setRefundTime(const QDateTime& time) {
    _time = time;
    refreshTexts();
}

// A conversion also replaces the typed amount with its srcValue, keeping field and conversion in
// step. Passing nullopt drops the conversion but leaves the amount as it is.
void RefundSubmitPage::setCurrencyValues(const std::optional<CurrencyValues>& values) {
    _currencyValues = values;
    if (values) _amount->setText(refundFormat(values->srcValue));
    refreshTexts();
}

void RefundSubmitPage::_onChangeAsset(const std::optional<Asset>& asset) {
    _account = asset;
    refreshTexts();
}

bool RefundSubmitPage::_checkSourceBill() {
    if (_sourceBill) return true;
    functions::toast(S::current().refund_source_bill_not_found());
    return false;
}

void RefundSubmitPage::_showDatePicker() {
    // Must come first: minDate below dereferences _sourceBill.
    if (!_checkSourceBill()) return;
    hideKeyboard();
    DatePickerOptions options;
    options.value = _time;
    options.withTime = _showTime;
    options.showQuickItems = true;
    options.minDate = QDateTime::fromSecsSinceEpoch(_sourceBill->time);
    QPointer<RefundSubmitPage> self(this);
    DatePickerWidget::show(this, std::move(options), [self](const QDateTime& picked) {
        if (self) self->setRefundTime(picked);
    });
}

// Returns false when it has opened the conversion dialog, which ends the current save. Confirming
// the dialog only stores the values; the user presses save again, and needsCurrency is then asked
// with those values.
bool RefundSubmitPage::_checkCurrency() {
    if (!_sourceBill || !RefundSubmitPresenterImpl::needsCurrency(*_sourceBill, _account, _currencyValues)) return true;
    hideKeyboard();
    _showSetCurrencyDialog();
    return false;
}

void RefundSubmitPage::_showSetCurrencyDialog() {
    // Dereferences _sourceBill, so call this only once a source is known, as _checkCurrency does.
    const CurrencyValues working =
        RefundSubmitPresenterImpl::currencyDialogValues(*_sourceBill, _account, getRefundMoney(), _currencyValues);
    QPointer<RefundSubmitPage> self(this);
    CurrencyConvertDialog::show(this, Bill::kTypeRefund, _account, working, [self](const CurrencyValues& values) {
        if (self) self->setCurrencyValues(values);
    });
}

void RefundSubmitPage::_onSave() {
    // Ignores further presses while an earlier submit is still running.
    if (_presenter->saving()) return;
    if (!_checkSourceBill()) return;
    const double money = getRefundMoney();
    // Written as a negation so that NaN is refused along with zero and negative amounts.
    if (!(money > 0)) {
        if (_amount->field()) _amount->field()->setFocus();
        functions::toast(S::current().refund_amount_empty());
        return;
    }
    // Comes after the amount check because the dialog is prefilled from getRefundMoney.
    if (!_checkCurrency()) return;
    if (!_images || !_images->checkImagesPrepared()) {
        functions::toast(S::current().bill_image_is_uploading());
        return;
    }
    const QStringList keys = _images->imageKeyList();
    // An empty key list is passed on as no value, not as an empty list.
    const std::optional<QStringList> images = keys.isEmpty() ? std::nullopt : std::optional<QStringList>(keys);
    const auto data = RefundSubmitPresenterImpl::buildRefundData(money, _time.toSecsSinceEpoch(), _remark->text(),
                                                                  _oldRefund, _account, images, _currencyValues, _tags);
    _save->setLoading(true);
    // The lambda captures nothing and takes everything by value, because parameters are copied
    // into the coroutine's frame while captures would die with the local run when _onSave returns.
    // The shared pointer keeps the presenter alive even if the page closes during the submit.
    auto run = [](QPointer<RefundSubmitPage> self, std::shared_ptr<RefundSubmitPresenterImpl> presenter, Bill source, std::optional<Bill> editing,
                  std::optional<Asset> account, nlohmann::ordered_json data, double money,
                  std::optional<CurrencyValues> values) -> QCoro::Task<> {
        const bool done = co_await presenter->submit(source, editing, account, data, money, values);
        // The page may have been destroyed while the submit was awaited, so nothing of it is
        // touched before this check.
        if (!self) co_return;
        if (!done) {
            // Only a failed submit restores the button, leaving the input in place for another
            // try. After a success the page is popped with the button still loading.
            self->_save->setLoading(false);
            co_return;
        }
        popRoute(self);
    };
    run(QPointer<RefundSubmitPage>(this), _presenter, *_sourceBill, _oldRefund, _account, data, money, _currencyValues);
}
