/*
 * Lists the user's stored tag groups in a sheet and hands the picked one to a callback.
 * loadFromDB() reads and filters the groups, updateListWidget() copies the names from items() into
 * the model, and a click or an activation key ends in tapRow(), which looks the row up in items()
 * again. The row number is the only link between the two, so model and items() must keep the same
 * length and order.
 */
#include "ui/tags/group/select_tag_group_widget.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <exception>

#include "core/theme/theme_helper.h"
#include "database/tag_group_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"

namespace {

// A dense row: the group's name, a divider under it.
class SelectTagGroupRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 48};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = base::theme();
        painter->save();
        // Focus wins over hover: a row with both gets the stronger 0.08 tint.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            painter->fillRect(option.rect, base::withOpacity(theme.textMain, option.state & QStyle::State_HasFocus ? 0.08 : 0.04));
        QFont font(option.font);
        font.setPixelSize(theme.bodyLarge.size);
        painter->setFont(font);
        painter->setPen(theme.textMain);
        const QRect text = option.rect.adjusted(16, 0, -16, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->setPen(QPen(theme.dividerColor, 0.5));
        // QRect::bottom() is the last pixel row inside the rect, so for a row from 0 with height
        // 48 the line lies at 47.5, the middle of that pixel row.
        painter->drawLine(QPointF(option.rect.left(), option.rect.bottom() + 0.5),
                          QPointF(option.rect.right(), option.rect.bottom() + 0.5));
        painter->restore();
    }
};

}  // namespace

SelectTagGroupWidget::SelectTagGroupWidget(QSet<QString> excludedIds, std::function<void(const TagGroup&)> onSelect,
                                           QWidget* parent)
    : AbsListSheetState<TagGroup>(ListSheetOptions{S::current().tag_option_change_group(), std::nullopt, false, std::nullopt},
                                  std::nullopt, {}, parent),
      _excluded(std::move(excludedIds)), _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("SelectTagGroupWidget"));
    setMinimumSize(360, 360);
}

OverlayRoute* SelectTagGroupWidget::show(QWidget* context, QSet<QString> excludedIds,
                                         std::function<void(const TagGroup&)> onSelect) {
    // The builder copies its captures into each widget it makes, so the sheet doesn't depend on
    // the caller's arguments staying alive.
    return openSheet(context, [excludedIds = std::move(excludedIds), onSelect = std::move(onSelect)](QWidget*) {
        return new SelectTagGroupWidget(excludedIds, onSelect);
    });
}

QCoro::Task<std::optional<SelectTagGroupWidget::Items>> SelectTagGroupWidget::loadFromDB() {
    Items out;
    try {
        // A group with an empty id is the ungrouped one and can't be picked here.
        for (const auto& group : TagGroupDao().listAllOfUser())
            if (!group->id.isEmpty() && !_excluded.contains(group->id)) out.append(*group);
    } catch (const std::exception& e) {
        // A database error is logged and the sheet gets an empty list, not a nullopt or an
        // exception.
        logger::loge(QStringLiteral("SelectTagGroupWidget: ") + QString::fromUtf8(e.what()));
    }
    co_return out;
}

QWidget* SelectTagGroupWidget::buildListWidget() {
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("SelectTagGroupList"));
    _model = new QStandardItemModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new SelectTagGroupRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setMouseTracking(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    installRowActivationKeys(_list, [this](int row) { tapRow(row); });
    return _list;
}

void SelectTagGroupWidget::updateListWidget() {
    // Without a model there is no list to fill yet, as it is made in buildListWidget().
    if (!_model) return;
    _model->clear();
    // A group without a name still gets a row, an empty one; skipping it would shift the later
    // rows against items().
    for (const TagGroup& group : items()) _model->appendRow(new QStandardItem(group.name.value_or(QString())));
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(0, 0));
    if (isVisible()) _list->setFocus();
}

void SelectTagGroupWidget::tapRow(int row) {
    // An invalid index gives row -1, which ends here.
    if (row < 0 || row >= items().size() || !_onSelect) return;
    // A copy, because the callback closes the sheet and a reference into items() might not outlive
    // that.
    const TagGroup group = items().at(row);
    _onSelect(group);
}
