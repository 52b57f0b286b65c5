/*
 * Shows the tags in group cards, with buttons for a new tag and a new group, and supplies helpers
 * in tag_pages that the archive page uses too. TagListState holds the data and carries out the
 * changes. The page's methods open a dialog and pass its result to one of the state's methods;
 * when the state reports a change, rebuild() brings the buttons, the cards and the empty hint up
 * to date. Callbacks that may run after the page is gone check a QPointer first.
 */
#include "ui/tags/manage/tag_list_page.h"

#include "ui/statistics/category/single_stat_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "core/theme/decorations.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/bill_page_links.h"
#include "ui/tags/common/tag_group_sections.h"
#include "ui/tags/group/select_tag_group_widget.h"
#include "ui/tags/manage/edit_tag_dialog.h"
#include "ui/tags/sort/tag_sort_pages.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/material_glyphs.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

// One row of the options dialog. A row without an action just closes the dialog.
struct TagListOptionRow {
    QString text;
    std::function<void()> action;
    std::optional<QColor> color;
};

// The options dialog; each row closes it before its action.
void tagListShowOptions(QWidget* context, const QList<TagListOptionRow>& rows) {
    // Each row needs the route that exists only after all rows are made, so they share a slot
    // filled at the end.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    QList<ZTSimpleDialogOption*> options;
    for (int i = 0; i < rows.size(); ++i) {
        const TagListOptionRow row = rows.at(i);
        options.append(new ZTSimpleDialogOption(row.text, [route, action = row.action] {
            if (*route) (*route)->close();
            // The second argument asks for a divider under the row: with 6 rows the first 5 have
            // one and the last has none.
            if (action) action();
        }, i + 1 < rows.size(), false, row.color));
    }
    *route = showSimpleDialog(context, new ZTSimpleDialogTitle(S::current().common_option()), options);
}

// Wraps an action on the page so that it runs only while the page exists.
std::function<std::function<void()>(std::function<void(TagListPage*)>)> tagListGuard(TagListPage* page) {
    // The result is itself a wrapper: it takes a function on the page and returns one without
    // arguments that fits TagListOptionRow::action. Each returned function checks the page when it
    // runs, not when it is made.
    QPointer<TagListPage> self(page);
    return [self](std::function<void(TagListPage*)> f) -> std::function<void()> {
        return [self, f] {
            if (self) f(self);
        };
    };
}

// Draws a glyph from its 24 unit outline into a pixmap with twice the pixels. For size 20 the
// pixmap has 40 by 40 pixels, but the painter still works in 20 logical units, so the scale is 20
// / 24 and leaves the ratio out.
QPixmap tagListGlyph(const QString& name, const QColor& color, int size) {
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it must be cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.fillPath(MaterialGlyphs::outline(name), color);
    return pixmap;
}

}  // namespace

namespace tag_pages {

// Deleting a tag takes two steps: the first dialog's confirmation only opens the code dialog, and
// that one is given the action. Just the context widget is guarded here, so an action that uses a
// page must check for it itself, as both callers do.
void confirmDeleteTag(QWidget* context, std::function<void()> action) {
    QPointer<QWidget> where(context);
    platform_utils::DialogReactOptions options;
    const S& s = S::current();
    options.title = s.tag_option_delete_tag();
    options.message = s.tag_option_delete_tag_message();
    options.confirmText = s.asset_delete_confirm();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmCallback = [where, action = std::move(action)] {
        if (where) showConfirmCodeDialog(where, action);
    };
    platform_utils::showDialogReact(std::move(options));
}

void openTagStat(QWidget* context, const Tag& tag) { BillPageLinks::current().openTagStat(context, tag.id, tag.name); }

// Returns a function that opens the loading dialog and gives back another one that closes it. If
// the widget is gone by then, the result is an empty function, which must be tested before it is
// called.
TagLoadingOpener loadingOpener(QWidget* context) {
    QPointer<QWidget> where(context);
    return [where]() -> std::function<void()> {
        if (!where) return {};
        QPointer<OverlayRoute> route = showLoadingDialog(where, {});
        return [route] {
            // The route may have been closed or deleted in some other way before the work ends, so
            // the closer does nothing then.
            if (route && !route->isClosed()) route->close();
        };
    };
}

}  // namespace tag_pages

// --- bottom buttons ----------------------------------------------------------

TagListBottomButtons::TagListBottomButtons(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TagListBottomButtons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    // Leaves a gap of one pixel between the buttons, where paintEvent() draws the separator.
    row->setSpacing(1);
    // Takes the member pointers by reference and fills them. The spinner sits in a layout inside
    // the button, so it is centred in the place of the text.
    auto make = [this, row](QPushButton*& button, ZTActivityIndicator*& spinner, const QString& objectName) {
        button = new QPushButton(this);
        button->setObjectName(objectName);
        button->setFlat(true);
        button->setMinimumHeight(48);
        button->setCursor(Qt::PointingHandCursor);
        auto* inner = new QHBoxLayout(button);
        inner->setContentsMargins(0, 0, 0, 0);
        spinner = new ZTActivityIndicator(base::theme().colorScheme.secondary, 9, button);
        spinner->hide();
        inner->addWidget(spinner, 0, Qt::AlignCenter);
        row->addWidget(button, 1);
    };
    make(_tag, _tagSpinner, QStringLiteral("TagListAddTag"));
    make(_group, _groupSpinner, QStringLiteral("TagListAddGroup"));
    // The icons are pixmaps with a fixed colour, so a new theme means drawing them again.
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        const QColor ink = theme.colorScheme.onSurface;
        _tag->setIcon(tagListGlyph(QStringLiteral("add"), ink, 20));
        _group->setIcon(tagListGlyph(QStringLiteral("create_new_folder"), ink, 20));
        const QString style = QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: %2px; }"
                                             "QPushButton:hover { background: %3; }"
                                             "QPushButton:focus { background: %3; }")
                                  .arg(ink.name(QColor::HexArgb))
                                  .arg(theme.bodySmall.size)
                                  .arg(base::withOpacity(ink, 0.06).name(QColor::HexArgb));
        _tag->setStyleSheet(style);
        _group->setStyleSheet(style);
        update();
    });
    // Sets the button texts for the first time; nothing before this does.
    setBusy(false, false);
}

// A busy button loses its text and icon and shows the spinner instead; an idle one gets them back.
// The two flags are independent, so one button can spin while the other keeps its label. Icons are
// drawn anew in the current theme's colour.
void TagListBottomButtons::setBusy(bool tagBusy, bool groupBusy) {
    const S& s = S::current();
    _tag->setText(tagBusy ? QString() : s.tag_new_tag());
    _group->setText(groupBusy ? QString() : s.tag_new_group());
    if (tagBusy) _tag->setIcon(QIcon());
    if (groupBusy) _group->setIcon(QIcon());
    if (!tagBusy) _tag->setIcon(tagListGlyph(QStringLiteral("add"), base::theme().colorScheme.onSurface, 20));
    if (!groupBusy) _group->setIcon(tagListGlyph(QStringLiteral("create_new_folder"), base::theme().colorScheme.onSurface, 20));
    _tagSpinner->setVisible(tagBusy);
    _groupSpinner->setVisible(groupBusy);
}

void TagListBottomButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemeData& theme = base::theme();
    // A theme without a valid bar colour falls back to the card colour.
    painter.fillRect(rect(), theme.bottomAppBarColor.isValid() ? theme.bottomAppBarColor : theme.cardColor);
    painter.setPen(QPen(theme.dividerColor, 0.5));
    painter.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
    painter.setPen(QPen(theme.dividerColor, 1));
    // At width 601 each button is 300 wide and the line at 300.5 fills the gap between them; it is
    // 20 high and centred.
    const double x = width() / 2.0;
    painter.drawLine(QPointF(x, height() / 2.0 - 10), QPointF(x, height() / 2.0 + 10));
}

// --- page --------------------------------------------------------------------

TagListPage::TagListPage(QWidget* parent) : QWidget(parent), _state(std::make_unique<TagListState>()) {
    setObjectName(QStringLiteral("TagListPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* body = new QWidget(this);
    _stack = new QStackedLayout(body);
    EmptyListHintWidget::Options emptyOptions;
    emptyOptions.hint = S::current().no_tags();
    _empty = new EmptyListHintWidget(emptyOptions, body);
    _stack->addWidget(_empty);
    _groups = new TagGroupsView(TagGroupSections::Mode::Card, body);
    _groups->setObjectName(QStringLiteral("TagListGroups"));
    // Unlike the archive page, the cards here offer adding a tag and the group options, which the
    // connections below handle.
    _groups->sections().setWithAdd(true);
    _groups->sections().setWithOptions(true);
    _stack->addWidget(_groups);
    column->addWidget(body, 1);
    _buttons = new TagListBottomButtons(this);
    column->addWidget(_buttons);

    connect(_groups, &TagGroupsView::tagActivated, this, [this](const Tag& tag) { _showTagOption(tag); });
    connect(_groups, &TagGroupsView::addActivated, this, [this](const TagGroup& group) { _addNewTag(group); });
    connect(_groups, &TagGroupsView::optionsActivated, this, [this](const TagGroup& group) { _showGroupOption(group); });
    // No group at all, as opposed to the add button of a card, which passes its group.
    connect(_buttons->addTagButton(), &QPushButton::clicked, this, [this] { _addNewTag(std::nullopt); });
    connect(_buttons->addGroupButton(), &QPushButton::clicked, this, [this] { _onSubmitGroup(std::nullopt); });
    // Both callbacks are in place before start() is called, so no change is missed and the loading
    // dialog can open from the beginning.
    _state->setOnChanged([this] { rebuild(); });
    _state->setLoadingOpener(tag_pages::loadingOpener(this));
    rebuild();
    QPointer<TagListPage> self(this);
    // Runs start() once control is back in the event loop, when the page is fully constructed.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_state->start();
    });
}

TagListPage::~TagListPage() {
    // Cuts the state off from the page before the members and child widgets go, so a late change
    // can't reach rebuild().
    _state->setOnChanged({});
    _state->setLoadingOpener({});
}

// Runs once from the constructor and then on every change the state reports, so it must cope with
// a state that hasn't loaded yet.
void TagListPage::rebuild() {
    _buttons->setBusy(_state->tagBusy(), _state->groupBusy());
    _groups->sections().setGroups(_state->groups());
    _groups->refresh();
    // The hint appears only when there are no groups at all; a group without tags keeps its card,
    // so a tag can be added to it.
    _stack->setCurrentWidget(_state->groups().isEmpty() ? static_cast<QWidget*>(_empty) : _groups);
}

// Opens the dialog for a new tag, in the given group or in none. The group's id is copied, as the
// callback runs long after the reference may have ended.
void TagListPage::_addNewTag(const std::optional<TagGroup>& group) {
    // The state works out the preselected colour and takes a null pointer for "no group".
    const std::optional<QColor> initial = TagListState::initialColorOf(group ? &*group : nullptr);
    const std::optional<QString> groupId = group ? std::optional<QString>(group->id) : std::nullopt;
    const bool fromCard = group.has_value();
    QPointer<TagListPage> self(this);
    EditTagDialog::show(this, std::nullopt, [self, groupId, fromCard](OverlayRoute* route, const QString& name, const QColor& color) {
        // The dialog doesn't close itself. It closes before the state is called, so it isn't in
        // the way of a loading dialog.
        if (route) route->close();
        if (self) self->_state->_doAddNewTag(groupId, name, base::colorToHex(color), std::nullopt, fromCard);
    }, initial);
}

void TagListPage::_doEditTag(const Tag& tag) {
    QPointer<TagListPage> self(this);
    EditTagDialog::show(this, tag, [self, tag](OverlayRoute* route, const QString& name, const QColor& color) {
        if (route) route->close();
        // Passing the tag marks an edit, where _addNewTag() passes nullopt. The last argument is
        // true, as for an add from a card.
        if (self) self->_state->_doAddNewTag(tag.groupid, name, base::colorToHex(color), tag, true);
    });
}

void TagListPage::_doChangeTagGroup(const Tag& tag) {
    QPointer<TagListPage> self(this);
    QSet<QString> excluded;
    // The tag's own group is left out, as a move there would change nothing. A tag without a group
    // excludes nothing and sees all stored groups.
    if (tag.groupid && !tag.groupid->isEmpty()) excluded.insert(*tag.groupid);
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    *route = SelectTagGroupWidget::show(this, excluded, [self, tag, route](const TagGroup& group) {
        // The sheet stays open after a pick unless this callback closes it.
        if (*route) (*route)->close();
        if (self) self->_state->_doChangeTagGroup(tag, group);
    });
}

void TagListPage::_onArchiveTag(const Tag& tag) {
    QPointer<TagListPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_archive();
    options.message = S::current().tag_option_archive_message();
    options.themeColor = base::theme().colorScheme.error;
    // The tag is captured by value, because the confirmation comes after this method has returned.
    options.confirmCallback = [self, tag] {
        if (self) self->_state->_doArchiveTag(tag);
    };
    platform_utils::showDialogReact(std::move(options));
}

void TagListPage::_onDeleteTag(const Tag& tag) {
    QPointer<TagListPage> self(this);
    tag_pages::confirmDeleteTag(this, [self, tag] {
        if (self) self->_state->_doDeleteTag(tag);
    });
}

// Serves both cases: without a group it asks for a new name, with one it starts from the present
// name, or from an empty text if the group has none. The same optional goes on to
// _doAddNewGroup(), which thereby learns whether a group is being edited.
void TagListPage::_onSubmitGroup(const std::optional<TagGroup>& group) {
    QPointer<TagListPage> self(this);
    const S& s = S::current();
    TextFieldAlertOptions options;
    options.title = group ? s.tag_edit_group() : s.tag_new_group();
    options.initialText = group ? group->name.value_or(QString()) : QString();
    options.hint = s.tag_new_group_hint();
    options.maxLength = TagListState::kGroupNameMax;
    options.barrierDismissible = true;
    options.onConfirm = [self, group](const QString& text) {
        if (self) self->_state->_doAddNewGroup(group, text);
    };
    showTextFieldAlertDialog(this, std::move(options));
}

void TagListPage::_onDeleteGroup(const TagGroup& group) {
    QPointer<TagListPage> self(this);
    // A group without tags, or with an unset tag list, is deleted at once, as no tags are
    // affected.
    if (!group.tags || group.tags->isEmpty()) {
        _state->_doDeleteGroup(group);
        return;
    }
    platform_utils::DialogReactOptions options;
    options.title = S::current().tag_option_delete_group();
    options.message = S::current().tag_option_delete_group_message();
    options.confirmText = S::current().asset_delete_confirm();
    options.themeColor = base::theme().colorScheme.error;
    // A single confirmation is enough here; the extra code dialog of confirmDeleteTag() isn't used
    // for groups.
    options.confirmCallback = [self, group] {
        if (self) self->_state->_doDeleteGroup(group);
    };
    platform_utils::showDialogReact(std::move(options));
}

void TagListPage::_showTagOption(const Tag& tag) {
    const S& s = S::current();
    // Each row's function checks the page when tapped and holds its own copy of the tag, since the
    // signal's reference is gone by then.
    const auto guarded = tagListGuard(this);
    tagListShowOptions(this, {
        {s.common_edit(), guarded([tag](TagListPage* p) { p->_doEditTag(tag); }), std::nullopt},
        {s.common_sort(), guarded([tag](TagListPage* p) { TagSortPage::open(p, tag.groupid); }), std::nullopt},
        {s.tag_option_change_group(), guarded([tag](TagListPage* p) { p->_doChangeTagGroup(tag); }), std::nullopt},
        {s.common_archive(), guarded([tag](TagListPage* p) { p->_onArchiveTag(tag); }), std::nullopt},
        {s.common_delete(), guarded([tag](TagListPage* p) { p->_onDeleteTag(tag); }), std::nullopt},
        {s.category_option_stat(), guarded([tag](TagListPage* p) { tag_pages::openTagStat(p, tag); }), std::nullopt},
    });
}

void TagListPage::_showGroupOption(const TagGroup& group) {
    // The ungrouped card has an empty id and no stored group behind it, so there is nothing to
    // edit, sort or delete.
    if (group.id.isEmpty()) return;
    const S& s = S::current();
    const auto guarded = tagListGuard(this);
    // Edit and delete work on the copied group, while the sort page is opened without one.
    tagListShowOptions(this, {
        {s.common_edit(), guarded([group](TagListPage* p) { p->_onSubmitGroup(group); }), std::nullopt},
        {s.tag_group_sort(), guarded([](TagListPage* p) { TagGroupSortPage::open(p); }), std::nullopt},
        {s.common_delete(), guarded([group](TagListPage* p) { p->_onDeleteGroup(group); }), std::nullopt},
        {s.category_option_stat(), guarded([group](TagListPage* p) {
             SingleStatPage::startTagGroup(p, group);
         }), std::nullopt},
    });
}
