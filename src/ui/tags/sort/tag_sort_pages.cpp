/*
 * Shows tags or tag groups in a list whose rows can be reordered. The page base has its presenter
 * load the rows, copies them into a list model and lets a delegate paint them as cards with a drag
 * handle. Moves change the model's own copy of the rows through moveRows(). The two concrete pages
 * differ only in the presenter, the title and the object name they pass, and each open() supplies
 * a factory for a dialog or a page.
 */
#include "ui/tags/sort/tag_sort_pages.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kTagSortRowHeight = 52;

}  // namespace

// --- model -------------------------------------------------------------------

void TagSortListModel::setRows(const QList<TagSortPresenterImpl::Row>& rows) {
    // A reset makes attached views drop their current row and selection, so it suits loading a
    // list, not a single move.
    beginResetModel();
    _rows = rows;
    endResetModel();
}

const TagSortPresenterImpl::Row* TagSortListModel::rowAt(int row) const {
    // The pointer leads into _rows and is good only until the rows are next replaced or moved;
    // null stands for an index out of range.
    return row >= 0 && row < _rows.size() ? &_rows.at(row) : nullptr;
}

QVariant TagSortListModel::data(const QModelIndex& index, int role) const {
    const TagSortPresenterImpl::Row* row = rowAt(index.row());
    if (!row) return {};
    // Only the name is given out through roles; the delegate gets the colour from rowAt().
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return row->name;
    return {};
}

bool TagSortListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                const QModelIndex& destinationParent, int destinationChild) {
    // Only single moves within the flat list are supported; a longer range or a valid parent is
    // refused.
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= _rows.size() || destinationChild < 0 || destinationChild > _rows.size()) return false;
    // Dropping a row just before or just after itself changes nothing, and beginMoveRows() would
    // refuse it as well.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild)) return false;
    // destinationChild counts positions before the move, while QList::move() wants the final
    // index. In A B C D, moving row 1 to 3 lands B at index 2, giving A C B D; moving row 2 to 0
    // needs no correction and gives C A B D.
    _rows.move(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
    endMoveRows();
    return true;
}

// --- row ---------------------------------------------------------------------

QSize TagSortRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The view may ask before it has a width; 320 stands in until then.
    return {option.rect.width() > 0 ? option.rect.width() : 320, kTagSortRowHeight};
}

void TagSortRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The delegate needs whole rows, not just roles, so it works only directly on a
    // TagSortListModel; behind a proxy model it would paint nothing.
    const auto* model = qobject_cast<const TagSortListModel*>(index.model());
    const TagSortPresenterImpl::Row* item = model ? model->rowAt(index.row()) : nullptr;
    if (!item) return;
    const ThemeData& theme = base::theme();
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    const bool dragged = ReorderableListView::draggedRowOf(option.widget) == index.row();
    QRectF row(option.rect);
    // The view uses the same painter for its other rows, so font, pen and render hint are restored
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sort_page::paintRowCard(*painter, row, first, last, dragged, (option.state & QStyle::State_HasFocus) != 0);
    // The handle sits 16 pixels from the right edge, centred vertically. In a row 400 wide and 52
    // high starting at 0, it is at x 360 and y 14; the content then ends at 348, and the text,
    // inset by 16, gets 332 pixels before it is shortened.
    const QRect handle(int(row.right()) - 16 - 24, int(row.top()) + (int(row.height()) - 24) / 2, 24, 24);
    painter->drawPixmap(handle, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                   theme.hintColor));
    const QRectF content(row.left(), row.top(), std::max(0.0, handle.left() - 12 - row.left()), row.height());
    QFont font(option.font);
    font.setPixelSize(theme.bodyLarge.size);
    font.setBold(true);
    painter->setFont(font);
    const std::optional<QColor> color = base::hexToColor(item->color);
    // A colour that can't be parsed falls back to the normal text colour, so the name stays
    // readable.
    painter->setPen(color.value_or(theme.textMain));
    const QRect text = content.adjusted(16, 0, 0, 0).toRect();
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font).elidedText(item->name, Qt::ElideRight, text.width()));
    // The last row has nothing below to be divided from, and a dragged card is drawn without a
    // line.
    if (!last && !dragged) sort_page::paintRowDivider(*painter, row, row.left() + 16);
    painter->restore();
}

// --- page --------------------------------------------------------------------

TagSortPageBase::TagSortPageBase(std::unique_ptr<TagSortPresenterImpl> presenter, QString title, bool showClose,
                                 QWidget* parent)
    : SortPageBase({QStringLiteral("TagSortList"), QStringLiteral("TagSort"), showClose, false}, parent),
      _presenter(std::move(presenter)), _title(std::move(title)) {
    _model = new TagSortListModel(list());
    // The rows must be loaded before they are copied: the model takes a snapshot and doesn't
    // follow the presenter afterwards.
    _presenter->_loadList();
    _model->setRows(_presenter->rows());
    list()->setModel(_model);
    list()->setItemDelegate(new TagSortRowDelegate(list()));
    // Gives the keyboard a starting row. It has to follow setModel(), which replaces the selection
    // model and with it the current index.
    if (_model->rowCount() > 0) list()->setCurrentIndex(_model->index(0, 0));
    ready();
}

TagSortPageBase::~TagSortPageBase() = default;

TagGroupSortPage::TagGroupSortPage(bool showClose, QWidget* parent)
    : TagSortPageBase(TagSortPresenterImpl::forGroups(), S::current().tag_group_sort_title(), showClose, parent) {
    setObjectName(QStringLiteral("TagGroupSortPage"));
}

void TagGroupSortPage::open(QWidget* context) {
    openDialogOrPage(context, QSize(440, 520), [](bool showClose) { return new TagGroupSortPage(showClose); });
}

TagSortPage::TagSortPage(const std::optional<QString>& groupId, bool showClose, QWidget* parent)
    : TagSortPageBase(TagSortPresenterImpl::forTags(groupId), S::current().tag_sort_title(), showClose, parent) {
    setObjectName(QStringLiteral("TagSortPage"));
}

void TagSortPage::open(QWidget* context, const std::optional<QString>& groupId) {
    // The group id is captured by value, so the factory doesn't depend on the caller's argument
    // staying alive.
    openDialogOrPage(context, QSize(440, 520), [groupId](bool showClose) { return new TagSortPage(groupId, showClose); });
}
