/*
 * Shows the archived tags in group cards and offers the options of a tapped tag. ArchiveTagState
 * holds the data and carries out the changes; the page registers rebuild() as its change callback
 * and only then starts it. A tap goes to _showTagOption(), whose rows lead to a further dialog, to
 * the statistics or straight to the state. Dialog callbacks hold the page through a QPointer,
 * since a dialog can still call back after the page is gone.
 */
#include "ui/tags/manage/archive_tag_page.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/overlay_route.h"
#include "ui/tags/common/tag_group_sections.h"
#include "ui/tags/manage/edit_tag_dialog.h"
#include "ui/tags/manage/tag_list_page.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_simple_dialog.h"

ArchiveTagPage::ArchiveTagPage(QWidget* parent) : QWidget(parent), _state(std::make_unique<ArchiveTagState>()) {
    setObjectName(QStringLiteral("ArchiveTagPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    _stack = new QStackedLayout(body);
    EmptyListHintWidget::Options emptyOptions;
    emptyOptions.hint = S::current().common_no_data();
    _empty = new EmptyListHintWidget(emptyOptions, body);
    _stack->addWidget(_empty);
    // Cards without "+ Add" and options; groups without archived tags take
    // no room.
    _groups = new TagGroupsView(TagGroupSections::Mode::Card, body);
    _groups->setObjectName(QStringLiteral("ArchiveTagGroups"));
    _stack->addWidget(_groups);
    column->addWidget(body, 1);
    connect(_groups, &TagGroupsView::tagActivated, this, [this](const Tag& tag) { _showTagOption(tag); });
    _state->setOnChanged([this] { rebuild(); });
    _state->setLoadingOpener(tag_pages::loadingOpener(this));
    rebuild();
    QPointer<ArchiveTagPage> self(this);
    // The start waits for the event loop, so the constructor has returned before the state begins
    // its work.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_state->start();
    });
}

ArchiveTagPage::~ArchiveTagPage() {
    // The state is a member and lives until this body has ended; without its callbacks it can't
    // call rebuild() on a page that is being destroyed.
    _state->setOnChanged({});
    _state->setLoadingOpener({});
}

void ArchiveTagPage::rebuild() {
    TagDao::GroupList shown;
    // With groups of 2, 0 and unset tags only the first one is shown.
    for (const auto& group : _state->groups())
        if (group->tags && !group->tags->isEmpty()) shown.append(group);
    _groups->sections().setGroups(shown);
    _groups->refresh();
    // The cast gives both branches of the conditional one common type, as the two views are of
    // different classes.
    _stack->setCurrentWidget(_state->empty() ? static_cast<QWidget*>(_empty) : _groups);
}

void ArchiveTagPage::_showTagOption(const Tag& tag) {
    QPointer<ArchiveTagPage> self(this);
    const S& s = S::current();
    // The rows are built before the dialog returns its route, so they share a slot that is filled
    // afterwards; the QPointer in it turns null once the route is deleted.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto row = [route, self](const QString& text, std::function<void(ArchiveTagPage*)> action, bool divider,
                             std::optional<QColor> color = std::nullopt) {
        return new ZTSimpleDialogOption(text, [route, self, action] {
            // The options close first, so a dialog opened by the action doesn't lie over them.
            if (*route) (*route)->close();
            if (self) action(self);
        }, divider, false, color);
    };
    *route = showSimpleDialog(this, new ZTSimpleDialogTitle(s.common_option()), {
        row(s.common_edit(), [tag](ArchiveTagPage* p) { p->_doEditTag(tag); }, true),
        row(s.common_delete(), [tag](ArchiveTagPage* p) { p->_onDeleteTag(tag); }, true, base::theme().colorScheme.error),
        row(s.common_archive_undo(), [tag](ArchiveTagPage* p) { p->_state->_doCancelArchive(tag); }, true),
        row(s.category_option_stat(), [tag](ArchiveTagPage* p) { tag_pages::openTagStat(p, tag); }, false),
    });
}

void ArchiveTagPage::_doEditTag(const Tag& tag) {
    QPointer<ArchiveTagPage> self(this);
    EditTagDialog::show(this, tag, [self, tag](OverlayRoute* route, const QString& name, const QColor& color) {
        if (route) route->close();
        // The edited tag goes along with its own groupid, so only the name and colour are new.
        if (self) self->_state->_doAddNewTag(tag.groupid, name, base::colorToHex(color), tag);
    });
}

void ArchiveTagPage::_onDeleteTag(const Tag& tag) {
    QPointer<ArchiveTagPage> self(this);
    tag_pages::confirmDeleteTag(this, [self, tag] {
        if (self) self->_state->_doDeleteTag(tag);
    });
}
