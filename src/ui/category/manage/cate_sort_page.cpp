#include "ui/category/manage/cate_sort_page.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/category/category_list_model.h"
#include "ui/category/category_sort_widget.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

void CateSortPage::start(QWidget* context, qint64 bookId, int type, const std::optional<Category>& parentCate) {
    openDialogOrPage(context, QSize(440, 560), [bookId, type, parentCate](bool asDialog) {
        return new CateSortPage(bookId, type, parentCate, asDialog);
    });
}

CateSortPage::CateSortPage(qint64 bookId, int type, std::optional<Category> parentCate, bool isSheet, QWidget* parent)
    : QWidget(parent), _bookId(bookId), _type(type), _parentCate(std::move(parentCate)), _isSheet(isSheet) {
    setObjectName(QStringLiteral("CateSortPage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    buildAppBar();
    _column->addStretch(1);
    QPointer<CateSortPage> self(this);
    Delays::current().after(250, this, [self] {
        if (self && !self->_loaded) self->_loadData();
    });
    base::followTheme(this, [this] {
        update();
        if (_listView) _listView->viewport()->update();
    });
}

CateSortPage::~CateSortPage() = default;

QString CateSortPage::title() const {
    if (!_parentCate) return S::current().category_sort_level_1();
    return QStringLiteral("[") + _parentCate->name.value_or(QString()) + QStringLiteral("] ") +
           S::current().category_sort_level_2();
}

void CateSortPage::_loadData() {
    _list = _parentCate ? _presenter.loadSubList(_parentCate->id.value_or(-1)) : _presenter.loadList(_bookId, _type);
    _loaded = true;
    if (!_body) {
        // The stretch that stood in for the body goes.
        delete _column->takeAt(_column->count() - 1);
        _body = new QWidget(this);
        auto* bodyColumn = new QVBoxLayout(_body);
        bodyColumn->setContentsMargins(12, 0, 12, 0);
        bodyColumn->setSpacing(0);
        auto* tips = new SortTipsWidget(_body);
        bodyColumn->addWidget(tips);
        _listView = new ReorderableListView(_body);
        _listView->setObjectName(QStringLiteral("CateSortList"));
        _model = new CategoryListModel(_listView);
        _listView->setModel(_model);
        _listView->setItemDelegate(new CategorySortWidget(_listView));
        _listView->setFrameShape(QFrame::NoFrame);
        _listView->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        _listView->viewport()->setAutoFillBackground(false);
        _listView->setMouseTracking(true);
        bodyColumn->addWidget(_listView, 1);
        bodyColumn->addWidget(new ResponsiveListFooter(false, _body));
        connect(_listView, &ReorderableListView::rowMoved, this, [this](int, int) {
            _list = _model->categories();
            const bool wasChanged = _changed;
            _changed = true;
            if (!wasChanged) buildAppBar();
        });
        _column->addWidget(_body, 1);
    }
    _model->setCategories(_list);
    if (_model->rowCount() > 0) _listView->setCurrentIndex(_model->index(0, 0));
    _listView->setFocus();
}

void CateSortPage::buildAppBar() {
    QPointer<CateSortPage> self(this);
    const QList<QWidget*> actions = sort_page::saveActions(_changed, _saving, [self] {
        if (self) self->_saveOrders();
    }, QStringLiteral("CateSort"));
    ZTAppBarOptions bar;
    bar.title = title();
    bar.actions = actions;
    bar.tapScrollToTop = _listView != nullptr;
    bar.primaryScroll = _listView;
    bar.centerTitle = !Responsive::isMobile(this);
    if (_isSheet) bar.closeIcon = base::Glyph::Close;
    sort_page::placeAppBar(_column, _appBar, ZTAppBar::build(std::move(bar), this));
}

QCoro::Task<bool> CateSortPage::_saveOrders() {
    if (!_changed || _saving) co_return false;
    QPointer<CateSortPage> self(this);
    _saving = true;
    buildAppBar();
    const bool saved = co_await _presenter.reOrder(_list, _type, !_parentCate.has_value());
    if (!self) co_return saved;
    _saving = false;
    if (saved) {
        _changed = false;
        popRoute(this);
        co_return true;
    }
    buildAppBar();
    co_return false;
}

void CateSortPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
