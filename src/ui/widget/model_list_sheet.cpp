#include "ui/widget/model_list_sheet.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"

namespace {
constexpr int kModelListSheetMaxRowsHeight = 480;
constexpr int kModelListSheetWidth = 480;
}  // namespace

ModelListSheet::ModelListSheet(ModelListSheetOptions options, QAbstractItemModel* model,
                               QAbstractItemDelegate* delegate, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _model(model) {
    setObjectName(QStringLiteral("ModelListSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_options.title) {
        SheetTitleOptions title;
        title.subTitle = _options.subTitle;
        title.actions = _options.actions;
        for (int i = 0; i < title.actions.size(); ++i) {
            if (title.actions[i].onTap || !_options.onAction) continue;
            title.actions[i].onTap = [this, i] { _options.onAction(this, i); };
        }
        _title = new SheetTitleWidget(*_options.title, title, this);
        column->addWidget(_title);
    }
    auto* stack = new QWidget(this);
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    _list = new QListView(stack);
    _list->setObjectName(QStringLiteral("ModelListSheetList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setModel(model);
    delegate->setParent(_list);
    _list->setItemDelegate(delegate);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(24);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setMouseTracking(true);
    _list->setFocusPolicy(Qt::StrongFocus);
    EmptyListHintOptions empty;
    empty.hint = _options.emptyHint;
    _empty = new EmptyListHintWidget(empty, stack);
    _loadingBox = new QWidget(stack);
    _loadingBox->setObjectName(QStringLiteral("ListSheetLoading"));
    _loadingBox->setFixedSize(32, 32);
    auto* spin = new QVBoxLayout(_loadingBox);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->addWidget(new ZTActivityIndicator(QColor(), 10, _loadingBox), 0, Qt::AlignCenter);
    _loadingBox->hide();
    grid->addWidget(_list, 0, 0);
    grid->addWidget(_empty, 0, 0);
    grid->addWidget(_loadingBox, 0, 0, Qt::AlignCenter);
    column->addWidget(stack, 1);
    base::followTheme(this, [this] {
        QPalette palette = _list->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        _list->setPalette(palette);
        _list->viewport()->setAutoFillBackground(false);
        _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
        _list->viewport()->update();
    });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { onRowActivated(index.row()); });
    installRowActivationKeys(_list, [this](int row) { onRowActivated(row); });
    connect(model, &QAbstractItemModel::modelReset, this, &ModelListSheet::refreshState);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ModelListSheet::refreshState);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ModelListSheet::refreshState);
    refreshState();
    // Once the feature sheet is complete: its events, then its first load.
    QMetaObject::invokeMethod(this, [self = QPointer<ModelListSheet>(this)] {
        if (!self || !self->mounted()) return;
        self->initState();
        self->afterFirstFrame();
    }, Qt::QueuedConnection);
}

ModelListSheet::~ModelListSheet() {
    _disposed = true;
    dispose();
}

void ModelListSheet::closeEvent(QCloseEvent* event) {
    _disposed = true;
    QWidget::closeEvent(event);
}

void ModelListSheet::setLoading(bool loading) {
    if (_loading == loading) return;
    _loading = loading;
    refreshState();
}

void ModelListSheet::refreshState() {
    if (_disposed) return;
    const bool empty = _model->rowCount() == 0;
    _empty->setVisible(empty && !_loading);
    _list->setVisible(!empty);
    _loadingBox->setVisible(_loading);
    _loadingBox->raise();
    if (!empty && !_list->currentIndex().isValid()) _list->setCurrentIndex(_model->index(0, 0));
    fitHeight();
}

void ModelListSheet::fitHeight() {
    if (!_options.shrinkWrap) return;
    int rows = 0;
    for (int i = 0; i < _model->rowCount() && rows < kModelListSheetMaxRowsHeight; ++i)
        rows += _list->sizeHintForRow(i);
    _list->setMinimumHeight(std::min(rows, kModelListSheetMaxRowsHeight));
    updateGeometry();
    QPointer<ModelListSheet> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (OverlayRoute* route = self ? OverlayRoute::of(self) : nullptr) route->relayout();
    }, Qt::QueuedConnection);
}

QSize ModelListSheet::sizeHint() const {
    int height = _title ? _title->sizeHint().height() : 0;
    if (_model->rowCount() == 0) {
        height += std::max(_empty->sizeHint().height(), 160);
    } else {
        int rows = 0;
        for (int i = 0; i < _model->rowCount() && rows < kModelListSheetMaxRowsHeight; ++i)
            rows += _list->sizeHintForRow(i);
        height += std::min(rows, kModelListSheetMaxRowsHeight);
    }
    return QSize(kModelListSheetWidth, height);
}
