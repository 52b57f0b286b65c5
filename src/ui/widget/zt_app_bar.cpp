/*
 * Builds the page's top bar from one set of options and, where a tap action exists, puts it inside
 * a wrapper that catches clicks. The constructor lays out leading part, title and actions; colours
 * and icons are filled in by applyTheme, and the implied back button is settled on each show, when
 * the bar's place among the pages can be looked up. The wrapper sees clicks through event filters
 * on the bar and its children, and leaves alone those that a control handles itself. Callers of
 * build hold a plain QWidget, which may be either the bar or its wrapper.
 */
#include "ui/widget/zt_app_bar.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/app_icons.h"

namespace {

// Whether the page or route holding `bar` can be closed.
bool appBarCanPop(const QWidget* bar) {
    // A bar inside an overlay route can close whatever the page count is. Otherwise it takes a
    // second page, and the bar must not sit in the first: with two pages, the bar of page 0 gives
    // false and that of page 1 gives true.
    if (OverlayRoute::of(bar)) return true;
    Navigator* nav = Navigator::of(bar);
    if (!nav || nav->pageCount() < 2) return false;
    const QWidget* first = nav->pageAt(0);
    return first && !first->isAncestorOf(bar);
}

// The radius of 20 is half the 40 pixel button, which makes the hover and pressed backgrounds
// round. Colours are written as HexArgb because the default form of QColor::name drops the alpha
// that the 0.06, 0.12 and 0.6 tints depend on.
QString appBarToolButtonSheet(const QColor& foreground) {
    return QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 20px; color: %1; padding: 0 8px; }"
                          "QToolButton:hover { background: %2; }"
                          "QToolButton:pressed { background: %3; }"
                          "QToolButton:focus { border: 1px solid %4; }")
        .arg(foreground.name(QColor::HexArgb), base::withOpacity(foreground, 0.06).name(QColor::HexArgb),
             base::withOpacity(foreground, 0.12).name(QColor::HexArgb),
             base::withOpacity(base::theme().colorScheme.secondary, 0.6).name(QColor::HexArgb));
}

class AppBarBottomLine : public QWidget {
public:
    explicit AppBarBottomLine(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("AppBarBottomLine"));
        // Widget heights are whole numbers, so the widget is 1 high and paintEvent fills just the
        // upper half of it.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, width(), 0.5), base::theme().dividerColor);
    }
};

}  // namespace

// Takes ownership of the widgets in the options by giving them this bar as parent. The leading
// part is chosen in a fixed order: close icon, then the caller's widget, then the implied back
// button.
ZTAppBar::ZTAppBar(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("ZTAppBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);

    if (_options.closeIcon) {
        QToolButton* close = makeLeadingButton(*_options.closeIcon, true);
        close->setObjectName(QStringLiteral("ZTAppBarClose"));
        base::followLanguage(close, [close] { close->setAccessibleName(S::current().common_close()); });
        _leadingPart = close;
        // The unused widget was handed over too, so it is disposed of here; the pointer is cleared
        // so that _options keeps no dangling address.
        if (_options.leading) _options.leading->deleteLater();
        _options.leading = nullptr;
    } else if (_options.leading) {
        _options.leading->setParent(this);
        _leadingPart = _options.leading;
    } else if (_options.automaticallyImplyLeading) {
        _impliedBack = makeLeadingButton(base::Glyph::Back, true);
        _impliedBack->setObjectName(QStringLiteral("ZTAppBarBack"));
        base::followLanguage(_impliedBack, [this] { _impliedBack->setAccessibleName(S::current().common_close()); });
        // Stays hidden until showEvent, since a bar under construction may not yet be inside the
        // page that decides whether it can close.
        _impliedBack->hide();
    }
    QWidget* lead = _leadingPart ? _leadingPart : _impliedBack;
    // Nothing before the title but the leading part; a bare edge keeps 16.
    auto* edge = new QWidget(this);
    // Together with the row's left margin of 4 this gives the 16 before the title.
    edge->setFixedWidth(12);
    edge->setObjectName(QStringLiteral("ZTAppBarEdge"));
    edge->setVisible(!_leadingPart);
    row->addWidget(edge);
    if (lead) row->addWidget(lead, 0, Qt::AlignVCenter);

    QWidget* title = _options.titleWidget;
    if (title) {
        title->setParent(this);
    } else {
        _titleLabel = new QLabel(_options.title, this);
        _titleLabel->setObjectName(QStringLiteral("ZTAppBarTitle"));
        _titleLabel->setTextFormat(Qt::PlainText);
        title = _titleLabel;
    }
    if (_options.centerTitle) {
        row->addStretch(1);
        row->addWidget(title, 0, Qt::AlignCenter);
        row->addStretch(1);
    } else {
        // The stretch of 1 gives a left-aligned title all the spare width and so pushes the
        // actions to the right edge.
        row->addWidget(title, 1, Qt::AlignVCenter | Qt::AlignLeft);
        // Takes the title's room while the title is hidden, so the actions
        // keep their own width at the right edge.
        row->addStretch(0);
    }
    for (QWidget* action : _options.actions) {
        action->setParent(this);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    // Registered last, when the label and the buttons that applyTheme styles exist.
    base::followTheme(this, [this] { applyTheme(); });
}

// The bar is created without a parent because its parent depends on the result: the given one, or
// the wrapper, which adopts the bar in its constructor.
QWidget* ZTAppBar::build(Options options, QWidget* parent) {
    auto* bar = new ZTAppBar(std::move(options));
    std::function<void()> action = bar->tapAction();
    if (!action) {
        bar->setParent(parent);
        return bar;
    }
    return new ZTClickableAppBar(bar, std::move(action), parent);
}

// Accepts what build returns, so it looks for the bar inside the wrapper as well. A bar with a
// caller's titleWidget has no label of its own, and the call then does nothing.
void ZTAppBar::followTitle(QWidget* built, std::function<QString()> title) {
    auto* bar = qobject_cast<ZTAppBar*>(built);
    if (!bar && built) bar = built->findChild<ZTAppBar*>();
    if (!bar || !bar->_titleLabel) return;
    QPointer<QLabel> label = bar->_titleLabel;
    base::followLanguage(bar, [label, title = std::move(title)] {
        if (label) label->setText(title());
    });
}

// The returned function holds copies and a guarded scroll pointer, not the bar, so it can outlive
// both the bar and the scroll area. With tapScrollToTop set it is non-empty even without a scroll
// area or onTap, and build then wraps the bar; the scroll comes before onTap.
std::function<void()> ZTAppBar::tapAction() const {
    if (_options.tapScrollToTop) {
        QPointer<QAbstractScrollArea> scroll = _options.primaryScroll;
        std::function<void()> onTap = _options.onTap;
        return [scroll, onTap] {
            if (scroll) commonScrollToTop(scroll);
            if (onTap) onTap();
        };
    }
    return _options.onTap;
}

bool ZTAppBar::hasBottomLine() const { return _options.withDivider && !base::isDarkTheme(); }

QToolButton* ZTAppBar::makeLeadingButton(base::Glyph glyph, bool closes) {
    auto* button = new QToolButton(this);
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    // Remembers the glyph so that applyTheme can draw the icon again in another colour. It also
    // marks the buttons made here, which is how applyTheme tells them from a tool button supplied
    // by the caller as leading part.
    button->setProperty("zeltoGlyph", int(glyph));
    if (closes) connect(button, &QToolButton::clicked, this, [this] { popRoute(this); });
    return button;
}

void ZTAppBar::applyTheme() {
    const ThemeData& theme = base::theme();
    const QColor foreground = _options.iconColor.value_or(theme.appBarForeground);
    if (_titleLabel) base::styleLabel(_titleLabel, theme.appBarTitle.size, theme.appBarTitle.weight, theme.appBarTitle.color);
    // The cast gives null for a leading part that is no tool button, and either pointer may be
    // unset; the check below skips those.
    for (QToolButton* button : {qobject_cast<QToolButton*>(_leadingPart), _impliedBack}) {
        if (!button || !button->property("zeltoGlyph").isValid()) continue;
        button->setStyleSheet(appBarToolButtonSheet(foreground));
        button->setIcon(QIcon(base::glyphPicture(base::Glyph(button->property("zeltoGlyph").toInt()), 24, foreground)));
    }
}

// The back button and the edge swap places: without the button the title starts at 16, with it at
// 44 (margin 4 plus button 40). Bars with a leading part or no implied one return at once.
void ZTAppBar::updateImpliedLeading() {
    if (!_impliedBack) return;
    const bool show = appBarCanPop(this);
    _impliedBack->setVisible(show);
    if (QWidget* edge = findChild<QWidget*>(QStringLiteral("ZTAppBarEdge"))) edge->setVisible(!show);
}

// Runs on every show, so a bar that was moved to another place while hidden gets the right leading
// part.
void ZTAppBar::showEvent(QShowEvent* event) {
    updateImpliedLeading();
    QWidget::showEvent(event);
}

QSize ZTAppBar::sizeHint() const { return QSize(QWidget::sizeHint().width(), kHeight); }

void ZTAppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemeData& theme = base::theme();
    painter.fillRect(rect(), _options.backgroundColor.value_or(theme.colorScheme.surface));
    if (hasBottomLine()) painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), theme.dividerColor);
}

// The kind of button is fixed here, while its picture or font is set in the theme callback. That
// callback tests icon, iconAsset and materialGlyph in this order and falls back to text, so the
// iconic test must cover the same three sources.
QToolButton* ZTAppBar::buildSimpleBarAction(std::function<void()> onPressed, const SimpleBarActionOptions& options,
                                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("ZTAppBarAction"));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
    const bool iconic = options.icon.has_value() || !options.iconAsset.isEmpty() || !options.materialGlyph.isEmpty();
    if (iconic) {
        button->setFixedSize(40, 40);
        button->setIconSize(QSize(24, 24));
        button->setToolTip(options.tooltips);
        button->setAccessibleName(QString());
        button->setAccessibleDescription(options.tooltips);
    } else {
        button->setText(options.title);
        button->setMinimumHeight(40);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // Captures the options by value: the callback serves later theme changes, when the caller's
    // reference may be gone.
    base::followTheme(button, [button, options] {
        const ThemeData& theme = base::theme();
        const QColor defaultColor = theme.appBarForeground;
        const QColor iconColor = options.iconColor.value_or(defaultColor);
        if (options.icon) {
            button->setIcon(QIcon(base::glyphPicture(*options.icon, 24, iconColor)));
            button->setStyleSheet(appBarToolButtonSheet(iconColor));
        } else if (!options.iconAsset.isEmpty()) {
            button->setIcon(QIcon(base::assetPicture(options.iconAsset, QSize(24, 24), iconColor)));
            button->setStyleSheet(appBarToolButtonSheet(iconColor));
        } else if (!options.materialGlyph.isEmpty()) {
            button->setIcon(QIcon(AppIcons::glyphPixmap(options.materialGlyph, 24, iconColor, button->devicePixelRatioF())));
            button->setStyleSheet(appBarToolButtonSheet(iconColor));
        } else {
            const ThemeTextStyle style =
                options.titleTextStyle.value_or(ThemeTextStyle{theme.bodyMedium.size, theme.appBarToolbarWeight, defaultColor});
            // A given text style may leave parts open: an invalid colour falls back to the app
            // bar's foreground, and a weight of 0 or less becomes 400 below.
            button->setStyleSheet(appBarToolButtonSheet(style.color.isValid() ? style.color : defaultColor));
            QFont font = button->font();
            font.setPixelSize(style.size);
            font.setWeight(QFont::Weight(style.weight > 0 ? style.weight : 400));
            button->setFont(font);
        }
    });
    return button;
}

ClickableAppBar::ClickableAppBar(QWidget* appBar, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _appBar(appBar), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("ClickableAppBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    appBar->setParent(this);
    layout->addWidget(appBar);
    setFixedHeight(ZTAppBar::kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A click on a label reaches the label first, so the children are watched as well as the bar.
    // Only children present now are covered; one added to the bar later gets no filter.
    appBar->installEventFilter(this);
    for (QWidget* child : appBar->findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(child)) child->installEventFilter(this);
    }
}

void ClickableAppBar::tap() {
    if (_onTap) _onTap();
}

// Walks from the clicked widget up to the bar, which is itself not tested. A button counts even
// when disabled, so a click on it is no tap on the bar; other disabled widgets are passed over and
// the walk goes on to their parents.
bool ClickableAppBar::handlesItsOwnClicks(const QWidget* widget) const {
    for (const QWidget* w = widget; w && w != _appBar; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractButton*>(w)) return true;
        if (!w->isEnabled()) continue;
        // A control that takes the focus on a click (a segmented switch, a
        // field) or shows the hand over it (a tap surface) answers the
        // click itself.
        if (w->focusPolicy() & Qt::ClickFocus) return true;
        // QWidget::cursor reports an inherited cursor too, so WA_SetCursor is tested to count only
        // a widget that set the hand itself, as ZTCheckBox does when it has a callback.
        if (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor) return true;
    }
    return false;
}

bool ClickableAppBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (handlesItsOwnClicks(widget)) return QWidget::eventFilter(watched, event);
        // The position is relative to the watched widget, so a press on the title that is dragged
        // off it before the release does not count as a tap. Returning true ends the event here,
        // which keeps it from being handled a second time.
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            tap();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ZTClickableAppBar::ZTClickableAppBar(ZTAppBar* appBar, std::function<void()> onTap, QWidget* parent)
    : ClickableAppBar(appBar, std::move(onTap), parent) {
    // Replaces the name set by the base constructor, so lookups or style rules by object name must
    // use this one.
    setObjectName(QStringLiteral("ZTClickableAppBar"));
}

QWidget* buildAppBarBottomLine(QWidget* parent) { return new AppBarBottomLine(parent); }

namespace AppTheme {

// The close icon, the icon colour and the implied leading part are not among these settings and
// keep their defaults, so a page without a leading widget still gets the back arrow when it can
// close.
QWidget* buildAppBar(const QString& title, AppBarOptions options, QWidget* parent) {
    ZTAppBar::Options bar;
    bar.title = title;
    bar.actions = options.actions;
    bar.backgroundColor = options.backgroundColor;
    bar.centerTitle = options.centerTitle;
    bar.leading = options.leading;
    bar.onTap = std::move(options.onTap);
    bar.tapScrollToTop = options.tapScrollToTop;
    bar.primaryScroll = options.primaryScroll;
    bar.titleWidget = options.titleWidget;
    bar.withDivider = options.withDivider;
    return ZTAppBar::build(std::move(bar), parent);
}

}  // namespace AppTheme
