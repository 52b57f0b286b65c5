/*
 * Shows the list of debts or loans, open or finished, with a summary card that scrolls along as
 * its first row. Events, F5 and a pull by the user ask the presenter to load; _updateList() turns
 * the loaded assets into _stat, and buildContentList() turns _stat into rows, summary and the
 * choice between list and empty view. The finished list is the same page with another status,
 * without summary card, sort, help and bottom buttons. The presenter holds the kind and status for
 * the whole page, so it is made before anything else.
 */
#include "ui/asset/debtloan/home/debt_loan_home_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "asset/asset_list_texts.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/debtloan/home/debt_loan_header_widget.h"
#include "ui/asset/debtloan/home/debt_loan_item_widget.h"
#include "ui/asset/debtloan/submit/submit_loan_page.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/preview/asset_sort_page.h"
#include "ui/base/navigation.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/base/language_applier.h"
#include "ui/widget/list_row_widgets.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

DebtLoanHomePage::DebtLoanHomePage(int stype, int status, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<DebtLoanHomePresenterImpl>(this, stype, status)) {
    setObjectName(QStringLiteral("DebtLoanHomePage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<DebtLoanHomePage> self(this);

    _model = new AssetRowModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("DebtLoanList"));
    _list->setModel(_model);
    auto* delegate = new DebtLoanItemDelegate(_list);
    _list->setItemDelegate(delegate);
    // The summary card is the list's first row and a space of 64 its last,
    // so the last card scrolls clear of the bottom buttons.
    _rowWidgets = new ListRowWidgets(_list);
    delegate->setWidgetRows(_rowWidgets);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &QListView::clicked, this, [self](const QModelIndex& index) {
        if (self) self->openRow(index.row());
    });
    // Mouse and keyboard both end in openRow(), which sorts out the rows that are not assets.
    installRowActivationKeys(_list, [self](int row) {
        if (self) self->openRow(row);
    });

    ZTAppBarOptions bar;
    bar.title = _getTitle();
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    if (!_isFinishedList()) {
        ZTAppBar::SimpleBarActionOptions sort;
        sort.iconAsset = QStringLiteral("assets/icons/ic_appbar_sort.svg");
        sort.tooltips = s.common_sort();
        QToolButton* sortButton = ZTAppBar::buildSimpleBarAction([self] {
            if (self) self->openSort();
        }, sort);
        sortButton->setObjectName(QStringLiteral("DebtLoanSort"));
        ZTAppBar::SimpleBarActionOptions help;
        help.materialGlyph = QStringLiteral("help_outline");
        help.tooltips = s.title_help();
        QToolButton* helpButton = ZTAppBar::buildSimpleBarAction([self] {
            if (self) self->openHelp();
        }, help);
        helpButton->setObjectName(QStringLiteral("DebtLoanHelp"));
        bar.actions = {sortButton, helpButton};
    }
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    // The list and its summary card, inset 12; the empty view in its place.
    auto* content = new QWidget(this);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(12, 12, 12, 0);
    contentColumn->setSpacing(DebtLoanItemWidget::kGap);
    // Stays null on the finished list, so every use of _header checks it first.
    if (!_isFinishedList()) _header = new DebtLoanHeaderWidget(content);
    _bottomSpace = new QWidget(content);
    _bottomSpace->setObjectName(QStringLiteral("DebtLoanBottomSpace"));
    // One kGap is taken out of the 64; buildContentList() places this widget with no gap below it.
    _bottomSpace->setFixedHeight(64 - DebtLoanItemWidget::kGap);
    contentColumn->addWidget(_list, 1);
    EmptyListHintOptions empty;
    empty.hint = _isFinishedList() ? s.empty_debtloan_finished() : s.empty_debtloan_list();
    _empty = new EmptyListHintWidget(empty, this);
    _empty->setObjectName(QStringLiteral("DebtLoanEmpty"));
    _body = new QStackedWidget(this);
    // The order matters: buildContentList() picks page 0 for the list and page 1 for the empty
    // view. The summary card is a row of the list, so it disappears with it.
    _body->addWidget(content);
    _body->addWidget(_empty);
    _refresh = new ZTRefreshIndicator(_body, [self]() -> QCoro::Task<> {
        // A member coroutine: the lambda may be gone before it resumes.
        if (self) return self->_refreshByUser();
        // The page is gone: an already finished task is returned. This lambda captures nothing, so
        // its coroutine cannot outlive data it needs.
        return []() -> QCoro::Task<> { co_return; }();
    }, true, this);
    column->addWidget(_refresh, 1);
    if (!_isFinishedList()) column->addWidget(_buildFAB());
    base::followTheme(this, [this] { update(); });
    // The summary card and the rows draw their texts in the language of the
    // moment they paint.
    followLanguage(this, [this] {
        if (_header) _header->followLanguage();
        _list->viewport()->update();
    });
    initState();
    // Nothing is loaded yet, so this first pass shows the empty view and gives the model its fixed
    // rows.
    buildContentList();
    // The first load waits for the event loop, when the constructor is done and the page is
    // complete; the pointer covers a page deleted before that.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_autoRefresh();
    });
}

DebtLoanHomePage::~DebtLoanHomePage() {
    // The view is detached while the page is still whole; the presenter itself is destroyed only
    // after this body, with the other members.
    _presenter->detachView();
    dispose();
}

QString DebtLoanHomePage::_getTitle() const {
    const S& s = S::current();
    if (_isFinishedList()) return s.title_debtloan_finished();
    return _isDebt() ? s.title_debt_list() : s.title_loan_list();
}

// The finished button pushes a second page of this class with the same kind and status 1. That
// page skips this bar, so the nesting ends there.
QWidget* DebtLoanHomePage::_buildFAB() {
    const S& s = S::current();
    QPointer<DebtLoanHomePage> self(this);
    const int stype = _presenter->stype();
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("DebtLoanBottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(12);
    auto* add = new ProcessButton(QStringLiteral("+ ") + s.title_add_new_debtloan(), [self, stype] {
        if (self) SubmitLoanPage::show(self, stype);
    }, {}, bottom);
    add->setObjectName(QStringLiteral("DebtLoanAdd"));
    // A mark before a catalog text: set again in a new language.
    followLanguage(add, [add] { add->setLabel(QStringLiteral("+ ") + S::current().title_add_new_debtloan()); });
    auto* finished = new ProcessButton(s.title_debtloan_finished(), [self, stype] {
        if (self) gotoPage(self, new DebtLoanHomePage(stype, 1));
    }, {}, bottom);
    finished->setObjectName(QStringLiteral("DebtLoanFinished"));
    row->addWidget(add, 1);
    row->addWidget(finished, 1);
    return bottom;
}

std::optional<BaseState::EventMap> DebtLoanHomePage::initEventBus() {
    QPointer<DebtLoanHomePage> self(this);
    // These three events carry the asset concerned. Only its type is compared, not debt against
    // loan, so a debt page also reloads for a loan; an argument that holds no Asset is ignored.
    auto onAsset = handler([self](const QVariant& argument) {
        if (self && argument.canConvert<Asset>() && argument.value<Asset>().type == Asset::kTypeDebtLoan) self->_autoRefresh();
    });
    return EventMap{{EventNames::assetSubmit, onAsset},
                    {EventNames::assetDelete, onAsset},
                    {EventNames::assetDetailChangeSingle, onAsset},
                    {EventNames::assetRefreshDebtLocal, handler([self](const QVariant& argument) {
                         // This event carries the kind itself, so a page for 51 ignores a 52. An
                         // argument that is no number becomes 0 and matches neither.
                         if (self && argument.toInt() == self->_presenter->stype()) self->_autoRefresh();
                     })}};
}

void DebtLoanHomePage::_autoRefresh() {
    _force = false;
    _doRefresh();
}

void DebtLoanHomePage::forceRefresh() {
    _force = true;
    _doRefresh();
}

// Hands back the presenter's own task, so the refresh indicator can wait until the load has ended.
QCoro::Task<> DebtLoanHomePage::_refreshByUser() {
    _force = true;
    return _presenter->loadList(true, _isDebt(), _presenter->status());
}

// Nobody waits for this load. Dropping the task does not cancel it, as a QCoro task starts at once
// and runs on without its handle.
void DebtLoanHomePage::_doRefresh() { static_cast<void>(_presenter->loadList(_force, _isDebt(), _presenter->status())); }

void DebtLoanHomePage::_updateList(const AssetDao::List& list) {
    QList<Asset> assets;
    for (const auto& asset : list)
        if (asset) assets.append(*asset);
    // Starts from an empty AssetStat, so nothing of the previous list lingers in the new totals.
    _stat = AssetStat();
    CurrencyPriceMap prices = DebtLoanHomePresenterImpl::priceMapOf(assets);
    _stat.setAssetList(assets, _presenter->status(), true, false, std::move(prices), true, false);
    buildContentList();
}

// Rows are the summary card, the assets, then the bottom space. Three open assets give rows 0 to 4
// with the assets at 1 to 3; on the finished list they are at 0 to 2 and the space at 3.
void DebtLoanHomePage::buildContentList() {
    QList<AssetRow> rows;
    QList<ListRowWidgets::Row> widgetRows;
    rows.reserve(_stat.assetList.size() + 2);
    const auto widgetRow = [&rows, &widgetRows](QWidget* widget, int gapBelow) {
        AssetRow row;
        row.kind = AssetRow::Kind::Widget;
        // The row number is the size before the append, so this line has to stay ahead of it.
        widgetRows.append({int(rows.size()), widget, 0, gapBelow});
        rows.append(row);
    };
    if (_header) widgetRow(_header, DebtLoanItemWidget::kGap);
    for (const Asset& asset : _stat.assetList) {
        AssetRow row;
        row.asset = asset;
        rows.append(row);
    }
    widgetRow(_bottomSpace, 0);
    // Read before the model changes, since replacing its rows can lose the current index.
    const int current = _list->currentIndex().row();
    // The order is fixed: the widgets are put aside, the rows under them are replaced, then the
    // widgets go to their new row numbers.
    _rowWidgets->stash();
    _model->setRows(std::move(rows));
    _rowWidgets->place(widgetRows);
    // Selection is kept by position, not by asset. With five rows, 9 becomes 4, and -1 for no
    // selection becomes 0.
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(std::clamp(current, 0, _model->rowCount() - 1)));
    if (_header) _header->setSummary(DebtLoanSummary::of(_stat, _presenter->stype()));
    _body->setCurrentIndex(_stat.assetList.isEmpty() ? 1 : 0);
}

void DebtLoanHomePage::openRow(int row) {
    const AssetRow* entry = _model->rowAt(row);
    // The summary card and the bottom space are rows without an asset, so activating them does
    // nothing.
    if (entry && entry->asset) AssetHelper::gotoDetails(this, *entry->asset);
}

void DebtLoanHomePage::openSort() {
    AssetSortPage::start(this, Asset::kTypeDebtLoan, _presenter->stype(), _presenter->status());
}

void DebtLoanHomePage::openHelp() {
    GotoHandler::openGoto(this, GotoHandler::buildGotoUrl(ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/zhaiwu.html"),
                                                          _getTitle()));
}

// Escape and F5 end here and do not reach the parent; other keys go to QWidget, which passes them
// on.
void DebtLoanHomePage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    if (event->key() == Qt::Key_F5) {
        forceRefresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The list and its viewport are transparent, so this fill is the background seen between the
// cards.
void DebtLoanHomePage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
