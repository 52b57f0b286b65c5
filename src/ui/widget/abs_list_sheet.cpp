/*
 * Lays out list sheets and fills them from the hooks their subclasses supply. The constructor only
 * builds the frame; a queued call then runs initState(), builds the title and the rows, and calls
 * afterFirstFrame(), where a sheet without initial items starts loading. Each later change of
 * items or loading state comes back through rebuild(), which either makes the row widgets anew or
 * updates a single list view, and then sets the empty and loading views. Closing sets _disposed,
 * after which rebuild() does nothing. The ready-made option sheets at the end sit on the same
 * frame and report the chosen index.
 */
#include "ui/widget/abs_list_sheet.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/kv/expire_records.h"
#include "core/theme/theme_helper.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_tap_surface.h"

AbsListSheetWidget::AbsListSheetWidget(ListSheetOptions options, QWidget* parent)
    : QWidget(parent), _sheetOptions(std::move(options)) {
    setObjectName(QStringLiteral("ListSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* stack = new QWidget(this);
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(stack);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget() below hands it to the scroll area.
    _rowsHost = new QWidget();
    _rows = new QVBoxLayout(_rowsHost);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    _scroll->setWidget(_rowsHost);
    if (_sheetOptions.shrinkWrap) _scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    EmptyListHintOptions empty;
    empty.hint = _sheetOptions.emptyHint;
    _empty = new EmptyListHintWidget(empty, stack);
    _loadingBox = new QWidget(stack);
    _loadingBox->setObjectName(QStringLiteral("ListSheetLoading"));
    _loadingBox->setFixedSize(32, 32);
    auto* spin = new QVBoxLayout(_loadingBox);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->addWidget(new ZTActivityIndicator(QColor(), 10, _loadingBox), 0, Qt::AlignCenter);
    // All three share one grid cell and lie on top of each other, so visibility and stacking order
    // decide what is seen.
    grid->addWidget(_scroll, 0, 0);
    grid->addWidget(_empty, 0, 0);
    grid->addWidget(_loadingBox, 0, 0, Qt::AlignCenter);
    column->addWidget(stack, 1);
    // Built once the feature sheet is complete, after the first frame: its
    // events (a base constructor would see only its own), then the rows.
    QMetaObject::invokeMethod(this, [this] {
        // The sheet may have been closed between its construction and this queued call.
        if (_disposed) return;
        initState();
        // initState() may already have led to a rebuild, which builds the title itself.
        if (!_titleBuilt) buildTitle();
        rebuild();
        afterFirstFrame();
    }, Qt::QueuedConnection);
}

// _disposed is set before dispose(), so a rebuild set off during the teardown returns at once and
// does not reach the pure virtual hooks.
AbsListSheetWidget::~AbsListSheetWidget() {
    _disposed = true;
    dispose();
}

// A closed sheet may live on for a while; from here mounted() is false, and a load that finishes
// late drops its data.
void AbsListSheetWidget::closeEvent(QCloseEvent* event) {
    _disposed = true;
    QWidget::closeEvent(event);
}

// The flag is set even when there is no title, so rebuild() does not come back here each time.
// Index 0 puts the title above the stack of list, empty view and indicator.
void AbsListSheetWidget::buildTitle() {
    _titleBuilt = true;
    if (!_sheetOptions.title) return;
    SheetTitleOptions options;
    options.subTitle = _sheetOptions.subTitle;
    options.actions = buildActions();
    _title = new SheetTitleWidget(*_sheetOptions.title, options, this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, _title);
}

// Before the first build there is nothing to replace, and the first build asks for the current
// actions anyway. The old title is hidden at once because deleteLater() leaves it alive until the
// event loop runs, and both would show until then.
void AbsListSheetWidget::refreshTitle() {
    if (!_titleBuilt) return;
    if (_title) {
        _title->hide();
        _title->deleteLater();
        _title = nullptr;
    }
    buildTitle();
}

// Works in one of two modes, settled on the first call: with a list widget it updates that and
// returns early, otherwise it discards all rows and builds them again from itemCount() and
// buildItemAt().
void AbsListSheetWidget::rebuild() {
    if (_disposed) return;
    if (!_titleBuilt) buildTitle();
    if (!_listAsked) {
        // Remembered apart from the result, so a sheet that answers null is not asked again.
        _listAsked = true;
        _listWidget = buildListWidget();
        if (_listWidget) {
            auto* grid = static_cast<QGridLayout*>(_scroll->parentWidget()->layout());
            grid->addWidget(_listWidget, 0, 0);
            _scroll->hide();
            // The list widget has just joined the same cell on top of the others; without raising
            // these two it would cover them.
            _empty->raise();
            _loadingBox->raise();
        }
    }
    if (_listWidget) {
        // The list is updated before the items are counted and the views are switched.
        updateListWidget();
        const int count = itemCount();
        _listWidget->setVisible(count > 0);
        _empty->setVisible(count == 0);
        _loadingBox->setVisible(showsLoading());
        _loadingBox->raise();
        return;
    }
    // takeAt() hands over the layout item but not its widget, so both are released here; a stretch
    // has no widget. The widgets go through deleteLater() because a rebuild may start inside a
    // row's own tap handler.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const int n = itemCount();
    for (int i = 0; i < n; ++i) {
        // A null row is skipped and leaves no gap.
        if (QWidget* row = buildItemAt(i)) {
            _rows->addWidget(row);
            // A new child widget counts as hidden until it is shown. Showing it now lets
            // rowCount() and the height taken below include it at once.
            row->show();
        }
    }
    _rows->addWidget(new SafeAreaEmpty(0, _rowsHost));
    _rows->itemAt(_rows->count() - 1)->widget()->show();
    // In a sheet of fixed height the stretch takes up the spare room, so a few rows stay at the
    // top instead of spreading out.
    if (!_sheetOptions.shrinkWrap) _rows->addStretch(1);
    _empty->setVisible(n == 0);
    _loadingBox->setVisible(showsLoading());
    _loadingBox->raise();
    updateGeometry();
    // A sheet sized to its content takes its new height at once.
    if (_sheetOptions.shrinkWrap) {
        // As tall as the rows, up to a screenful; taller lists scroll.
        _rows->activate();
        // Rows totalling 300 give a minimum of 300; rows totalling 900 give 480, and the rest is
        // reached by scrolling.
        _scroll->setMinimumHeight(std::min(_rowsHost->sizeHint().height(), 480));
        // Layouts cache their size hints, so every one from here up to the route must forget its
        // old value before the route measures again.
        for (QWidget* w = this; w; w = w->parentWidget()) {
            if (w->layout()) w->layout()->invalidate();
            if (qobject_cast<OverlayRoute*>(w)) break;
        }
        QPointer<AbsListSheetWidget> self(this);
        // Queued, so the route is laid out after the current call has finished; a sheet that is
        // not inside an overlay route skips it.
        QMetaObject::invokeMethod(this, [self] {
            if (OverlayRoute* route = self ? OverlayRoute::of(self) : nullptr) route->relayout();
        }, Qt::QueuedConnection);
    }
}

// The delegate becomes a child of the list and is deleted with it. The view does not own the
// model, so the caller must keep that alive. `onActivate` must not be empty, as a click calls it
// unchecked.
QListView* AbsListSheetWidget::makeSheetListView(QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                                                 std::function<void(int row)> onActivate) {
    auto* list = new QListView(this);
    list->setFrameShape(QFrame::NoFrame);
    list->setModel(model);
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->verticalScrollBar()->setSingleStep(24);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMouseTracking(true);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    list->viewport()->setAutoFillBackground(false);
    connect(list, &QListView::clicked, this, [onActivate](const QModelIndex& index) { onActivate(index.row()); });
    installRowActivationKeys(list, onActivate);
    base::followTheme(list, [list] {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        list->setPalette(palette);
        list->viewport()->update();
    });
    return list;
}

// Three items give 4 with the spacer, while the trailing stretch has no widget and is not counted.
// A sheet drawn by a list widget gives 0, since its row layout is never filled.
int AbsListSheetWidget::rowCount() const {
    int rows = 0;
    for (int i = 0; i < _rows->count(); ++i) {
        QWidget* w = _rows->itemAt(i)->widget();
        if (w && !w->isHidden()) ++rows;
    }
    return rows;
}

// For a shrink-wrapped sheet the height comes from the rows themselves and not from the scroll
// area: rows of 120 under a title of 50 ask for 170.
QSize AbsListSheetWidget::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (_sheetOptions.shrinkWrap) {
        int h = _rowsHost->sizeHint().height() + (_title ? _title->sizeHint().height() : 0);
        if (itemCount() == 0) h = std::max(h, _empty->sizeHint().height());
        hint.setHeight(h);
    }
    return hint;
}

// Rows with wrapped text grow taller as the sheet gets narrower, so a shrink-wrapped sheet has to
// take part in height-for-width layout.
bool AbsListSheetWidget::hasHeightForWidth() const { return _sheetOptions.shrinkWrap || QWidget::hasHeightForWidth(); }

// Title and rows are each measured at the given width if they support that, else by their size
// hint. With no items, the empty view sets the least height below the title.
int AbsListSheetWidget::heightForWidth(int width) const {
    if (!_sheetOptions.shrinkWrap) return QWidget::heightForWidth(width);
    const int rows = _rowsHost->hasHeightForWidth() ? _rowsHost->heightForWidth(width) : _rowsHost->sizeHint().height();
    const int title = !_title ? 0 : _title->hasHeightForWidth() ? _title->heightForWidth(width) : _title->sizeHint().height();
    return title + (itemCount() == 0 ? std::max(rows, _empty->sizeHint().height()) : rows);
}

namespace list_sheet {
bool acceptServerReply(int resultCode, const QString& expireKey) {
    if (resultCode != 200) return false;
    functions::recordExpire(expireKey);
    return true;
}
}  // namespace list_sheet

// The options are handed to the base as initial items, so they show with the first build and no
// load is started. The base is built before _options, which is why it gets the parameter and not
// the member.
SimpleOptionListSheet::SimpleOptionListSheet(const QStringList& options, OnItemClick onItemClick, ListSheetOptions sheet,
                                             SimpleOptionListOptions extra, QWidget* parent)
    : AbsListSheetState<QString>([&] {
          // Whatever the caller set, this sheet is always as tall as its rows.
          sheet.shrinkWrap = true;
          return sheet;
      }(), options, std::move(onItemClick), parent),
      _options(options), _extra(std::move(extra)) {
    setObjectName(QStringLiteral("SimpleOptionListSheet"));
}

// A copy: GCC 12 moves from a member named in co_return.
QCoro::Task<std::optional<SimpleOptionListSheet::Items>> SimpleOptionListSheet::loadFromDB() {
    co_return std::optional<Items>(_options);
}

// Answering false ends a loadData() run after the local options, so loadFromAPI() is not reached
// from there.
QCoro::Task<bool> SimpleOptionListSheet::needRefresh(const std::optional<Items>&) { co_return false; }

QCoro::Task<std::optional<SimpleOptionListSheet::Items>> SimpleOptionListSheet::loadFromAPI() { co_return std::nullopt; }

// An itemBuilder replaces the whole row, taps included: itemClicked() is then not connected, and
// the builder must report the choice itself.
QWidget* SimpleOptionListSheet::buildItem(const QString& item, int index) {
    if (_extra.itemBuilder) return _extra.itemBuilder(this, index);
    auto* tile = new ZTTapSurface();
    tile->setObjectName(QStringLiteral("SimpleOptionTile"));
    tile->setOnTap([this, index] { itemClicked(index); });
    tile->setProperty("zeltoTopLine", true);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    // The pictures may be fewer than the options: with three options and two pictures, the third
    // row has text only. The hints below work the same way.
    if (!_extra.pictures.isEmpty() && index < _extra.pictures.size())
        row->addWidget(new NetworkImageWrapper(_extra.pictures.at(index), QSize(_extra.pictureSize, _extra.pictureSize), tile));
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* title = new QLabel(item, tile);
    // Plain text shows any markup in an option literally.
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    QLabel* hint = nullptr;
    if (index < _extra.hints.size()) {
        hint = new QLabel(_extra.hints.at(index), tile);
        hint->setObjectName(QStringLiteral("SimpleOptionHint"));
        hint->setTextFormat(Qt::PlainText);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    row->addLayout(column, 1);
    // The standard divider along the top edge.
    tile->setBackground([] { return QColor(Qt::transparent); });
    auto* line = new QWidget(tile);
    line->setObjectName(QStringLiteral("SimpleOptionDivider"));
    line->setFixedHeight(1);
    // The line lies over the tile, so it lets presses through to it.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    base::followTheme(tile, [title, hint, line] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, theme.bodyMedium);
        if (hint) base::styleLabel(hint, theme.bodySmall.size, 0, theme.hintColor);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
    });
    // The line is in no layout. Its width of 4000 is simply cut off at the tile's edge, so it
    // needs no adjusting when the tile is resized.
    line->setGeometry(0, 0, 4000, 1);
    return tile;
}

void openColoredOptionSheet(QWidget* context, ColoredOptionSheetOptions options, std::function<void(int index)> onChosen) {
    SheetOptions form;
    form.isFullHeight = options.fullHeight;
    openSheet(context, [options = std::move(options), onChosen = std::move(onChosen)](QWidget*) -> QWidget* {
        // The row builder is made before the list exists, yet its taps must close that list. The
        // shared holder bridges this: it is filled further down, before the queued first build
        // asks for a row. It holds a QPointer, so it does not keep the list alive and turns null
        // once the list is gone.
        auto holder = std::make_shared<QPointer<QWidget>>();
        SimpleOptionListOptions extra;
        extra.hints = options.hints;
        extra.pictures = options.pictures;
        extra.itemBuilder = [options, onChosen, holder](QWidget* context, int index) -> QWidget* {
            SheetOptionColoredItemWidget::Options row;
            // value() gives a default for a missing index, so shorter lists of pictures, hints or
            // colors are allowed.
            row.pictureUrl = options.pictures.value(index);
            row.subTitle = options.hints.value(index);
            // With four titles, only index 3 is marked as last.
            row.last = index == options.titles.size() - 1;
            row.onTap = [holder, onChosen, index] {
                if (*holder) OverlayRoute::closeRouteOf(*holder);
                if (onChosen) onChosen(index);
            };
            return new SheetOptionColoredItemWidget(options.titles.value(index), options.colors.value(index), row, context);
        };
        ListSheetOptions sheet;
        sheet.shrinkWrap = true;
        sheet.title = options.title;
        // The click handler is left empty because the rows report through their own onTap.
        auto* list = new SimpleOptionListSheet(options.titles, {}, sheet, extra);
        list->setObjectName(options.objectName);
        list->setMinimumWidth(420);
        *holder = list;
        return list;
    }, form);
}
