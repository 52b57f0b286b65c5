/*
 * Covers the window with an opaque page and shows the panel that fits the stored lock type. A
 * panel reports each attempt through the forward callback, which goes to _authCallback and from
 * there to the owner; the page does not close itself. AuthPanelBio runs one check shortly after it
 * is built and another on each retry, and its other button opens the error sheet over this page.
 */
#include "ui/auth/local_auth_page.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/local_auth_kit.h"
#include "core/functions/functions.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/auth/auth_panel_code.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/widget/zt_widget_support.h"

LocalAuthPage::LocalAuthPage(std::function<void(bool)> authCallback, QWidget* parent)
    : QWidget(parent), _onAuth(std::move(authCallback)) {
    setObjectName(QStringLiteral("LocalAuthPage"));
    // Tells Qt not to clear the background first, which obliges paintEvent to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<LocalAuthPage> self(this);
    // The page may be gone when a panel reports, so a late result is dropped.
    const auto forward = [self](bool success) {
        if (self) self->_authCallback(success);
    };
    // The type is read once, here; a change saved later does not swap the panel. A type without a
    // case leaves the bare cover, with no panel and no focus proxy.
    switch (LocalAuthKit::securityType()) {
    case LocalAuthKit::Security_Protect_BIO: _panel = new AuthPanelBio(forward, this); break;
    case LocalAuthKit::Security_Protect_CODE: _panel = new AuthPanelCode(false, forward, this); break;
    case LocalAuthKit::Security_Protect_CODE_AND_BIO: _panel = new AuthPanelCode(true, forward, this); break;
    default: break;
    }
    if (_panel) {
        column->addWidget(_panel);
        // Focus given to the page lands on the panel; LocalAuthErrorSheet::closeSheet relies on
        // this to bring the keyboard back.
        setFocusProxy(_panel);
    }
}

void LocalAuthPage::_authCallback(bool success) {
    if (_onAuth) _onAuth(success);
}

void LocalAuthPage::paintEvent(QPaintEvent*) {
    // An opaque cover: the books below cannot be read through it.
    QPainter p(this);
    const ThemeData& theme = base::theme();
    p.fillRect(rect(), theme.scaffoldBackground);
    // The card colour at 0.9 lets a tenth of the page colour through: a channel of 255 over 155
    // gives 245.
    p.fillRect(rect(), base::withOpacity(theme.cardColor, 0.9));
}

void LocalAuthPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_panel) _panel->setFocus();
}

AuthPanelBio::AuthPanelBio(std::function<void(bool)> authCallback, QWidget* parent)
    : QWidget(parent), _authCallback(std::move(authCallback)) {
    setObjectName(QStringLiteral("AuthPanelBio"));
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);
    auto* tips = new QLabel(S::current().auth_failed_tips(), this);
    tips->setAlignment(Qt::AlignCenter);
    tips->setWordWrap(true);
    column->addWidget(tips);
    auto* retry = new QPushButton(S::current().auth_bio_retry(), this);
    retry->setObjectName(QStringLiteral("AuthBioRetry"));
    retry->setFlat(true);
    connect(retry, &QPushButton::clicked, this, [this] { _checkBioAuth(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    auto* failed = new QPushButton(S::current().auth_failed(), this);
    failed->setObjectName(QStringLiteral("AuthBioFailed"));
    failed->setFlat(true);
    connect(failed, &QPushButton::clicked, this, [this] { LocalAuthErrorSheet::open(this); });
    column->addWidget(failed, 0, Qt::AlignHCenter);
    base::followTheme(this, [tips, retry, failed] {
        const ThemeData& theme = base::theme();
        base::styleLabel(tips, theme.bodyLarge);
        const QString style = QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 8px 16px; }")
                                  .arg(theme.colorScheme.secondary.name());
        retry->setStyleSheet(style);
        failed->setStyleSheet(style);
    });
    QPointer<AuthPanelBio> self(this);
    // The first check waits until the constructor is done and the page has had time to appear. It
    // is skipped if the panel has been destroyed or is not visible by then; the retry button
    // remains.
    Delays::current().after(200, this, [self] {
        if (self && self->isVisible()) self->_checkBioAuth();
    });
}

// A result of 1 reports true and any other value false; -1 also shows the toast. The callback
// comes last, as the owner may take the page away in it.
void AuthPanelBio::_checkBioAuth() {
    const int result = LocalAuthKit::showBioAuth();
    if (result == -1) functions::toast(S::current().bio_verify_failed(), 2000, ToastGravity::Top);
    if (_authCallback) _authCallback(result == 1);
}
