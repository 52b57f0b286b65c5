/*
 * Builds a small form over a proxy presenter and keeps the two in step. Typed text goes from the
 * line edits through startTest() or save() to the presenter, and the presenter's listener calls
 * _refresh(), which draws the protocol row, the running test and its result again. Until a test or
 * a save, host and port live only in the two line edits. A theme change ends in _refresh() too, so
 * the widgets it touches must exist before that hook is set. show() wraps the page in a dialog,
 * and both buttons leave it through _close().
 */
#include "ui/settings/proxy_settings_page.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/account_page_kit.h"
#include "ui/base/account_input_decoration.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"

ProxySettingsPage::ProxySettingsPage(QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<ProxySettingsPresenterImpl>()) {
    setObjectName(QStringLiteral("ProxySettingsPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Callbacks that the row and the presenter keep hold this guarded pointer, which turns null
    // when the page is destroyed, so a late call does nothing.
    QPointer<ProxySettingsPage> self(this);
    _protocol = new AccountOptionRow(s.proxy_protocol(), [self] {
        if (self) self->switchProtocol();
    }, this);
    _protocol->setObjectName(QStringLiteral("ProxyProtocolRow"));
    column->addWidget(_protocol);

    // Host, port and the test row share one container, so _refresh() can hide them all with one
    // call while no proxy is chosen.
    _fields = new QWidget(this);
    auto* fields = new QVBoxLayout(_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(16);
    _host = new QLineEdit(_presenter->initialHost(), _fields);
    _host->setObjectName(QStringLiteral("ProxyHostField"));
    _hostBox = base::buildAccountInputDecoration(_host, s.proxy_address(), s.proxy_address_hint(), _fields);
    _port = new QLineEdit(_presenter->initialPort(), _fields);
    _port->setObjectName(QStringLiteral("ProxyPortField"));
    _port->setMaxLength(5);
    // The pattern limits the characters and the length, not the range: an empty text and 99999
    // both pass here. save() therefore asks validatePort() before it uses the text.
    _port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), _port));
    _port->setInputMethodHints(Qt::ImhDigitsOnly);
    _portBox = base::buildAccountInputDecoration(_port, s.proxy_port(), QString(), _fields);
    fields->addWidget(_hostBox);
    fields->addWidget(_portBox);
    auto* testRow = new QHBoxLayout();
    _test = new QPushButton(s.proxy_test(), _fields);
    _test->setObjectName(QStringLiteral("ProxyTestButton"));
    _test->setCursor(Qt::PointingHandCursor);
    // The indicator and the result label take turns in this row: _refresh() shows the first while
    // a test runs and the second otherwise.
    _testing = new ZTActivityIndicator(QColor(), 8, _fields);
    _testing->hide();
    _result = new QLabel(_fields);
    _result->setObjectName(QStringLiteral("ProxyTestResult"));
    testRow->addWidget(_test);
    testRow->addSpacing(12);
    testRow->addWidget(_testing);
    testRow->addWidget(_result);
    testRow->addStretch(1);
    fields->addLayout(testRow);
    column->addWidget(_fields);
    connect(_host, &QLineEdit::returnPressed, this, [this] { _port->setFocus(); });
    // textEdited fires for the user's typing and not for setText(), so an error set by save()
    // stays until that field is edited by hand.
    connect(_host, &QLineEdit::textEdited, this, [this] { _hostBox->setErrorText(std::nullopt); });
    connect(_port, &QLineEdit::textEdited, this, [this] { _portBox->setErrorText(std::nullopt); });
    connect(_test, &QPushButton::clicked, this, [this] { startTest(); });

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    _cancel = new QPushButton(s.common_cancel(), this);
    _cancel->setObjectName(QStringLiteral("ProxyCancelButton"));
    _save = new QPushButton(s.common_save(), this);
    _save->setObjectName(QStringLiteral("ProxySaveButton"));
    _save->setDefault(true);
    for (QPushButton* b : {_cancel, _save}) {
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b, 1);
    }
    column->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, [this] { _close(); });
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    // The style sheets carry the colours as plain text, so they have to be written again for a new
    // theme. _refresh() follows because the result label's colour comes from the theme as well.
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        _test->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 16px; "
                                            "color: %1; background: transparent; } QPushButton:focus { border-width: 2px; }")
                                 .arg(theme.colorScheme.secondary.name()));
        _cancel->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; background: %1; color: %2; }"
                                              "QPushButton:focus { border: 2px solid %3; }")
                                   .arg(theme.chipBackground.name(), theme.textMain.name(), theme.colorScheme.secondary.name()));
        _save->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; background: %1; color: %2; }"
                                            "QPushButton:focus { border: 2px solid %3; }")
                                 .arg(theme.colorScheme.secondary.name(), theme.colorScheme.onSecondary.name(),
                                      theme.textMain.name()));
        _refresh();
    });
    _presenter->setListener([self] {
        if (self) self->_refresh();
    });
    // Each call puts its second widget right after its first, so the pairs must run in this order
    // to chain host, port, test, cancel and save.
    setTabOrder(_host, _port);
    setTabOrder(_port, _test);
    setTabOrder(_test, _cancel);
    setTabOrder(_cancel, _save);
    _refresh();
}

ProxySettingsPage::~ProxySettingsPage() = default;

void ProxySettingsPage::show(QWidget* context) {
    ZTDialogReact::Options options;
    options.title = S::current().proxy_settings();
    options.messageWidget = new ProxySettingsPage();
    // 360 wide where the dialog's body may be that wide; in a narrow window
    // no wider than the body it gets there (its width share, or that of the
    // narrowest dialog, 280 less the padding), so nothing is cut off.
    int width = 360;
    // A body limit of 500 gives 360, 300 stays 300, and 150 is raised to 232. Without a context
    // the starting 360 stands.
    if (QWidget* window = context ? context->window() : nullptr)
        width = std::clamp(ZTDialogReact::bodyLimit(window->size()).width(), 232, 360);
    options.messageWidget->setMinimumWidth(width);
    showDialogRoute(context, new ZTDialogReact(std::move(options)), false);
}

// Reads its state from the presenter and leaves the host and port texts alone, so it can run at
// any time, even while the user is typing.
void ProxySettingsPage::_refresh() {
    const S& s = S::current();
    const bool http = _presenter->hasValue();
    _protocol->setValue(http ? s.proxy_protocol_http() : s.proxy_none());
    // The second flag is true just while the fields are hidden and the row stands alone above the
    // buttons.
    _protocol->setRounded(true, !http);
    _fields->setVisible(http);
    _testing->setVisible(_presenter->testing());
    _result->setVisible(!_presenter->testing());
    // A value other than the two named ones leaves the label empty; the error colour it then gets
    // has no text to show on.
    const int result = _presenter->testResult();
    _result->setText(result == ProxySettingsPresenterImpl::kTestOk       ? s.proxy_test_ok()
                     : result == ProxySettingsPresenterImpl::kTestFailed ? s.proxy_test_failed()
                                                                         : QString());
    base::styleLabel(_result, base::theme().bodyMedium.size, 0,
                     result == ProxySettingsPresenterImpl::kTestOk ? base::theme().colorScheme.secondary
                                                                   : base::theme().colorScheme.error);
}

void ProxySettingsPage::switchProtocol() { _presenter->switchProtocol(); }

// Hidden fields are not checked, so a half-typed port cannot stop the user from saving "no proxy".
// Otherwise both fields are checked first, so both errors show at once, and the focus goes to the
// host before the port. With a good host and a bad port, the host's old error is cleared, the port
// gets the focus and nothing is saved.
void ProxySettingsPage::save() {
    if (_presenter->hasValue()) {
        const auto hostError = ProxySettingsPresenterImpl::validateHost(_host->text());
        const auto portError = ProxySettingsPresenterImpl::validatePort(_port->text());
        _hostBox->setErrorText(hostError);
        _portBox->setErrorText(portError);
        if (hostError) _host->setFocus();
        else if (portError) _port->setFocus();
        if (hostError || portError) return;
    }
    // The presenter gets the texts even when no proxy is chosen. It may return a message to show;
    // the page closes with or without one.
    if (const auto toast = _presenter->save(_host->text(), _port->text())) functions::toast(*toast);
    _close();
}

void ProxySettingsPage::startTest() { _presenter->startTest(_host->text(), _port->text()); }

void ProxySettingsPage::_close() { popRoute(this); }
