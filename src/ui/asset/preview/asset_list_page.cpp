/*
 * Shows the user's assets as one scrolling list, on the main page and, with fewer parts, on the
 * page of hidden assets. Events, F5 and the first show ask the presenter to refresh; showList
 * turns the presenter's stat into rows, feeds the same stat to the cards and decides which hints
 * are visible. In the other direction, a tap or menu action looks its row up in the model and
 * leads to a group toggle, another page or a helper call. Row numbers hold only until the next
 * showList. The app bar is built apart from the list and replaced whole when its form has to
 * change.
 */
#include "ui/asset/preview/asset_list_page.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "asset/asset_list_texts.h"
#include "asset/records/balance_sheet.h"
#include "ui/asset/debtloan/home/debt_loan_entry_widget.h"
#include "ui/asset/preview/asset_balance_sheet_widget.h"
#include "core/auth/page_lifecycle_listener.h"
#include "core/config/user_api_configs.h"
#include "home/home_switch_providers.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/assettype/choose_asset_type_sheet_widget.h"
#include "ui/asset/credit/graceperiod/credit_grace_period_entry.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/preview/asset_sort_page.h"
#include "ui/asset/preview/hide_asset_list_page.h"
#include "ui/asset/debtloan/home/debt_loan_home_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/list_row_widgets.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

// A label that reacts to a click like a link (the header's totals).
class AssetListTapLabel : public QLabel {
public:
    AssetListTapLabel(std::function<void()> onTap, QWidget* parent) : QLabel(parent), _onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // Left to itself, QLabel guesses whether a text is markup; this shows the sums as they
        // stand.
        setTextFormat(Qt::PlainText);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (_onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The list of the page: a right click (or the menu key) asks the page
// for the row's actions.
class AssetListPageView : public QListView {
public:
    AssetListPageView(AssetListPage* page, QWidget* parent) : QListView(parent), _page(page) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The menu key has no useful pointer position, so it acts on the current row instead of
        // the row under the mouse.
        const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
        if (!index.isValid()) return;
        const QStringList actions = _page->actionsOf(index.row());
        // Cards, group headers and the installment line return no actions, so no menu opens on
        // them.
        if (actions.isEmpty()) return;
        QMenu menu(this);
        const S& s = S::current();
        for (const QString& action : actions) {
            // Sort is the fallback of this chain: a new action needs its own branch here, or the
            // menu would show it under the sort text.
            QString text = action == QLatin1String("edit")     ? s.common_edit()
                           : action == QLatin1String("delete") ? s.common_delete()
                           : action == QLatin1String("hide")   ? s.asset_hide()
                           : action == QLatin1String("unhide") ? s.asset_cancel_hide()
                                                               : s.common_sort();
            // The action's fixed name travels as data, so runAction compares names that do not
            // change with the language.
            menu.addAction(text)->setData(action);
        }
        // visualRect is in viewport coordinates, so the row's centre is mapped through the
        // viewport and not through the list, whose frame could shift it.
        const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                       : viewport()->mapToGlobal(visualRect(index).center());
        // exec waits for the user and returns null when the menu is dismissed, in which case
        // nothing runs.
        if (QAction* chosen = menu.exec(at)) _page->runAction(index.row(), chosen->data().toString());
    }

private:
    AssetListPage* _page;
};

}  // namespace

// --- totals card --------------------------------------------------------------

AssetTopHeaderWidget::AssetTopHeaderWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetTopHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);
    auto* netTitle = new QLabel(S::current().net_assets(), this);
    _net = new QLabel(this);
    _net->setObjectName(QStringLiteral("AssetNet"));
    column->addWidget(netTitle);
    column->addWidget(_net);
    auto* line = new QHBoxLayout();
    auto* totalTitle = new QLabel(S::current().asset_total_amount(), this);
    // The label is a child of the header and is destroyed with it, so the captured this is valid
    // whenever a tap arrives. The same holds for the debt label.
    _total = new AssetListTapLabel([this] { openTotalDetail(); }, this);
    _total->setObjectName(QStringLiteral("AssetTotal"));
    auto* debtTitle = new QLabel(S::current().asset_total_debt(), this);
    _debt = new AssetListTapLabel([this] { openDebtDetail(); }, this);
    _debt->setObjectName(QStringLiteral("AssetDebt"));
    line->addWidget(totalTitle);
    line->addWidget(_total);
    line->addStretch(1);
    line->addWidget(debtTitle);
    line->addWidget(_debt);
    column->addLayout(line);
    base::followTheme(this, [this, netTitle, totalTitle, debtTitle] {
        const ThemeData& theme = base::theme();
        // The ink is white in light and dark themes alike, because the text stands on the gradient
        // drawn in paintEvent and not on the theme's background.
        const QColor ink(Qt::white);
        base::styleLabel(netTitle, theme.bodyMedium.size, 0, base::withOpacity(ink, 0.8));
        // Its own sheet: the large figure wins over the window's label rules.
        _net->setStyleSheet(QStringLiteral("QLabel { font-size: 30px; font-weight: 700; color: white; background: transparent; }"));
        for (QLabel* label : {totalTitle, debtTitle}) base::styleLabel(label, theme.bodySmall.size, 0, base::withOpacity(ink, 0.8));
        for (QLabel* label : {_total, _debt}) base::styleLabel(label, theme.bodyMedium.size, 600, ink);
        update();
    });
}

// Shows the sums of stat, or those of an empty AssetStat when it is null. The pointer is kept, not
// a copy: the detail methods read it at a later tap, so the stat must stay alive until another one
// is set.
void AssetTopHeaderWidget::setStat(const AssetStat* stat, bool converting) {
    _stat = stat;
    const AssetStat none;
    const AssetTopHeaderTexts texts = AssetTopHeaderTexts::of(stat ? *stat : none, converting);
    // Wider than the argument: a stat that still needs a currency conversion counts as converting
    // too, even when the caller passes false. The tap handlers use this value.
    _converting = converting || (stat && stat->needConvertCurrency());
    _net->setText(texts.net);
    _total->setText(texts.total);
    _debt->setText(texts.debt);
}

void AssetTopHeaderWidget::openTotalDetail() {
    // Whether a tap opens anything is worked out anew from the stat at the time of the tap, by the
    // same class that makes the header's texts. Without a stat the tap does nothing.
    if (!_stat || !AssetTopHeaderTexts::of(*_stat, _converting).totalOpensDetail) return;
    CurrencySetDetailSheet::show(this, _stat->totalMoneySet, _stat->priceMap);
}

void AssetTopHeaderWidget::openDebtDetail() {
    if (!_stat || !AssetTopHeaderTexts::of(*_stat, _converting).debtOpensDetail) return;
    platform_utils::DialogReactOptions options;
    options.title = S::current().asset_total_debt();
    options.message = AssetTopHeaderTexts::debtDetailMessage(*_stat);
    options.confirmText = S::current().common_close();
    // The dialog only informs, so one closing button is enough.
    options.withCancel = false;
    // The cast marks the result as dropped on purpose: nothing here waits for an answer.
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void AssetTopHeaderWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, theme.colorScheme.secondary);
    // darker divides the colour's brightness by the factor over 100. A brightness of 210 becomes
    // 150 with 140 in a dark theme and 175 with 120 in a light one, so the gradient is stronger in
    // the dark.
    fill.setColorAt(1, theme.colorScheme.secondary.darker(theme.colorScheme.dark ? 140 : 120));
    QPainterPath shape;
    // Half a pixel is taken off each side to keep the smoothed edge inside the widget: at a width
    // of 100 the shape runs from 0.5 to 99.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(shape, fill);
}

// --- page ---------------------------------------------------------------------

AssetListPage::AssetListPage(QWidget* parent) : AssetListPage(AssetListState::Kind::List, parent) {}

// The presenter is made before the body runs because _build ends in showList, which already reads
// the presenter's stat. The kind is fixed here for the page's lifetime and decides which widgets
// exist.
AssetListPage::AssetListPage(AssetListState::Kind kind, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<AssetListState>(this, kind)) {
    setObjectName(kind == AssetListState::Kind::List ? QStringLiteral("AssetListPage")
                                                              : QStringLiteral("HideAssetListPage"));
    _build();
    initState();
    QPointer<AssetListPage> self(this);
    // Only the main list reacts when the app comes back to the front. The hidden page has no
    // listener, hence the null test in the destructor.
    if (kind == AssetListState::Kind::List) {
        _lifecycle = std::make_unique<PageLifecycleListener>([self](qint64 away) {
            if (self) self->_presenter->onResume(away);
        });
        _lifecycle->addObserver();
    }
}

AssetListPage::~AssetListPage() {
    // The observer goes first, so no resume can reach the page while it is being taken down.
    if (_lifecycle) _lifecycle->removeObserver();
    dispose();
}

// Maps events to refreshes. A local change or a submitted asset refreshes without force; the
// forced event, an account change and the last entry refresh with force. Each handler holds a
// QPointer, so an event that arrives after the page is gone does nothing.
std::optional<BaseState::EventMap> AssetListPage::initEventBus() {
    QPointer<AssetListPage> self(this);
    auto refresh = [self](bool force) {
        return handler([self, force](const QVariant&) {
            if (self) self->_presenter->refresh(force);
        });
    };
    // The hidden page listens to these two events only; an account change does not reach it
    // through this map.
    if (isHiddenPage())
        return EventMap{{EventNames::assetRefreshLocal, refresh(false)}, {EventNames::assetSubmit, refresh(false)}};
    return EventMap{{EventNames::assetSubmit, refresh(false)},
                    {EventNames::assetRefreshLocal, refresh(false)},
                    {EventNames::assetRefreshForce, refresh(true)},
                    {QStringLiteral("account.change"), handler([self](const QVariant&) {
                         if (!self) return;
                         // The new account's balance-sheet switch.
                         balanceSheetSwitchProvider().set(UserApiConfigs::isAssetRecordOpened());
                         // The refresh and hidden-assets buttons exist only with a login, so
                         // another account state can need a different bar.
                         self->_buildAppBar();
                         self->_presenter->refresh(true);
                     })},
                    {QStringLiteral("install_refresh_loc"), refresh(true)}};
}

// Builds both forms of the page. What a form lacks stays null: the hidden page has no cards, grace
// entry, footer or _rowWidgets, and the main page has no _hiddenEmpty. The other methods test
// these pointers, so a new use of one needs the same test.
void AssetListPage::_build() {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 0);
    bodyColumn->setSpacing(10);
    QPointer<AssetListPage> self(this);
    _list = new AssetListPageView(this, body);
    _list->setObjectName(QStringLiteral("AssetList"));
    _model = new AssetRowModel(_list);
    _list->setModel(_model);
    auto* delegate = new AssetRowDelegate(_list, true);
    _list->setItemDelegate(delegate);
    if (!isHiddenPage()) {
        // The cards are the list's first rows: they scroll away with it.
        _rowWidgets = new ListRowWidgets(_list);
        delegate->setWidgetRows(_rowWidgets);
        // The cards are not added to bodyColumn: showList gives each a row, and _rowWidgets places
        // them there.
        _header = new AssetTopHeaderWidget(body);
        _balanceSheet = new AssetBalanceSheetWidget(body);
        _debtLoan = new DebtLoanEntryWidget(body);
    }
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cards are far taller than a plain row; scrolling by item would jump over a whole card at
    // a time.
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->viewport()->setAutoFillBackground(false);
    // This policy is what makes Qt call contextMenuEvent of the list class above; with another one
    // the row menu would not open.
    _list->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Clicks and the activation keys both end in tapRow, so mouse and keyboard behave alike.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    installRowActivationKeys(_list, [this](int row) { tapRow(row); });

    // Not put in a layout either: it gets a row only while the credit-card group is open.
    if (!isHiddenPage()) _grace = new CreditGracePeriodEntry(body);
    bodyColumn->addWidget(_list, 1);
    if (!isHiddenPage()) {
        // Without assets the last row offers a way to add the first one,
        // and the hint on switching the feature off.
        _footer = new QWidget(body);
        _footer->setObjectName(QStringLiteral("AssetListFooter"));
        auto* footerColumn = new QVBoxLayout(_footer);
        footerColumn->setContentsMargins(0, 0, 0, 0);
        footerColumn->setSpacing(10);
        _noAssets = new QWidget(_footer);
        _noAssets->setObjectName(QStringLiteral("AssetListNoAssets"));
        auto* noAssetsColumn = new QVBoxLayout(_noAssets);
        noAssetsColumn->setContentsMargins(0, 48, 0, 24);
        noAssetsColumn->setSpacing(16);
        noAssetsColumn->addWidget(new EmptyListHintWidget({}, _noAssets));
        auto* addFirst = new ZTButtonCommon(S::current().asset_add(), [self] {
            if (self) self->addAsset();
        }, QIcon(), _noAssets);
        addFirst->setObjectName(QStringLiteral("AssetListAddFirst"));
        noAssetsColumn->addWidget(addFirst, 0, Qt::AlignHCenter);
        footerColumn->addWidget(_noAssets);
    }
    _empty = new QLabel(isHiddenPage() ? S::current().asset_hide_empty() : S::current().asset_close_guide(), body);
    _empty->setObjectName(QStringLiteral("AssetListEmptyHint"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    // The hint has two homes: inside the footer, which scrolls with the list, or directly under
    // the list on the hidden page, which has no footer.
    if (_footer) {
        static_cast<QVBoxLayout*>(_footer->layout())->addWidget(_empty);
        static_cast<QVBoxLayout*>(_footer->layout())->addSpacing(24);
    } else {
        bodyColumn->addWidget(_empty);
    }
    if (isHiddenPage()) {
        auto* guide = new QPushButton(S::current().asset_hide_guide(), body);
        guide->setObjectName(QStringLiteral("HideAssetGuide"));
        guide->setFlat(true);
        QFont font = guide->font();
        font.setUnderline(true);
        guide->setFont(font);
        connect(guide, &QPushButton::clicked, this, [self] {
            if (self) self->_openGuide();
        });
        _hiddenEmpty = guide;
        bodyColumn->addWidget(guide, 0, Qt::AlignHCenter);
        bodyColumn->addStretch(0);
    }
    _column->addWidget(body, 1);
    // The bar after the list: a tap on it scrolls the list to the top.
    _buildAppBar();
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_empty, theme.bodyMedium.size, 0, theme.hintColor);
        _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        if (_hiddenEmpty) _hiddenEmpty->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(theme.hintColor.name()));
        // Rows are drawn by the delegate and not by the style sheet, so they need a repaint to
        // take the new theme's colours.
        _list->viewport()->update();
    });
    // Fills the page from the stat the presenter has now, so cards and hints are in a definite
    // state before the first refresh.
    showList();
}

// Builds a new bar and swaps it for the old one. On a narrow screen the main page has no bar here,
// so next stays null and an existing bar is only removed; the hidden page gets one at any width.
void AssetListPage::_buildAppBar() {
    const bool desktop = !Responsive::isMobile(this) || isHiddenPage();
    // Remembers which form was built, so resizeEvent can tell when the width has crossed the
    // limit.
    _barDesktop = desktop;
    QWidget* next = nullptr;
    if (desktop) {
        QPointer<AssetListPage> self(this);
        QList<QWidget*> actions;
        const bool loggedIn = AccountManager::instance().isLogin();
        if (loggedIn) {
            _refreshButton = new ZTRefreshAppBarButton([self] {
                if (self) self->_presenter->refresh(true);
            });
            _refreshButton->setObjectName(QStringLiteral("AssetListRefresh"));
            actions.append(_refreshButton);
        }
        // The hidden page explains itself once it has rows; without rows its
        // empty view carries the link.
        if (isHiddenPage() && _hiddenHelp) {
            ZTAppBar::SimpleBarActionOptions help;
            help.materialGlyph = QStringLiteral("help_outline");
            help.tooltips = S::current().common_help();
            QToolButton* helpButton = ZTAppBar::buildSimpleBarAction([self] {
                if (self) self->_openGuide();
            }, help);
            helpButton->setObjectName(QStringLiteral("HideAssetHelp"));
            actions.append(helpButton);
        }
        if (!isHiddenPage()) {
            if (loggedIn) {
                ZTAppBar::SimpleBarActionOptions hidden;
                hidden.iconAsset = QStringLiteral("assets/icons/ic_eye_off.svg");
                hidden.tooltips = S::current().asset_title_hide();
                QToolButton* hiddenButton = ZTAppBar::buildSimpleBarAction([self] {
                    if (self) self->openHidden();
                }, hidden);
                hiddenButton->setObjectName(QStringLiteral("AssetListHidden"));
                actions.append(hiddenButton);
            }
            ZTAppBar::SimpleBarActionOptions add;
            add.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png");
            add.tooltips = S::current().asset_add();
            QToolButton* addButton = ZTAppBar::buildSimpleBarAction([self] {
                if (self) self->addAsset();
            }, add);
            addButton->setObjectName(QStringLiteral("AssetListAdd"));
            actions.append(addButton);
        }
        ZTAppBarOptions bar;
        bar.title = isHiddenPage() ? S::current().asset_title_hide() : S::current().asset_title();
        bar.centerTitle = true;
        bar.actions = actions;
        bar.tapScrollToTop = true;
        bar.primaryScroll = _list;
        // Close replaces the usual icon only when the hidden page is shown in an overlay.
        if (isHiddenPage() && OverlayRoute::of(this)) bar.closeIcon = base::Glyph::Close;
        next = ZTAppBar::build(std::move(bar), this);
    }
    if (_appBar) {
        // replaceWidget hands back the old layout item, which the caller owns. The delete frees
        // that item, not the bar inside it.
        if (next)
            delete _column->replaceWidget(_appBar, next);
        else
            _column->removeWidget(_appBar);
        // Hidden at once, since it has left the layout, but freed only when control returns to the
        // event loop: the call may have come from one of the bar's own buttons.
        _appBar->hide();
        _appBar->deleteLater();
    } else if (next) {
        // Index 0 puts the bar above the body, also when it first appears after a resize.
        _column->insertWidget(0, next);
    }
    _appBar = next;
    // A child made after its parent was shown stays hidden until it is shown itself.
    if (_appBar) _appBar->show();
}

// The first refresh waits for the first show, so a page that is built but never shown loads
// nothing through here. _started keeps later shows from repeating it.
void AssetListPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_started) return;
    _started = true;
    QPointer<AssetListPage> self(this);
    // The zero timer lets the show finish before the refresh starts. The main page refreshes with
    // force, the hidden page without.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_presenter->refresh(!self->isHiddenPage());
    });
}

void AssetListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rebuilds only when the form changes. Going from narrow to wide, the left side turns true
    // while _barDesktop is still false; a resize within one form compares equal and costs nothing.
    // The hidden page has a bar at any width and is left out.
    if (!isHiddenPage() && (!Responsive::isMobile(this)) != _barDesktop) _buildAppBar();
}

void AssetListPage::setRefreshing(bool refreshing) {
    // There is no button until a bar has been built with a login.
    if (!_refreshButton) return;
    if (refreshing)
        _refreshButton->startRefresh();
    else
        _refreshButton->stopRefresh();
}

// Rebuilds the whole list from the presenter's stat and can be called at any time after _build has
// made the widgets. The order of rows is cards, then groups with their assets, then the footer.
// Visibility of the hints and the hidden page's help button follow from the same stat at the end.
void AssetListPage::showList() {
    const AssetStat& stat = _presenter->stat();
    const bool converting = _presenter->converting();
    if (_header) _header->setStat(&stat, converting);
    if (_debtLoan) _debtLoan->setStat(stat);
    if (_balanceSheet) _balanceSheet->setSheet(BalanceSheet::newSheetFromAssetStat(stat, DateFilter::newMonthFilter()));
    QList<AssetRow> rows;
    QList<ListRowWidgets::Row> widgetRows;
    // Adds a row that holds a widget and notes its number. The number is taken before the append,
    // so it is that of the new row: with three rows present, the widget gets number 3. A null
    // widget adds no row, which lets callers pass parts this page lacks.
    const auto widgetRow = [&rows, &widgetRows](QWidget* widget, int gapAbove) {
        if (!widget) return;
        AssetRow row;
        row.kind = AssetRow::Kind::Widget;
        widgetRows.append({int(rows.size()), widget, gapAbove});
        rows.append(row);
    };
    const bool withCards = !isHiddenPage();
    if (withCards) {
        widgetRow(_header, 0);
        widgetRow(_balanceSheet, 12);
        widgetRow(_debtLoan, 12);
    }
    for (const AssetItem& item : stat.itemList) {
        AssetRow row;
        if (item.isHeader()) {
            // Debts and loans are covered by their own card, so neither this header nor, further
            // down, their assets become rows. The hidden page has no such card and leaves them out
            // altogether.
            if (item.type == Asset::kTypeDebtLoan) continue;
            row.kind = AssetRow::Kind::Header;
            row.type = item.type;
            row.expanded = item.visible;
            row.trailing = AssetListTexts::groupSum(stat, item, converting);
            if (item.type == Asset::kTypeCredit) {
                // Appended here because the extra rows must follow the header; the continue below
                // keeps it from being appended again at the end of the loop. With an open credit
                // group right after the three cards, the header is row 3, the grace entry row 4
                // and the installment line row 5.
                rows.append(row);
                // The grace-period entry sits under the open credit-card group.
                if (item.visible && _grace) {
                    // Read with the list it sits in: the cards a new login
                    // brought come after the entry was made.
                    _grace->reload();
                    widgetRow(_grace, 0);
                }
                // The line needs both a text and an open group; without installments there is no
                // text and so no row.
                if (const auto installment = AssetListTexts::installmentText(stat.installMoney); installment && item.visible) {
                    AssetRow line;
                    line.kind = AssetRow::Kind::Installment;
                    line.trailing = *installment;
                    rows.append(line);
                }
                continue;
            }
        } else {
            // Assets of a closed group are not visible and get no row, while its header stays, so
            // the group can be opened again.
            if (!item.asset || item.asset->isDebtLoan() || !item.visible) continue;
            row.asset = item.asset;
            row.lastInGroup = item.asset->isLastInGroup;
            // Every row of the hidden page is hidden: no label says so.
            row.showHideLabel = !isHiddenPage();
        }
        rows.append(row);
    }
    // Taken from the stat and not from rows, which holds the cards as well. A user with nothing
    // but debts has no asset rows here, yet does not count as having no assets.
    const bool none = stat.itemList.isEmpty();
    if (_footer) {
        // On the main page the footer has a row even while it is hidden. As the last row it does
        // not shift the numbers of the others.
        _footer->setVisible(none);
        widgetRow(_footer, 0);
    }
    // Read before the rows are replaced, so the selection can be put back afterwards.
    const int current = _list->currentIndex().row();
    // stash, setRows and place must keep this order: the widgets leave while the old rows still
    // exist, and the numbers in widgetRows are right only once the new rows are in.
    if (_rowWidgets) _rowWidgets->stash();
    _model->setRows(std::move(rows));
    if (_rowWidgets) _rowWidgets->place(widgetRows);
    // Keeps the current row within the new list: row 9 becomes row 5 when six rows are left, and
    // -1, meaning no current row, becomes 0. The count is tested first because clamp needs an
    // upper bound that is not below the lower one.
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(std::clamp(current, 0, _model->rowCount() - 1)));
    _empty->setVisible(none);
    if (_hiddenEmpty) _hiddenEmpty->setVisible(none);
    // The main list keeps its cards; the hidden page shows its hint alone.
    _list->setVisible(withCards || !none);
    if (_noAssets) _noAssets->setVisible(none);
    // The two flags should be opposites, so being equal means the bar is out of date. When the
    // first rows arrive both are false: _hiddenHelp turns true and the bar is rebuilt with the
    // help button. Later calls with rows find them different and leave the bar alone.
    if (isHiddenPage() && _hiddenHelp == none) {
        _hiddenHelp = !none;
        _buildAppBar();
    }
}


// Handles a click or an activation key on a row; a number the model does not know is ignored.
void AssetListPage::tapRow(int row) {
    const AssetRow* entry = _model->rowAt(row);
    if (!entry) return;
    if (entry->kind == AssetRow::Kind::Header) {
        const AssetStat& stat = _presenter->stat();
        // toggleGroup wants the position in the stat's item list, which is not the row number:
        // after three cards, the group at row 3 can be item 0. So the header is found again by its
        // type.
        for (int i = 0; i < stat.itemList.size(); ++i)
            if (stat.itemList[i].isHeader() && stat.itemList[i].type == entry->type) {
                _presenter->toggleGroup(i);
                break;
            }
        // Toggling can replace the rows, so entry is not read from here on, and the row is limited
        // to the new count because closing a group shortens the list.
        _list->setCurrentIndex(_model->index(std::min(row, _model->rowCount() - 1)));
        return;
    }
    if (entry->kind == AssetRow::Kind::Installment) {
        app_pages::openRepeat(this, 0);
        return;
    }
    // Rows that hold a card or the footer have no asset and end here; those widgets deal with
    // their own clicks.
    if (!entry->asset) return;
    // Only the ordinary accounts and cards have a detail page here.
    if (entry->asset->type == Asset::kTypeCredit || entry->asset->isCommon()) AssetHelper::gotoDetails(this, *entry->asset);
}

// Gives the names of the actions for a row, in menu order. The context menu and runAction compare
// these exact strings, so a new name has to be added in all three places. A status other than
// visible offers unhide.
QStringList AssetListPage::actionsOf(int row) const {
    const AssetRow* entry = _model->rowAt(row);
    if (!entry || entry->kind != AssetRow::Kind::Asset || !entry->asset) return {};
    return {QStringLiteral("edit"), QStringLiteral("delete"),
            entry->asset->status == Asset::kStatusVisible ? QStringLiteral("hide") : QStringLiteral("unhide"),
            QStringLiteral("sort")};
}

void AssetListPage::_onHideAsset(const Asset& asset) { AssetHelper::onHideAsset(this, asset); }

// Runs an action by name; an unknown name, or a row without an asset, does nothing.
void AssetListPage::runAction(int row, const QString& action) {
    const AssetRow* entry = _model->rowAt(row);
    if (!entry || !entry->asset) return;
    // A copy, because the action may lead to a refresh that replaces the rows, and entry would
    // then point at a row that is gone.
    const Asset asset = *entry->asset;
    if (action == QLatin1String("edit"))
        AssetHelper::gotoEdit(this, asset);
    else if (action == QLatin1String("delete"))
        AssetHelper::deleteAsset(this, asset);
    else if (action == QLatin1String("hide"))
        _onHideAsset(asset);
    else if (action == QLatin1String("unhide"))
        AssetHelper::doHideAsset(asset);
    else if (action == QLatin1String("sort"))
        _onSortAsset(asset);
}

void AssetListPage::openHidden() { HideAssetListPage::start(this); }

void AssetListPage::_openGuide() {
    GotoHandler::openGoto(this, GotoHandler::buildGotoUrl(ClientSettings::current().docsSiteBaseUrl +
                                                              QStringLiteral("/assets/hide_asset.html"),
                                                          S::current().asset_title_hide()));
}

void AssetListPage::addAsset() {
    // Without a login the method stops here and the sheet is not opened.
    if (!AccountManager::instance().checkLogin()) return;
    QPointer<AssetListPage> self(this);
    ChooseAssetTypeSheetWidget::show(
        this,
        [self](const AssetType& type, const std::optional<Bank>& bank) {
            // Runs only once the user has chosen, by which time the page may be gone; the QPointer
            // is then null and no editor opens.
            if (self) ChooseAssetTypeSheetWidget::openEditorFor(self, type, bank);
        },
        true);
}

void AssetListPage::_onSortAsset(const Asset& asset) {
    // The status follows the page and not the asset, so the sort page lists the same side, visible
    // or hidden, as the list it was opened from.
    AssetSortPage::start(this, asset.type, -1, isHiddenPage() ? Asset::kStatusHidden : Asset::kStatusVisible);
}

// F5 refreshes with force like the bar's button, and also works where no bar is built. Other keys
// go to QWidget, which passes on what it does not use to the parent.
void AssetListPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        _presenter->refresh(true);
        return;
    }
    QWidget::keyPressEvent(event);
}
