/*
 * Shows a row of tag chips and lets the user replace them through a picker. A tap runs _onClick,
 * which passes the current tags to the picker; each list it reports goes to setTags, which stores
 * it, rebuilds the chips and then tells the owner.
 */
#include "ui/tags/common/select_tags_list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/tags/common/tag_widget.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_layout.h"

SelectTagsListTile::SelectTagsListTile(Options options, QWidget* parent)
    : ZTTapSurface(parent), _onChanged(std::move(options.onChanged)) {
    setObjectName(QStringLiteral("SelectTagsListTile"));
    if (options.initialTags && !options.initialTags->isEmpty()) _tags = *options.initialTags;
    setBackground([] { return base::theme().cardColor; });
    if (options.rounded) setCorners({8, 8, 8, 8});
    setFocusPolicy(Qt::StrongFocus);
    // Read once here, so a later theme change does not move the margins.
    const int inset = base::theme().listTilePaddingH / 2;
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(inset, 16, inset, 16);
    _row->setSpacing(0);
    QWidget* title = options.title;
    if (!title) {
        auto* label = new QLabel(S::current().tag(), this);
        label->setObjectName(QStringLiteral("SelectTagsListTileTitle"));
        base::followTheme(label, [label] { base::styleLabel(label, base::theme().bodyLarge.size, 0, base::theme().textMain); });
        title = label;
    }
    // Makes the row the owner of a title passed in by the caller.
    title->setParent(this);
    _row->addWidget(title, 0, Qt::AlignVCenter);
    _row->addSpacing(8);
    _chips = new QWidget(this);
    _chips->setObjectName(QStringLiteral("SelectTagsListTileChips"));
    _chips->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _wrap = new ZTWrapLayout(_chips, 4, 4);
    _wrap->setContentsMargins(0, 0, 0, 0);
    _row->addWidget(_chips, 1);
    if (options.showArrow) _row->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, this), 0, Qt::AlignVCenter);
    QPointer<SelectTagsListTile> self(this);
    setOnTap([self] {
        if (self) self->_onClick();
    });
    rebuildChips();
}

void SelectTagsListTile::rebuildChips() {
    // takeAt gives up ownership of the layout item, so the item is deleted here. Its widget goes
    // through deleteLater, which waits for the event loop.
    while (QLayoutItem* item = _wrap->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The chips sit at the right end: a spacer fills the first line.
    for (const Tag& tag : _tags) _wrap->addWidget(new TagWidget(tag, tag_chip::kNormal, tag_chip::kColorTint, _chips));
    _chips->updateGeometry();
    updateGeometry();
}

// The chips are rebuilt before the callback, so the owner finds the row up to date. An unchanged
// list is reported too.
void SelectTagsListTile::setTags(const QList<Tag>& tags) {
    _tags = tags;
    rebuildChips();
    if (_onChanged) _onChanged(_tags);
}

int SelectTagsListTile::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : -1; }

void SelectTagsListTile::_onClick() {
    QPointer<SelectTagsListTile> self(this);
    // The picker may report after the row is gone; the guarded pointer drops such a call.
    BillTagsSelectWidget::show(this, _tags, [self](const QList<Tag>& tags) {
        if (self) self->setTags(tags);
    });
}
