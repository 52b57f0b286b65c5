/*
 * Builds the tag management page: an app bar holding the tab bar, the refresh button and the help
 * button, above a stack with one page per tab. A tab click and a call from code both end in
 * setIndex(), which keeps the stored index, the tab bar and the stack in step. Refreshing, by
 * button or F5, waits on the normal list's reload while the button is in its refreshing state.
 * Everything that depends on colours, including the drawn help icon, is set in one theme callback.
 */
#include "ui/tags/manage/tag_manage_page.h"

#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/tags/manage/archive_tag_page.h"
#include "ui/tags/manage/tag_list_page.h"
#include "ui/widget/material_glyphs.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

TagManagePage::TagManagePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TagManagePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const S& s = S::current();
    _tabs = new QTabBar;
    _tabs->setObjectName(QStringLiteral("TagManageTabs"));
    _tabs->addTab(s.tag_status_normal());
    _tabs->addTab(s.tag_status_archive());
    _tabs->setDrawBase(false);
    _tabs->setExpanding(false);
    _tabs->setFocusPolicy(Qt::StrongFocus);
    // Connected only after both tabs exist: adding the first tab already emits currentChanged, and
    // setIndex() would then use _pages before it is created.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { setIndex(index); });

    QPointer<TagManagePage> self(this);
    _refresh = new ZTRefreshAppBarButton([self] {
        if (self) self->_refreshByPC();
    });
    _refresh->setObjectName(QStringLiteral("TagManageRefresh"));
    auto* help = new QToolButton;
    help->setObjectName(QStringLiteral("TagManageHelp"));
    help->setAutoRaise(true);
    help->setMinimumSize(40, 40);
    help->setToolTip(S::current().common_help());
    connect(help, &QToolButton::clicked, this, [] {
        if (const auto url = helpUrl()) functions::openUrl(*url, false);
    });

    ZTAppBarOptions bar;
    bar.titleWidget = _tabs;
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.actions = {_refresh, help};
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    _pages = new QStackedWidget(this);
    _list = new TagListPage(_pages);
    _pages->addWidget(_list);
    column->addWidget(_pages, 1);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while the focus is on this page or one of its children, so other pages can
    // have their own F5.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { _refresh->callbackOnClick(); });

    base::followTheme(this, [this, help] {
        const ThemeData& theme = base::theme();
        const QColor thumb = theme.isDark ? QColor(0xFF636366) : QColor(Qt::white);
        const QColor fill = base::withOpacity(theme.textMain, theme.isDark ? 0.16 : 0.08);
        // The numbered places are filled in this order: %1 fill, %2 thumb, %3 text, %4 focus
        // border. HexArgb keeps the alpha; a plain name() would drop it and turn the faint fill
        // solid.
        _tabs->setStyleSheet(QStringLiteral("QTabBar { background: %1; border-radius: 8px; }"
                                            "QTabBar::tab { background: transparent; color: %3; padding: 5px 18px; margin: 2px;"
                                            " border-radius: 7px; min-width: 64px; }"
                                            "QTabBar::tab:selected { background: %2; font-weight: 600; }"
                                            "QTabBar:focus { border: 1px solid %4; }")
                                 .arg(fill.name(QColor::HexArgb), thumb.name(QColor::HexArgb),
                                      theme.textMain.name(QColor::HexArgb),
                                      theme.colorScheme.secondary.name(QColor::HexArgb)));
        // Drawn at double density: 44 by 44 pixels shown as 22 by 22. The glyph's outline is on a
        // 24-unit grid, hence the scale of 22/24.
        QPixmap pixmap(QSize(22, 22) * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(22 / 24.0, 22 / 24.0);
        painter.fillPath(MaterialGlyphs::outline(QStringLiteral("help_outline")), theme.appBarForeground);
        painter.end();
        help->setIcon(QIcon(pixmap));
        update();
    });
}

void TagManagePage::setIndex(int index) {
    if (index < 0 || index > 1) return;
    _index = index;
    // Moving the tab bar emits currentChanged and enters setIndex() again. From tab 0, setIndex(1)
    // runs a nested setIndex(1) that builds and shows the archive page; back in the outer call
    // _archive is set, so it isn't built twice.
    if (_tabs->currentIndex() != index) _tabs->setCurrentIndex(index);
    if (index == 1 && !_archive) {
        _archive = new ArchiveTagPage(_pages);
        _pages->addWidget(_archive);
    }
    _pages->setCurrentWidget(index == 0 ? static_cast<QWidget*>(_list) : _archive);
}

QCoro::Task<> TagManagePage::_refreshByPC() {
    QPointer<TagManagePage> self(this);
    _refresh->startRefresh();
    if (_list) co_await _list->refreshForce();
    // The page can be closed during the reload, so no member may be touched after the wait until
    // this check has passed.
    if (!self) co_return;
    _refresh->stopRefresh();
}

std::optional<QString> TagManagePage::helpUrl() {
    const QUrl url(ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/tags.html"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A relative address passes isValid(), so the host and the scheme are checked as well. A base
    // without a scheme, or one with ftp, gives nullopt, and the help button then does nothing.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url.toString();
}

void TagManagePage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
