/*
 * Shows a centred prompt to log in again, with a button that logs out and opens the login page.
 * The constructor builds the box, hooks its look to the theme and wires the button. The widget
 * does not check by itself whether it is needed: its owner can ask needRefresh(), which passes the
 * question on to LoginTokenRefresher.
 */
#include "ui/home/token_refresh_compat_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "account/login_token_refresher.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/login_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/widget/zt_widget_support.h"

bool TokenRefreshCompatWidget::needRefresh() { return LoginTokenRefresher::needRefresh(); }

TokenRefreshCompatWidget::TokenRefreshCompatWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TokenRefreshCompatWidget"));
    // As a child widget this page would show no background of its own without this; the fill uses
    // the Window colour that the theme callback sets.
    setAutoFillBackground(true);
    const S& s = S::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    auto* box = new QWidget(this);
    box->setMaximumWidth(440);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(16);
    auto* title = new QLabel(s.token_refresh_tips_title(), box);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    auto* content = new QLabel(s.token_refresh_tips_content(), box);
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignHCenter);
    _button = new QPushButton(s.token_refresh_logon(), box);
    _button->setObjectName(QStringLiteral("TokenRefreshLogon"));
    _button->setCursor(Qt::PointingHandCursor);
    _button->setMinimumHeight(44);
    _button->setDefault(true);
    column->addWidget(title);
    column->addWidget(content);
    column->addSpacing(8);
    column->addWidget(_button);
    // The box takes up to its width in the middle; its texts wrap to it.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The weight of 100 against 1 on either side gives the box nearly all the width until its
    // maximum of 440 stops it. In a page 1000 wide the margins leave 936, so about 248 stay free
    // on each side.
    row->addWidget(box, 100);
    row->addStretch(1);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    // Sets each colour and font outright, so a further run for another theme leaves nothing of the
    // last one behind.
    base::followTheme(this, [this, title, content] {
        const ThemeData& t = base::theme();
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, t.scaffoldBackground);
        setPalette(palette);
        base::styleLabel(title, 22, 700, t.textMain);
        base::styleLabel(content, 14, 400, t.textSubtitle);
        _button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                              "font-size: 15px; font-weight: 600; }")
                                   .arg(t.colorScheme.secondary.name(), t.colorScheme.onSecondary.name()));
    });
    connect(_button, &QPushButton::clicked, this, [this] {
        // The logout comes first, so the login page is made after the old account has been
        // dropped.
        AccountManager::instance().onLogout();
        gotoPage(this, new LoginPage());
    });
}
