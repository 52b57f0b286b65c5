#include "ui/account/avatar/avatar_change_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/avatar_uploader.h"
#include "account/random_avatar_generator.h"
#include "core/functions/functions.h"
#include "core/kv/expire_records.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/common/file_selector.h"
#include "ui/common/imagepanel/image_location_sheet.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/common/imagepanel/permission_helper.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/image_crop_page.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"
#include "utils/logger.h"

namespace {

constexpr int kAvatarChangeRadius = 40;
constexpr qint64 kAvatarUploadTipsLifetimeMs = 864000000LL;

QPixmap avatarChangeCamera(int size, const QColor& color) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, size / 12.0));
    p.setBrush(Qt::NoBrush);
    const double s = size / 24.0;
    p.drawRoundedRect(QRectF(3 * s, 7 * s, 18 * s, 13 * s), 2 * s, 2 * s);
    p.drawEllipse(QPointF(12 * s, 13.5 * s), 3.5 * s, 3.5 * s);
    p.drawLine(QPointF(8 * s, 7 * s), QPointF(9.5 * s, 4.5 * s));
    p.drawLine(QPointF(9.5 * s, 4.5 * s), QPointF(14.5 * s, 4.5 * s));
    p.drawLine(QPointF(14.5 * s, 4.5 * s), QPointF(16 * s, 7 * s));
    return pixmap;
}

}  // namespace

AvatarChangeWidget::AvatarChangeWidget(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("AvatarChangeWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    _shown = _options.avatar;
    if (!_shown || _shown->isEmpty()) {
        _shown = RandomAvatarGenerator::getRandomImageKey();
        _onImageChanged();
    }
    _collapsed = _options.collapsible;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignHCenter);
    _buttons = new QWidget(this);
    auto* row = new QHBoxLayout(_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPointer<AvatarChangeWidget> self(this);
    _random = new QToolButton(_buttons);
    _random->setObjectName(QStringLiteral("AvatarRandomButton"));
    _random->setToolTip(QStringLiteral("Random"));
    _upload = new QToolButton(_buttons);
    _upload->setObjectName(QStringLiteral("AvatarUploadButton"));
    for (QToolButton* chip : {_random, _upload}) {
        chip->setIconSize(QSize(18, 18));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedSize(48, 30);
        row->addWidget(chip);
    }
    connect(_random, &QToolButton::clicked, this, [self] {
        if (self) self->randomAvatar();
    });
    connect(_upload, &QToolButton::clicked, this, [self] {
        if (self) self->startUpload();
    });
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        _random->setIcon(QIcon(base::glyphPicture(base::Glyph::Refresh, 18, theme.textMain)));
        _upload->setIcon(QIcon(avatarChangeCamera(18, theme.textMain)));
        for (QToolButton* chip : {_random, _upload})
            chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 15px; }"
                                               "QToolButton:focus { border: 1px solid %2; }")
                                    .arg(theme.chipBackground.name(), theme.colorScheme.secondary.name()));
        _rebuild();
    });
    column->addSpacing(2 * kAvatarChangeRadius);
    column->addWidget(_buttons, 0, Qt::AlignHCenter);
    _rebuild();
}

void AvatarChangeWidget::_rebuild() {
    _buttons->setVisible(_options.offerButtons && !(_options.collapsible && _collapsed));
    updateGeometry();
    update();
}

QRectF AvatarChangeWidget::avatarCircle() const {
    return QRectF(width() / 2.0 - kAvatarChangeRadius, 0, 2 * kAvatarChangeRadius, 2 * kAvatarChangeRadius);
}

void AvatarChangeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = avatarCircle();
    p.setPen(Qt::NoPen);
    p.setBrush(base::theme().scaffoldBackground);
    p.drawEllipse(circle);
    const QString address = _shown.value_or(QString()).trimmed();
    if (!address.isEmpty()) {
        // The picture itself, untinted, filling the circle.
        QPainterPath clip;
        clip.addEllipse(circle);
        p.save();
        p.setClipPath(clip);
        QPointer<AvatarChangeWidget> self(this);
        AppIcons::paint(p, circle, AppIcons::resolve(address), std::nullopt, base::theme().textCaption, [self] {
            if (self) self->update();
        });
        p.restore();
    }
    if (!(_options.collapsible && _collapsed)) return;
    // The edit badge at the bottom right of the avatar.
    const QPointF centre(width() / 2.0 + kAvatarChangeRadius - 10, 2 * kAvatarChangeRadius - 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawRoundedRect(QRectF(centre.x() - 11, centre.y() - 11, 22, 22), 6, 6);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-4, 4), centre + QPointF(4, -4));
    p.drawLine(centre + QPointF(-5, 5), centre + QPointF(-3, 5));
}

void AvatarChangeWidget::_tapAvatar() {
    if (_options.offerButtons) {
        if (_options.collapsible) {
            _collapsed = !_collapsed;
            _rebuild();
        }
        return;
    }
    randomAvatar();
}

void AvatarChangeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() <= 2 * kAvatarChangeRadius) _tapAvatar();
}

void AvatarChangeWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        _tapAvatar();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AvatarChangeWidget::randomAvatar() {
    if (!_options.confirmRandom || _asked) {
        _onRandomAvatar();
        return;
    }
    _asked = true;
    const S& s = S::current();
    QPointer<AvatarChangeWidget> self(this);
    platform_utils::DialogReactOptions dialog;
    dialog.title = s.common_tips();
    dialog.message = s.random_avatar_change_tips() + QStringLiteral("\n\n") + s.random_avatar_change_author_prefix() +
                     QStringLiteral(" zelto-art ") + s.random_avatar_change_author_suffix();
    dialog.barrierDismissible = false;
    dialog.themeColor = base::theme().colorScheme.error;
    dialog.confirmCallback = [self] {
        if (self) self->_onRandomAvatar();
    };
    platform_utils::showDialogReact(std::move(dialog));
}

void AvatarChangeWidget::_onRandomAvatar() {
    _shown = RandomAvatarGenerator::getRandomImageKey();
    _rebuild();
    _onImageChanged();
}

void AvatarChangeWidget::_onImageChanged() {
    if (_options.onChanged && _shown) _options.onChanged(*_shown);
}

void AvatarChangeWidget::startUpload() {
    QPointer<AvatarChangeWidget> self(this);
    if (functions::isExpired(QStringLiteral("show_upload_tips"), kAvatarUploadTipsLifetimeMs)) {
        UploadImageTipsSheet::open(this, [self] {
            if (self) self->_startChooseImage();
        });
        return;
    }
    _startChooseImage();
}

void AvatarChangeWidget::_startChooseImage() {
    const FilePick pick =
        FileSelector::current().openFiles(window(), FileTypeGroup{QStringLiteral("images"), ImagePanelWidget::kImageExtensions});
    if (pick.error) {
        logger::logd(QStringLiteral("choosing the avatar failed: ") + *pick.error);
        permission_helper::onNoImagePermission(pick.error);
        return;
    }
    if (pick.files.isEmpty()) return;
    QPointer<AvatarChangeWidget> self(this);
    ImageCropPage::start(this, pick.files.first(), 720, 720, [self](const std::optional<QString>& file) {
        if (self && file) self->processCroppedFile(*file);
    });
}

void AvatarChangeWidget::processCroppedFile(const QString& file) {
    functions::toast(S::current().avatar_uploading());
    QPointer<AvatarChangeWidget> self(this);
    [](QPointer<AvatarChangeWidget> self, QString file) -> QCoro::Task<> {
        const std::optional<QString> address = co_await AvatarUploader::upload(file);
        if (!self || !address) co_return;
        self->_shown = *address;
        self->_rebuild();
        self->_onImageChanged();
    }(self, file);
}
