/*
 * Shows the entries loaded by the presenter on one of three stacked pages: a question about the
 * display mode, a list or a grid. Loading fills items(), and updateListWidget turns them into rows
 * and grid entries in the same order, so a row number or grid entry is also an index into items().
 * Clicks, keys and grid picks all end in tapItem, which adds an asset, toggles a tick or calls the
 * single-choice callback. The sheet does not close itself there; pick wraps the callbacks so that
 * the route closes first.
 */
#include "ui/asset/submit/choose_asset_sheet_widget.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/assettype/choose_asset_type_sheet_widget.h"
#include "ui/asset/preview/asset_row_model.h"
#include "ui/asset/submit/asset_grid_widget.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"


OverlayRoute* ChooseAssetSheetWidget::show(QWidget* context, ChooseAssetSheetOptions options) {
    return openSheet(context, [options = std::move(options)](QWidget*) { return new ChooseAssetSheetWidget(options); });
}

OverlayRoute* ChooseAssetSheetWidget::pick(QWidget* context, ChooseAssetSheetOptions options) {
    // The callbacks below need the route before it exists, so they share this holder, which is
    // filled once show returns. The QPointer inside turns null if the route is destroyed, and a
    // choice arriving then is dropped.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    // A choice made once the sheet is closing is dropped.
    const auto close = [route] {
        // Returning false here is what lets only the first choice through: a second tap finds the
        // route closed and its callback is skipped.
        if (!*route || (*route)->isClosed()) return false;
        (*route)->close();
        return true;
    };
    if (options.onMultipleConfirmed) {
        options.onMultipleConfirmed = [close, confirmed = std::move(options.onMultipleConfirmed)](const QList<Asset>& assets) {
            if (close()) confirmed(assets);
        };
    } else {
        // The wrapper is installed even when the caller gave no callback, so a single choice still
        // closes the sheet. It closes before calling, so the caller can open something else
        // without this sheet on top.
        options.callback = [close, chosen = std::move(options.callback)](const std::optional<Asset>& asset) {
            if (close() && chosen) chosen(asset);
        };
    }
    *route = show(context, std::move(options));
    return *route;
}

// The base is built first and reads the title and hint from `options`, which is moved into
// _options only afterwards. The presenter then reads _options, so _options must stay declared
// before _presenter.
ChooseAssetSheetWidget::ChooseAssetSheetWidget(ChooseAssetSheetOptions options, QWidget* parent)
    : AbsListSheetState<ChooseAssetItem>(
          ListSheetOptions{options.title.value_or(S::current().choose_asset_for_outcome()), std::nullopt, false,
                           options.emptyHint},
          std::nullopt, {}, parent),
      _options(std::move(options)),
      _presenter(ChooseAssetOptions{_options.assetType, _options.assetStatus, _options.canChooseNull, _options.excludeIds}) {
    setObjectName(QStringLiteral("ChooseAssetSheet"));
    setMinimumSize(360, 460);
    if (!_options.multipleSelects.isEmpty()) _selected = _options.multipleSelects;
    // An empty saved mode makes showChooseMode true and brings up the question. With several
    // choices the mode is fixed to the list, so the question never appears.
    _mode = supportGrid() ? ChooseAssetPresenterImpl::savedMode() : std::optional<int>(ChooseAssetPresenterImpl::kModeList);
}

std::optional<BaseState::EventMap> ChooseAssetSheetWidget::initEventBus() {
    QPointer<ChooseAssetSheetWidget> self(this);
    EventMap events;
    // A submitted asset reloads the whole list. The handler checks the pointer because the event
    // can arrive after the sheet is gone.
    events.emplace_back(EventNames::assetSubmit, handler([self](const QVariant&) {
                            if (self) self->loadData();
                        }));
    return events;
}

// The mode question does not depend on the entries, so it is shown at once instead of waiting
// behind the loading state.
bool ChooseAssetSheetWidget::showsLoading() const { return !showChooseMode() && loading(); }

bool ChooseAssetSheetWidget::isSelected(const Asset& asset) const { return _selected.contains(asset); }

QCoro::Task<std::optional<ChooseAssetSheetWidget::Items>> ChooseAssetSheetWidget::loadFromDB() {
    co_return _presenter.loadFromDB();
}

QCoro::Task<bool> ChooseAssetSheetWidget::needRefresh(const std::optional<Items>& local) {
    // No local result is passed on as an empty list, so the presenter has one case to judge
    // instead of two.
    co_return _presenter.needRefresh(local.value_or(Items()));
}

QCoro::Task<std::optional<ChooseAssetSheetWidget::Items>> ChooseAssetSheetWidget::loadFromAPI() {
    co_return co_await _presenter.loadFromAPI();
}

// Entries are painted by the delegates of the views made in buildListWidget, so there is no widget
// for a single entry.
QWidget* ChooseAssetSheetWidget::buildItem(const ChooseAssetItem&, int) { return nullptr; }

QList<ActionItem> ChooseAssetSheetWidget::buildActions() {
    // The order of these tests is a priority: the mode question hides every action, then the
    // caller's own actions win, then "Confirm" stands alone. Otherwise "Add" is shown, with the
    // view switch before it when the grid is supported.
    if (showChooseMode()) return {};
    if (_options.actions) return *_options.actions;
    QPointer<ChooseAssetSheetWidget> self(this);
    if (_options.onMultipleConfirmed) {
        ActionItem confirm;
        confirm.text = S::current().common_confirm();
        confirm.highlight = true;
        confirm.onTap = [self] {
            if (!self) return;
            // Copies: the call may close the sheet.
            const auto confirmed = self->_options.onMultipleConfirmed;
            const QList<Asset> ticked = self->_selected;
            confirmed(ticked);
        };
        return {confirm};
    }
    QList<ActionItem> actions;
    if (supportGrid()) {
        ActionItem modeAction;
        // The icon and label name the mode now in use, not the one a tap leads to. The value is
        // captured when the actions are built, so a mode change needs refreshTitle.
        const bool grid = _mode == ChooseAssetPresenterImpl::kModeGrid;
        modeAction.semanticsLabel = grid ? S::current().choose_asset_mode_grid() : S::current().choose_asset_mode_list();
        modeAction.customView = [self, grid]() -> QWidget* {
            // A plain icon: the view switch is no call to action beside "Add".
            ZTAppBar::SimpleBarActionOptions icon;
            icon.iconAsset = grid ? QStringLiteral("assets/icons/ic_view_grid.svg")
                                  : QStringLiteral("assets/icons/ic_view_list.svg");
            icon.iconColor = base::theme().textMain;
            icon.tooltips = grid ? S::current().choose_asset_mode_grid() : S::current().choose_asset_mode_list();
            QToolButton* button = ZTAppBar::buildSimpleBarAction([self] {
                if (self) self->_switchShowMode();
            }, icon);
            button->setObjectName(QStringLiteral("ChooseAssetModeSwitch"));
            return button;
        };
        actions.append(modeAction);
    }
    ActionItem add;
    add.text = S::current().common_add();
    add.onTap = [self] {
        if (self) self->_chooseAssetAddType();
    };
    actions.append(add);
    return actions;
}

QWidget* ChooseAssetSheetWidget::buildListWidget() {
    _stack = new QStackedWidget(this);
    _model = new AssetRowModel(_stack);

    _chooser = new QWidget(_stack);
    _chooser->setObjectName(QStringLiteral("ChooseAssetModeChooser"));
    auto* chooserLayout = new QVBoxLayout(_chooser);
    chooserLayout->setContentsMargins(24, 24, 24, 24);
    chooserLayout->setSpacing(14);
    auto* question = new QLabel(S::current().choose_asset_mode_title(), _chooser);
    question->setAlignment(Qt::AlignCenter);
    chooserLayout->addWidget(question);
    QPointer<ChooseAssetSheetWidget> self(this);
    const struct {
        QString text;
        QString icon;
        QColor color;
        int mode;
    } choices[] = {{S::current().choose_asset_mode_grid(), QStringLiteral("assets/icons/ic_view_grid.svg"), QColor(0xFF12AA9C),
                    ChooseAssetPresenterImpl::kModeGrid},
                   {S::current().choose_asset_mode_list(), QStringLiteral("assets/icons/ic_view_list.svg"), QColor(0xFF3792FA),
                    ChooseAssetPresenterImpl::kModeList}};
    for (const auto& choice : choices) {
        auto* button = new QPushButton(base::assetPicture(choice.icon, QSize(22, 22), choice.color), choice.text, _chooser);
        button->setObjectName(choice.mode == ChooseAssetPresenterImpl::kModeGrid ? QStringLiteral("ChooseAssetModeGrid")
                                                                                  : QStringLiteral("ChooseAssetModeList"));
        button->setMinimumHeight(48);
        button->setIconSize(QSize(22, 22));
        // The mode is copied into the handler because `choices` is a local array that ends with
        // this function.
        connect(button, &QPushButton::clicked, this, [self, mode = choice.mode] {
            if (self) self->chooseMode(mode);
        });
        chooserLayout->addWidget(button);
    }
    chooserLayout->addStretch(1);
    base::followTheme(_chooser, [question] { base::styleLabel(question, 16, 600, base::theme().textMain); });

    _list = new QListView(_stack);
    _list->setObjectName(QStringLiteral("ChooseAssetList"));
    _list->setModel(_model);
    _list->setItemDelegate(new AssetRowDelegate(_list));
    _grid = new AssetGridWidget([this](int entry) { tapItem(entry); }, _stack);
    for (QListView* view : {_list}) {
        view->setFrameShape(QFrame::NoFrame);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setMouseTracking(true);
        view->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        view->viewport()->setAutoFillBackground(false);
        connect(view, &QListView::clicked, this, [this](const QModelIndex& index) { tapItem(index.row()); });
        // The keyboard takes the same path as a click, so both obey the rules in tapItem.
        installRowActivationKeys(view, [this](int row) { tapItem(row); });
        base::followTheme(view, [view] { view->viewport()->update(); });
    }
    _stack->addWidget(_chooser);
    _stack->addWidget(_list);
    _stack->addWidget(_grid);
    return _stack;
}

void ChooseAssetSheetWidget::updateListWidget() {
    // The model exists only after buildListWidget, so an earlier update has nothing to fill.
    if (!_model) return;
    QList<AssetRow> rows;
    rows.reserve(items().size());
    const bool multiple = this->multiple();
    for (const ChooseAssetItem& item : items()) {
        AssetRow row;
        if (item.isEmpty) {
            row.kind = AssetRow::Kind::Empty;
        } else if (item.isNone) {
            row.kind = AssetRow::Kind::None;
        } else {
            row.asset = item.asset;
            row.multiple = multiple;
            // Ticks are worked out from _selected on each update, so they survive a reload, and
            // assets preselected by the caller start ticked.
            row.checked = multiple && item.asset && isSelected(*item.asset);
        }
        rows.append(row);
    }
    // Read before setRows replaces the rows, so the keyboard position can be put back below.
    const int current = _list->currentIndex().row();
    _model->setRows(std::move(rows));
    _grid->setEntries(items());
    QListView* shown = _mode == ChooseAssetPresenterImpl::kModeGrid && supportGrid() ? static_cast<QListView*>(_grid) : _list;
    _stack->setCurrentWidget(showChooseMode() ? _chooser : static_cast<QWidget*>(shown));
    // The old row is clamped to the new list: row 4 becomes row 2 when three rows remain, and -1,
    // meaning no current row, becomes 0. An empty list is skipped because the upper bound would
    // fall below the lower one.
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(std::clamp(current, 0, _model->rowCount() - 1)));
    // Focus moves only when the sheet is visible and a view is on top, so the arrow keys work
    // there without taking focus from the question's buttons.
    if (isVisible() && !showChooseMode()) shown->setFocus();
}

void ChooseAssetSheetWidget::tapItem(int index) {
    if (index < 0 || index >= items().size()) return;
    // A copy, so the entry stays valid if a callback leads to items() being replaced.
    const ChooseAssetItem item = items().at(index);
    if (item.isEmpty) {
        _chooseAssetAddType();
        return;
    }
    if (multiple()) {
        // "No Account" carries no asset and cannot be one of several, so tapping it does nothing.
        if (!item.asset) return;
        // A tap toggles: with A selected, tapping B gives A and B, and tapping A then leaves B.
        // Only the tapped row is updated, and the callback gets the full set after the change.
        if (isSelected(*item.asset))
            _selected.removeAll(*item.asset);
        else
            _selected.append(*item.asset);
        if (_model) _model->setChecked(index, isSelected(*item.asset));
        if (const auto callback = _options.onMultipleSelected) callback(_selected);
        return;
    }
    // Copied first because the call may close the sheet and destroy _options while the function is
    // still running.
    const auto callback = _options.callback;
    if (callback) callback(item.asset);
}

void ChooseAssetSheetWidget::chooseMode(int mode) {
    // Saved so that later sheets start in this mode without asking. _mode must change before the
    // two refreshes, since buildActions and updateListWidget both read it.
    ChooseAssetPresenterImpl::saveMode(mode);
    _mode = mode;
    refreshTitle();
    rebuild();
}

void ChooseAssetSheetWidget::_switchShowMode() {
    _mode = ChooseAssetPresenterImpl::switchMode(_mode);
    refreshTitle();
    rebuild();
}

void ChooseAssetSheetWidget::_chooseAssetAddType() {
    // Nothing is inserted into the list here; a new asset appears through the reload on the
    // assetSubmit event. The pointer guards against this sheet being gone when a type is picked.
    ChooseAssetTypeSheetWidget::show(this, [self = QPointer<ChooseAssetSheetWidget>(this)](const AssetType& type,
                                                                                          const std::optional<Bank>& bank) {
        if (self) ChooseAssetTypeSheetWidget::openEditorFor(self, type, bank);
    });
}
