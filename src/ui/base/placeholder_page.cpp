/*
 * Builds a page out of an app bar and one centred message, both filled from the current string
 * catalog when the page is constructed. The constructor looks the bar's title up through titleFor,
 * which matches the first word of the target, while the whole target is kept as given. Label
 * colour and page background both come from the theme.
 */
#include "ui/base/placeholder_page.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

QString PlaceholderPage::titleFor(const QString& target) {
    // Only the text before the first space is matched, so "SearchPage abc" gives "SearchPage" and
    // arguments never affect the title. The comparison is case-sensitive.
    const QString page = target.section(QLatin1Char(' '), 0, 0);
    const S& s = S::current();
    if (page == QLatin1String("SearchPage")) return s.search_title();
    if (page == QLatin1String("BillStatPage")) return s.statistics_title();
    if (page == QLatin1String("BudgetManagePage")) return s.budget_manage_title();
    if (page == QLatin1String("AssetListPage")) return s.asset_title();
    if (page == QLatin1String("BxManagePage")) return s.baoxiao_title();
    if (page == QLatin1String("SettingsPage") || page == QLatin1String("SettingPage")) return s.title_settings_about();
    if (page == QLatin1String("CalendarHubPage")) return s.calendar_hub_title();
    if (page == QLatin1String("LoginPage")) return s.login();
    return QString();
}

PlaceholderPage::PlaceholderPage(const QString& target, bool withBack, QWidget* parent)
    : QWidget(parent), _target(target) {
    setObjectName(QStringLiteral("PlaceholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString title = titleFor(target);
    _bar = ZTAppBar::build({.title = title, .automaticallyImplyLeading = withBack}, this);
    column->addWidget(_bar);
    _text = new QLabel(S::current().not_support(), this);
    _text->setObjectName(QStringLiteral("PlaceholderText"));
    _text->setAlignment(Qt::AlignCenter);
    _text->setWordWrap(true);
    // The stretch of 1 gives the label all height left under the bar, which centres the text
    // there.
    column->addWidget(_text, 1);
    // An unknown page has an empty title, so the message becomes the accessible name instead.
    setAccessibleName(title.isEmpty() ? _text->text() : title);
    base::followTheme(this, [this] { base::styleLabel(_text, 15, 400, base::theme().hintColor); });
}

QString PlaceholderPage::shownText() const { return _text->text(); }

void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), base::theme().scaffoldBackground);
}
