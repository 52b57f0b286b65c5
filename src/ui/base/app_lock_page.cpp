/*
 * Takes a code of four digits, has it checked and reports each outcome to the callback. Typing
 * drives it: `_onCodeEdited` runs on each edit by the user, waits for the fourth digit, empties
 * the field and then calls out. The texts and the error colour are set in `retranslate`, at
 * construction and again when the language or the palette changes.
 */
#include "ui/base/app_lock_page.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/auth/local_auth_kit.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"

AppLockPage::AppLockPage(std::function<void(bool success)> onAuthFinish, QWidget* parent)
    : QWidget(parent), _onAuthFinish(std::move(onAuthFinish)) {
    setObjectName(QStringLiteral("AppLockPage"));
    // Promises Qt that each paint covers the whole widget, which `paintEvent` keeps by filling the
    // full rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(18);
    _title->setFont(titleFont);
    column->addWidget(_title);
    _code = new QLineEdit(this);
    _code->setObjectName(QStringLiteral("AppLockCode"));
    _code->setEchoMode(QLineEdit::Password);
    _code->setMaxLength(4);
    _code->setAlignment(Qt::AlignCenter);
    _code->setFixedWidth(160);
    _code->setInputMethodHints(Qt::ImhDigitsOnly);
    _code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), _code));
    QFont codeFont = _code->font();
    codeFont.setPixelSize(24);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    _code->setFont(codeFont);
    column->addWidget(_code, 0, Qt::AlignHCenter);
    _error = new QLabel(this);
    _error->setAlignment(Qt::AlignCenter);
    _error->hide();
    column->addWidget(_error);
    setFocusProxy(_code);
    connect(_code, &QLineEdit::textEdited, this, &AppLockPage::_onCodeEdited);
    retranslate();
}

void AppLockPage::_onCodeEdited(const QString& text) {
    if (text.size() < 4) {
        // The message goes away with the first digit of the next try. Clearing the field in code
        // does not emit `textEdited`, so it stays up until then.
        if (!text.isEmpty()) _error->hide();
        return;
    }
    const bool success = LocalAuthKit::verifySecurityCode(text);
    _code->clear();
    // The callback may delete this page, so the members are touched afterwards only if it still
    // stands.
    QPointer<AppLockPage> self(this);
    if (!success) {
        _error->show();
    }
    if (_onAuthFinish) _onAuthFinish(success);
    // A successful unlock removes this page.
    if (self && !success) _code->setFocus();
}

void AppLockPage::retranslate() {
    _title->setText(S::current().security_code_title());
    _error->setText(S::current().security_code_verify_failed());
    QPalette palette = _error->palette();
    palette.setColor(QPalette::WindowText, base::theme().colorScheme.error);
    // Changes the label's palette, not the page's, so this does not come back through
    // `changeEvent`.
    _error->setPalette(palette);
}

void AppLockPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) retranslate();
}

void AppLockPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _code->setFocus();
}

void AppLockPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
