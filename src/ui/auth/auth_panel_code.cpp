/*
 * Asks for a four digit security code on an on-screen keypad or the keyboard, optionally with a
 * biometric check. Both inputs feed one code string, and the last digit triggers the check without
 * a confirm key. After a change _refresh rebuilds the look from the code, the error flag and the
 * wait reported by LocalAuthKit, and it keeps a countdown going while that wait lasts. A correct
 * code reports true and a wrong one stays on the panel, while a biometric attempt reports its
 * result either way.
 */
#include "ui/auth/auth_panel_code.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/local_auth_kit.h"
#include "core/functions/functions.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Sets the number of marks drawn as well as the moment the code is checked.
constexpr int kAuthCodeLength = 4;
// Keys are square, and half this side, 34, is their corner radius, which makes them round.
constexpr int kAuthKeySide = 68;

// The four positions: a filled mark per typed digit, hollow circles for
// the rest. The digits themselves are never drawn.
class AuthCodeDots : public QWidget {
public:
    // Keeps no count of its own: each paint asks the panel, which must call update() after a
    // change. The pointer stays valid because the dots are a child of that panel.
    AuthCodeDots(const AuthPanelCode* panel, QWidget* parent) : QWidget(parent), _panel(panel) {
        setFixedSize(kAuthCodeLength * 32, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& theme = base::theme();
        QColor hollow = theme.hintColor;
        hollow.setAlpha(77);
        for (int i = 0; i < kAuthCodeLength; ++i) {
            // Slots are 32 wide with a 20 wide circle and 6 on either side, so the second circle
            // spans 38 to 58.
            const QRectF dot(i * 32 + 6, 2, 20, 20);
            if (i < _panel->typedCount()) {
                p.setPen(Qt::NoPen);
                p.setBrush(theme.colorScheme.secondary);
                p.drawEllipse(dot);
                p.setPen(QPen(theme.colorScheme.onSecondary, 2));
                // Two strokes form a tick. In the first circle they run from (11.5, 12) to (14.5,
                // 16) and on to (21, 8.5).
                p.drawLine(QPointF(dot.left() + 5.5, dot.center().y()), QPointF(dot.left() + 8.5, dot.bottom() - 6));
                p.drawLine(QPointF(dot.left() + 8.5, dot.bottom() - 6), QPointF(dot.right() - 5, dot.top() + 6.5));
            } else {
                p.setPen(QPen(hollow, 1.5));
                p.setBrush(Qt::NoBrush);
                // Drawn 1 further in, so the outline stays within the area of a filled mark.
                p.drawEllipse(dot.adjusted(1, 1, -1, -1));
            }
        }
    }

private:
    const AuthPanelCode* _panel;
};

}  // namespace

AuthPanelCode::AuthPanelCode(bool withBio, std::function<void(bool)> authCallback, QWidget* parent)
    : QWidget(parent), _withBio(withBio), _authCallback(std::move(authCallback)) {
    setObjectName(QStringLiteral("AuthPanelCode"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(16);
    column->addStretch(1);
    _picture = new QLabel(this);
    _picture->setAlignment(Qt::AlignCenter);
    column->addWidget(_picture);
    _prompt = new QLabel(this);
    _prompt->setObjectName(QStringLiteral("AuthPrompt"));
    _prompt->setAlignment(Qt::AlignCenter);
    _prompt->setWordWrap(true);
    column->addWidget(_prompt);
    _display = new AuthCodeDots(this, this);
    column->addWidget(_display, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    _pad = _buildCodePanel();
    column->addWidget(_pad, 0, Qt::AlignHCenter);
    // With biometrics the keypad's left key starts that check, so the help sheet is reached
    // through this link instead. Without them the left key opens the sheet.
    if (_withBio) {
        _link = new QLabel(this);
        _link->setObjectName(QStringLiteral("AuthFailedLink"));
        _link->setAlignment(Qt::AlignCenter);
        _link->setCursor(Qt::PointingHandCursor);
        _link->setTextFormat(Qt::RichText);
        connect(_link, &QLabel::linkActivated, this, [this] { LocalAuthErrorSheet::open(this); });
        column->addWidget(_link);
        QPointer<AuthPanelCode> self(this);
        // The first biometric check starts by itself shortly after the panel is built; the guard
        // covers a panel closed within those 200 ms.
        Delays::current().after(200, this, [self] {
            if (self) self->_checkBioAuth();
        });
    }
    // Needs the keypad, the dots and the labels, so it comes last.
    _refresh();
}

// Expects _pad to be set and onTap to be callable, as it is called unchecked. The key is also
// recorded in _keys, through which _refresh styles it.
QPushButton* AuthPanelCode::_buildCodeButton(QWidget* content, std::function<void()> onTap, const QString& name) {
    auto* key = new QPushButton(_pad);
    key->setObjectName(name);
    key->setFixedSize(kAuthKeySide, kAuthKeySide);
    key->setFocusPolicy(Qt::NoFocus);  // the panel keeps the keyboard
    key->setCursor(Qt::PointingHandCursor);
    if (content) {
        auto* inner = new QVBoxLayout(key);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(content, 0, Qt::AlignCenter);
        // Lets a press on the icon go to the key beneath it.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(key, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    _keys.append(key);
    return key;
}

QPushButton* AuthPanelCode::_buildNumberButton(int digit) {
    QPushButton* key = _buildCodeButton(nullptr, [this, digit] { _onTapNumber(digit); }, QStringLiteral("AuthKey%1").arg(digit));
    key->setText(QString::number(digit));
    return key;
}

QWidget* AuthPanelCode::_buildCodePanel() {
    // Assigned here and not just from the return value, because the key builders below already use
    // _pad as parent.
    _pad = new QWidget(this);
    _pad->setObjectName(QStringLiteral("AuthKeypad"));
    auto* grid = new QGridLayout(_pad);
    const double spacing = Responsive::isTablet(this) ? 24 : Responsive::isDesktop(this) ? 32 : 16;
    grid->setSpacing(int(spacing));
    grid->setContentsMargins(0, 0, 0, 0);
    // Digits fill three rows from the top left: 5 goes to row 1, column 1 and 9 to row 2, column
    // 2. The fourth row holds the left key, 0 and delete.
    for (int i = 1; i <= 9; ++i) grid->addWidget(_buildNumberButton(i), (i - 1) / 3, (i - 1) % 3);
    auto* left = new QLabel(_pad);
    // _refresh finds this label and the delete icon by object name to set their pictures, so the
    // names must match there.
    left->setObjectName(QStringLiteral("AuthLeftIcon"));
    QPushButton* leftKey = _withBio
        ? _buildCodeButton(left, [this] { _checkBioAuth(); }, QStringLiteral("AuthKeyBio"))
        : _buildCodeButton(left, [this] { LocalAuthErrorSheet::open(this); }, QStringLiteral("AuthKeyHelp"));
    grid->addWidget(leftKey, 3, 0);
    grid->addWidget(_buildNumberButton(0), 3, 1);
    auto* del = new QLabel(_pad);
    del->setObjectName(QStringLiteral("AuthDeleteIcon"));
    grid->addWidget(_buildCodeButton(del, [this] { _onDelete(); }, QStringLiteral("AuthKeyDelete")), 3, 2);
    return _pad;
}

void AuthPanelCode::_onTapNumber(int digit) {
    // A verified code is left in place, so further digits stop here and do not start a second
    // check.
    if (_code.size() >= kAuthCodeLength) return;
    // The disabled keypad does not stop digits typed on the keyboard, so the wait is tested here
    // as well.
    if (LocalAuthKit::codeWaitLeftMs() > 0) {
        _refresh();
        return;
    }
    _code.append(QString::number(digit));
    if (_code.size() < kAuthCodeLength) {
        _refresh();
        return;
    }
    const LocalAuthKit::CodeCheck result = LocalAuthKit::checkSecurityCode(_code);
    if (result == LocalAuthKit::CodeCheck::Verified) {
        // The last mark is updated before the callback, and nothing touches the panel after it,
        // since the callback may close it.
        _refresh();
        if (_authCallback) _authCallback(true);
        return;
    }
    // Nothing of the typed code stays behind.
    _code.fill(QLatin1Char('0'));
    _code.clear();
    // Any result other than Verified ends here, without a callback. The refresh below also picks
    // up a wait that the failed check may have started.
    _error = true;
    _refresh();
}

void AuthPanelCode::_onDelete() {
    if (_code.isEmpty()) return;
    _code.chop(1);
    _refresh();
}

void AuthPanelCode::_onKeyPressed(QKeyEvent* event) {
    // Tested before the keypad modifier, so the numeric keypad's own delete key works too.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        _onDelete();
        return;
    }
    // Keys of the numeric keypad carry KeypadModifier: not plain digits.
    if (event->modifiers() & Qt::KeypadModifier) return;
    bool ok = false;
    const int digit = event->text().toInt(&ok);
    // Keys without text fail the conversion, and the length test keeps longer texts out.
    if (ok && event->text().size() == 1 && digit >= 0 && digit <= 9) _onTapNumber(digit);
}

void AuthPanelCode::keyPressEvent(QKeyEvent* event) { _onKeyPressed(event); }

void AuthPanelCode::_checkBioAuth() {
    const int result = LocalAuthKit::showBioAuth();
    // A toast appears for -1 alone; any other result except 1 is reported as false without a
    // message.
    if (result == -1) functions::toast(S::current().bio_verify_failed(), 2000, ToastGravity::Bottom);
    if (_authCallback) _authCallback(result == 1);
}

void AuthPanelCode::_scheduleCountdown() {
    // Every refresh comes through here, so the flag keeps a single timer pending however often a
    // key is tapped.
    if (_countdownArmed) return;
    const qint64 left = LocalAuthKit::codeWaitLeftMs();
    if (left <= 0) return;
    _countdownArmed = true;
    QPointer<AuthPanelCode> self(this);
    // One wait to the next whole second of the countdown.
    Delays::current().after(int(left % 1000 == 0 ? 1000 : left % 1000), this, [self] {
        if (!self) return;
        self->_countdownArmed = false;
        self->_refresh();
    });
}

void AuthPanelCode::_refresh() {
    const ThemeData& theme = base::theme();
    const S& s = S::current();
    const qint64 wait = LocalAuthKit::codeWaitLeftMs();
    _picture->setPixmap(base::assetPicture(QStringLiteral("assets/icons/ic_security.svg"), QSize(56, 56)));
    QColor color = theme.textMain;
    QString text = s.security_code_title();
    // A running wait takes precedence over the error text. Seconds are rounded up: 3400 ms shows
    // 4, and 1 ms still shows 1.
    if (wait > 0) {
        text = s.common_refresh_too_quick() + s.auth_wait_seconds(QString::number((wait + 999) / 1000));
        color = theme.colorScheme.error;
    } else if (_error) {
        text = s.security_code_verify_failed();
        color = theme.colorScheme.error;
    }
    _prompt->setText(text);
    base::styleLabel(_prompt, theme.bodyLarge.size, 0, color);
    _pad->setEnabled(wait <= 0);
    const QColor ink = theme.textMain;
    QColor border = theme.hintColor;
    border.setAlphaF(0.2);
    for (QPushButton* key : _keys) {
        key->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: %2px; background: transparent;"
                                          " color: %3; font-size: 24px; }"
                                          "QPushButton:pressed { background: %4; }"
                                          "QPushButton:disabled { color: %5; }")
                               .arg(border.name(QColor::HexArgb))
                               .arg(kAuthKeySide / 2)
                               .arg(ink.name(QColor::HexArgb), base::withOpacity(theme.hintColor, 0.15).name(QColor::HexArgb),
                                    theme.hintColor.name(QColor::HexArgb)));
    }
    if (auto* left = _pad->findChild<QLabel*>(QStringLiteral("AuthLeftIcon")))
        left->setPixmap(_withBio ? base::assetPicture(QStringLiteral("assets/icons/ic_face_id.png"), QSize(24, 24), ink)
                                 : base::assetPicture(QStringLiteral("assets/icons/ic_help.svg"), QSize(24, 24), ink));
    if (auto* del = _pad->findChild<QLabel*>(QStringLiteral("AuthDeleteIcon")))
        del->setPixmap(base::assetPicture(QStringLiteral("assets/icons/ic_calculator_delete.png"), QSize(24, 24), ink));
    // The link exists just in the biometric variant. Its href is a placeholder that makes the text
    // clickable, and the translated text is escaped because it is placed inside HTML.
    if (_link)
        _link->setText(QStringLiteral("<a href='x' style='color:%1;text-decoration:underline'>%2</a>")
                           .arg(theme.textSubtitle.name(), s.auth_failed().toHtmlEscaped()));
    _display->update();
    _scheduleCountdown();
}

void AuthPanelCode::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The panel itself takes the focus, so digits can be typed at once; its keys refuse focus and
    // cannot take it away.
    setFocus();
}

void AuthPanelCode::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Texts and colours are set by hand in _refresh, so a new language or palette has to run it
    // again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) _refresh();
}
