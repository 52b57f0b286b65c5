/*
 * Chooses the home's content from the window width and the login state, and runs the start tasks
 * once after a delay. Resizes, show events and account events all lead to _choose(), the one place
 * that builds content, which does nothing while the right layout is already up. The page keys go
 * through stepPeriod() to the shared home period instead of to the content. The start tasks run
 * apart from the layout and finish in dialogs over the page.
 */
#include "ui/home/home_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QDateTime>
#include <QResizeEvent>
#include <QShortcut>

#include "configkit/config_kit.h"
#include "configkit/configkit_data.h"
#include "core/eventbus/event_names.h"
#include "home/home_header_support.h"
#include "home/home_page_initer.h"
#include "home/home_switch_providers.h"
#include "home/home_time_provider.h"
#include "home/left_side_entries.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "ui/configkit/config_kit_notice_dialog.h"
#include "ui/configkit/upgrade_version_dialog.h"
#include "ui/home/home_page_for_mobile.h"
#include "ui/home/leftside/pc_left_side.h"
#include "ui/home/pc/main_right_content_delegate.h"
#include "ui/home/token_refresh_compat_widget.h"
#include "ui/widget/upgrade_info_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/crash/catcher.h"
#include "utils/logger.h"

namespace {

// The navigation column and the selected page side by side.
QWidget* homePageWideLayout(bool tablet, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(tablet ? QStringLiteral("HomeTabletLayout") : QStringLiteral("HomeDesktopLayout"));
    // The row is painted in the divider colour, and the tablet form's spacing of 1 lets it show
    // through as a line between the column and the page. The right side fills its own background,
    // or the divider colour would show behind the whole page.
    row->setAutoFillBackground(true);
    base::followTheme(row, [row] {
        QPalette palette = row->palette();
        palette.setColor(QPalette::Window, base::theme().dividerColor);
        row->setPalette(palette);
    });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tablet ? 1 : 0);
    auto* column = new PcLeftSide(tablet, row);
    column->setFixedWidth(160);
    layout->addWidget(column);
    auto* right = new MainRightContentDelegate(row);
    right->setAutoFillBackground(true);
    base::followTheme(right, [right] {
        QPalette palette = right->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        right->setPalette(palette);
    });
    layout->addWidget(right, 1);
    return row;
}

}  // namespace

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomePage"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    initState();
    // Page Up and Page Down step the home period while the home shows its
    // bills (the keys stay the lists' own on the other pages).
    for (const auto& [key, direction] : {std::pair{Qt::Key_PageUp, -1}, std::pair{Qt::Key_PageDown, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The keys work only while the focus is on this page or one of its children, so the page
        // needs focus for them; event() sees to that when nothing else has it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The init capture is needed because C++17 doesn't let a lambda capture a structured
        // binding by its plain name.
        connect(shortcut, &QShortcut::activated, this, [this, direction = direction] { stepPeriod(direction); });
    }
    Delays::current().after(kStartTasksDelayMs, this, [this] { _handleUpgradeLog(); });
}

bool HomePage::stepPeriod(int direction) {
    if (_layout == Layout::TokenRefresh) return false;
    // The navigation index matters only beside the column; in the phone form it isn't consulted,
    // so the step goes ahead there whatever the index holds.
    if (_layout != Layout::Phone && leftSideIndexProvider().value() != left_side::kBills) return false;
    // Today comes from the app's own clock, not from QDate::currentDate(), so the step follows
    // whatever time that clock gives.
    const QDate today = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date();
    homeTimeProvider().set(home_header::stepPeriod(homeTimeProvider().value(), direction, today));
    return true;
}

HomePage::~HomePage() { dispose(); }

// The lower bounds are inclusive: 499 is Phone, 500 and 1099 are Tablet, 1100 is Desktop.
HomePage::Layout HomePage::layoutForWidth(int width) {
    if (width >= 1100) return Layout::Desktop;
    if (width >= 500) return Layout::Tablet;
    return Layout::Phone;
}

std::optional<BaseState::EventMap> HomePage::initEventBus() {
    // A login, a logout or a changed stored user may end (or begin) the
    // account-upgrade notice.
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) { _choose(); }));
    map.emplace_back(EventNames::accountRefresh, handler([this](const QVariant&) { _choose(); }));
    return map;
}

void HomePage::_choose() {
    const QWidget* top = window();
    // The width of the whole window counts, not the room this page gets inside it; its own width
    // serves only when it is the window itself.
    const int width = top && top != this ? top->width() : this->width();
    const Layout layout = TokenRefreshCompatWidget::needRefresh() ? Layout::TokenRefresh : layoutForWidth(width);
    // Widening from 600 to 700 stays in Tablet and keeps the widgets with their state. Clearing
    // _built forces a rebuild in the same layout, and the _content test covers content that was
    // destroyed elsewhere, since the QPointer is then null.
    if (_built && layout == _layout && _content) return;
    _built = true;
    _layout = layout;
    if (_content) {
        _content->hide();
        // Deletion waits for the event loop, as an account event may come from code still running
        // inside the old content.
        _content->deleteLater();
    }
    QWidget* next = nullptr;
    switch (layout) {
    case Layout::TokenRefresh: next = new TokenRefreshCompatWidget(this); break;
    case Layout::Phone: next = new HomePageForMobile(this); break;
    case Layout::Tablet: next = homePageWideLayout(true, this); break;
    case Layout::Desktop: next = homePageWideLayout(false, this); break;
    }
    this->layout()->addWidget(next);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    next->show();
    _content = next;
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _choose();
}

bool HomePage::event(QEvent* event) {
    // Shown, the home's parts follow the language themselves (the navigation,
    // the app bars, the page beside the column); covered, what it built
    // under pages of its own (the phone's tabs, lists and cards) is built
    // again when it shows.
    if (event->type() == QEvent::LanguageChange && _built && !isVisible()) _builtInOldLanguage = true;
    if (event->type() == QEvent::Show) {
        // Clearing _built gets past the early return in _choose(), which would otherwise keep the
        // old texts because the layout is unchanged.
        if (_builtInOldLanguage) {
            _builtInOldLanguage = false;
            _built = false;
        }
        // The window or the login may have changed while the page was covered, so each show
        // chooses again; with nothing changed this costs only the comparison.
        _choose();
        // The home's keys (Page Up and Page Down) work from the start.
        if (QWidget* top = window(); top && !top->focusWidget()) setFocus();
    }
    return QWidget::event(event);
}

void HomePage::_handleUpgradeLog() {
    const bool justShown = home_page_initer::takeChangeLogTurn();
    // The result is also passed on to startConfigKit(), so the choice of an offer knows whether
    // the change log was just opened.
    if (justShown) UpgradeInfoDialog::show(this);
    home_page_initer::markLaunchWhileLoggedIn();
    // Neither task is awaited here: the configuration kit doesn't wait for the client
    // configuration to arrive.
    Catcher::guard(home_page_initer::refresh_client_configs(true));
    Catcher::guard(startConfigKit(justShown));
}

QCoro::Task<> HomePage::startConfigKit(bool justShown) {
    QPointer<HomePage> self(this);
    const std::optional<ConfigKitData> data = co_await ConfigKit().pull();
    // The page can be destroyed during the pull, so self is tested before it becomes a dialog's
    // parent. A pull without data ends quietly.
    if (!self || !data) co_return;
    // The notice and the version are dereferenced below without a test, so the chooser must return
    // Notice or Upgrade only when the data holds that part.
    switch (home_page_initer::chooseConfigKitOffer(&*data, justShown)) {
    case home_page_initer::ConfigKitOffer::Notice: ConfigKitNoticeDialog::show(self, *data->notice); break;
    case home_page_initer::ConfigKitOffer::Upgrade: UpgradeVersionDialog::show(self, *data->version); break;
    case home_page_initer::ConfigKitOffer::IgnoredUpgrade:
        logger::logd(QStringLiteral("configkit: the offered version was declined before, not shown"));
        break;
    case home_page_initer::ConfigKitOffer::Nothing: break;
    }
}
