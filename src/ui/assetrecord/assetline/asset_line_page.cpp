/*
 * Shows one asset's value month by month and lets the user adjust it. The page holds no figures of
 * its own: taps, dialogs and the year switch call the presenter, onAssetLineChanged runs _rebuild,
 * and that copies the presenter's state into chart, header, list and buttons. Two modes share the
 * page: viewing, where a month opens its bills, and adjusting, where it opens an amount dialog and
 * changes wait for Save. Callbacks handed to dialogs, sheets and buttons hold the page through a
 * QPointer, and the destructor detaches the presenter's view.
 */
#include "ui/assetrecord/assetline/asset_line_page.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "bean/filter/book_filter.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/assetrecord/assetline/asset_line_chart_widget.h"
#include "ui/assetrecord/assetline/asset_snapshot_item_widget.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/responsive/responsive_views.h"
#include "ui/statistics/bill_list_by_asset.h"
#include "ui/widget/process_button.h"
#include "ui/widget/range_year_switch_widget.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

QPushButton* assetLineFlatButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Right is tested before left, and centre is what remains. The colour is written with its alpha,
// so a translucent theme colour stays so. With the border off, the underline is this style's mark
// of keyboard focus.
void assetLineStyleFlat(QPushButton* button, const QColor& color, bool bold, Qt::Alignment align = Qt::AlignCenter) {
    const QString textAlign = align & Qt::AlignRight ? QStringLiteral("right") : align & Qt::AlignLeft ? QStringLiteral("left")
                                                                                                    : QStringLiteral("center");
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: %2px;"
                                         " font-weight: %3; padding: 8px 4px; text-align: %4; }"
                                         " QPushButton:focus { text-decoration: underline; }")
                              .arg(color.name(QColor::HexArgb))
                              .arg(base::theme().bodyMedium.size)
                              .arg(bold ? 700 : 400)
                              .arg(textAlign));
}

}  // namespace

// --- header -------------------------------------------------------------------

AssetSnapshotGroupWidget::AssetSnapshotGroupWidget(bool newestFirst, std::function<void(bool)> onOrder, QWidget* parent)
    : QWidget(parent), _newestFirst(newestFirst) {
    setObjectName(QStringLiteral("AssetSnapshotGroupWidget"));
    const S& s = S::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);
    _month = assetLineFlatButton(s.month_full(), this);
    _month->setObjectName(QStringLiteral("AssetSnapshotGroupMonth"));
    // A click does not turn the order here: it asks for the opposite one through onOrder, and the
    // arrow changes when the page calls setNewestFirst with the order the presenter holds.
    connect(_month, &QPushButton::clicked, this, [this, onOrder] {
        if (onOrder) onOrder(!_newestFirst);
    });
    _diff = assetLineFlatButton(s.asset_line_diff(), this);
    _diff->setObjectName(QStringLiteral("AssetSnapshotGroupDiff"));
    QPointer<AssetSnapshotGroupWidget> self(this);
    connect(_diff, &QPushButton::clicked, this, [self] {
        if (self) asset_record_ui::showInfoDialog(self, S::current().asset_line_diff_what(), S::current().asset_line_diff_tips());
    });
    auto* balance = new QLabel(s.asset_line_balance_of_month(), this);
    balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_month, 30);
    row->addWidget(_diff, 33);
    row->addWidget(balance, 37);
    base::followTheme(this, [this, balance] {
        const ThemeData& t = base::theme();
        assetLineStyleFlat(_month, t.textMain, true, Qt::AlignLeft);
        assetLineStyleFlat(_diff, t.textMain, true, Qt::AlignRight);
        _diff->setIcon(QIcon(base::assetPicture(QStringLiteral("assets/icons/ic_help.svg"), QSize(16, 16), t.hintColor)));
        base::styleLabel(balance, t.bodyMedium.size, 700, t.textMain);
        balance->setContentsMargins(0, 0, 4, 0);
        _applyTheme();
    });
}

void AssetSnapshotGroupWidget::setNewestFirst(bool newestFirst) {
    _newestFirst = newestFirst;
    _applyTheme();
}

void AssetSnapshotGroupWidget::_applyTheme() {
    // Down when newest first, up otherwise.
    const QPixmap down = base::glyphPicture(base::Glyph::ChevronDown, 16, base::theme().hintColor);
    _month->setIcon(QIcon(_newestFirst ? down : down.transformed(QTransform().rotate(180))));
}

void AssetSnapshotGroupWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The bottom radius is 0, so the header sits flush on the list right below it.
    asset_record_ui::paintCard(&painter, QRectF(rect()), 12, 0);
    painter.setPen(QPen(base::theme().dividerColor, base::theme().dividerThickness));
    // Half a pixel above the lower edge puts a line of thickness 1 exactly on the last row of
    // pixels.
    painter.drawLine(QPointF(16, height() - 0.5), QPointF(width() - 16, height() - 0.5));
}

// --- page ---------------------------------------------------------------------

void AssetLinePage::start(QWidget* context, const Asset& asset) { gotoPage(context, new AssetLinePage(asset)); }

// The presenter gets `this` as its view before the child widgets exist, so nothing that may report
// back is called until they are all made; load comes last for that reason.
AssetLinePage::AssetLinePage(Asset asset, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<AssetLinePagePresenterImpl>(std::move(asset), this)) {
    setObjectName(QStringLiteral("AssetLinePage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar: the title over the asset's name; the year switch.
    QWidget* titleBox = asset_record_ui::twoLineTitle(s.asset_line(), _presenter->asset().name,
                                                      QStringLiteral("AssetLinePageAssetName"));
    QPointer<AssetLinePage> self(this);
    _yearSwitch = new RangeYearSwitchWidget([self](const Pair<int, int>& window) {
        if (self) self->_presenter->setYearWindow(window.first, window.second);
    }, 4, 0, QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date().year());
    // Made before the app bar, which needs it as the scroll area that a tap on the bar moves to
    // the top; it enters the stack further down.
    _scroll = new QScrollArea(this);
    ZTAppBarOptions bar;
    bar.titleWidget = titleBox;
    bar.actions = {_yearSwitch};
    bar.tapScrollToTop = true;
    bar.primaryScroll = _scroll;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    // The list, or the spinner while it loads.
    auto* body = new QWidget(this);
    _stack = new QStackedLayout(body);
    auto* loading = new QWidget(body);
    auto* loadingColumn = new QVBoxLayout(loading);
    _spinner = new ZTActivityIndicator(QColor(), 12, loading);
    loadingColumn->addWidget(_spinner, 0, Qt::AlignCenter);
    // The order of insertion counts: _rebuild picks index 0 for the spinner and 1 for the list.
    _stack->addWidget(loading);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("AssetLineContent"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 12, 12, 0);
    rows->setSpacing(0);
    _chartCard = new AssetRecordCard(content);
    _chartCard->setObjectName(QStringLiteral("AssetLineChartCard"));
    _chartBox = new QVBoxLayout(_chartCard);
    _chartBox->setContentsMargins(0, 4, 0, 4);
    _chartCard->setAutoFillBackground(false);
    rows->addWidget(_chartCard);
    rows->addSpacing(12);
    // The false is only a start; _rebuild sets the order the presenter holds.
    _header = new AssetSnapshotGroupWidget(false, [self](bool newestFirst) {
        if (self) self->_presenter->setNewestFirst(newestFirst);
    }, content);
    rows->addWidget(_header);
    _model = new AssetSnapshotListModel(_presenter.get(), this);
    // Hits on a row come in through these callbacks and Enter through setOnActivate below; both
    // end in the same page methods, and _onEdit and _onDiffTap check the month themselves.
    AssetSnapshotItemWidget::Callbacks callbacks;
    callbacks.onEdit = [self](const AssetSnapshotPtr& month) {
        if (self) self->_onEdit(month);
    };
    callbacks.onDiffTap = [self](const AssetSnapshotPtr& month) {
        if (self) self->_onDiffTap(month);
    };
    callbacks.onRealtimeTap = [self](const AssetSnapshotPtr&) {
        if (self) self->_showRealtimeTips();
    };
    _delegate = new AssetSnapshotItemWidget(std::move(callbacks), this);
    _list = new AssetRecordContentList(_scroll, content);
    _list->setObjectName(QStringLiteral("AssetLineMonthList"));
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _list->setOnActivate([self](int row) {
        if (!self) return;
        // A row without a month is ignored. The realtime value is tested first because _onEdit and
        // _onDiffTap both return without effect for it, so it gets its explanation instead.
        const AssetSnapshotPtr month = self->_model->snapAt(row);
        if (!month) return;
        // Enter edits the month while adjusting, else shows its bills.
        if (month->isRealtimeValue) self->_showRealtimeTips();
        else if (self->_presenter->adjusting()) self->_onEdit(month);
        else self->_onDiffTap(month);
    });
    rows->addWidget(_list);
    rows->addWidget(new ResponsiveListFooter(false, content));
    rows->addStretch(1);
    _scroll->setWidget(content);
    _stack->addWidget(_scroll);
    column->addWidget(body, 1);

    // The bottom bar.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("AssetLineBottomBar"));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 8, 12, 12);
    bottomRow->setSpacing(12);
    // Both bars sit in the same row; once the data is loaded, _rebuild shows one and hides the
    // other, depending on adjusting.
    _viewBar = new QWidget(bottom);
    auto* viewRow = new QHBoxLayout(_viewBar);
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->setSpacing(12);
    auto* rules = new ProcessButton(s.asset_line_see_rules(), [self] {
        if (self) self->_showRules();
    }, ProcessButtonOptions{.bgColor = std::nullopt});
    rules->setObjectName(QStringLiteral("AssetLineRules"));
    auto* adjust = new ProcessButton(s.asset_line_adjust_by_user(), [self] {
        if (self) self->_presenter->startAdjust();
    });
    adjust->setObjectName(QStringLiteral("AssetLineAdjust"));
    viewRow->addWidget(rules);
    viewRow->addWidget(adjust);
    _viewButtons = {rules, adjust};
    _adjustBar = new QWidget(bottom);
    auto* adjustRow = new QHBoxLayout(_adjustBar);
    adjustRow->setContentsMargins(0, 0, 0, 0);
    adjustRow->setSpacing(12);
    _save = new ProcessButton(s.common_save(), [self] {
        if (self) self->_confirmSave();
    });
    _save->setObjectName(QStringLiteral("AssetLineSave"));
    _reset = new ProcessButton(s.common_reset(), [self] {
        if (self) self->_confirmReset();
    }, ProcessButtonOptions{.bgColor = base::theme().colorScheme.error});
    _reset->setObjectName(QStringLiteral("AssetLineReset"));
    _cancel = assetLineFlatButton(s.common_cancel(), _adjustBar);
    _cancel->setObjectName(QStringLiteral("AssetLineCancel"));
    connect(_cancel, &QPushButton::clicked, this, [self] {
        if (self) self->_presenter->cancel();
    });
    adjustRow->addWidget(_save, 1);
    adjustRow->addWidget(_reset, 1);
    adjustRow->addWidget(_cancel, 1);
    bottomRow->addWidget(_viewBar);
    bottomRow->addWidget(_adjustBar);
    column->addWidget(bottom);
    base::followTheme(this, [this, bottom] {
        const ThemeData& t = base::theme();
        assetLineStyleFlat(_cancel, t.hintColor, true);
        bottom->setAutoFillBackground(true);
        QPalette palette = bottom->palette();
        palette.setColor(QPalette::Window, t.scaffoldBackground);
        bottom->setPalette(palette);
        _spinner->setColor(t.colorScheme.secondary);
        update();
    });
    // Brings up the spinner while nothing is loaded yet; what load changes later arrives through
    // onAssetLineChanged.
    _rebuild();
    _presenter->load();
}

// Ends the reports to this page before its widgets go, in case work begun by load, save or reset
// is still running.
AssetLinePage::~AssetLinePage() { _presenter->detachView(); }

QList<QPushButton*> AssetLinePage::bottomButtons() const {
    QList<QPushButton*> out;
    if (_presenter->adjusting()) {
        // isVisible is false as long as the page itself is not on screen; isHidden asks only
        // whether Save was hidden on its own, so the answer also holds before the page is shown.
        if (_save->isVisible() || !_save->isHidden()) out << _save;
        out << _reset << _cancel;
    } else {
        out = _viewButtons;
    }
    return out;
}

void AssetLinePage::onAssetLineChanged() { _rebuild(); }

void AssetLinePage::_rebuildChart() {
    const auto& months = _presenter->months();
    if (_chartContent) {
        // deleteLater waits for the event loop, so the old chart is hidden at once; otherwise it
        // would share the box with the new one until then.
        _chartContent->hide();
        _chartContent->deleteLater();
    }
    if (months.isEmpty()) _chartContent = new AssetLineEmptyWidget(_chartCard);
    else _chartContent = new AssetLineChartWidget(months, _chartCard);
    if (months.isEmpty()) _chartContent->setMinimumHeight(160);
    _chartBox->addWidget(_chartContent);
}

// Brings the widgets in line with the presenter and may run again after any change. Until the data
// is loaded it only shows the spinner and leaves the rest as it is.
void AssetLinePage::_rebuild() {
    const bool loaded = _presenter->loaded();
    _stack->setCurrentIndex(loaded ? 1 : 0);
    if (!loaded) return;
    const bool adjusting = _presenter->adjusting();
    _yearSwitch->setVisible(!adjusting);
    _rebuildChart();
    const bool any = !_presenter->months().isEmpty();
    _header->setNewestFirst(_presenter->newestFirst());
    _header->setVisible(any);
    // The row is noted before reload, which may drop the current index, and is -1 when there is
    // none. It comes back as a row number, not as a month: with row 2 of 12 current, turning the
    // order round leaves row 2 current but on another month. A row past the new end is not
    // restored.
    const int current = _list->currentIndex().row();
    _model->reload();
    _list->setVisible(any);
    // Heights depend on the new rows, so this follows reload. Restoring the current row comes
    // after it, because currentChanged scrolls the page to that row and needs the final height.
    _list->fitRows();
    if (current >= 0 && current < _model->rowCount()) _list->setCurrentIndex(_model->index(current));
    _viewBar->setVisible(!adjusting);
    _adjustBar->setVisible(adjusting);
    // Save appears only when the presenter reports a change, while Reset and Cancel stay for the
    // whole time of adjusting.
    _save->setVisible(_presenter->changed());
    _save->setLoading(_presenter->saving());
    _reset->setLoading(_presenter->resetting());
}

void AssetLinePage::_onEdit(const AssetSnapshotPtr& month) {
    // Guards both ways in, the delegate's callback as well as Enter: a realtime value cannot be
    // edited, and other months only while adjusting.
    if (!month || month->isRealtimeValue || !_presenter->adjusting()) return;
    TextFieldAlertOptions options;
    options.title = AssetSnapshotItemWidget::dateText(*month) + S::current().asset_line_adjust_title();
    // The balance shown: the pending one when there is one.
    options.initialText = ZTMoneyFormatter::inputText(month->adjustValue ? *month->adjustValue : month->value);
    options.barrierDismissible = true;
    options.keyboardType = Qt::ImhFormattedNumbersOnly;
    options.inputFormatters = ZTMoneyFormatter::getAmountFieldFormatters(true);
    QPointer<AssetLinePage> self(this);
    // The dialog may be confirmed after the page is gone, hence the check. A text that does not
    // read as an amount changes nothing; a value goes to the presenter's editMonth, and saving
    // remains a separate step behind _confirmSave.
    options.onConfirm = [self, month](const QString& text) {
        if (!self) return;
        if (const std::optional<double> value = ZTMoneyFormatter::readAmountField(text))
            self->_presenter->editMonth(month, *value);
    };
    openTextFieldAlertDialog(this, std::move(options));
}

void AssetLinePage::_onDiffTap(const AssetSnapshotPtr& month) {
    if (!month || month->isRealtimeValue) return;
    // The snapshot's time is in seconds since the epoch and read in local time; only its year and
    // month matter. A time in March 2024 gives the filter 2024 and 3, whatever the day.
    const QDate day = QDateTime::fromSecsSinceEpoch(month->time).date();
    BillListFilterArgs args;
    args.dateFilter = DateFilter::create(day.year(), day.month());
    args.title = AssetSnapshotItemWidget::dateText(*month);
    const Asset asset = _presenter->asset();
    const QDate created = QDateTime::fromSecsSinceEpoch(asset.createtime).date();
    // Year and month must both match: an asset created on 20 March 2024 makes this true for a
    // snapshot of 31 March 2024, but false for one of March 2023.
    const bool creationMonth = created.year() == day.year() && created.month() == day.month();
    openSheet(this, [args, asset, creationMonth](QWidget* route) -> QWidget* {
        // The bills of the asset in every book.
        const BookFilter books;
        BillListFilterArgs sheetArgs = args;
        sheetArgs.bookFilter = &books;
        return new BillListByAsset(sheetArgs, asset, creationMonth, route);
    }, SheetOptions{.isFullHeight = true});
    _presenter->onDiffTapped();
}

void AssetLinePage::_showRealtimeTips() {
    const S& s = S::current();
    asset_record_ui::showInfoDialog(this, s.common_tips(), s.asset_line_realtime_ms1() + QStringLiteral("\n\n") + s.asset_line_realtime_ms2());
}

void AssetLinePage::_showRules() {
    const S& s = S::current();
    QPointer<AssetLinePage> self(this);
    TipsListSheetOptions options;
    options.confirmText = s.common_see_more();
    options.onConfirm = [self](QWidget* sheet) {
        // The sheet closes first, and the help then opens from the page, as a closing sheet cannot
        // serve as its context.
        OverlayRoute::closeRouteOf(sheet);
        if (self) asset_record_ui::openHelp(self, QStringLiteral("/assetrecord/asset_line.html"));
    };
    const QList<std::variant<QString, QWidget*>> lines{s.asset_line_tips_1(), s.asset_line_tips_2(), s.asset_line_tips_3()};
    openSheet(this, [lines, options](QWidget* route) -> QWidget* {
        return new IndexTipsListSheet(S::current().common_tips(), lines, options, route);
    });
}

namespace {

// "Tips" with the message, Cancel and Confirm (in `color` when given).
void assetLineConfirm(QWidget* context, const QString& message, std::optional<QColor> color, std::function<void()> onConfirm) {
    ZTDialogReact::Options options;
    options.title = S::current().common_tips();
    options.message = message;
    options.withCancel = true;
    options.withConfirm = true;
    // Left empty for saving, so no colour is imposed on the button; resetting passes the theme's
    // error colour as a warning.
    options.confirmColor = color;
    options.onConfirm = std::move(onConfirm);
    showDialogRoute(context, new ZTDialogReact(options), true);
}

}  // namespace

void AssetLinePage::_confirmSave() {
    QPointer<AssetLinePage> self(this);
    assetLineConfirm(this, S::current().asset_line_save_confirm_msg(), std::nullopt, [self] {
        if (self) self->_presenter->save();
    });
}

void AssetLinePage::_confirmReset() {
    QPointer<AssetLinePage> self(this);
    assetLineConfirm(this, S::current().asset_line_reset_confirm_msg(), base::theme().colorScheme.error, [self] {
        if (self) self->_presenter->reset();
    });
}

// While adjusting, back means Cancel: true tells the caller that the request was used up and the
// page stays. Outside adjusting it returns false, and back takes its normal way.
bool AssetLinePage::onBackRequested() {
    if (!_presenter->adjusting()) return false;
    _presenter->cancel();
    return true;
}
