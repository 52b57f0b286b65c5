/*
 * Collects the details of an early repayment and turns them into a preview. The presenter holds
 * the state: choices made in the sheets go to it at once and come back to the labels through
 * refreshTexts(), while typed text stays in the fields until syncEntries() copies it over.
 * _startPreview() is the single way forward; it syncs, asks the presenter for a verdict, and then
 * shows a message, opens the currency dialog or pushes the preview page. When the preview reports
 * a successful save, this page closes as well.
 */
#include "ui/cycle/installment/prepay/installment_pre_pay_submit_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/navigation.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_preview_page.h"
#include "ui/cycle/installment/submit/installment_submit_steps.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/return_key_action.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/zt_money_formatter.h"

namespace {

// A row that shows a value and cannot be tapped.
OptionItem* prePayInfoRow(const QString& title, QLabel** value, QWidget* parent) {
    *value = new QLabel(parent);
    (*value)->setTextInteractionFlags(Qt::NoTextInteraction);
    // The label is handed out through value, so the page can fill it later in refreshTexts(). The
    // options stay empty, which leaves the row without a tap handler, and it takes no focus, so
    // Tab passes over it.
    auto* row = new OptionItem(title, *value, {}, parent);
    row->setFocusPolicy(Qt::NoFocus);
    return row;
}

QLabel* prePayText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setContentsMargins(16, 0, 16, 0);
    return label;
}

// Shared by the amount and the fee, so both fields have the same money input and the same limit of
// 12.
OptionEditItem* prePayMoneyRow(const QString& title, const QString& objectName, QWidget* parent) {
    OptionEditItemOptions options;
    options.hint = ZTMoneyFormatter::getEmptyMoneyHint();
    options.isMoney = true;
    options.maxLength = 12;
    auto* row = new OptionEditItem(title, options, parent);
    row->setObjectName(objectName);
    return row;
}

}  // namespace

// Builds the form from top to bottom. The presenter is created in the initializer list because the
// remark field already reads from it. The value labels start out empty and get their text from
// refreshTexts(), so a new value row needs a line there too.
InstallmentPrePaySubmitPage::InstallmentPrePaySubmitPage(const Installment& plan, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<InstallmentPrePayPresenterImpl>(plan)) {
    setObjectName(QStringLiteral("InstallmentPrePaySubmitPage"));
    const S& s = S::current();
    QPointer<InstallmentPrePaySubmitPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = s.installment_pre_pay();
    bar.withDivider = true;
    column->addWidget(ZTAppBar::build(bar, this));

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(_scroll);
    content->setObjectName(QStringLiteral("InstallmentPrePayContent"));
    // The form takes the viewport's width; long texts wrap.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 12, 0, 24);
    body->setSpacing(0);

    auto* note = new QLabel(s.installment_pre_pay_hint(), content);
    note->setObjectName(QStringLiteral("InstallmentPrePayNote"));
    note->setWordWrap(true);
    note->setContentsMargins(12, 10, 12, 10);
    note->setAttribute(Qt::WA_StyledBackground, true);
    // The gap around the note comes from this layout. The label's own margins lie inside its
    // tinted background and could not keep the tint away from the page edge.
    auto* noteBox = new QHBoxLayout;
    noteBox->setContentsMargins(12, 0, 12, 0);
    noteBox->addWidget(note);
    body->addLayout(noteBox);
    body->addSpacing(12);

    body->addWidget(prePayInfoRow(s.installment_pre_pay_target_asset(), &_cardValue, content));
    body->addWidget(prePayInfoRow(s.installment_left_money_and_fee(), &_principalValue, content));
    body->addSpacing(12);

    // Callbacks given to child widgets go through self, so a late call after the page is destroyed
    // does nothing.
    body->addWidget(installmentChoiceRow(s.installment_pre_pay_from_asset(), &_fromValue,
                                         QStringLiteral("InstallmentPrePayFromAsset"), [self] {
                                             if (self) self->_chooseFromAsset();
                                         }, content));
    _amount = prePayMoneyRow(s.title_pay_money(), QStringLiteral("InstallmentPrePayAmount"), content);
    body->addWidget(_amount);
    _fee = prePayMoneyRow(s.installment_pre_pay_fee(), QStringLiteral("InstallmentPrePayFee"), content);
    body->addWidget(_fee);
    body->addWidget(installmentChoiceRow(s.title_pay_debt_date(), &_timeValue, QStringLiteral("InstallmentPrePayDate"),
                                         [self] {
                                             if (self) self->_showDatePicker();
                                         }, content));
    body->addSpacing(12);

    OptionEditItemOptions remark;
    remark.hint = s.common_click_to_input();
    remark.maxLength = 500;
    // The field must start with the presenter's remark, because syncEntries() later writes the
    // field back and an empty field would erase it.
    remark.text = _presenter->remark();
    _remark = new OptionEditItem(s.remark(), remark, content);
    _remark->setObjectName(QStringLiteral("InstallmentPrePayRemark"));
    body->addWidget(_remark);
    // The panel is created even when bill images are switched off, since _startPreview() reads it
    // without a null check. Only the row that opens it depends on the setting.
    _images = new ImagePanelWidget({}, false, content);
    _images->setObjectName(QStringLiteral("InstallmentPrePayImages"));
    if (UserApiConfigs::isBillImageOpen()) {
        QPointer<ImagePanelWidget> panel(_images);
        OptionItemOptions images;
        images.onTap = [self, panel] {
            if (!self || !panel) return;
            self->hideKeyboard();
            // isHidden() reads the panel's own flag, not whether it can be seen on screen. After
            // the initial hide() it is true, so the first tap shows the panel; the next tap finds
            // it false and hides the panel again.
            panel->setVisible(panel->isHidden());
        };
        auto* imagesRow = new OptionItem(s.bill_image_title(), ImagePanelWidget::buildImageIndicator(_images, false, content),
                                         images, content);
        imagesRow->setObjectName(QStringLiteral("InstallmentPrePayImagesRow"));
        imagesRow->setFocusPolicy(Qt::StrongFocus);
        body->addWidget(imagesRow);
    }
    body->addWidget(_images);
    _images->hide();

    body->addSpacing(24);
    _next = new ZTButtonCommon(s.common_next(), [self] {
        if (self) self->_startPreview();
    }, QIcon(), content);
    _next->setObjectName(QStringLiteral("InstallmentPrePayNext"));
    _next->setMinimumHeight(44);
    _next->setAutoDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addWidget(_next);
    body->addLayout(buttons);
    body->addSpacing(20);

    auto* rulesTitle = prePayText(s.installment_pre_pay_rules(), content);
    body->addWidget(rulesTitle);
    body->addSpacing(6);
    // The rule labels are kept in a list so that the theme callback below can style them together.
    QList<QLabel*> rules;
    for (const QString& rule : {s.installment_pre_pay_rule1(), s.installment_pre_pay_rule2(), s.installment_pre_pay_rule3()}) {
        rules.append(prePayText(rule, content));
        body->addWidget(rules.last());
        body->addSpacing(4);
    }
    body->addStretch(1);
    _scroll->setWidget(content);
    column->addWidget(_scroll, 1);

    // The keyboard runs down the form: amount, fee, remark, then "Next step".
    if (_amount->lineEdit())
        ReturnKeyAction::install(_amount->lineEdit(), [self] {
            if (self && self->_fee->field()) self->_fee->field()->setFocus();
        });
    if (_fee->lineEdit())
        ReturnKeyAction::install(_fee->lineEdit(), [self] {
            if (self && self->_remark->field()) self->_remark->field()->setFocus();
        });
    // The last field has no successor, so Return does the same as the button. The remark row is
    // tested for a line editor first, as are the rows above.
    if (_remark->lineEdit())
        ReturnKeyAction::install(_remark->lineEdit(), [self] {
            if (self) self->_startPreview();
        });

    // The theme is read inside the callback rather than captured, so each run uses the colours of
    // that moment.
    base::followTheme(this, [this, content, note, rulesTitle, rules] {
        const ThemeData& theme = base::theme();
        content->setStyleSheet(QStringLiteral("#InstallmentPrePayContent { background: %1; }").arg(theme.scaffoldBackground.name()));
        QColor tint = theme.colorScheme.secondary;
        tint.setAlphaF(0.1);
        // HexArgb writes the alpha into the colour name. The default form drops it, and the note
        // would get the full secondary colour instead of a 10% tint.
        note->setStyleSheet(QStringLiteral("#InstallmentPrePayNote { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
        base::styleLabel(note, theme.bodyMedium.size, 0, theme.textMain);
        base::styleLabel(rulesTitle, theme.bodySmall.size, 700, theme.textSubtitle);
        for (QLabel* rule : rules) base::styleLabel(rule, theme.bodySmall.size, 0, theme.textSubtitle);
        // The value labels take their colours from the presenter's state as well as the theme, so
        // refreshTexts() styles them rather than this callback.
        refreshTexts();
    });
    refreshTexts();

    // The card is read once the page is up.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->_presenter->loadInstallmentAsset();
        self->refreshTexts();
    });
}

InstallmentPrePaySubmitPage::~InstallmentPrePaySubmitPage() = default;

void InstallmentPrePaySubmitPage::open(QWidget* context, const Installment& plan) {
    gotoPage(context, new InstallmentPrePaySubmitPage(plan));
}

// Copies the presenter's state to the value labels, in that direction only, and has to be called
// after each change to the presenter that they should show. It leaves the amount, fee and remark
// fields alone, so typed text is not disturbed.
void InstallmentPrePaySubmitPage::refreshTexts() {
    const ThemeData& theme = base::theme();
    const S& s = S::current();
    const auto& card = _presenter->installmentAsset();
    // Text and style are set together in both branches, because the card may arrive after the
    // placeholder was shown and the smaller hint style must then be replaced.
    if (card) {
        _cardValue->setText(card->name);
        base::styleLabel(_cardValue, theme.bodyMedium.size, 0, theme.textSubtitle);
    } else {
        _cardValue->setText(s.common_to_select());
        base::styleLabel(_cardValue, theme.bodySmall.size, 0, theme.hintColor);
    }
    _principalValue->setText(_presenter->principalText());
    base::styleLabel(_principalValue, theme.bodyMedium.size, 0, theme.textSubtitle);
    const auto& from = _presenter->repaymentAsset();
    _fromValue->setText(from ? from->name : s.common_to_select());
    // The secondary colour marks a value the user can change by tapping, as with the date; the
    // read-only rows use the subtitle colour. Without a choice the text falls back to the hint
    // colour.
    base::styleLabel(_fromValue, theme.bodyMedium.size, 0, from ? theme.colorScheme.secondary : theme.hintColor);
    _timeValue->setText(_presenter->timeText());
    base::styleLabel(_timeValue, theme.bodyMedium.size, 0, theme.colorScheme.secondary);
}

// Looks for the focused widget in the whole window, not only in this form, and does nothing if
// there is none. Callers that want to focus a field must do so after this call.
void InstallmentPrePaySubmitPage::hideKeyboard() {
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr) focused->clearFocus();
}

void InstallmentPrePaySubmitPage::setRepaymentAsset(const Asset& asset) {
    _presenter->setRepaymentAsset(asset);
    refreshTexts();
}

void InstallmentPrePaySubmitPage::setTime(const QDateTime& time) {
    _presenter->setTime(time);
    refreshTexts();
}

// Lets the user pick the account that pays, leaving out the one the presenter excludes. A result
// without an asset keeps the earlier choice.
void InstallmentPrePaySubmitPage::_chooseFromAsset() {
    hideKeyboard();
    QPointer<InstallmentPrePaySubmitPage> self(this);
    ChooseAssetSheetOptions options;
    options.assetStatus = -1;
    options.excludeIds = {_presenter->excludedAssetId()};
    options.callback = [self](const std::optional<Asset>& asset) {
        if (self && asset) self->setRepaymentAsset(*asset);
    };
    ChooseAssetSheetWidget::pick(this, std::move(options));
}

void InstallmentPrePaySubmitPage::_showDatePicker() {
    hideKeyboard();
    DatePickerOptions options;
    // The picker opens on the date already chosen, and the presenter decides whether it includes
    // the time of day.
    options.value = _presenter->time();
    options.withTime = _presenter->withTime();
    options.showQuickItems = true;
    QPointer<InstallmentPrePaySubmitPage> self(this);
    DatePickerWidget::show(this, std::move(options), [self](const QDateTime& picked) {
        if (self) self->setTime(picked);
    });
}

void InstallmentPrePaySubmitPage::_showSetCurrencyDialog() {
    hideKeyboard();
    // The typed amounts must reach the presenter before currencyDialogValues() is read below, or
    // the dialog would start from older figures. _startPreview() has synced already, but this
    // method can also be called by itself.
    syncEntries();
    QPointer<InstallmentPrePaySubmitPage> self(this);
    CurrencyConvertDialog::show(this, Bill::kTypeTransfer, _presenter->repaymentAsset(), _presenter->currencyDialogValues(),
                                [self](const CurrencyValues& values) {
                                    if (!self) return;
                                    // Confirming only stores the values. The preview does not open
                                    // by itself; the user presses "Next step" again, and next()
                                    // then judges the new state.
                                    self->_presenter->onCurrencyConfirmed(values);
                                    self->refreshTexts();
                                });
}

// Must run before the presenter's amounts, fee or remark are used, since nothing on this page
// updates them while the user types.
void InstallmentPrePaySubmitPage::syncEntries() {
    // The fields as they stand: a change signal may carry a text that the
    // amount rule then refuses.
    _presenter->setAmountText(_amount->text());
    _presenter->setFeeText(_fee->text());
    _presenter->setRemark(_remark->text());
}

// Runs the check and follows its result. The focus is cleared first, so that the amount field can
// take it again below if the check refuses.
void InstallmentPrePaySubmitPage::_startPreview() {
    hideKeyboard();
    syncEntries();
    // The image panel belongs to the page, so its readiness and its keys are passed in with the
    // call.
    const InstallmentPrePayPresenterImpl::Next next =
        _presenter->next(_images->isImagePrepared(), _images->imageKeyList());
    refreshTexts();
    switch (next.kind) {
    case InstallmentPrePayPresenterImpl::Next::Kind::refused:
        functions::toast(next.toast);
        // The result does not say which field is at fault, so the message itself is compared: only
        // the missing-money text sends the user to the amount. This works as long as the presenter
        // takes its text from the same localized string.
        if (next.toast == S::current().alert_no_money() && _amount->field()) _amount->field()->setFocus();
        return;
    case InstallmentPrePayPresenterImpl::Next::Kind::askCurrency:
        _showSetCurrencyDialog();
        return;
    case InstallmentPrePayPresenterImpl::Next::Kind::preview:
        break;
    }
    QPointer<InstallmentPrePaySubmitPage> self(this);
    // The form stays underneath with its entries, so going back from the preview allows
    // corrections. On success the preview has closed itself before this callback runs, which
    // leaves this page on top, as installmentPrePayClosePage() requires.
    gotoPage(this, new InstallmentPrePayPreviewPage(next.bills, next.value, [self](bool done) {
                 if (done && self) installmentPrePayClosePage(self);
             }));
}
