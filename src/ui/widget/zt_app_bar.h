#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/theme/theme_data.h"
#include "ui/widget/zt_widget_support.h"

class QAbstractScrollArea;
class QLabel;
class QToolButton;

// The settings of ZTAppBar.
struct ZTAppBarOptions {
    QString title;                         // used when titleWidget is absent
    QWidget* titleWidget = nullptr;        // taken over
    QWidget* leading = nullptr;            // taken over; ignored with closeIcon
    std::optional<base::Glyph> closeIcon;  // a close control that closes the page or dialog
    bool automaticallyImplyLeading = true; // a back arrow when nothing leads and the page can close
    QList<QWidget*> actions;               // taken over
    std::optional<QColor> backgroundColor; // none: the scheme's surface colour
    std::optional<QColor> iconColor;       // none: the app bar's foreground colour
    bool withDivider = true;               // the bottom line (light theme only)
    bool centerTitle = false;
    bool tapScrollToTop = false;           // a tap scrolls `primaryScroll` to the top
    QAbstractScrollArea* primaryScroll = nullptr;
    std::function<void()> onTap;
};

// The app bar of pages: 56 high, a title (text or a view of the caller's),
// a leading part, the actions at the end, no shadow, and a thin line under
// it in the light theme.
class ZTAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    using Options = ZTAppBarOptions;

    explicit ZTAppBar(Options options, QWidget* parent = nullptr);

    // The bar, wrapped in a ZTClickableAppBar when it has a tap action
    // (tapScrollToTop or onTap).
    static QWidget* build(Options options, QWidget* parent = nullptr);
    // Gives the title of a built bar (the bar or its wrapper) anew from
    // `title` whenever the interface language changes.
    static void followTitle(QWidget* built, std::function<QString()> title);

    // An action for the bar: an icon button (`icon` wins over `iconAsset`,
    // drawn at 24 by 24) with `tooltips`, else a text button with `title`.
    struct SimpleBarActionOptions {
        std::optional<base::Glyph> icon;
        QString iconAsset;
        std::optional<QColor> iconColor;
        QString title;
        std::optional<ThemeTextStyle> titleTextStyle;
        QString tooltips;
        // A glyph of the icon font by name ("help_outline", "settings").
        QString materialGlyph;
    };
    static QToolButton* buildSimpleBarAction(std::function<void()> onPressed, const SimpleBarActionOptions& options,
                                             QWidget* parent = nullptr);

    // The tap action of the bar, or none.
    std::function<void()> tapAction() const;
    bool hasBottomLine() const;
    QLabel* titleLabel() const { return _titleLabel; }
    QWidget* leadingPart() const { return _leadingPart; }
    QList<QWidget*> actions() const { return _options.actions; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTheme();
    void updateImpliedLeading();
    QToolButton* makeLeadingButton(base::Glyph glyph, bool closes);

    Options _options;
    QLabel* _titleLabel = nullptr;
    QWidget* _leadingPart = nullptr;
    QToolButton* _impliedBack = nullptr;
};

// Makes any app bar tappable: a tap on the bar outside its buttons runs the
// callback; the bar's own buttons keep working. Reports the bar's height.
class ClickableAppBar : public QWidget {
    Q_OBJECT
public:
    ClickableAppBar(QWidget* appBar, std::function<void()> onTap, QWidget* parent = nullptr);
    QWidget* appBar() const { return _appBar; }
    void tap();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether `widget` is, or lies inside, a control of the bar that acts on
    // a click itself: such a click is the control's, not a tap on the bar.
    bool handlesItsOwnClicks(const QWidget* widget) const;

    QWidget* _appBar;
    std::function<void()> _onTap;
};

// The tappable form ZTAppBar::build gives.
class ZTClickableAppBar : public ClickableAppBar {
    Q_OBJECT
public:
    ZTClickableAppBar(ZTAppBar* appBar, std::function<void()> onTap, QWidget* parent = nullptr);
    ZTAppBar* bar() const { return static_cast<ZTAppBar*>(appBar()); }
};

// The bar's bottom line: the divider colour, 0.5 high, the full width.
QWidget* buildAppBarBottomLine(QWidget* parent = nullptr);

// The shorthand of pages: a ZTAppBar from its title and named settings.
namespace AppTheme {
struct AppBarOptions {
    QList<QWidget*> actions;
    std::optional<QColor> backgroundColor;
    bool centerTitle = false;
    QWidget* leading = nullptr;
    std::function<void()> onTap;
    bool tapScrollToTop = false;
    QAbstractScrollArea* primaryScroll = nullptr;
    QWidget* titleWidget = nullptr;
    bool withDivider = true;
};
QWidget* buildAppBar(const QString& title, AppBarOptions options = {}, QWidget* parent = nullptr);
}  // namespace AppTheme
