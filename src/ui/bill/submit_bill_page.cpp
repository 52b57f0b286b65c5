/*
 * Builds the form for entering, editing or copying a bill and connects it to its presenter. The
 * presenter's BillEntryState holds the values; input goes to the presenter or straight into that
 * state, and listeners on the state bring the widgets up to date, mostly through _refreshChips.
 * The presenter must be initialised before the widgets are built, and the calculator is handed to
 * it afterwards. Category and transfer pages are made when first shown. The page itself holds the
 * key focus for the keypad, and the remark field borrows it while text is typed.
 */
#include "ui/bill/submit_bill_page.h"

#include "ui/bill/entry_image_panel.h"

#include <QApplication>
#include <algorithm>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "account/account_manager.h"
#include "bean/book.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/navigator.h"
#include "ui/widget/zt_dialog_react.h"
#include "billentry/calculate_panel_state.h"
#include "ui/bill/abs_bill_chip.h"
#include "ui/bill/bill_date_picker_sheet.h"
#include "billentry/entry_chip_states.h"
#include "core/config/user_api_configs.h"
#include "ui/bill/subpage/transfer_page.h"
#include "ui/bill/widget/entry_chips.h"
#include "ui/bill/widget/entry_fields.h"
#include "ui/bill/calculate_panel.h"
#include "ui/bill/choose_category_page.h"
#include "ui/bill/submit_bill_tab_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

constexpr int kChipsScrollMs = 200;

// The place of the remark row and of the fee line that slides over it; as
// tall as the row (which grows with the remark).
class SubmitMoneyArea : public QWidget {
public:
    explicit SubmitMoneyArea(QWidget* parent) : QWidget(parent) {}
    // The row and the line are placed by hand, not by a layout, so the area has to watch the row
    // itself to learn that its size hint changed.
    void setParts(QWidget* row, QWidget* line) {
        _row = row;
        _line = line;
        _row->installEventFilter(this);
        updateGeometry();
    }
    QSize sizeHint() const override {
        const int row = _row ? _row->sizeHint().height() : 0;
        // The area never asks for less than 56: a row hint of 40 gives 56, a hint of 90 gives 90.
        return {200, std::max(56, row)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Both parts get the same rectangle, which is what lets the fee line cover the row.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (_row) _row->setGeometry(rect());
        if (_line) _line->setGeometry(rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Passes the row's wish for a new height on to the layout around the area. The resize
        // check after it compares geometries first, so the resize it causes itself does not start
        // another round.
        if (watched == _row && event->type() == QEvent::LayoutRequest) updateGeometry();
        // The row's chips may size the row to its hint; it always fills the area.
        if (watched == _row && event->type() == QEvent::Resize && _row->geometry() != rect()) _row->setGeometry(rect());
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* _row = nullptr;
    QWidget* _line = nullptr;
};

}  // namespace

SubmitBillPage* SubmitBillPage::open(QWidget* context, SubmitBillArgs args) {
    auto* page = new SubmitBillPage(std::move(args));
    gotoPage(context, page);
    return page;
}

SubmitBillPage::SubmitBillPage(SubmitBillArgs args, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KeyBoardNode"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    _presenter = std::make_unique<SubmitBillPresenterImpl>(this, std::move(args));
    _presenter->initState();
    // Remembers the amount the form opened with, before the delayed fill or typing can change it.
    // hasTypedAmount compares against this text.
    _openingMoney = _presenter->state().money.value();
    _build();
    // The calculator exists once _build has run, so its state cannot be handed over earlier. The
    // destructor takes it back before the panel is deleted.
    _presenter->setCalculator(&_calculator->state());
    BillEntryState& state = _presenter->state();
    for (VNotifier<QString>* text : {&state.money, &state.feeValue, &state.couponValue, &state.remark})
        text->addListener([this] { _refreshChips(); });
    state.date.addListener([this] { _refreshChips(); });
    state.billFlag.addListener([this] { _refreshChips(); });
    state.imageCheck.addListener([this] { _updateImagePanel(); });
    // Another book: every category grid shows that book's tree.
    state.selectBook.addListener([this] {
        // Tabs that were not opened yet, and the transfer tab, have no category page and are
        // skipped. A grid made later asks for the book through its bookId callback and so starts
        // with the new one.
        for (int i = 0; i < _pageWidgets.size(); ++i)
            if (ChooseCategoryPage* page = categoryPage(i)) page->presenter().onBookChanged();
        _refreshChips();
    });
    state.billType.addListener([this] {
        // The tabs are missing when a bill is edited or copied, so they are checked before the new
        // type is passed on.
        if (_calculator) _calculator->setBillType(_presenter->_getBillType());
        if (_tabs) _tabs->setBillType(_presenter->_getBillType());
        _refreshChips();
    });
    // The delayed fill of the amounts, one turn of the event loop later.
    QTimer::singleShot(0, this, [this] {
        _presenter->delayedFill();
        // The remark editor is filled from the state after the delayed fill, so it shows the value
        // the state holds by then.
        if (_remark) _remark->setText(_presenter->state().remark.value());
    });
    state.billTags.addListener([this] { _refreshChips(); });
    state.currencyValues.addListener([this] { _refreshChips(); });
    // The tabs are painted and the chips composed and cut to fit: both are
    // made again from what the form holds, the tab and the amount typed stay.
    followLanguage(this, [this] {
        _presenter->retitleTabs();
        // A tab's index is also the index of its page holder, so new titles are taken when their
        // number still matches the holders.
        if (_tabs && _presenter->tabTitles() && _presenter->tabTitles()->size() == _pageWidgets.size())
            _tabs->setTitles(*_presenter->tabTitles());
        _refreshChips();
    });
    _initKeyboardFocus();
}

SubmitBillPage::~SubmitBillPage() {
    // Set first so that focus changes and closePage calls during teardown do nothing.
    _closing = true;
    disconnect(_focusWatch);
    // The views below read the presenter while they go.
    _presenter->setCalculator(nullptr);
    // The body is deleted here because members are destroyed before the QWidget base deletes its
    // children. Left to the base, the views would outlive the presenter they read.
    delete _body;
    _body = nullptr;
    // A null _chipsInner also makes a late _refreshChips return at once, before it touches a
    // deleted chip.
    _chipsInner = nullptr;
    _calculator = nullptr;
    _tabs = nullptr;
    _transferPage = nullptr;
    _pageWidgets.clear();
}

void SubmitBillPage::_build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    _body = new QWidget(this);
    auto* body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    root->addWidget(_body);
    body->addWidget(_buildAppBar());
    _pages = new QStackedWidget(_body);
    _pages->setFocusPolicy(Qt::NoFocus);
    const int count = _presenter->tabTitles() ? int(_presenter->tabTitles()->size()) : 0;
    // Makes one empty holder for each tab, so that stack positions and tab indexes agree from the
    // start. _ensurePage puts the real page in when the tab is first shown.
    for (int i = 0; i < count; ++i) {
        auto* holder = new QWidget(_pages);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        _pageWidgets.append(holder);
        _pages->addWidget(holder);
    }
    // The stretch gives the pages the height left over by the money area, the chips and the
    // keypad.
    body->addWidget(_pages, 1);
    auto* divider = new QWidget(_body);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("entryDivider"));
    body->addWidget(divider);
    body->addWidget(_buildMoneyWrapperLayout());
    body->addWidget(buildItemsLayout());
    _bottom = new QWidget(_body);
    auto* bottom = new QVBoxLayout(_bottom);
    bottom->setContentsMargins(0, CalculatePanelState::getButtonMargin(this), 0, 0);
    CalculatePanelState::Inputs inputs;
    inputs.onSave = [this](bool again, double value) { return _presenter->_onSave(again, value); };
    inputs.onChange = [this](double value, const QString& text) { _presenter->onCalculatorChange(value, text); };
    // The panel offers to save and go on with another bill when the form is for a new one.
    inputs.saveAgainEnabled = _presenter->isNewBill();
    inputs.initialAmount = CalculatePanelState::calculateValue(_presenter->state().money.value());
    _calculator = new CalculatePanel(std::move(inputs), _bottom);
    _calculator->setBillType(_presenter->_getBillType());
    bottom->addWidget(_calculator);
    body->addWidget(_bottom);
    base::followTheme(this, [this, divider] {
        const ThemeData& theme = base::theme();
        divider->setStyleSheet(QStringLiteral("background:%1;").arg(base::withOpacity(theme.hintColor, 0.15).name(QColor::HexArgb)));
        _pages->setStyleSheet(QStringLiteral("QStackedWidget{background:%1;}").arg(theme.cardColor.name()));
        update();
    });
    // Comes last because showPage ends in _refreshChips, which uses the chips, the remark row and
    // the fee line without checking them. An index without a page makes showPage return early,
    // hence the separate refresh after it.
    showPage(_presenter->initialTab());
    _refreshChips();
}

QWidget* SubmitBillPage::_buildAppBar() {
    const S& s = S::current();
    ZTAppBarOptions options;
    options.closeIcon = base::Glyph::Close;
    options.centerTitle = true;
    options.backgroundColor = base::theme().cardColor;
    // Edit and copy show a fixed title and leave _tabs null, which also turns off paging by
    // keyboard. The tab widget appears for other forms that have tab titles.
    if (_presenter->isEdit()) {
        options.title = s.title_edit_bill();
    } else if (_presenter->isCopy()) {
        options.title = s.copy_bill_title();
    } else if (_presenter->tabTitles()) {
        _tabs = new SubmitBillTabWidget(*_presenter->tabTitles(), _presenter->initialTab(), [this](int index) {
            // The presenter hears of the new tab before the page is shown, so the refresh at the
            // end of showPage already reads the changed state. The keyboard paging keeps the same
            // order.
            _presenter->_onPageChange(index);
            showPage(index);
        });
        _tabs->setBillType(_presenter->_getBillType());
        options.titleWidget = _tabs;
    }
    // The add-category action: categories belong to spending and income.
    QPointer<SubmitBillPage> self = this;
    QToolButton* add = ZTAppBar::buildSimpleBarAction(
        [self] {
            if (!self) return;
            if (!AccountManager::instance().checkLogin(S::current().manage_category_hint_for_not_login())) return;
            app_pages::openCategoryManage(self, self->_presenter->formBookId(),
                                          self->_presenter->_getBillType() == Bill::kTypeIncome ? 1 : 0);
        },
        {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = s.category_manage()});
    // A click on the action must not take the focus from the page, or typed digits would stop
    // reaching the keypad.
    add->setFocusPolicy(Qt::NoFocus);
    _addCateAction = add;
    options.actions = {add};
    auto* bar = new ZTAppBar(std::move(options), _body);
    return bar;
}

// Puts the remark row and the fee line into one area, both made as its children. The pointers to
// the remark and money widgets are borrowed from the row, which provides them.
QWidget* SubmitBillPage::_buildMoneyWrapperLayout() {
    auto* area = new SubmitMoneyArea(_body);
    area->setObjectName(QStringLiteral("moneyArea"));
    QPointer<SubmitBillPage> self = this;
    SubmitRemarkAndMoneyWidget::Inputs inputs;
    // The callbacks hold a guarded pointer, so one that arrives after the page is gone does
    // nothing.
    inputs.onCurrencyValues = [self](const CurrencyValues& values) {
        if (self) self->_onCurrencyValues(values);
    };
    inputs.onCurrencyTap = [self] { if (self) self->_onClick(); };
    inputs.onMoneyTap = [self] { if (self) self->_onClick(); };
    inputs.tagSwitch = UserApiConfigs::isTagEnabled();
    inputs.multiCurrency = UserApiConfigs::isMultiCurrencyOpen();
    _remarkRow = new SubmitRemarkAndMoneyWidget(_presenter->state(), std::move(inputs), area);
    _remark = _remarkRow->remark();
    _money = _remarkRow->money();
    // Enter in the remark hands the keys back to the keypad (the next
    // Enter saves).
    _remark->installEventFilter(this);
    _feeLayout = new SubmitTransFeeLayout(_presenter->state(), area);
    area->setParts(_remarkRow, _feeLayout);
    // The area already filters this row too. Qt calls the filter installed last first, and the
    // page's filter passes the row's events on, so the area still sees its layout requests.
    _remarkRow->installEventFilter(this);
    return area;
}

QWidget* SubmitBillPage::buildItemsLayout() {
    const S& s = S::current();
    _chipsScroll = new QScrollArea(_body);
    _chipsScroll->setObjectName(QStringLiteral("chipsRow"));
    _chipsScroll->setFrameShape(QFrame::NoFrame);
    _chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipsScroll->setFocusPolicy(Qt::NoFocus);
    // The row keeps its own width and may be wider than the viewport, which makes scrolling
    // possible. The scroll area will not resize it, so adjustSize has to be called when chips
    // change.
    _chipsScroll->setWidgetResizable(false);
    _chipsInner = new QWidget;
    _chipsInner->installEventFilter(this);
    auto* layout = new QHBoxLayout(_chipsInner);
    const int m = CalculatePanelState::getButtonMargin(this);
    // The right margin is doubled: with a margin of 6 the row has 6 on the left and 12 after the
    // last chip.
    layout->setContentsMargins(m, 4, 2 * m, 4);
    layout->setSpacing(m);
    QPointer<SubmitBillPage> self = this;
    BillEntryState& state = _presenter->state();
    _assetChip = new SubmitBillAssetWidget(state, _presenter->showAsset(), 0, [self] {
        if (self) self->_presenter->_showChooseAssetSheet();
    }, _chipsInner);
    _bookChip = new SubmitBillBookWidget(state, 0, [self] { if (self) self->_onClick(); }, _chipsInner);
    _dateChip = new AddBillActionChip(QString(), [self] { if (self) self->_showDatePicker(); }, _chipsInner);
    _dateChip->setToolTip(s.bill_time());
    _baoxiaoChip = new SubmitBaoXaioWidget(state, 0, [self](bool on) {
        if (!self) return;
        self->_onClick();
        self->_presenter->_onBillTypeChanged(SubmitBaoXaioState::typeFor(on));
    }, _chipsInner);
    _imageChip = new AddBillActionChip(s.image(), [self] { if (self) self->_presenter->_switchImage(); }, _chipsInner);
    _imageChip->setToolTip(s.bill_image_add());
    _feeChip = new FeeChipWidget(state, 0, [self] { if (self) self->_presenter->_switchTransfee(); }, _chipsInner);
    _couponChip = new CouponChipWidget(state, 0, [self] { if (self) self->_presenter->_switchCoupon(); }, _chipsInner);
    _flagChip = new AddBillActionChip(QStringLiteral("\u2691"), [self] { if (self) self->_openBillFlagDialog(); }, _chipsInner);
    _flagChip->setToolTip(s.bill_flag_title());
    _flagChip->setSemanticsLabel(s.bill_flag_title());
    int index = 0;
    for (AbsBillChip* chip : {static_cast<AbsBillChip*>(_assetChip), static_cast<AbsBillChip*>(_bookChip),
                              static_cast<AbsBillChip*>(_dateChip), static_cast<AbsBillChip*>(_baoxiaoChip),
                              static_cast<AbsBillChip*>(_imageChip), static_cast<AbsBillChip*>(_feeChip),
                              static_cast<AbsBillChip*>(_couponChip), static_cast<AbsBillChip*>(_flagChip)}) {
        // The names stand in the order of the chips above, and chip() finds a chip by them. The
        // index moves on before a chip can be skipped, so the flag chip keeps its name when the
        // coupon chip is left out.
        static const char* const names[] = {"asset", "book", "date", "baoxiao", "image", "fee", "coupon", "flag"};
        chip->setObjectName(QString::fromLatin1(names[index++]));
        // The coupon chip is in the row only while the user's coupon switch is on.
        if (chip == _couponChip && !_presenter->couponSwitch()) {
            // The chip stays a child of the row outside the layout, so _refreshChips can use it
            // without a null check.
            chip->hide();
            continue;
        }
        layout->addWidget(chip);
    }
    layout->addStretch();
    _chipsScroll->setWidget(_chipsInner);
    // The extra 8 are the row's top and bottom margins of 4 each.
    _chipsScroll->setFixedHeight(AbsBillChip::kHeight + 8);
    return _chipsScroll;
}

AbsBillChip* SubmitBillPage::chip(const QString& name) const {
    return _chipsInner ? _chipsInner->findChild<AbsBillChip*>(name) : nullptr;
}

// Gives null for an index out of range, a tab not opened yet and the transfer tab, so callers have
// to check.
ChooseCategoryPage* SubmitBillPage::categoryPage(int index) const {
    if (index < 0 || index >= _pageWidgets.size()) return nullptr;
    return _pageWidgets[index]->findChild<ChooseCategoryPage*>();
}

void SubmitBillPage::showPage(int index) {
    if (!_pages || index < 0 || index >= _pageWidgets.size()) return;
    // The holder is filled before it becomes current, so an empty page is not shown.
    _ensurePage(index);
    _pages->setCurrentIndex(index);
    if (_tabs) _tabs->setCurrentIndex(index);
    _refreshChips();
}

void SubmitBillPage::_ensurePage(int index) {
    QWidget* holder = _pageWidgets[index];
    // A filled layout marks the page as made. Coming back to a tab therefore keeps its page and
    // what was chosen there.
    if (!holder->layout()->isEmpty()) return;
    const int type = _presenter->pageCategoryType(index);
    if (type == SubmitBillPresenterImpl::kTransferPage) {
        TransferPresenterImpl::Inputs inputs;
        const std::optional<Bill>& bill = _presenter->editBill();
        // An existing bill is passed on if it is a transfer or a credit repayment. A form without
        // a bill takes the asset ids from the arguments, and a bill of another type fills in
        // nothing.
        if (bill && (bill->type == Bill::kTypeTransfer || bill->type == Bill::kTypeCreditRepay)) {
            inputs.bill = bill;
        } else if (!bill) {
            inputs.initOutAssetId = _presenter->args().initAssetId;
            inputs.initInAssetId = _presenter->args().transferInAssetId;
        }
        inputs.callback = [this](bool isCreditRepay) { _presenter->onTransferKindChanged(isCreditRepay); };
        _transferPage = new TransferPage(*_presenter, std::move(inputs), holder);
        holder->layout()->addWidget(_transferPage);
        return;
    }
    ChooseCategoryPresenterImpl::Inputs inputs;
    inputs.type = type;
    inputs.firstCategoryId = _presenter->editBill() ? _presenter->editBill()->cateid.value_or(-1) : -1;
    // The book is read through a function because it can change while the page lives; a copied id
    // would go stale.
    inputs.bookId = [this] { return _presenter->formBookId(); };
    inputs.onSelect = [this](const std::optional<Category>& category) {
        _presenter->onCategorySelected(category);
        _refreshChips();
    };
    auto* page = new ChooseCategoryPage(_presenter->state().chooseCategory, std::move(inputs),
                                        ChooseCategoryPresenterImpl::serverRefresher(), holder);
    holder->layout()->addWidget(page);
}

void SubmitBillPage::onTabsReady() {}

void SubmitBillPage::refreshForm() { _refreshChips(); }

// Brings the chips, the remark row, the fee line and the transfer page in line with the state. It
// changes no form values, so listeners can call it as often as they like. Before the chips exist
// and during teardown it returns at once.
void SubmitBillPage::_refreshChips() {
    if (!_chipsInner || !_presenter) return;
    const S& s = S::current();
    SubmitBillPresenterImpl& p = *_presenter;
    const BillEntryState& state = p.state();
    const int type = p._getBillType();
    const bool transfer = type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay;
    const bool login = p.isLogin();
    _assetChip->refresh();
    _bookChip->refresh();
    const QString date = SubmitBillPresenterImpl::printDate(state.date.value(), p.timeSwitch());
    _dateChip->setLabel(date);
    _dateChip->setSemanticsLabel(s.bill_time() + QLatin1Char(' ') + date);
    _baoxiaoChip->refresh();
    const bool imageOpen = state.imageCheck.value();
    const int imageCount = p.images().size();
    // The count appears once there are images: none gives the plain label, three add "(3)".
    _imageChip->setLabel(imageCount == 0 ? s.image() : s.image() + QStringLiteral("(%1)").arg(imageCount));
    _imageChip->setHighlighted(imageOpen);
    _imageChip->setTrailingDone(imageOpen, [this] { _presenter->_switchImage(); });
    _imageChip->setSemanticsLabel(imageOpen ? s.bill_image_panel_close() : s.bill_image_add());
    _imageChip->setVisible(p.imageSwitch() && login);
    _feeChip->refresh();
    _couponChip->refresh();
    // Hidden after the chip's own refresh, so a coupon switch that is off has the last word on its
    // visibility.
    if (!p.couponSwitch()) _couponChip->hide();
    _flagChip->setHighlighted(state.billFlag.value() != 0);
    _flagChip->setVisible(p.flagSwitch());
    // Runs after the labels and visibility are set, since both change the width the row needs.
    _chipsInner->adjustSize();
    if (_addCateAction) _addCateAction->setVisible(!transfer);

    _remarkRow->refresh();
    _feeLayout->refresh();
    if (_transferPage) _transferPage->refresh();
}

// Closing waits for the next turn of the event loop, so a caller inside the page can return before
// the page goes. _closing turns further calls into no-ops. The page is popped if it is the
// navigator's current one and otherwise deletes itself.
void SubmitBillPage::closePage() {
    if (_closing) return;
    _closing = true;
    QPointer<SubmitBillPage> self = this;
    QTimer::singleShot(0, [self] {
        if (!self) return;
        if (Navigator* nav = Navigator::of(self); nav && nav->currentPage() == self) nav->pop();
        else self->deleteLater();
    });
}

// The text must differ from the opening one and its value must not be zero. Opened with "12", a
// change to "15" counts, while "12" again or "0" does not.
bool SubmitBillPage::hasTypedAmount() const {
    const QString money = _presenter->state().money.value();
    return money != _openingMoney && CalculatePanelState::calculateValue(money) != 0;
}

// Returns true when the page holds back the request and asks first. Confirming calls closePage,
// which sets _closing, so a request made by that closing gets false and the question does not come
// up again.
bool SubmitBillPage::onBackRequested() {
    if (_closing || !hasTypedAmount()) return false;
    const S& s = S::current();
    ZTDialogReact::Options options;
    options.title = s.common_tips();
    options.message = S::lookup(QStringLiteral("balance_sheet_edit_exit_confirm"));
    options.withCancel = true;
    options.withConfirm = true;
    QPointer<SubmitBillPage> self(this);
    options.onConfirm = [self] {
        if (self) self->closePage();
    };
    showDialogRoute(this, new ZTDialogReact(options), true);
    return true;
}

void SubmitBillPage::showTransfeeLayout(bool show) {
    if (_feeLayout) {
        _feeLayout->refresh();
        // The line slides in if the state yields something to show; a request to show it without
        // that hides it.
        if (show && SubmitTransFeeLine::of(_presenter->state())) _feeLayout->state()->show();
        else _feeLayout->state()->hide();
    }
    _refreshChips();
}

void SubmitBillPage::scrollChipIntoView(BillEntryChip chip, bool grows) {
    QWidget* widget = nullptr;
    switch (chip) {
    case BillEntryChip::Image: widget = _imageChip; break;
    case BillEntryChip::Fee: widget = _feeChip; break;
    case BillEntryChip::Coupon: widget = _couponChip; break;
    case BillEntryChip::Flag: widget = _flagChip; break;
    }
    _scrollChipsLayout(widget, grows);
}

// Scrolls right until the chip's right edge is in view and never scrolls back left. With a right
// edge at 430, a viewport of 360 and the bar at 0, the target is 430 - 360 + 1 = 71 if the range
// allows; an edge at 300 is visible already and nothing moves.
void SubmitBillPage::_scrollChipsLayout(QWidget* chip, bool grows) {
    if (!chip || !chip->isVisible() || !_chipsScroll) return;
    _chipsInner->adjustSize();
    QScrollBar* bar = _chipsScroll->horizontalScrollBar();
    const int right = chip->geometry().right() + (grows ? AbsBillChip::kTrailingIconWidth : 0);
    const int viewport = _chipsScroll->viewport()->width();
    if (right - bar->value() < viewport) return;
    // The cap goes past the bar's present maximum by one icon width, because a chip about to grow
    // will lengthen the row while the animation runs.
    const int target = std::min(bar->maximum() + AbsBillChip::kTrailingIconWidth, right - viewport + 1);
    if (!_chipsAnimation) {
        _chipsAnimation = new QVariantAnimation(this);
        _chipsAnimation->setDuration(kChipsScrollMs);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
        _chipsAnimation->setEasingCurve(curve);
        connect(_chipsAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { _chipsScroll->horizontalScrollBar()->setValue(value.toInt()); });
    }
    // The one animation is reused. Stopping it and starting from the bar's present value lets a
    // new request take over midway without a jump.
    _chipsAnimation->stop();
    _chipsAnimation->setStartValue(bar->value());
    _chipsAnimation->setEndValue(target);
    _chipsAnimation->start();
}

void SubmitBillPage::openAssetSheet(int billType, const QString& title) {
    static_cast<void>(billType);
    QPointer<SubmitBillPage> self = this;
    app_pages::openChooseAssetSheet(this, title, true, [self](const std::optional<Asset>& asset) {
        if (!self) return;
        self->_presenter->onAssetPicked(asset);
        // Returns the focus to the page after the choice, so the next key goes to the keypad.
        self->setFocus();
    });
}

void SubmitBillPage::openCurrencyConvert(const std::optional<QString>& assetCurrency) {
    QPointer<SubmitBillPage> self = this;
    CurrencyChipState::onChooseCurrency(_presenter->state(), assetCurrency, CurrencyChipWidget::dialogOpener(this),
                                        [self](const CurrencyValues& values) {
                                            if (self) self->_onCurrencyValues(values);
                                        });
}

// Converted amounts from the remark row and from openCurrencyConvert both arrive here, so the
// presenter takes them in before the chips are drawn again.
void SubmitBillPage::_onCurrencyValues(const CurrencyValues& values) {
    _presenter->onCurrencyConverted(values);
    _refreshChips();
}

IBillImagePanel* SubmitBillPage::imagePanel() { return _imagePanel.data(); }

// Makes the panel match the imageCheck value; a call that finds it already matching leaves it
// alone. The panel lies over the keypad as a child of _bottom outside its layout, so its geometry
// is set here and again in resizeEvent.
void SubmitBillPage::_updateImagePanel() {
    if (!_bottom || !_body) return;
    const bool open = _presenter->state().imageCheck.value();
    if (open && !_imagePanel) {
        _imagePanel = new EntryImagePanel(_presenter->images(), _bottom);
        _imagePanel->setGeometry(_bottom->rect());
        _imagePanel->show();
        _imagePanel->raise();
    } else if (!open && _imagePanel) {
        delete _imagePanel.data();
    }
    _refreshChips();
}

// Moves the focus to the page if the remark has it, and leaves it alone elsewhere.
void SubmitBillPage::hideSoftKeyboard() {
    if (_remark && _remark->hasFocus()) setFocus(Qt::OtherFocusReason);
}

void SubmitBillPage::_onClick() {
    hideSoftKeyboard();
    _presenter->_hideImagePanel();
}

void SubmitBillPage::_showDatePicker() {
    _onClick();
    QPointer<SubmitBillPage> self = this;
    showBillDatePicker(this, _presenter->state().date.value(), _presenter->timeSwitch(), [self](const QDateTime& date) {
        if (!self) return;
        // The value's listener refreshes the date chip, so no refresh is needed here.
        self->_presenter->state().date.setValue(date);
        self->setFocus();
    });
}

void SubmitBillPage::_openBillFlagDialog() {
    _scrollChipsLayout(_flagChip, false);
    QPointer<SubmitBillPage> self = this;
    app_pages::openBillFlagDialog(this, _presenter->_getBillType(), _presenter->state().billFlag.value(),
                                  [self](bool on, int flag) {
                                      if (!self) return;
                                      self->_presenter->state().billFlag.setValue(flag);
                                      // Switched off: the form stops offering the flag.
                                      if (!on) self->_presenter->setFlagSwitch(false);
                                      self->_refreshChips();
                                      self->setFocus();
                                  });
}

void SubmitBillPage::_initKeyboardFocus() {
    // Focus lost to nothing (a closed sheet, a hidden chip) comes back to
    // the page, so typed keys keep reaching the keypad.
    _focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now || _closing || !isVisible()) return;
        // A page lying under another one must not pull the focus away from it, so the page takes
        // it back when it is the current page or has no navigator.
        if (Navigator* nav = Navigator::of(this); nav && nav->currentPage() != this) return;
        setFocus(Qt::OtherFocusReason);
    });
}

void SubmitBillPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_chipsInner) _chipsInner->adjustSize();
    setFocus(Qt::OtherFocusReason);
}

// Keys are offered in a fixed order: the keypad first, then paging between tabs, then the arrows
// of the category grid. What none of them wants is ignored and travels on to the parent.
void SubmitBillPage::keyPressEvent(QKeyEvent* event) {
    // A key the remark did not use comes up to the page as its parent and must not be typed into
    // the amount.
    if (_remark && _remark->hasFocus()) {
        event->ignore();
        return;
    }
    if (_calculator && _calculator->onKeyboardInput(*event)) {
        event->accept();
        return;
    }
    const int key = event->key();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (_tabs && (key == Qt::Key_PageDown || key == Qt::Key_PageUp || (ctrl && (key == Qt::Key_Right || key == Qt::Key_Left)))) {
        const int step = key == Qt::Key_PageDown || key == Qt::Key_Right ? 1 : -1;
        // The index stops at the ends and does not wrap: with three pages, paging on from 2 gives
        // 3 and is cut to 2, and paging back from 0 stays at 0.
        const int next = std::clamp(_pages->currentIndex() + step, 0, int(_pageWidgets.size()) - 1);
        _presenter->_onPageChange(next);
        showPage(next);
        event->accept();
        return;
    }
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    if (!ctrl && !alt && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        // On the transfer tab there is no category page, so the arrows fall through and are
        // ignored.
        if (ChooseCategoryPage* page = categoryPage(_pages->currentIndex()); page && page->onArrowKey(key)) {
            event->accept();
            return;
        }
    }
    event->ignore();
}

bool SubmitBillPage::focusNextPrevChild(bool next) {
    // The keypad lives on the page itself; Tab from it goes on into the
    // body, whose first input is the remark (the category cells are walked
    // by the arrows), not back up to the app bar's close button.
    if (next && _remark && QApplication::focusWidget() == this && _remark->isVisible()) {
        _remark->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void SubmitBillPage::inputMethodEvent(QInputMethodEvent* event) {
    // Input methods may deliver characters as committed text instead of key presses, so these go
    // to the keypad as well. Text it refuses, and events without a commit, go to the base.
    if (_calculator && !event->commitString().isEmpty() && _calculator->onCommitText(event->commitString())) {
        event->accept();
        return;
    }
    QWidget::inputMethodEvent(event);
}

QVariant SubmitBillPage::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Reports input as enabled although the page is a plain widget; together with the attribute
    // set in the constructor this lets committed text reach it.
    if (query == Qt::ImEnabled) return true;
    return QWidget::inputMethodQuery(query);
}

bool SubmitBillPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _remark && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // Enter and Escape leave the remark, and returning true swallows the key. Otherwise
            // the same Enter could travel on to the page and reach the keypad.
            hideSoftKeyboard();
            return true;
        }
    }
    // A tap on the row around the chips or on the remark row outside the
    // remark hides the keyboard and the image panel.
    if (event->type() == QEvent::MouseButtonRelease && (watched == _chipsInner || watched == _remarkRow)) {
        // A click in the remark that the editor let through is still its own.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!(watched == _remarkRow && _remark->geometry().contains(at))) _onClick();
    }
    return QWidget::eventFilter(watched, event);
}

void SubmitBillPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel is in no layout, so it has to follow the bottom area by hand.
    if (_imagePanel) _imagePanel->setGeometry(_bottom->rect());
}

void SubmitBillPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is read at each paint, so the update() in the theme callback is enough to follow
    // a theme change.
    p.fillRect(rect(), base::theme().scaffoldBackground);
}
