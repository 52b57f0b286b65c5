/*
 * Shows one type's categories as a painted, scrollable grid and turns taps, holds, arrow keys and
 * category events into calls on the presenter. The presenter holds the tree, the choice and the
 * open node; the grid holds only the rectangles worked out from them. Input goes to the presenter,
 * whose redraw callback makes the grid lay out its cells afresh, and painting and hit testing then
 * read those cells. A cell pointer or reference is therefore good only until the next layout. Page
 * and grid must use the same column count, since a click carries the row and column of the
 * category.
 */
#include "ui/bill/choose_category_page.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/category/category_item.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kCategoryLongPressMs = 500;
constexpr int kSubArrowHeight = 8;

// The column count comes from the size of the whole window, not of the widget asking, so the
// page's key handling and the grid's layout get the same shape although their own sizes differ.
QSizeF categoryWindowSize(const QWidget* widget) {
    const QWidget* window = widget->window();
    return window ? QSizeF(window->size()) : QSizeF(widget->size());
}

// The category options dialog: manage, statistics, add a subcategory, cancel.
QWidget* buildCategoryOptions(QWidget* context, const Category& category) {
    const S& s = S::current();
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("categoryOptions"));
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* title = new QLabel(s.common_option(), panel);
    base::styleLabel(title, 16, 700, base::theme().textMain);
    layout->addWidget(title);
    // Closes the dialog's route before running the action, so a page opened by the action does not
    // come up over the dialog. Cancel passes an empty function, hence the test before the call.
    const auto add = [&](const QString& text, std::function<void()> action) {
        auto* button = new QPushButton(text, panel);
        button->setFlat(true);
        QObject::connect(button, &QPushButton::clicked, panel, [panel, action = std::move(action)] {
            OverlayRoute::closeRouteOf(panel);
            if (action) action();
        });
        layout->addWidget(button);
    };
    // The actions run on a later click, when the grid may be gone; the guarded pointer turns them
    // into no-ops then. The category is captured by value for the same reason.
    QPointer<QWidget> ctx = context;
    add(s.category_option_manage(), [ctx, category] {
        if (ctx) app_pages::openCategoryManage(ctx, BookManager::instance().getCurrentBookId(), 0);
    });
    add(s.category_option_stat(), [ctx, category] {
        if (ctx) app_pages::openSingleStat(ctx, category);
    });
    // A missing parent id counts as -1, so both "no parent" and ids of 0 or less mean top level.
    // Subcategories do not get this entry, which keeps the tree two levels deep from here.
    if (category.parentId.value_or(-1) <= 0) {
        // The subcategory takes its parent's own type.
        add(s.category_option_add_sub(), [ctx, category] {
            if (ctx) app_pages::openCategorySubmit(ctx, category, category.type);
        });
    }
    add(s.common_cancel(), {});
    panel->setMinimumWidth(260);
    return panel;
}

}  // namespace

ChooseCategoryPage::ChooseCategoryPage(ChooseCategoryNotifier& choice, ChooseCategoryPresenterImpl::Inputs inputs,
                                       std::shared_ptr<ICategoryRefresher> refresher, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    auto redraw = inputs.redraw;
    // Wraps the caller's redraw: the cells are rebuilt first, so whatever the caller does next
    // already sees the new layout.
    inputs.redraw = [this, redraw] {
        if (_grid) _grid->relayout();
        if (redraw) redraw();
    };
    // The wrapped redraw tests this pointer, so it must be null before the presenter exists; the
    // grid can only be built afterwards because it keeps a reference to the presenter.
    _grid = nullptr;
    _presenter = std::make_unique<ChooseCategoryPresenterImpl>(choice, std::move(inputs), std::move(refresher));
    _grid = new ChooseCategoryGridView(*_presenter, this);
    setWidget(_grid);
    initState();
    // Comes last so that a redraw caused by loading finds the grid in place.
    _presenter->_initCategoryList();
}

// The grid is a child widget, deleted by the base class after _presenter has been destroyed, so
// nothing in the grid's teardown may use the presenter.
ChooseCategoryPage::~ChooseCategoryPage() { dispose(); }

std::optional<BaseState::EventMap> ChooseCategoryPage::initEventBus() {
    // Update and reorder events carry the category type itself; a delete event carries a list with
    // the type in second place, and a shorter list is ignored.
    const auto byType = [this](const QVariant& argument) { _presenter->onCategoryEvent(argument.toInt()); };
    return EventMap{
        {EventNames::categoryUpdate, handler(byType)},
        {EventNames::categoryReorder, handler(byType)},
        {EventNames::categoryDelete, handler([this](const QVariant& argument) {
             const QVariantList list = argument.toList();
             if (list.size() > 1) _presenter->onCategoryEvent(list.at(1).toInt());
         })},
    };
}

bool ChooseCategoryPage::onArrowKey(int key) {
    const QList<Category>& tree = _presenter->tree();
    if (tree.isEmpty()) return false;
    const CategoryGridShape shape = ChooseCategoryPresenterImpl::gridShape(categoryWindowSize(this));
    const std::optional<Category> chosen = _presenter->choice();
    const std::optional<qint64> parentId = _presenter->chosenParentId();
    // Stays 0 when no top-level category matches the chosen parent, so the walk then starts from
    // the first one.
    int index = 0;
    for (int i = 0; i < tree.size(); ++i)
        if (tree[i].id == parentId) index = i;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // The clamp stops the walk at both ends without wrapping. At an end the key is used up
        // without a click, except when nothing is chosen: Left at index 0 then picks the first
        // category.
        const int next = std::clamp(index + (key == Qt::Key_Right ? 1 : -1), 0, int(tree.size()) - 1);
        if (next == index && chosen) return true;
        // Row and column follow from the index: with 5 columns, index 7 is row 1, column 2.
        _presenter->_onClickParent(tree[next], next / shape.columns, next % shape.columns);
        return true;
    }
    if (key != Qt::Key_Down && key != Qt::Key_Up) return false;
    const Category& parent = tree[index];
    const QList<Category> subs = parent.subList.value_or(QList<Category>());
    // The key still counts as handled, so the caller does not use it for something else.
    if (subs.isEmpty()) return true;
    // -1 means the choice is not one of these subcategories. Down then goes to index 0; with 3
    // subcategories and the last chosen, min(3, 2) stays at 2.
    int subIndex = -1;
    for (int i = 0; i < subs.size(); ++i)
        if (chosen && subs[i].id == chosen->id) subIndex = i;
    const OpenedCategoryNode* node = _presenter->node();
    // Clicks the parent first unless its node is already the open one, so that a subcategory is
    // picked under its own parent.
    if (!node || !node->category || node->category->id != parent.id)
        _presenter->_onClickParent(parent, index / shape.columns, index % shape.columns);
    if (key == Qt::Key_Down) {
        _presenter->_onClickSub(subs[std::min(subIndex + 1, int(subs.size()) - 1)]);
    } else if (subIndex <= 0) {
        // Up from the first subcategory goes back to the parent itself.
        _presenter->_onClickParent(parent, index / shape.columns, index % shape.columns);
        // The node is read again because the first click may have changed it; the second click is
        // sent only while a category is still open.
        if (_presenter->node() && _presenter->node()->category)
            _presenter->_onClickParent(parent, index / shape.columns, index % shape.columns);
    } else {
        _presenter->_onClickSub(subs[subIndex - 1]);
    }
    return true;
}

ChooseCategoryGridView::ChooseCategoryGridView(ChooseCategoryPresenterImpl& presenter, QWidget* parent)
    : QWidget(parent), _presenter(presenter) {
    // A repaint is enough, as the layout uses no theme values and the colours are read while
    // painting.
    base::followTheme(this, [this] { update(); });
}

void ChooseCategoryGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Rebuilds all cells from the presenter's tree and open node, with y running down the page. At
// width 400 and 5 columns a cell is 80 wide; a ratio of 2 would give height 40, which is raised to
// 56. Twelve categories take (12 + 4) / 5 = 3 rows.
void ChooseCategoryGridView::relayout() {
    _cells.clear();
    _subBox = QRect();
    const CategoryGridShape shape = ChooseCategoryPresenterImpl::gridShape(categoryWindowSize(this));
    const int columns = std::max(1, shape.columns);
    const int cellWidth = std::max(1, width() / columns);
    const int cellHeight = std::max(56, int(cellWidth / shape.cellRatio));
    const QList<Category>& tree = _presenter.tree();
    const OpenedCategoryNode* node = _presenter.node();
    int y = 4;
    const int rows = (int(tree.size()) + columns - 1) / columns;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            if (index >= tree.size()) break;
            _cells.append({QRect(column * cellWidth, y, cellWidth, cellHeight), tree[index], false, row, column});
        }
        y += cellHeight;
        // The box pushes the later rows down. With cells 64 high, row 0 ends at 68, the arrow
        // takes 8, and 7 subcategories in 5 columns make a box of 2 * 64 + 8 = 136 from 76 to 212;
        // row 1 starts at 216.
        if (node && node->category && node->row == row && node->category->getSubListCount() > 0) {
            const QList<Category>& subs = *node->category->subList;
            _subArrow = QPoint(node->column * cellWidth + cellWidth / 2, y);
            y += kSubArrowHeight;
            const int subRows = (int(subs.size()) + columns - 1) / columns;
            _subBox = QRect(4, y, width() - 8, subRows * cellHeight + 8);
            for (int i = 0; i < subs.size(); ++i)
                _cells.append({QRect(4 + (i % columns) * ((width() - 8) / columns), y + 4 + (i / columns) * cellHeight,
                                     (width() - 8) / columns, cellHeight),
                               subs[i], true, i / columns, i % columns});
            y += _subBox.height() + 4;
        }
    }
    _contentHeight = y + 4;
    // The scroll area resizes its widget to the viewport, so this minimum is what makes tall
    // content scroll.
    setMinimumHeight(_contentHeight);
    updateGeometry();
    update();
}

// Null for points between cells, such as the arrow strip.
const CategoryGridCell* ChooseCategoryGridView::cellAt(const QPoint& pos) const {
    for (const CategoryGridCell& cell : _cells)
        if (cell.rect.contains(pos)) return &cell;
    return nullptr;
}

bool ChooseCategoryGridView::tapCategory(qint64 id) {
    for (const CategoryGridCell& cell : _cells) {
        if (cell.category.id == id) {
            // Returns straight after the tap, because the tap may rebuild the list this loop runs
            // over.
            tap(cell);
            return true;
        }
    }
    return false;
}

void ChooseCategoryGridView::tap(const CategoryGridCell& cell) {
    const CategoryGridCell copy = cell;  // the taps relayout the cells
    if (copy.isSub) _presenter._onClickSub(copy.category);
    else _presenter._onClickParent(copy.category, copy.row, copy.column);
}

void ChooseCategoryGridView::mousePressEvent(QMouseEvent* event) {
    _longPressed = false;
    // Press, release and context menu each raise the id, so the timer acts only if its press is
    // still the latest event: press 5, release 6, and the timer holding 5 does nothing.
    const quint64 id = ++_pressId;
    const QPoint pos = event->position().toPoint();
    QTimer::singleShot(kCategoryLongPressMs, this, [this, id, pos] {
        if (id != _pressId) return;
        if (const CategoryGridCell* cell = cellAt(pos)) {
            // Set before the dialog opens, so the release that ends the hold is not taken as a
            // tap.
            _longPressed = true;
            showOptions(*cell);
        }
    });
}

void ChooseCategoryGridView::mouseReleaseEvent(QMouseEvent* event) {
    ++_pressId;
    if (_longPressed || event->button() != Qt::LeftButton) return;
    if (const CategoryGridCell* cell = cellAt(event->position().toPoint())) tap(*cell);
}

void ChooseCategoryGridView::contextMenuEvent(QContextMenuEvent* event) {
    // Cancels a pending hold, which would otherwise open a second dialog.
    ++_pressId;
    if (const CategoryGridCell* cell = cellAt(event->pos())) showOptions(*cell);
}

void ChooseCategoryGridView::showOptions(const CategoryGridCell& cell) {
    QWidget* panel = buildCategoryOptions(this, cell.category);
    // The selector names the panel, so the background and radius do not spread to its label and
    // buttons.
    panel->setStyleSheet(QStringLiteral("#categoryOptions{background:%1;border-radius:12px;}")
                             .arg(base::theme().dialogBackground.name()));
    showPanelRoute(this, panel, true);
}

void ChooseCategoryGridView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const std::optional<Category> chosen = _presenter.choice();
    const QColor accent = base::getBillColor(_presenter.type(), theme.isDark, theme.textMain);
    // The layout resets the box when no subcategories are open, and an invalid box skips the tint.
    // The tint goes down before the cells so that they are drawn over it.
    if (_subBox.isValid()) {
        QPainterPath arrow;
        arrow.moveTo(_subArrow.x() - kSubArrowHeight, _subArrow.y() + kSubArrowHeight);
        arrow.lineTo(_subArrow.x(), _subArrow.y());
        arrow.lineTo(_subArrow.x() + kSubArrowHeight, _subArrow.y() + kSubArrowHeight);
        const QColor tint = base::withOpacity(accent, 0.08);
        p.fillPath(arrow, tint);
        QPainterPath box;
        box.addRoundedRect(QRectF(_subBox), 8, 8);
        p.fillPath(box, tint);
    }
    QPointer<ChooseCategoryGridView> self(this);
    const auto repaint = [self] {
        if (self) self->update();
    };
    for (const CategoryGridCell& cell : _cells) {
        const bool selected = chosen && chosen->id == cell.category.id;
        // The open category shows its chosen subcategory: "Food-Lunch", and
        // its picture when it has one.
        const bool showsSub = !cell.isSub && chosen && chosen->parentId.value_or(-1) > 0 &&
                              chosen->parentId == cell.category.id;
        category_item::buildCategoryItemForSelect(p, cell.rect, cell.category, selected || showsSub, accent,
                                                  showsSub ? &*chosen : nullptr, true, repaint);
    }
    if (_cells.isEmpty()) {
        p.setPen(theme.hintColor);
        // An empty grid shows an ellipsis until the presenter reports the list as loaded, and the
        // "no data" text after that.
        p.drawText(rect(), Qt::AlignCenter, _presenter.loaded() ? S::current().common_no_data() : QStringLiteral("…"));
    }
}
