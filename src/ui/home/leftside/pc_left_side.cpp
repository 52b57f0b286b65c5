/*
 * Holds what the navigation columns share, namely the scrolling column, the avatar and the
 * used-days line, and builds the desktop column from it. There the chosen key lives in
 * leftSideIndexProvider, not in the column: each change of it, of a feature switch, of the account
 * or of the language ends in PcLeftSide::_rebuild, which creates all rows anew and marks the one
 * whose key matches. A switch of book returns the choice to the bills entry.
 */
#include "ui/home/leftside/pc_left_side.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "home/home_switch_providers.h"
#include "home/left_side_entries.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/account_info_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/home/home_watch.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_widget_support.h"

// By default a key only changes the shared choice, and whoever watches the provider reacts. The
// phone drawer overrides this to open pages instead.
void BaseLeftSide::onTabIndex(const QString& key) { leftSideIndexProvider().set(key); }

// Call this once, before anything touches _content or _column. The content follows the width of
// the viewport, so rows stretch and long lists scroll only vertically. The backgrounds stay clear
// so that the fill in the subclass's paintEvent shows through.
void BaseLeftSide::_buildColumn(int spacing) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _content = new QWidget(scroll);
    _content->setAutoFillBackground(false);
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(0, 0, 0, 12);
    _column->setSpacing(spacing);
    scroll->setWidget(_content);
    outer->addWidget(scroll);
}

// Only exactly 1 takes the singular suffix; 0 takes the same one as 2 and above.
QString leftSideUsedDaysLine(User user) {
    const S& s = S::current();
    const int days = user.dayCount();
    return s.register_day_prefix() + QLatin1Char(' ') + QString::number(days) + QLatin1Char(' ') +
           (days == 1 ? s.register_day_suffix_1() : s.register_day_suffix());
}

LeftSideAvatar::LeftSideAvatar(const std::optional<User>& user, int size, QWidget* parent)
    : QWidget(parent), _size(size) {
    // A missing user, a missing name and a blank name all end as an empty letter, which selects
    // the drawn figure. A name like " anna " gives "A".
    const QString name = user && user->name ? user->name->trimmed() : QString();
    _letter = name.isEmpty() ? QString() : name.left(1).toUpper();
    _avatar = user && user->avatar ? user->avatar->trimmed() : QString();
    setFixedSize(size, size);
}

// Works through fallbacks: the tinted disc comes first, then the picture if it can be drawn now,
// else the letter, else the figure.
void LeftSideAvatar::paintEvent(QPaintEvent*) {
    const ThemeData& t = base::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(base::withOpacity(t.colorScheme.secondary, 0.18));
    p.drawEllipse(QRectF(0, 0, _size, _size));
    if (!_avatar.isEmpty()) {
        // The user's picture, through the picture cache, filling the circle;
        // the letter or the figure stands in while it loads.
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, _size, _size));
        // The clip must end before the letter or figure is drawn, so it is kept between save and
        // restore.
        p.save();
        p.setClipPath(circle);
        // The callback may come after the avatar is gone, for example when a rebuild replaced the
        // header during loading. The guarded pointer then turns it into a no-op; otherwise it
        // repaints with the picture.
        QPointer<LeftSideAvatar> self(this);
        const bool drawn = AppIcons::paint(p, QRectF(0, 0, _size, _size), AppIcons::resolve(_avatar), std::nullopt,
                                           t.colorScheme.secondary, [self] {
                                               if (self) self->update();
                                           });
        p.restore();
        if (drawn) return;
    }
    p.setPen(t.colorScheme.secondary);
    if (_letter.isEmpty()) {
        // A head and shoulders.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.colorScheme.secondary, 1.6));
        // The figure is laid out on a 24 unit grid, so a 56 pixel avatar has units of about 2.33
        // pixels. The arc runs from 20 to 160 degrees, the upper part of its ellipse, which forms
        // the shoulders.
        const double u = _size / 24.0;
        p.drawEllipse(QRectF(8.5 * u, 5.5 * u, 7 * u, 7 * u));
        p.drawArc(QRectF(5 * u, 13.5 * u, 14 * u, 10 * u), 20 * 16, 140 * 16);
        return;
    }
    QFont f = font();
    // Two fifths of the size in whole pixels: 22 for a 56 pixel avatar, 17 for one of 44.
    f.setPixelSize(_size * 2 / 5);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, _letter);
}

LeftSideHeaderPC::LeftSideHeaderPC(const std::optional<User>& user, QWidget* parent)
    : QWidget(parent), _hasUser(user.has_value()) {
    setObjectName(QStringLiteral("LeftSideHeaderPC"));
    // The height is set before the early return, so the entries below keep their place whether or
    // not there is a user. Without one the header stays blank and ignores clicks.
    setFixedHeight(128);
    if (!user) return;
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 18, 12, 10);
    column->setSpacing(4);
    column->addWidget(new LeftSideAvatar(user, 44, this), 0, Qt::AlignHCenter);
    auto* name = new QLabel(user->name ? user->name->trimmed() : QString(), this);
    name->setObjectName(QStringLiteral("LeftSideHeaderName"));
    name->setAlignment(Qt::AlignHCenter);
    auto* days = new QLabel(leftSideUsedDaysLine(*user), this);
    days->setObjectName(QStringLiteral("LeftSideHeaderDays"));
    days->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addWidget(days);
    base::followTheme(this, [name, days] {
        base::styleLabel(name, 15, 700, base::theme().textMain);
        base::styleLabel(days, 12, 400, base::theme().hintColor);
    });
    const QString full = name->text();
    // Shortens the name once, to 136 pixels in the label's current font. The theme callback above
    // only restyles the label and does not measure again.
    name->setText(name->fontMetrics().elidedText(full, Qt::ElideRight, 136));
}

void LeftSideHeaderPC::mouseReleaseEvent(QMouseEvent* event) {
    if (_hasUser && event->button() == Qt::LeftButton)
        gotoPage(this, new AccountInfoPage());
}

// Used by the desktop column only, hence the fixed false for the phone form. The title is the
// short one from the translations, not that of the entry list.
MainLeftSideItemAsset::MainLeftSideItemAsset(bool selected, std::function<void(const QString&)> onTap, QWidget* parent)
    : LeftSideItemWidget(S::current().asset_title_short(), left_side::kAssets, selected, false,
                         left_side::iconOf(left_side::kAssets), std::move(onTap), parent) {}

// Serves both columns: the phone form takes the longer-named translation key, the desktop form the
// plain one.
MainLeftSideItemBaoXiao::MainLeftSideItemBaoXiao(bool isMobile, bool selected, std::function<void(const QString&)> onTap,
                                                 QWidget* parent)
    : LeftSideItemWidget(isMobile ? S::current().baoxiao_title() : S::current().baoxiao(), left_side::kBaoxiao,
                         selected, isMobile, left_side::iconOf(left_side::kBaoxiao), std::move(onTap), parent) {}

PcLeftSide::PcLeftSide(bool isTablet, QWidget* parent) : BaseLeftSide(parent), _isTablet(isTablet) {
    setObjectName(QStringLiteral("PcLeftSide"));
    // The column has to exist before initState and the first _rebuild, which fills it. The
    // watchers come last and cover later changes.
    _buildColumn(2);
    initState();
    _rebuild();
    home_watch::watch(this, leftSideIndexProvider(), [this] { _rebuild(); });
    home_watch::watch(this, assetSwitchProvider(), [this] { _rebuild(); });
    home_watch::watch(this, baoxiaoSwitchProvider(), [this] { _rebuild(); });
    base::followLanguage(this, [this] { _rebuild(); });
}

PcLeftSide::~PcLeftSide() { dispose(); }

std::optional<BaseState::EventMap> PcLeftSide::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) { _rebuild(); }));
    map.emplace_back(EventNames::accountRefresh, handler([this](const QVariant&) { _rebuild(); }));
    // Captures nothing because it works through the provider alone; the watcher set up in the
    // constructor does the rebuild.
    map.emplace_back(EventNames::bookSwitch, handler([](const QVariant&) { leftSideIndexProvider().set(left_side::kBills); }));
    return map;
}

// Leaves out the header and the closing stretch: neither casts to a row.
QList<LeftSideItemWidget*> PcLeftSide::items() const {
    QList<LeftSideItemWidget*> out;
    for (int i = 0; i < _column->count(); ++i)
        if (auto* item = qobject_cast<LeftSideItemWidget*>(_column->itemAt(i)->widget())) out.append(item);
    return out;
}

void PcLeftSide::_rebuild() {
    // A tap may come from one of the old entries: they leave after it.
    QWidget* focused = focusWidget();
    const QString focusedKey = focused && qobject_cast<LeftSideItemWidget*>(focused)
                                   ? static_cast<LeftSideItemWidget*>(focused)->key() : QString();
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    AccountManager& account = AccountManager::instance();
    // The user may be empty here, which the header accepts.
    _header = new LeftSideHeaderPC(account.user(), _content);
    _column->addWidget(_header);
    const QString current = leftSideIndexProvider().value();
    auto onTap = [this](const QString& key) { _onTabIndex(key); };
    const QList<left_side::Entry> entries = left_side::pcEntries(account.isLogin(), assetSwitchProvider().value(),
                                                                 baoxiaoSwitchProvider().value(), _isTablet);
    for (const left_side::Entry& e : entries) {
        // If the current key has no entry, for example because its switch was turned off, no row
        // is highlighted.
        const bool selected = e.key == current;
        LeftSideItemWidget* item = nullptr;
        // These two keys have row classes that bring their own titles; the other rows take title
        // and icon from the entry.
        if (e.key == left_side::kAssets) item = new MainLeftSideItemAsset(selected, onTap, _content);
        else if (e.key == left_side::kBaoxiao) item = new MainLeftSideItemBaoXiao(false, selected, onTap, _content);
        else item = new LeftSideItemWidget(e.title, e.key, selected, false, e.icon, onTap, _content);
        _column->addWidget(item);
        // Keeps keyboard use going across a rebuild. If the entry is no longer listed, no row is
        // given the focus.
        if (e.key == focusedKey) item->setFocus();
    }
    _column->addStretch();
}

void PcLeftSide::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), base::theme().cardColor);
}
