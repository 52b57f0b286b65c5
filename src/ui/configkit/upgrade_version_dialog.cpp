/*
 * Lays out an upgrade offer and carries out the answer to it. show() puts the widget into a
 * ZTDialogReact and returns the route that frame opens in. The constructor creates the labels and
 * buttons once, then calls restyle() and retranslate(), which changeEvent() calls again when the
 * palette or the language changes. Both buttons copy what they need out of _info, close the route
 * and only then act.
 */
#include "ui/configkit/upgrade_version_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/kv/kv.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/configkit/config_kit_dialog_support.h"
#include "ui/configkit/config_kit_links.h"
#include "ui/widget/zt_dialog_react.h"
#include "utils/logger.h"

UpgradeVersionDialog::UpgradeVersionDialog(UpgradeVersionInfo info, QWidget* parent)
    : QWidget(parent), _info(std::move(info)) {
    setObjectName(QStringLiteral("UpgradeVersionDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = new QLabel(this);
    _title->setWordWrap(true);
    column->addWidget(_title);
    column->addSpacing(4);
    // Joined as name and code, so a name of 2.5.0 with code 31 reads "2.5.0-31". It holds no
    // translated words, which is why retranslate() leaves it alone.
    _version = new QLabel(_info.versionName + QStringLiteral("-") + QString::number(_info.versionCode), this);
    QFont small = _version->font();
    small.setPixelSize(12);
    _version->setFont(small);
    column->addWidget(_version);
    column->addSpacing(12);
    // A missing change log counts as an empty one and adds no labels. Of nine lines the first six
    // stay; a list of four is kept whole, as mid() stops at its end.
    const QStringList logs = _info.changeLogs.value_or(QStringList()).mid(0, kMaxChangeLogLines);
    for (const QString& line : logs) {
        auto* label = new QLabel(line, this);
        label->setWordWrap(true);
        // Without this QLabel guesses the format, and a line that looks like markup would be
        // rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(0, 4, 0, 4);
        column->addWidget(label);
        _logs.append(label);
    }
    column->addSpacing(20);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    _ignore = config_kit_dialog::rowButton(this, false);
    connect(_ignore, &QPushButton::clicked, this, [this] {
        // Read before the route closes, so that nothing after closeRouteOf() depends on this
        // dialog still existing.
        const QString key = _info.ignoreKey();
        OverlayRoute::closeRouteOf(this);
        KV::saveSysBool(key, true);
    });
    row->addWidget(_ignore, 1);
    _download = config_kit_dialog::rowButton(this, true);
    connect(_download, &QPushButton::clicked, this, [this] {
        const std::optional<QString> link = _info.downloadUrl;
        OverlayRoute::closeRouteOf(this);
        if (link) openConfigKitLink(*link);
        else logger::logd(QStringLiteral("UpgradeVersionDialog: the offer has no download address"));
    });
    row->addWidget(_download, 1);
    column->addLayout(row);
    restyle();
    retranslate();
}

OverlayRoute* UpgradeVersionDialog::show(QWidget* context, const UpgradeVersionInfo& info) {
    ZTDialogReact::Options options;
    options.content = new UpgradeVersionDialog(info);
    return showDialogRoute(context, new ZTDialogReact(std::move(options)));
}

void UpgradeVersionDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void UpgradeVersionDialog::retranslate() {
    const S& s = S::current();
    // An absent title and an empty one both fall back to the translated default.
    _title->setText(_info.title && !_info.title->isEmpty() ? *_info.title : s.upgrade_title());
    _ignore->setText(s.upgrade_ignore());
    _download->setText(s.upgrade_download());
}

void UpgradeVersionDialog::restyle() {
    config_kit_dialog::styleTitle(_title);
    _version->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeStyle::css(base::theme().hintColor)));
    config_kit_dialog::styleRowButton(_ignore, false);
    config_kit_dialog::styleRowButton(_download, true);
}
