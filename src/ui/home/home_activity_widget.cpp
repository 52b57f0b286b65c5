/*
 * Loads the home activity banner and shows it as one of two controls on a card. A first show event
 * or the provider's change signal starts a numbered load in HomeActivityWidgetInMain, and only the
 * newest load may replace the banner through apply(). The control built there reads its own copy
 * of the activity. Following the link and closing both end in onClose(), which hands that copy
 * back to the provider, whose change signal in turn leads to another load.
 */
#include "ui/home/home_activity_widget.h"

#include "settings/appstore_helper.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "home/home_activity_provider.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/crash/catcher.h"
#include "utils/crash/crashkit/crash_kit_handler.h"
#include "utils/logger.h"

#include <nlohmann/json.hpp>

namespace {

// The banner's close cross: `glyph` pixels in the hint colour, with
// `padding` of tap area around it; `ring` draws the divider-coloured circle.
QToolButton* makeBannerClose(QWidget* parent, int glyph, QMargins padding, bool ring) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("HomeActivityClose"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setToolTip(S::current().common_close());
    button->setAccessibleName(S::current().common_close());
    // The icon is a picture drawn in the theme's hint colour, so it has to be drawn again for a
    // new theme; a style sheet alone would leave the old colour.
    base::followTheme(button, [button, glyph, padding, ring] {
        const ThemeData& theme = base::theme();
        button->setIcon(QIcon(base::glyphPicture(base::Glyph::Close, glyph, theme.hintColor)));
        button->setIconSize(QSize(glyph, glyph));
        // A 12-pixel glyph with 4 on each side gives 20 by 20, and the ring's radius of 10 makes a
        // full circle. The common banner's 16 with 6 at the sides and 8 above and below gives 28
        // by 32.
        const int w = glyph + padding.left() + padding.right();
        const int h = glyph + padding.top() + padding.bottom();
        button->setFixedSize(w, h);
        button->setStyleSheet(ring ? QStringLiteral("QToolButton { border: 1px solid %1; border-radius: %2px; background: transparent; }")
                                         .arg(theme.dividerColor.name(QColor::HexArgb))
                                         .arg(std::min(w, h) / 2)
                                   : QStringLiteral("QToolButton { border: none; background: transparent; }"));
    });
    return button;
}

// A free coroutine taking its arguments by value: they live in the coroutine's frame, so the
// callback survives the wait after the caller's temporary lambda is gone.
QCoro::Task<> runBannerLoad(QPointer<HomeActivityWidgetInMain> host,
                            std::function<void(const std::optional<HomeActivity>&)> apply) {
    std::optional<HomeActivity> activity = co_await HomeActivityProvider::instance().load();
    // The host may have been destroyed during the wait, and the callback holds a bare pointer to
    // it, so this check has to come after the co_await and before the call.
    if (host) apply(activity);
}

}  // namespace

HomeActiveWidgetBase::HomeActiveWidgetBase(HomeActivity activity, QWidget* parent)
    : QWidget(parent), _activity(std::move(activity)) {}

// A caption that is absent and one that is present but empty are treated alike, so the button
// never ends up without text.
QString HomeActiveWidgetBase::gotoTitle() const {
    return _activity.gototitle && !_activity.gototitle->isEmpty() ? *_activity.gototitle
                                                                 : S::current().common_click_see_short();
}

void HomeActiveWidgetBase::onClose() { HomeActivityProvider::instance().onClose(_activity); }

void HomeActiveWidgetBase::startGoto() {
    const QString link = _activity.gotoLink.value_or(QString());
    if (isAllowedBannerLink(link)) GotoHandler::openGoto(window(), link);
    else logger::logd(QStringLiteral("home activity: a link that is neither internal nor a web address is not opened"));
    // Reached on both branches: a refused link is only logged, and the banner is dismissed all the
    // same.
    onClose();
}

HomeActiveWidgetCommon::HomeActiveWidgetCommon(HomeActivity activity, QWidget* parent)
    : HomeActiveWidgetBase(std::move(activity), parent) {
    setObjectName(QStringLiteral("HomeActiveWidgetCommon"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 6, 8);
    row->setSpacing(8);
    // Read from the member, because the constructor's parameter was already moved into the base
    // class.
    _title = new QLabel(_activity.title.value_or(QString()), this);
    _title->setWordWrap(true);
    row->addWidget(_title, 1);
    _goto = ZTSecondaryButton::small(gotoTitle(), [this] { startGoto(); }, this);
    row->addWidget(_goto);
    _close = makeBannerClose(this, 16, QMargins(6, 8, 6, 8), false);
    connect(_close, &QToolButton::clicked, this, [this] { onClose(); });
    row->addWidget(_close);
    base::followTheme(this, [this] { base::styleLabel(_title, base::theme().bodyMedium); });
}

// Qt sends the release to the widget that took the press, so the position is checked: dragging off
// the row before letting go cancels the click. The two buttons handle their own left clicks, which
// therefore don't start the link a second time.
void HomeActiveWidgetCommon::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) startGoto();
}

HomeActiveWidgetScore::HomeActiveWidgetScore(HomeActivity activity, QWidget* parent)
    : HomeActiveWidgetBase(std::move(activity), parent) {
    setObjectName(QStringLiteral("HomeActiveWidgetScore"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    _close = makeBannerClose(this, 12, QMargins(4, 4, 4, 4), true);
    connect(_close, &QToolButton::clicked, this, [this] { closeEntry(); });
    column->addWidget(_close, 0, Qt::AlignRight);
    const QString star = QString::fromUtf8("\U0001F31F");
    _title = new QLabel(star + QLatin1Char(' ') + _activity.title.value_or(QString()) + QLatin1Char(' ') + star, this);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    column->addWidget(_title);
    // Without a description _desc stays nullptr and no spacing is added, which is why the theme
    // callback below tests it.
    if (_activity.desc && !_activity.desc->isEmpty()) {
        column->addSpacing(8);
        _desc = new QLabel(*_activity.desc, this);
        _desc->setAlignment(Qt::AlignCenter);
        _desc->setWordWrap(true);
        column->addWidget(_desc);
    }
    // A widget in place of fixed layout spacing, so that resizeEvent() can change the height
    // later.
    _gap = new QWidget(this);
    _gap->setFixedHeight(8);
    column->addWidget(_gap);
    _goto = new ZTButtonCommon(gotoTitle(), [this] { startGoto(); }, QIcon(), this);
    QFont font = _goto->font();
    font.setPixelSize(14);
    _goto->setFont(font);
    column->addWidget(_goto);
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_title, theme.bodyMedium.size, 700, theme.textMain);
        if (_desc) base::styleLabel(_desc, theme.bodySmall);
    });
}

// Used by the close cross only. The link button runs startGoto(), which calls onClose() directly,
// so following the link doesn't write this log.
void HomeActiveWidgetScore::closeEntry() {
    onClose();
    appstore_helper::logGotoAppStoreScore();
}

void HomeActiveWidgetScore::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width of 375 gives a gap of 4, and 376 gives 8. The choice depends on the width alone, so
    // the height change it causes can't flip it back and forth.
    _gap->setFixedHeight(width() <= 375 ? 4 : 8);
}

HomeActivityWidgetInMain::HomeActivityWidgetInMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomeActivityWidgetInMain"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("HomeActivityCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    auto* shadow = new QGraphicsDropShadowEffect(_card);
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 1);
    // An alpha of 31 out of 255 is black at about 12 percent.
    shadow->setColor(QColor(0, 0, 0, 31));
    _card->setGraphicsEffect(shadow);
    column->addWidget(_card);
    base::followTheme(_card, [this] {
        // The object name in the selector keeps the background and rounding on the card itself; a
        // bare rule would also reach the labels and buttons inside it.
        _card->setStyleSheet(QStringLiteral("QWidget#HomeActivityCard { background: %1; border-radius: 8px; }")
                                 .arg(base::theme().cardColor.name(QColor::HexArgb)));
    });
    // A hidden widget takes no room in its parent's layout. From here on apply() decides the
    // visibility.
    setVisible(false);
    connect(&HomeActivityProvider::instance(), &HomeActivityProvider::changed, this, &HomeActivityWidgetInMain::refresh);
}

void HomeActivityWidgetInMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // apply() itself shows this widget, which brings another show event. Without the flag that
    // event would start a new load, whose answer could show it again. The flag is set before
    // refresh() so that it already holds if a load finishes at once.
    if (_started) return;
    _started = true;
    refresh();
}

void HomeActivityWidgetInMain::refresh() {
    // If load 1 is still waiting when a change starts load 2, _loadSeq is 2; the answer of load 1
    // then compares 1 with 2 and is dropped, without emitting loaded().
    const quint64 seq = ++_loadSeq;
    Catcher::guard(runBannerLoad(this, [this, seq](const std::optional<HomeActivity>& activity) {
        if (seq == _loadSeq) apply(activity);
    }));
}

void HomeActivityWidgetInMain::apply(const std::optional<HomeActivity>& activity) {
    // The old banner is hidden now but deleted later, because this can run from a click on one of
    // its own buttons, and deleting it at once would pull the object from under that handler.
    if (_banner) {
        _banner->hide();
        _banner->deleteLater();
        _banner = nullptr;
    }
    // An activity that fails validate() is handled like no activity: the old banner is gone and
    // the widget hides.
    if (activity && activity->validate()) {
        if (activity->id == QLatin1String(HomeActiveWidgetScore::kScoreId)) _banner = new HomeActiveWidgetScore(*activity, _card);
        else _banner = new HomeActiveWidgetCommon(*activity, _card);
        _card->layout()->addWidget(_banner);
    }
    setVisible(_banner != nullptr);
    Q_EMIT loaded();
}
