/*
 * Lays out the settings card that leads to the cross-platform page and handles its tap. The
 * constructor builds a row of picture, texts and chevron and ties the tap to open. The _isPC flag,
 * fixed at construction, decides there between switching the settings pane and opening a page.
 */
#include "ui/settings/crossplatform/cross_platform_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "settings/settings_presenter_impl.h"
#include "ui/base/app_pages.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"

CrossPlatformWidget::CrossPlatformWidget(bool isPC, QWidget* parent) : ZTTapSurface(parent), _isPC(isPC) {
    setObjectName(QStringLiteral("CrossPlatformWidget"));
    setFocusPolicy(Qt::StrongFocus);
    // Passed as a function, so the colour is looked up when it is asked for and not frozen at
    // construction.
    setBackground([] { return base::theme().cardColor; });
    setCorners(base::buildOptionBg(8));
    setOnTap([this] { open(); });
    const bool dark = base::theme().isDark;
    // Small phones get a smaller picture, which leaves more of the row to the wrapping hint.
    const QSize picture = Responsive::isSmallPhone(this) ? QSize(96, 64) : QSize(128, 84);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new NetworkImageWrapper(
        ServerHostConfig::getResUrl(dark ? QStringLiteral("app/ios_crossplatform2.png")
                                         : QStringLiteral("app/ios_crossplatform_light.png")),
        picture, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(S::current().cross_platform_title(), this);
    auto* hint = new QLabel(S::current().cross_platform_hint_windows(), this);
    hint->setWordWrap(true);
    base::followTheme(this, [title, hint] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, theme.bodyLarge.size, 700, theme.textMain);
        base::styleLabel(hint, theme.bodySmall.size, 0, theme.textSubtitle);
    });
    // Equal stretches above and below keep the two texts centred vertically beside the picture.
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(hint);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, this));
    setAccessibleName(S::current().cross_platform_title());
}

// On the desktop layout only the selected settings index changes, and whatever listens to that
// provider shows the page; otherwise this card serves as the context for opening it.
void CrossPlatformWidget::open() {
    if (_isPC) settingPageIndexProvider().set(SettingsPresenterImpl::kRowCrossPlatform);
    else app_pages::openCrossPlatform(this);
}
