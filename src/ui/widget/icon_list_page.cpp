/*
 * Shows a catalog of icons as a column of group headings beside a grid, or as the grid alone for
 * search results. The presenter's local rows are shown first and a refresh follows when they are
 * missing or expired; both reach _onGetData(), which sorts them into _groups or _searchResults,
 * and _rebuild() then fills the two models. shownIcons() decides what the grid holds, and clicks
 * and selection marks look rows up through it, so they agree with the model. The delegates read
 * the selected group, the icon size and the selection test through pointers into the page, so a
 * change of these needs a repaint, not a new delegate.
 */
#include "ui/widget/icon_list_page.h"

#include <algorithm>

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTimer>

#include "core/kv/expire_records.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "responsive/responsive.h"
#include "ui/category/category_item.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/base/language_applier.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/crash/catcher.h"

namespace {

// A heading of the group column: the selected one in the accent colour,
// bold, on the accent at 15 % with corners of 8.
class IconHeadingDelegate : public QStyledItemDelegate {
public:
    // The pointer refers to the page's _selectedGroup and is read at each paint; it has to outlive
    // the delegate.
    IconHeadingDelegate(const int* selected, QObject* parent) : QStyledItemDelegate(parent), _selected(selected) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = base::theme();
        const bool selected = index.row() == *_selected;
        // The 4 pixels left free above and below are the 8 that sizeHint() adds to the row height.
        const QRectF box = QRectF(option.rect).adjusted(0, 4, 0, -4);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(base::withOpacity(theme.colorScheme.secondary, 0.15));
            painter->drawRoundedRect(box, 8, 8);
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(theme.colorScheme.secondary, 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
        }
        // The 6 pixels on either side match the 12 that sizeHint() takes off the width; if the two
        // differed, text would wrap differently from how it was measured.
        const QRect textBox = box.adjusted(6, 0, -6, 0).toRect();
        const QString text = index.data().toString();
        const QFont font = fittedFont(option.font, text, textBox.width(), selected);
        painter->setFont(font);
        painter->setPen(selected ? theme.colorScheme.secondary : theme.textMain);
        painter->drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, shownText(font, text, textBox.width()));
        painter->restore();
    }
    // Measures in bold whether or not the row is selected, so selecting a heading doesn't change
    // its height. A text 18 high gives 18 + 16 + 8 = 42. Without a known width 80 is assumed, and
    // below 40 it doesn't go.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int width = std::max(40, option.rect.width() > 0 ? option.rect.width() : 80);
        const QString text = index.data().toString();
        const QFont font = fittedFont(option.font, text, width - 12, true);
        const QRect box = QFontMetrics(font).boundingRect(QRect(0, 0, width - 12, 1000), Qt::TextWordWrap,
                                                          shownText(font, text, width - 12));
        return QSize(width, box.height() + 16 + 8);
    }

private:
    // A narrow column (a phone-wide window) shrinks the heading from 14 down
    // to 11 pixels until its longest word fits; a word still too long is
    // elided rather than cut at both ends.
    static QFont fittedFont(const QFont& base, const QString& text, int width, bool bold) {
        // The loop leaves the last size it tried in the font: if the longest word fits at 12, it
        // stops there, and if none fits the font stays at 11 and shownText() elides. An empty
        // heading fits at once and keeps 14.
        QFont font = base;
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int px = 14; px >= 11; --px) {
            font.setPixelSize(px);
            const QFontMetrics metrics(font);
            const bool fits = std::all_of(words.begin(), words.end(),
                                          [&](const QString& w) { return metrics.horizontalAdvance(w) <= width; });
            if (fits) break;
        }
        return font;
    }
    // Word wrap breaks at spaces only, so eliding word by word is enough to keep each line inside
    // the width. Runs of spaces shrink to one.
    static QString shownText(const QFont& font, const QString& text, int width) {
        const QFontMetrics metrics(font);
        QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& w : words)
            if (metrics.horizontalAdvance(w) > width) w = metrics.elidedText(w, Qt::ElideRight, width);
        return words.join(QLatin1Char(' '));
    }

    const int* _selected;
};

// A grid cell: the round icon (its picture, its emoji, or the first
// character of the name) above the name.
class IconCellDelegate : public QStyledItemDelegate {
public:
    // The three pointers are borrowed from the page and its grid, and are read when painting; an
    // empty selection function counts as nothing selected.
    IconCellDelegate(const int* iconSize, const QListView* grid, const std::function<bool(int row)>* selected,
                     QObject* parent)
        : QStyledItemDelegate(parent), _iconSize(iconSize), _grid(grid), _selected(selected) {}

    // Exactly a grid cell, so the view never wraps early.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return _grid->gridSize(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = base::theme();
        const QString icon = index.data(CategoryIconListModel::IconRole).toString();
        const QString name = index.data(Qt::DisplayRole).toString();
        const int size = *_iconSize;
        const bool selected = *_selected && (*_selected)(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(base::withOpacity(theme.colorScheme.onSurface, 0.06));
            painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 8, 8);
        }
        const QFont nameFont = [&] {
            QFont f = option.font;
            f.setPixelSize(12);
            return f;
        }();
        const int nameHeight = QFontMetrics(nameFont).height();
        // Centres icon, gap and name as one block: a cell 100 high with an icon of 34 and a name
        // of 15 starts (100 - 34 - 6 - 15) / 2 = 22 below the top. In a cell too low for them the
        // block starts at the top edge.
        const int top = option.rect.top() + std::max(0, (option.rect.height() - size - 6 - nameHeight) / 2);
        const QRectF circle(option.rect.center().x() - size / 2.0, top, size, size);
        // The picture of the icon value; an emoji is shown as itself, a
        // value without a picture by the name's first character.
        if (!AppIcons::isTextIcon(icon)) {
            // The callback may run after this paint, even after the grid is gone; the guarded
            // pointer then turns it into a no-op.
            QPointer<QWidget> viewport(_grid->viewport());
            category_item::paintCategoryIcon(*painter, circle, name, icon, selected, std::nullopt, true, [viewport] {
                if (viewport) viewport->update();
            });
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(category_item::getCategoryIconBgColor(selected));
            painter->drawEllipse(circle);
            QFont glyph = option.font;
            glyph.setPixelSize(int(size * 0.6));
            painter->setFont(glyph);
            painter->setPen(theme.textMain);
            painter->drawText(circle, Qt::AlignCenter, icon);
        }
        painter->setFont(nameFont);
        painter->setPen(selected ? theme.colorScheme.secondary : theme.textMain);
        const QRect nameRect(option.rect.left() + 2, int(circle.bottom()) + 6, option.rect.width() - 4, nameHeight);
        painter->drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                          QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, nameRect.width()));
        painter->restore();
    }

private:
    const int* _iconSize;
    const QListView* _grid;
    const std::function<bool(int row)>* _selected;
};

// Qt's own selection is off because the delegates draw the selected state from the page's data.
// Mouse tracking lets the hover highlight of the cells follow the pointer without a pressed
// button.
QListView* iconListView(QWidget* parent) {
    auto* view = new QListView(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    view->viewport()->setAutoFillBackground(false);
    view->setMouseTracking(true);
    view->setCursor(Qt::PointingHandCursor);
    return view;
}

}  // namespace

// The reset invalidates the indexes the view holds, so the current item is lost; the keyboard
// focus mark goes with it.
void CategoryIconListModel::setIcons(QList<CategoryIcon> icons) {
    beginResetModel();
    _icons = std::move(icons);
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int CategoryIconListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_icons.size()); }

// A missing name or icon comes out as an empty string, so the delegates need no check for absent
// values.
QVariant CategoryIconListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _icons.size()) return {};
    const CategoryIcon& icon = _icons.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return icon.name.value_or(QString());
    if (role == IconRole) return icon.icon.value_or(QString());
    return {};
}

// The small phone is tested first and so wins over the later cases. The shape is columns, width
// divided by height of a cell, and icon size: a tablet in landscape gets 5 columns with cells half
// as wide again as they are high.
IconListPage::GridShape IconListPage::gridFor(const QSizeF& window) {
    if (Responsive::isSmallPhone(window)) return {3, 1.3, 34};
    if (Responsive::isTablet(window)) return {5, Responsive::isLandscape(window) ? 1.5 : 1.0, 42};
    return {4, 1.2, 34};
}

IconListPage::IconListPage(std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent), _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("IconListPage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _headingModel = new QStringListModel(this);
    _headings = iconListView(this);
    _headings->setObjectName(QStringLiteral("IconListHeadings"));
    _headings->setModel(_headingModel);
    _headings->setItemDelegate(new IconHeadingDelegate(&_selectedGroup, _headings));
    _headings->setContentsMargins(8, 12, 8, 12);
    _headings->setSpacing(4);
    // The narrow heading column keeps its width for the names; it still
    // scrolls by wheel and keys.
    _headings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(_headings, &QListView::clicked, this, [this](const QModelIndex& index) { selectGroup(index.row()); });
    installRowActivationKeys(_headings, [this](int r) { selectGroup(r); });
    _line = new QWidget(this);
    _line->setFixedWidth(1);
    _line->setAutoFillBackground(true);
    _gridModel = new CategoryIconListModel(this);
    // Made without a parent, since it goes into the layout inside the refresh indicator created
    // below.
    _grid = iconListView(nullptr);
    _grid->setObjectName(QStringLiteral("IconListGrid"));
    _grid->setModel(_gridModel);
    // Looks the row up at paint time, so it follows the current group or search. The range check
    // covers a row that no longer matches the list, and without a test set nothing is marked.
    _cellSelected = [this](int row) {
        const QList<CategoryIcon>& icons = shownIcons();
        return _isSelected && row >= 0 && row < icons.size() && _isSelected(icons.at(row));
    };
    _grid->setItemDelegate(new IconCellDelegate(&_shape.iconSize, _grid, &_cellSelected, _grid));
    _grid->setViewMode(QListView::IconMode);
    _grid->setFlow(QListView::LeftToRight);
    _grid->setWrapping(true);
    _grid->setMovement(QListView::Static);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setUniformItemSizes(true);
    _grid->setSpacing(0);
    connect(_grid, &QListView::clicked, this, [this](const QModelIndex& index) { clickItem(index.row()); });
    installRowActivationKeys(_grid, [this](int r) { clickItem(r); });
    // The viewport can change width while the page keeps its own, so resizeEvent() alone would
    // miss it.
    _grid->viewport()->installEventFilter(this);
    QPointer<IconListPage> guard(this);
    _refresh = new ZTRefreshIndicator(_grid, [guard]() -> QCoro::Task<> {
        if (guard) co_await guard->refreshData();
    }, true, this);
    // The stretches split what the 1 pixel line leaves as one to four: a page 401 wide aims at 80
    // for the headings and 320 for the grid.
    row->addWidget(_headings, 1);
    row->addWidget(_line);
    row->addWidget(_refresh, 4);
    base::followTheme(this, [this] {
        QPalette palette = _line->palette();
        palette.setColor(QPalette::Window, base::theme().dividerColor);
        _line->setPalette(palette);
    });
    // The catalog is kept in the language it was fetched in: a loaded page
    // reads it again as an opening does, which asks the server for the new
    // language's catalog; a search runs again on what is there.
    followLanguage(this, [this] {
        // Before the first show there is nothing to reload; the opening load will run in the
        // language set by then.
        if (!_started) return;
        if (!_keyword.isEmpty()) search(_keyword);
        else _initData();
    });
    // With no data yet this hides the headings and the line and gives the grid its first cell
    // size.
    _rebuild();
}

void IconListPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Laid out at each show, because the shape depends on the window, which may have changed while
    // the page was hidden.
    _layoutGrid();
    if (_started) return;
    // Set before the check for a deferred start, so later shows never load; a deferred page waits
    // for loadNow().
    _started = true;
    // The first load runs once the first frame is up.
    if (_deferredStart) return;
    QTimer::singleShot(0, this, [this] { _initData(); });
}

void IconListPage::loadNow() {
    _started = true;
    _initData();
}

// A repaint is enough, as the cells ask the function while painting and the model holds no
// selection.
void IconListPage::setSelectedIcons(std::function<bool(const CategoryIcon&)> isSelected) {
    _isSelected = std::move(isSelected);
    _grid->viewport()->update();
}

bool IconListPage::eventFilter(QObject* watched, QEvent* event) {
    // The cells follow the grid's width (which a scroll bar narrows).
    if (watched == _grid->viewport() && event->type() == QEvent::Resize) _layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void IconListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutGrid();
}

void IconListPage::_layoutGrid() {
    _shape = _shapeFor ? _shapeFor(Responsive::windowSize(this)) : gridFor(Responsive::windowSize(this));
    // The view lays a wrapping grid out in its largest viewport less room
    // for a vertical scroll bar, shown or not.
    const int bar = _grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        ? 0
                        : _grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _grid->verticalScrollBar());
    // At least one pixel per column, so a cell is never 0 wide. A viewport of 341 with a bar of 14
    // leaves 326; 4 columns give cells of 81, and a ratio of 1.2 makes them int(67.5) = 67 high.
    const int width = std::max(_shape.columns, _grid->maximumViewportSize().width() - bar - 1);
    const int cell = width / _shape.columns;
    const QSize size(cell, int(cell / _shape.aspectRatio));
    // Stops the circle of a new layout resizing the viewport, whose event filter leads back here.
    if (_grid->gridSize() == size) return;
    _grid->setGridSize(size);
    _grid->doItemsLayout();
}

// Shows the local rows at once, even an empty list, so the page doesn't wait for the network. The
// refresh is started without being awaited and replaces them when it arrives.
void IconListPage::_initData() {
    const QList<CategoryIcon> local = _presenter.getAll();
    _onGetData(local, std::nullopt);
    if (local.isEmpty() || functions::isExpiredInLanguage(kRefreshKey, kRefreshLifetimeMs)) Catcher::guard(refreshData());
}

QCoro::Task<> IconListPage::refreshData() {
    // The page can be destroyed while the call is under way; no member may be touched after
    // co_await until the guard has been checked.
    QPointer<IconListPage> guard(this);
    const std::optional<QList<CategoryIcon>> fresh = co_await _presenter.refresh();
    if (!guard) co_return;
    // A failed call keeps what is shown, and the next opening asks again.
    if (!fresh) {
        Q_EMIT refreshRefused();
        co_return;
    }
    _onGetData(*fresh, std::nullopt);
    functions::recordExpireInLanguage(kRefreshKey);
}

// Both lists are emptied and at most one is filled again; shownIcons() relies on that, taking the
// search results whenever there are no groups. Search results stay flat and don't emit
// groupsChanged.
void IconListPage::_onGetData(const QList<CategoryIcon>& list, const std::optional<QString>& keyword) {
    _groups.clear();
    _searchResults.clear();
    if (keyword && !keyword->isEmpty()) {
        _searchResults = list;
        qDebug() << "IconListPage: search found" << list.size();
        _rebuild();
        return;
    }
    // The rows come as one flat list in which a group row opens a group for the icons after it: A,
    // a1, a2, B, b1 become A with a1 and a2, and B with b1. Icons ahead of the first group row are
    // dropped.
    std::optional<CategoryIconGroup> open;
    for (const CategoryIcon& row : list) {
        if (row.isGroup()) {
            if (open) _groups.append(*open);
            open = CategoryIconGroup{row, {}};
        } else if (open) {
            open->icons.append(row);
        }
    }
    // No further group row closes the last group, so it is added here.
    if (open) _groups.append(*open);
    _rebuild();
    Q_EMIT groupsChanged();
}

// The keyword is kept so that a language switch can repeat the search. An empty one brings the
// groups back, since _onGetData() treats it as no search.
void IconListPage::search(const QString& keyword) {
    _keyword = keyword;
    _onGetData(_presenter.getAll(keyword), keyword);
}

// During a search there are no groups, so the range check turns each call into a no-op and the
// former selection survives.
void IconListPage::selectGroup(int position) {
    if (position < 0 || position >= _groups.size()) return;
    _selectedGroup = position;
    _rebuild();
}

// Returns a reference into the page's own lists, good only until the next _onGetData(). With
// _selectedGroup at 5 and 3 groups left, index 2 is used.
const QList<CategoryIcon>& IconListPage::shownIcons() const {
    if (_groups.isEmpty()) return _searchResults;
    // A reload with fewer groups shows the last one.
    return _groups.at(std::min(_selectedGroup, int(_groups.size()) - 1)).icons;
}

void IconListPage::_rebuild() {
    QStringList headings;
    for (const CategoryIconGroup& group : _groups) headings.append(group.group.groupName.value_or(QString()));
    // Equal headings are left alone, because setting them resets the model and with it the
    // column's current item. A mere change of selection therefore needs the repaint below.
    if (_headingModel->stringList() != headings) _headingModel->setStringList(headings);
    const bool grouped = !_groups.isEmpty();
    _headings->setVisible(grouped);
    _line->setVisible(grouped);
    _headings->viewport()->update();
    _gridModel->setIcons(shownIcons());
    _layoutGrid();
}

void IconListPage::clickItem(int row) {
    const QList<CategoryIcon>& icons = shownIcons();
    if (row < 0 || row >= icons.size()) return;
    _onClickItem(icons.at(row));
}

void IconListPage::_onClickItem(const CategoryIcon& icon) {
    // A tap handler replaces the usual choice entirely: _lastChosen and onChosen are skipped, so
    // repeated taps on one icon all arrive. The repaint shows a selection the handler may have
    // changed.
    if (_onTapped) {
        _onTapped(icon);
        _grid->viewport()->update();
        return;
    }
    // Only an immediate repeat is swallowed: A, A, B, A reports A, B, A. All three fields are
    // compared, so the same picture under another name or group counts as a new choice.
    if (_lastChosen && _lastChosen->icon == icon.icon && _lastChosen->name == icon.name &&
        _lastChosen->groupName == icon.groupName)
        return;
    _lastChosen = icon;
    if (_onChosen) _onChosen(icon.icon.value_or(QString()));
}
