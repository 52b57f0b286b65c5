/*
 * Builds the content of a notice dialog: title, selectable text, a close button and, when the
 * notice has a link, a second button that opens it. The constructor creates the widgets, then
 * restyle and retranslate fill in looks and button texts; both run again when the palette or
 * language changes.
 */
#include "ui/configkit/config_kit_notice_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/configkit/config_kit_dialog_support.h"
#include "ui/configkit/config_kit_links.h"
#include "ui/widget/zt_dialog_react.h"

ConfigKitNoticeDialog::ConfigKitNoticeDialog(ConfigKitNotice notice, QWidget* parent)
    : QWidget(parent), _notice(std::move(notice)) {
    setObjectName(QStringLiteral("ConfigKitNoticeDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = new QLabel(_notice.title, this);
    _title->setWordWrap(true);
    column->addWidget(_title);
    column->addSpacing(12);
    _content = new QLabel(_notice.content, this);
    _content->setWordWrap(true);
    // Shown literally, so markup in the notice's text is not interpreted.
    _content->setTextFormat(Qt::PlainText);
    _content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_content);
    column->addSpacing(20);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    _close = config_kit_dialog::rowButton(this, false);
    connect(_close, &QPushButton::clicked, this, [this] { OverlayRoute::closeRouteOf(this); });
    row->addWidget(_close, 1);
    if (_notice.gotoUrl && !_notice.gotoUrl->isEmpty()) {
        _link = config_kit_dialog::rowButton(this, true);
        connect(_link, &QPushButton::clicked, this, [this] {
            // Copied first, because closing the route may destroy this dialog and _notice with it.
            const QString link = *_notice.gotoUrl;
            OverlayRoute::closeRouteOf(this);
            openConfigKitLink(link);
        });
        row->addWidget(_link, 1);
    }
    column->addLayout(row);
    // Both calls use _close unconditionally, so they must come after the buttons are created.
    restyle();
    retranslate();
}

OverlayRoute* ConfigKitNoticeDialog::show(QWidget* context, const ConfigKitNotice& notice) {
    ZTDialogReact::Options options;
    options.content = new ConfigKitNoticeDialog(notice);
    return showDialogRoute(context, new ZTDialogReact(std::move(options)));
}

void ConfigKitNoticeDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The style sheets hold fixed colours, which a palette change alone would not update.
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void ConfigKitNoticeDialog::retranslate() {
    const S& s = S::current();
    _close->setText(s.common_close());
    if (_link)
        _link->setText(_notice.gotoTitle && !_notice.gotoTitle->isEmpty() ? *_notice.gotoTitle : s.common_see_more());
}

void ConfigKitNoticeDialog::restyle() {
    config_kit_dialog::styleTitle(_title);
    config_kit_dialog::styleRowButton(_close, false);
    if (_link) config_kit_dialog::styleRowButton(_link, true);
}
