/*
 * Shows one book with its settings, its maintenance actions and its members, as a dialog on wide
 * windows and as a page otherwise. The presenter holds the book and the members and calls back
 * into this page as its view, so the destructor has to detach it. The constructor builds the rows,
 * shows the stored members and then starts a refresh, whose answer comes in through onGetMembers()
 * and rebuilds the member rows. Two bus events also act on the page: a deleted book closes it and
 * a finished sync refreshes it. Most actions ask the presenter for permission at the tap.
 */
#include "ui/book/detail/book_detail_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/book/common/book_titled_frame.h"
#include "ui/book/delete/delete_book_page.h"
#include "ui/book/invite/book_invite_code_sheet.h"
#include "ui/book/member/book_member_item_widget.h"
#include "ui/book/migrate/migrate_book_page.h"
#include "ui/book/submit/book_submit_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/option_item.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/crash/catcher.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

using DetailAction = BookMemberPresenterImpl::Action;

// A plain value at the end of a row, in the subtitle colour.
QLabel* bookDetailValue(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    // The colour is set through followTheme() and not once, so the label can follow a change of
    // theme.
    base::followTheme(label, [label] { base::styleLabel(label, 14, 0, base::theme().textSubtitle); });
    return label;
}

}  // namespace

void BookDetailPage::show(QWidget* context, const Book& book) {
    // Inside the book list's dialog a pushed page would open below it.
    if (Responsive::windowSize(context).width() >= kSheetFromWidth || OverlayRoute::of(context)) {
        SheetOptions options;
        options.showAsDialog = true;
        // Leaves 60 pixels of the window free, up to a height of 640, but the page below never
        // asks for less than 480. A window 800 high gives 640, one of 600 gives 540, and one of
        // 500 gives 440, which is raised to 480.
        const int height = std::min(640, int(Responsive::windowSize(context).height()) - 60);
        openSheet(context, [book, height](QWidget*) {
            auto* page = new BookDetailPage(book);
            page->setMinimumSize(460, std::max(480, height));
            return page;
        }, options);
        return;
    }
    gotoPage(context, new BookDetailPage(book));
}

// The presenter gets this page as its view while the page is still being built, so no call to it
// that could answer into the view may come before the widgets that onGetMembers() uses exist. That
// is why the members are loaded near the end.
BookDetailPage::BookDetailPage(const Book& book, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<BookMemberPresenterImpl>(this, book)) {
    setObjectName(QStringLiteral("BookDetailPage"));
    setMinimumSize(360, 480);
    const S& s = S::current();
    QPointer<BookDetailPage> self(this);
    // Read once, while the page is built; it decides whether there is a hide row at all.
    const bool owner = _presenter->canEditBook();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(_scroll);
    body->setObjectName(QStringLiteral("BookDetailBody"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, 12, 12, 32);
    rows->setSpacing(0);

    ZTAppBarOptions bar;
    bar.title = s.title_book_detail();
    bar.centerTitle = true;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _scroll;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    const auto card = [] { return base::theme().cardColor; };
    // Builds one row and appends it, so the order of the calls is the order on the page. The
    // lambda captures local variables by reference and may be used only within this constructor.
    // An empty onTap makes a row that just shows a value, and the corners are given per row so
    // that neighbours form one card.
    const auto row = [&](const QString& title, QWidget* trailing, std::function<void()> onTap, CornerRadii corners,
                         bool line, const QString& name, const QString& subTitle = QString()) {
        OptionItemOptions options;
        options.onTap = std::move(onTap);
        options.subTitle = subTitle;
        options.decoration = OptionDecoration{card, corners, line};
        auto* item = new OptionItem(title, trailing, options, body);
        item->setObjectName(name);
        rows->addWidget(item);
        return item;
    };
    const auto arrow = [body] { return base::buildArrowIndicator(std::nullopt, body); };
    // Wraps an action so that the permission is asked for at each tap, not when the row is built:
    // the row is there for everyone, and `open` runs only if allow() agrees. `open` is a plain
    // function pointer, so the lambdas passed in can't capture anything and get the page as their
    // argument.
    const auto guarded = [self](DetailAction action, void (*open)(BookDetailPage*)) {
        return [self, action, open] {
            if (self && self->_presenter->allow(action)) open(self);
        };
    };

    _editRow = row(s.str_edit(), arrow(), guarded(DetailAction::Edit, [](BookDetailPage* page) {
        BookSubmitPage::show(page, page->_presenter->book());
    }), {8, 8, 0, 0}, true, QStringLiteral("BookDetailEdit"));
    // Not guarded by a permission here, unlike the rows for editing, migrating, clearing and
    // deleting.
    _categoriesRow = row(s.category_manage(), arrow(), [self] {
        // On its spending tab, above this page when it is a dialog.
        if (self) book_pages::openPage(self, new CategoryManagePage(self->_presenter->book(), 0));
    }, {0, 0, 0, 0}, true, QStringLiteral("BookDetailCategories"));
    if (owner) {
        // The switch means hidden, the reverse of isVisible(): a visible book starts with it off.
        // Its new value is ignored, because the switch and the row around it both call
        // _toggleVisible(), which turns the presenter's state over and then sets the switch from
        // it.
        _hideSwitch = new ZTSwitchWidget(!book.isVisible(), [self](bool) {
            if (self) self->_toggleVisible();
        });
        _hideSwitch->setObjectName(QStringLiteral("BookDetailHideSwitch"));
        _hideRow = row(s.book_hide_title(), _hideSwitch, [self] {
            if (self) self->_toggleVisible();
        }, {0, 0, 0, 0}, true, QStringLiteral("BookDetailHide"), s.book_hide_tips_message());
    }
    // A book without a type name shows an empty value, and the row stays.
    _typeValue = bookDetailValue(book.typeName.value_or(QString()));
    row(s.str_book_type(), _typeValue, {}, {0, 0, 0, 0}, true, QStringLiteral("BookDetailType"));
    // The local default book has no creation time (0): no date of 1970.
    _createTimeValue = bookDetailValue(book.createtimeInSec > 0 ? date_utils::time2DateTimeNoSecond(book.createtimeInSec)
                                                                : QString());
    row(s.title_book_create_time(), _createTimeValue, {}, {0, 0, 8, 8}, false, QStringLiteral("BookDetailCreateTime"));
    rows->addSpacing(12);
    _migrateRow = row(s.migrate_book_title(), arrow(), guarded(DetailAction::Migrate, [](BookDetailPage* page) {
        MigrateBookPage::start(page, page->_presenter->book());
    }), {8, 8, 0, 0}, true, QStringLiteral("BookDetailMigrate"));
    _clearRow = row(s.book_clear_title(), arrow(), guarded(DetailAction::Clear, [](BookDetailPage* page) {
        ClearBookPage::start(page, page->_presenter->book());
    }), {0, 0, 0, 0}, true, QStringLiteral("BookDetailClear"));
    _deleteRow = row(s.title_book_delete(), arrow(), guarded(DetailAction::Delete, [](BookDetailPage* page) {
        DeleteBookPage::start(page, page->_presenter->book());
    }), {0, 0, 8, 8}, false, QStringLiteral("BookDetailDelete"));

    // The members: the header with the permission link, a row a member, and
    // the invite row.
    _permission = new QPushButton(s.book_member_permission());
    _permission->setObjectName(QStringLiteral("BookDetailPermission"));
    _permission->setCursor(Qt::PointingHandCursor);
    // The reversed direction puts the icon after the text instead of before it.
    _permission->setLayoutDirection(Qt::RightToLeft);
    _permission->setIconSize(QSize(14, 14));
    connect(_permission, &QPushButton::clicked, this, [this] { _showMemberPermissionSheet(); });
    OptionGroupOptions group;
    group.trailing = _permission;
    auto* header = new OptionGroup(s.book_member_title(), group, body);
    header->setObjectName(QStringLiteral("BookDetailMembersHeader"));
    rows->addWidget(header);
    // The members have a column of their own, so rebuildMembers() can append rows at its end and
    // they still come above the invite row, which is in the outer column.
    _memberColumn = new QVBoxLayout();
    _memberColumn->setContentsMargins(0, 0, 0, 0);
    _memberColumn->setSpacing(0);
    rows->addLayout(_memberColumn);
    _inviteRow = new ZTTapSurface(body);
    _inviteRow->setObjectName(QStringLiteral("BookDetailInvite"));
    _inviteRow->setBackground(card);
    _inviteRow->setCorners({0, 0, 8, 8});
    // Lets the row be reached with the Tab key as well as by a click.
    _inviteRow->setFocusPolicy(Qt::StrongFocus);
    _inviteRow->setOnTap([self] {
        if (self) self->getInvitedCode();
    });
    auto* invite = new QHBoxLayout(_inviteRow);
    invite->setContentsMargins(16, 12, 16, 12);
    invite->setSpacing(12);
    auto* plus = new QLabel(_inviteRow);
    plus->setFixedSize(48, 48);
    plus->setAlignment(Qt::AlignCenter);
    auto* inviteTitle = new QLabel(s.book_member_invite(), _inviteRow);
    invite->addWidget(plus);
    invite->addWidget(inviteTitle, 1);
    rows->addWidget(_inviteRow);
    rows->addStretch(1);

    // The scroll area takes ownership of the body here, after its rows are in place.
    _scroll->setWidget(body);
    // The refresh is awaited inside the callback, so the callback's task ends only when the
    // request is done.
    _indicator = new ZTRefreshIndicator(_scroll, [self]() -> QCoro::Task<> {
        if (self) co_await self->_refresh();
    }, true, this);
    column->addWidget(_indicator, 1);

    // Gathers what depends on theme colours for the widgets made by hand above, so all of it is
    // redone together. The icons need this as well, since their colour is drawn into the pixmap.
    // They are rendered for the pixel ratio of the page at that moment.
    base::followTheme(this, [this, body, plus, inviteTitle] {
        const ThemeData& theme = base::theme();
        // Scoped to the body: a plain rule would paint every label too.
        body->setStyleSheet(QStringLiteral("#BookDetailBody { background: %1; }")
                                .arg(theme.scaffoldBackground.name(QColor::HexArgb)));
        body->setAttribute(Qt::WA_StyledBackground);
        plus->setPixmap(AppIcons::glyphPixmap(QStringLiteral("add_circle_outline"), 36, theme.colorScheme.secondary,
                                              devicePixelRatioF()));
        base::styleLabel(inviteTitle, theme.bodyLarge.size, 700, theme.textMain);
        _permission->setIcon(
            AppIcons::glyphPixmap(QStringLiteral("help_outline"), 14, theme.hintColor, devicePixelRatioF()));
        _permission->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                                                  "font-size: %2px; padding: 2px 0; }")
                                       .arg(theme.hintColor.name(QColor::HexArgb))
                                       .arg(theme.bodySmall.size));
    });
    book_pages::closeOnEscape(this);
    // The members stored with the book show at once (also without a
    // connection); the server's list replaces them when it answers.
    _presenter->loadStoredMembers();
    // Has to follow loadStoredMembers(), as it builds the rows from what the presenter holds.
    rebuildMembers();
    initState();
    // The page's own start of the refresh, as a pull would.
    QTimer::singleShot(0, this, [self] {
        // Runs from the event loop, after the constructor has returned and the caller has been
        // able to place the page in its dialog or route.
        if (self) self->_indicator->show();
    });
}

BookDetailPage::~BookDetailPage() {
    // Called while the members of this class still exist; it is the counterpart of initState() in
    // the constructor.
    dispose();
    // A late reply must not reach this view.
    _presenter->setView(nullptr);
}

std::optional<BaseState::EventMap> BookDetailPage::initEventBus() {
    QPointer<BookDetailPage> self(this);
    // The first element of the event's list is the id of the deleted book. An empty list or the id
    // of another book leaves this page open.
    return EventMap{{QString(EventNames::bookDelete), handler([self](const QVariant& argument) {
                         const QVariantList ids = argument.toList();
                         if (self && !ids.isEmpty() && ids.first().toLongLong() == self->_presenter->book().bookId)
                             self->closePage();
                     })},
                    // A sync also renews the books: who joined or left shows
                    // without a pull on the page.
                    {QString(EventNames::billOnSyncSuccess), handler([self](const QVariant&) {
                         if (self) Catcher::guard(self->_refresh());
                     })}};
}

void BookDetailPage::closePage() {
    // Later, so that a handler running on the page's stack finishes first.
    QPointer<BookDetailPage> self(this);
    // The check is made again when the timer fires, as the page may be gone by then. A page in a
    // dialog has its route closed; a pushed one is popped.
    QTimer::singleShot(0, this, [self] {
        if (self && !OverlayRoute::closeRouteOf(self)) popRoute(self);
    });
}

QCoro::Task<> BookDetailPage::_refresh() {
    // The presenter lives as long as the page and drops a late reply.
    co_await _presenter->getMembers(AccountManager::instance().getLoginUserId(), _presenter->book().bookId);
}

// The view callback through which the presenter delivers the list; _refresh() only awaits the
// request and takes no members from it. The list is stored first because rebuildMembers() reads it
// back from the presenter.
void BookDetailPage::onGetMembers(const QList<BookMember>& members) {
    _presenter->setMembers(members);
    rebuildMembers();
}

void BookDetailPage::rebuildMembers() {
    // deleteLater() and not delete, since a row may still be on the call stack when its own
    // callback leads here. The list is cleared at once, so it holds no row that is about to go.
    for (BookMemberItemWidget* row : _memberRows) row->deleteLater();
    _memberRows.clear();
    QPointer<BookDetailPage> self(this);
    for (const BookMember& member : _presenter->members()) {
        // Each row gets the book and its member when it is made, so a change to either shows only
        // after another rebuild.
        auto* row = new BookMemberItemWidget(_presenter->book(), member, [self](const QString& userId) {
            if (self) self->_startQuitBook(userId);
        });
        _memberColumn->addWidget(row);
        _memberRows.append(row);
    }
}

void BookDetailPage::refreshVisible() {
    // There is a switch only for a user who may edit the book; for others the pointer is null.
    if (_hideSwitch) _hideSwitch->setValue(!_presenter->book().isVisible());
}

QCoro::Task<> BookDetailPage::_toggleVisible() {
    QPointer<BookDetailPage> self(this);
    // The task runs at once up to its first suspension, so a change the presenter makes before it
    // waits shows on the switch right away. The second refresh after the wait shows the state the
    // presenter ended with, which matters if the change did not hold.
    QCoro::Task<bool> changing = _presenter->toggleVisible();
    refreshVisible();
    co_await std::move(changing);
    // The page can be closed during the wait, so the switch is reached through the guarded
    // pointer.
    if (self) self->refreshVisible();
}

void BookDetailPage::_startQuitBook(const QString& memberUserId) {
    // The presenter decides whether this member may be removed or may leave and words the
    // question; no message means that nothing is asked and nothing happens.
    const std::optional<QString> message = _presenter->quitMessage(memberUserId);
    if (!message) return;
    QPointer<BookDetailPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = *message;
    options.confirmText = S::current().common_confirm();
    options.themeColor = base::theme().colorScheme.error;
    // The id is captured by value: the parameter is a reference and may be gone by the time the
    // user confirms.
    options.confirmCallback = [self, memberUserId] {
        if (self) self->_doQuitBook(memberUserId);
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

// The id is taken by value on purpose. The coroutine keeps its own copy across the wait, while a
// reference could point into the confirm callback of a dialog that has since been destroyed.
QCoro::Task<> BookDetailPage::_doQuitBook(QString memberUserId) {
    QPointer<BookDetailPage> self(this);
    // Guarded, because the loading dialog may disappear by itself before the answer comes.
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {}, true);
    const BookMemberPresenterImpl::Quit result = co_await _presenter->quitBook(memberUserId);
    // Closed before the page is checked, so the loading dialog does not stay up when the page was
    // closed during the wait.
    if (loading) loading->close();
    if (!self) co_return;
    // The rows are rebuilt from the presenter's own list, with no new request to the server. Any
    // other result leaves them as they are.
    if (result == BookMemberPresenterImpl::Quit::Removed) rebuildMembers();
}

void BookDetailPage::_showMemberPermissionSheet() {
    const S& s = S::current();
    const QList<TileItem> tiles = {
        {s.book_member_role_owner(), s.book_member_permission_owner(),
         ServerHostConfig::getResUrl(QStringLiteral("app/ic_book_owner.svg"))},
        {s.book_member_role_member(), s.book_member_permission_member(),
         ServerHostConfig::getResUrl(QStringLiteral("app/ic_book_member2.svg"))},
        {s.common_please_notice(), s.book_member_permission_more(),
         ServerHostConfig::getResUrl(QStringLiteral("app/ic_book_permission_notice.svg"))}};
    // The tiles are copied into the builder, as the local list is gone once this method returns.
    openSheet(this, [tiles](QWidget* route) {
        return new TileTipsListSheet(S::current().book_member_permission(), tiles, {}, route);
    });
}

void BookDetailPage::getInvitedCode() {
    // The row is shown to every user, so the permission is checked at the tap, as for the guarded
    // rows above.
    if (!_presenter->allow(DetailAction::Invite)) return;
    BookInviteCodeSheet::show(this, _presenter->book().bookId);
}
