/*
 * Lets the user attach a transfer bill to a deposit and hands the finished choices to the owning
 * page. The choices live in the presenter: taps open a sheet or dialog, its callback writes to the
 * presenter, and refresh() copies the switch, book and accounts back into the rows. Images are the
 * exception, as their keys stay in the panel until getBillInfo() reads them. Before saving, the
 * owner asks imagesReady() and checkBillInfo(), then takes getBillInfo(). Sheet and dialog
 * callbacks hold a QPointer, because they can fire after this widget is gone.
 */
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/overlay_route.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/tags/common/select_tags_list_tile.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

QLabel* depositBillValue(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The label lies inside a tappable row, so it lets clicks fall through to that row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

DepositBillInfoWidget::DepositBillInfoWidget(const SavingPlan& plan,
                                             std::function<void(const CurrencyValues&)> onCurrencyValues,
                                             QWidget* parent)
    : QWidget(parent), _presenter(plan), _onCurrencyValues(std::move(onCurrencyValues)) {
    setObjectName(QStringLiteral("DepositBillInfoWidget"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _add = new QPushButton(s.saving_plan_add_bill_button(), this);
    _add->setObjectName(QStringLiteral("DepositBillAdd"));
    _add->setCursor(Qt::PointingHandCursor);
    _add->setMinimumHeight(44);
    connect(_add, &QPushButton::clicked, this, [this] { _switchAddBill(); });
    column->addWidget(_add);

    _group = new QWidget(this);
    _group->setObjectName(QStringLiteral("DepositBillGroup"));
    auto* rows = new QVBoxLayout(_group);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* tools = new QWidget(_group);
    auto* toolLine = new QHBoxLayout(tools);
    toolLine->setContentsMargins(0, 0, 0, 0);
    toolLine->setSpacing(4);
    _help = new QToolButton(tools);
    _help->setObjectName(QStringLiteral("DepositBillHelp"));
    _help->setAutoRaise(true);
    _help->setToolTip(s.saving_plan_deposit_bill_group());
    connect(_help, &QToolButton::clicked, this, [this] { _showAddBillGuide(); });
    _close = new QToolButton(tools);
    _close->setObjectName(QStringLiteral("DepositBillClose"));
    _close->setAutoRaise(true);
    _close->setToolTip(s.common_close());
    // The order matters: refresh() reads the switch from the presenter and brings the add button
    // back, and only then is there a visible button to take the focus.
    connect(_close, &QToolButton::clicked, this, [this] {
        _presenter.switchOff();
        refresh();
        _add->setFocus();
    });
    toolLine->addWidget(_help);
    toolLine->addStretch(1);
    toolLine->addWidget(_close);
    rows->addWidget(new OptionGroup(s.saving_plan_deposit_bill_group(), {.trailing = tools, .marginTop = 0}, _group));

    QPointer<DepositBillInfoWidget> self(this);
    // Builds one tappable row. The tap handler receives the widget as an argument after the
    // QPointer check, so the handlers passed in need no captures of their own.
    const auto row = [this, rows, self](const QString& title, QLabel* value, std::function<void(DepositBillInfoWidget*)> tap) {
        OptionItemOptions options;
        options.onTap = [self, tap] {
            if (self) tap(self);
        };
        auto* item = new OptionItem(title, value, options, _group);
        item->setFocusPolicy(Qt::StrongFocus);
        rows->addWidget(item);
        return item;
    };
    _bookValue = depositBillValue(_group, "DepositBillBook");
    _bookRow = row(s.book(), _bookValue, [](DepositBillInfoWidget* w) { w->_showBookPicker(); });
    _outValue = depositBillValue(_group, "DepositBillOut");
    _outRow = row(s.repeattask_from_account(), _outValue, [](DepositBillInfoWidget* w) { w->_chooseAsset(true); });
    _inValue = depositBillValue(_group, "DepositBillIn");
    _inRow = row(s.repeattask_target_account(), _inValue, [](DepositBillInfoWidget* w) { w->_chooseAsset(false); });
    // With tags disabled `_tags` stays null, so users of tagsRow() must check it.
    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options tags;
        tags.showArrow = true;
        tags.onChanged = [self](const QList<Tag>& chosen) {
            if (!self) return;
            self->hideKeyboard();
            // Goes to the presenter without refresh(), which draws nothing of the tags.
            self->_presenter.setTags(chosen);
        };
        _tags = new SelectTagsListTile(tags, _group);
        _tags->setFocusPolicy(Qt::StrongFocus);
        rows->addWidget(_tags);
    }
    if (UserApiConfigs::isBillImageOpen()) {
        // The panel has to exist before its row, because the row's indicator is built from it. It
        // starts hidden, and a tap on the row unfolds it. When bill images are off, both pointers
        // stay null, and the methods that read `_images` test for that.
        _images = new ImagePanelWidget({}, false, _group);
        _images->hide();
        OptionItemOptions options;
        options.onTap = [self] {
            if (self) self->_toggleImagePanel();
        };
        _imagesRow = new OptionItem(s.bill_image_title(), ImagePanelWidget::buildImageIndicator(_images, false), options,
                                    _group);
        _imagesRow->setFocusPolicy(Qt::StrongFocus);
        rows->addWidget(_imagesRow);
        rows->addWidget(_images);
    }
    column->addWidget(_group);
    base::followTheme(this, [this] { refresh(); });
}

// Redraws from the presenter and the current theme, keeping no state of its own. Exactly one of
// the add button and the group is visible afterwards. Code that changes the switch, the book or an
// account has to call it, or the rows keep the old values.
void DepositBillInfoWidget::refresh() {
    const ThemeData& t = base::theme();
    const bool on = _presenter.enabled();
    _add->setVisible(!on);
    _group->setVisible(on);
    _add->setIcon(QIcon(base::glyphPicture(base::Glyph::Plus, 20, t.colorScheme.secondary)));
    _add->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                       " border-radius: 8px; padding: 8px; font-size: %3px; }"
                                       "QPushButton:focus { border: 2px solid %1; }")
                            .arg(t.colorScheme.secondary.name(QColor::HexArgb), t.outlinedButtonBorder.name(QColor::HexArgb))
                            .arg(t.bodyLarge.size));
    _help->setIcon(QIcon(base::assetPicture(QStringLiteral("assets/icons/ic_help.svg"), QSize(20, 20), t.hintColor)));
    _close->setIcon(QIcon(base::glyphPicture(base::Glyph::Close, 18, t.hintColor)));
    _close->setStyleSheet(QStringLiteral("QToolButton { border-radius: 13px; background: %1; padding: 3px; }")
                              .arg(base::withOpacity(t.hintColor, 0.15).name(QColor::HexArgb)));
    const SavingPlanDepositBillInfo& info = _presenter.info();
    const auto show = [&t](QLabel* label, const QString& text, bool chosen) {
        label->setText(text);
        base::styleLabel(label, t.bodyLarge.size, 0, chosen ? t.colorScheme.secondary : t.hintColor);
    };
    // The default book by its name in the interface's language.
    const QString bookName = info.book.shownName();
    // An empty book name means nothing to show yet: the prompt to select appears in the hint
    // colour, while a real name gets the secondary colour. The account rows pick their colour the
    // same way, by whether an account is set.
    show(_bookValue, bookName.isEmpty() ? S::current().common_to_select() : bookName, !bookName.isEmpty());
    show(_outValue, DepositBillInfoPresenterImpl::getAssetName(info.outAsset), info.outAsset.has_value());
    show(_inValue, DepositBillInfoPresenterImpl::getAssetName(info.inAsset), info.inAsset.has_value());
}

void DepositBillInfoWidget::hideKeyboard() {
    // Looks at the whole window, so it also takes the focus from fields outside this widget, such
    // as the amount field of the page around it.
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr) focused->clearFocus();
}

std::optional<SavingPlanDepositBillInfo> DepositBillInfoWidget::getBillInfo() const {
    // Without a panel, or with no keys in it, this stays unset, so the presenter receives "no
    // images" and not an empty list. A folded panel still counts: its keys are read whether it is
    // visible or not.
    std::optional<QStringList> keys;
    if (_images) {
        const QStringList list = _images->imageKeyList();
        if (!list.isEmpty()) keys = list;
    }
    return _presenter.getBillInfo(keys);
}

bool DepositBillInfoWidget::imagesReady() const {
    // While the bill is switched off, an upload still running does not hold up the deposit, as its
    // images would not be used. The same goes when there is no panel.
    return !_presenter.enabled() || !_images || _images->isImagePrepared();
}

// False means the save must stop now. For a needed conversion the dialog has only been opened at
// that point; its result arrives later through a callback that does not resume the save, so the
// user has to save again after confirming.
bool DepositBillInfoWidget::checkBillInfo(double amount) {
    switch (_presenter.checkBillInfo()) {
    case DepositBillInfoPresenterImpl::Check::pass:
        return true;
    case DepositBillInfoPresenterImpl::Check::needConversion:
        hideKeyboard();
        _showSetCurrencyDialog(amount);
        return false;
    case DepositBillInfoPresenterImpl::Check::refused:
        return false;
    }
    return false;
}

void DepositBillInfoWidget::_switchAddBill() {
    hideKeyboard();
    // The presenter's return value decides whether the guide opens along with the group.
    if (_presenter._switchAddBill()) _showAddBillGuide();
    refresh();
    // The row sits in the group, which refresh() has just made visible; focusing it earlier would
    // address a hidden row.
    _bookRow->setFocus();
}

void DepositBillInfoWidget::_showAddBillGuide() {
    const S& s = S::current();
    platform_utils::DialogReactOptions options;
    options.title = s.saving_plan_deposit_bill_group();
    options.message = s.saving_plan_deposit_bill_generate_guide();
    options.confirmText = s.common_i_see();
    // The dialog only informs, so it has one button and its result is dropped.
    options.withCancel = false;
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void DepositBillInfoWidget::_showBookPicker() {
    hideKeyboard();
    QPointer<DepositBillInfoWidget> self(this);
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book();
    sheet.selectedId = _presenter.info().book.bookId;
    // The callback needs the route, but show() returns it only after taking the callback. Both
    // therefore share this holder, which is filled in afterwards.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    sheet.callback = [self, route](const Book& book) {
        // Closing comes before the check of `self`, so the sheet goes away even if this widget no
        // longer exists.
        if (*route) (*route)->close();
        if (!self) return;
        self->_presenter.setBook(book);
        self->refresh();
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

void DepositBillInfoWidget::_chooseAsset(bool debit) {
    hideKeyboard();
    QPointer<DepositBillInfoWidget> self(this);
    ChooseAssetSheetOptions sheet;
    // Lets the user clear an account again; the callback then passes an empty optional on to
    // chooseAsset().
    sheet.canChooseNull = true;
    sheet.callback = [self, debit](const std::optional<Asset>& asset) {
        if (self) self->chooseAsset(debit, asset);
    };
    ChooseAssetSheetWidget::pick(this, std::move(sheet));
}

// The sides differ: a debit account is handed over without a currency test here, while a credit
// account goes through the presenter's currency check, and a refusal brings up a tip. refresh()
// runs in either case, so the rows show what the presenter holds after the call, not simply what
// was tapped.
void DepositBillInfoWidget::chooseAsset(bool debit, const std::optional<Asset>& asset) {
    if (debit) {
        _presenter.chooseOutAsset(asset);
    } else if (!_presenter._checkInAssetCurrency(asset)) {
        const S& s = S::current();
        platform_utils::DialogReactOptions options;
        options.title = s.common_tips();
        options.message = s.saving_plan_in_asset_currency_wrong();
        options.confirmText = s.common_i_see();
        options.withCancel = false;
        static_cast<void>(platform_utils::showDialogReact(std::move(options)));
    }
    refresh();
}

void DepositBillInfoWidget::_showSetCurrencyDialog(double amount) {
    const SavingPlanDepositBillInfo& info = _presenter.info();
    QPointer<DepositBillInfoWidget> self(this);
    // The dialog starts from values the presenter derives from the entered amount and the chosen
    // debit account.
    CurrencyConvertDialog::show(this, 2, info.outAsset, _presenter.conversionValues(amount),
                                [self](const CurrencyValues& values) {
                                    if (!self) return;
                                    // The presenter stores the values before the owner hears of
                                    // them, so an owner that queries this widget from its callback
                                    // already finds the conversion set. The owner's callback may
                                    // be empty.
                                    self->_presenter.setCurrencyValues(values);
                                    if (self->_onCurrencyValues) self->_onCurrencyValues(values);
                                });
}

void DepositBillInfoWidget::_toggleImagePanel() {
    hideKeyboard();
    // isVisible() also depends on the parents, which is fine here: the row that was tapped lies in
    // the same group as the panel.
    if (_images) _images->setVisible(!_images->isVisible());
}
