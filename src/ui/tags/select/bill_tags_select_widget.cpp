/*
 * Puts together the tag picker and connects its parts through one BillTagsSelectState. Typing
 * reaches the state as a keyword and a chip as a toggle; the state's change callback runs
 * rebuild(), which copies loading, match count and groups back into the widgets. The caller's
 * onChanged is handed to the state, while "Save" only runs the confirm callback. show() wraps the
 * picker in a dialog and makes that callback close it.
 */
#include "ui/tags/select/bill_tags_select_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/tags/common/tag_group_sections.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/tags/select/tag_search_widget.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"

BillTagsSelectWidget::BillTagsSelectWidget(const QList<Tag>& initial, std::function<void()> onConfirm,
                                           std::function<void(const QList<Tag>&)> onChanged, QWidget* parent)
    : QWidget(parent), _state(std::make_unique<BillTagsSelectState>(initial)), _onConfirm_(std::move(onConfirm)) {
    setObjectName(QStringLiteral("BillTagsSelectWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: "Tags" with the spinner, then "Manage" and "Save".
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(8);
    _title = new QLabel(S::current().tag(), header);
    _title->setObjectName(QStringLiteral("BillTagsSelectTitle"));
    headerRow->addWidget(_title);
    _spinner = new ZTActivityIndicator(base::theme().colorScheme.secondary, 10, header);
    _spinner->hide();
    headerRow->addWidget(_spinner);
    headerRow->addStretch(1);
    // The button and search callbacks are stored in other objects, so they hold a guarded pointer
    // and do nothing once the picker is gone.
    QPointer<BillTagsSelectWidget> self(this);
    ActionItem manage;
    manage.text = S::current().common_manage();
    manage.onTap = [self] {
        if (self) gotoPage(self, new TagManagePage);
    };
    ActionItem save;
    save.text = S::current().common_save();
    save.highlight = true;
    save.onTap = [self] {
        if (self) self->_onConfirm();
    };
    QWidget* manageButton = ListSheetActionButton::make(manage, header);
    manageButton->setObjectName(QStringLiteral("BillTagsSelectManage"));
    headerRow->addWidget(manageButton);
    QWidget* saveButton = ListSheetActionButton::make(save, header);
    saveButton->setObjectName(QStringLiteral("BillTagsSelectSave"));
    headerRow->addWidget(saveButton);
    column->addWidget(header);

    _field = new QLineEdit(this);
    // The search widget moves the field into its own row, so the field is still deleted with the
    // picker's children. The keyword arrives already trimmed and debounced.
    _search = new TagSearchWidget(_field, [self](const QString& keyword) {
        if (self) self->_state->_loadData(keyword);
    }, this);
    column->addWidget(_search);

    _groups = new TagGroupsView(TagGroupSections::Mode::Select, this);
    _groups->setObjectName(QStringLiteral("BillTagsSelectGroups"));
    BillTagsSelectState* state = _state.get();
    // The view keeps no selection of its own here: it asks the state for each tag, so a toggle
    // needs no second list kept in step.
    _groups->sections().setSelected([state](const Tag& tag) { return state->isSelected(tag); });
    connect(_groups, &TagGroupsView::tagActivated, this, [this](const Tag& tag) { _state->toggle(tag); });
    connect(_search, &TagSearchWidget::leaveDown, this, [this] { _groups->setFocus(Qt::TabFocusReason); });
    column->addWidget(_groups, 1);

    _state->setOnChanged([this] { rebuild(); });
    _state->setOnSelect(std::move(onChanged));
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_title, 18, 600, theme.textMain);
        update();
    });
    setMinimumSize(280, 320);
    // Brings the widgets in line with the state before the first load, which starts only from the
    // event loop below.
    rebuild();
    // After the first frame.
    QPointer<BillTagsSelectWidget> started(this);
    // A zero timer runs after the constructor has returned, when the caller has had the chance to
    // place the picker in its window; focus set earlier could be lost. The first load passes no
    // keyword at all, unlike a search.
    QTimer::singleShot(0, this, [started] {
        if (!started) return;
        started->_field->setFocus();
        started->_state->_loadData(std::nullopt);
    });
}

// This body runs before the members are destroyed, so _state is still valid here and can let go of
// the callbacks that capture this widget.
BillTagsSelectWidget::~BillTagsSelectWidget() {
    // The state's callbacks point here.
    _state->setOnChanged({});
    _state->setOnSelect({});
}

OverlayRoute* BillTagsSelectWidget::show(QWidget* context, const QList<Tag>& initial,
                                         std::function<void(const QList<Tag>&)> onChanged) {
    // The picker needs its close callback before the route exists. Both share this slot, which is
    // filled once the dialog is shown; the QPointer inside turns null if the route is deleted
    // first, and "Save" then does nothing.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto* picker = new BillTagsSelectWidget(initial, [route] {
        if (*route) (*route)->close();
    }, std::move(onChanged));
    // A comfortable size that still fits a narrow window.
    const QWidget* window = context ? context->window() : nullptr;
    const QSize area = window ? window->size() : QSize(1200, 700);
    // Leaves 64 pixels of width and 120 of height around the picker, within fixed limits. A 1200
    // by 700 window gives 480 by 520; a 500 by 400 window gives 436 by 320, as 400 - 120 = 280 is
    // below the lower limit.
    picker->setMinimumSize(std::min(480, std::max(280, area.width() - 64)), std::min(520, std::max(320, area.height() - 120)));
    ZTDialogReact::Options options;
    options.content = picker;
    options.contentPadding = QMargins(0, 0, 0, 0);
    *route = showDialogRoute(context, new ZTDialogReact(std::move(options)), true);
    return *route;
}

void BillTagsSelectWidget::rebuild() {
    _spinner->setVisible(_state->loading());
    // Quick-add is offered only when nothing matches the search; the row also needs text in the
    // field to appear.
    _search->setQuickAddAllowed(_state->matchedCount() == 0);
    _groups->sections().setGroups(_state->groups());
    _groups->refresh();
}

void BillTagsSelectWidget::_onConfirm() {
    // Calling an empty std::function throws, so a picker made without a confirm callback is
    // allowed for here.
    if (_onConfirm_) _onConfirm_();
}
