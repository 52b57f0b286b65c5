/*
 * Asks the server for an invitation code as soon as the sheet is built and shows either the code
 * or an error in one label. The constructor builds the widgets, draws the loading state and starts
 * load(), which settles the state once and then calls refresh(). refresh() derives visibility,
 * text and style from _state and _code, so it can run again when the theme changes. The copy
 * button, a left click and the copy shortcut share _onClick(), which does nothing until a code is
 * there.
 */
#include "ui/book/invite/book_invite_code_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/config/api_configs.h"
#include "core/functions/functions.h"
#include "core/network/api/book_api.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"

BookInviteCodeSheet::BookInviteCodeSheet(qint64 bookId, QWidget* parent) : QWidget(parent), _bookId(bookId) {
    setObjectName(QStringLiteral("BookInviteCodeSheet"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(420);
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 64);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addStretch(1);
    _indicator = new ZTActivityIndicator(QColor(), 12, this);
    line->addWidget(_indicator);
    _codeLabel = new QLabel(this);
    _codeLabel->setObjectName(QStringLiteral("BookInviteCode"));
    // The code comes from the server, so it is shown literally and markup in it is not rendered.
    _codeLabel->setTextFormat(Qt::PlainText);
    _codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(_codeLabel);
    _guide = new QToolButton(this);
    _guide->setObjectName(QStringLiteral("BookInviteGuide"));
    _guide->setText(QStringLiteral("?"));
    _guide->setToolTip(s.book_join_guide_title());
    _guide->setFixedSize(22, 22);
    _guide->setCursor(Qt::PointingHandCursor);
    connect(_guide, &QToolButton::clicked, this, [this] { _openGuide(); });
    line->addWidget(_guide);
    line->addStretch(1);
    column->addLayout(line);
    column->addSpacing(12);
    auto* tips = new QLabel(s.book_member_invite_code_tips2(), this);
    tips->setObjectName(QStringLiteral("BookInviteTips"));
    tips->setWordWrap(true);
    tips->setAlignment(Qt::AlignCenter);
    column->addWidget(tips);
    column->addSpacing(24);
    ProcessButtonOptions tinted;
    _copy = new ProcessButton(s.click_to_copy(), [this] { _onClick(); }, tinted, this);
    _copy->setObjectName(QStringLiteral("BookInviteCopy"));
    column->addWidget(_copy);
    base::followTheme(this, [this, tips] {
        const ThemeData& theme = base::theme();
        base::styleLabel(tips, 14, 0, theme.hintColor);
        // The radius of 11 is half the fixed 22 pixel side, which makes the border a circle;
        // change both together.
        _guide->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 11px; color: %1; "
                                             "font-weight: bold; background: transparent; }"
                                             "QToolButton:focus { border: 2px solid %2; }")
                                  .arg(theme.hintColor.name(), theme.colorScheme.secondary.name()));
        // The code label's size and colour depend on the state, so refresh() has to restyle it
        // too.
        refresh();
    });
    // Runs before load() so that the spinner, not an empty label, shows while the request is
    // pending.
    refresh();
    load();
}

OverlayRoute* BookInviteCodeSheet::show(QWidget* context, qint64 bookId) {
    return openSheet(context, [bookId](QWidget*) { return new BookInviteCodeSheet(bookId); });
}

// Runs once, from the constructor; another attempt takes a new sheet. A successful reply with a
// non-empty string gives Shown, a failed reply or a missing or empty string gives LoadError, and
// an exception gives Failed.
QCoro::Task<> BookInviteCodeSheet::load() {
    // The sheet can be destroyed while the request is pending, so self is tested after the await
    // and in the catch block before a member is touched.
    QPointer<BookInviteCodeSheet> self(this);
    try {
        const APIResult result = co_await BookAPI().getInviteCode(AccountManager::instance().getLoginUserId(), _bookId);
        if (!self) co_return;
        const QString* code = result.isSuccess() ? result.dataAs<QString>() : nullptr;
        if (code && !code->isEmpty()) {
            // Must be set before refresh() sees Shown, because that branch dereferences _code
            // without a test.
            _code = *code;
            _state = State::Shown;
        } else {
            _state = State::LoadError;
        }
    } catch (const std::exception& error) {
        logger::logd(QStringLiteral("the invitation code failed: ") + QString::fromUtf8(error.what()));
        if (!self) co_return;
        _state = State::Failed;
    }
    refresh();
}

void BookInviteCodeSheet::refresh() {
    const ThemeData& theme = base::theme();
    const S& s = S::current();
    _indicator->setVisible(_state == State::Loading);
    _codeLabel->setVisible(_state != State::Loading);
    _guide->setVisible(_state == State::Shown || _state == State::LoadError);
    switch (_state) {
    case State::Loading: break;
    case State::Shown:
        _codeLabel->setText(*_code);
        base::styleLabel(_codeLabel, 32, 700, theme.textMain);
        break;
    case State::LoadError:
        _codeLabel->setText(s.common_load_error());
        base::styleLabel(_codeLabel, 16, 0, theme.colorScheme.error);
        break;
    case State::Failed:
        _codeLabel->setText(s.common_error_failed());
        base::styleLabel(_codeLabel, 14, 0, theme.textMain);
        break;
    }
}

void BookInviteCodeSheet::_onClick() {
    if (!_code || _code->isEmpty()) return;
    functions::copyToClipboard(_code);
}

void BookInviteCodeSheet::_openGuide() {
    const QString address = ApiConfigs::getShareBookGuideUrl();
    // QUrl lowers the case of the scheme, so an upper-case HTTPS passes too. An address without a
    // scheme yields an empty one and is refused.
    const QUrl url(address);
    // The address comes from the server's configuration: only the web opens.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        logger::logd(QStringLiteral("the shared-book guide is not a web address"));
        return;
    }
    GotoHandler::openGoto(this, address);
}

// The guide button accepts its own clicks, so opening the help page does not also copy the code.
void BookInviteCodeSheet::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) _onClick();
    QWidget::mouseReleaseEvent(event);
}

// The strong focus policy set in the constructor lets the sheet receive keys. The copy shortcut
// ends here and is not passed on to the parent.
void BookInviteCodeSheet::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        _onClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
