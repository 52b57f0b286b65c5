/*
 * Shows a round avatar and lets the user replace it with a random picture or an uploaded one. Both
 * ways end alike: _shown takes the new address, the widget is redrawn and the owner's onChanged
 * receives the address. An upload goes through the file selector, scaling, cropping and the
 * uploader, and stops at the first step that yields nothing. The steps that wait check that the
 * widget still exists before they touch it. Whether a tap on the picture folds the buttons or
 * picks a random picture depends on the options.
 */
#include "ui/account/avatar/avatar_change_widget.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/avatar_picture.h"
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
#include "utils/client_settings.h"
#include "utils/platform_utils.h"
#include "utils/logger.h"

namespace {

constexpr int kAvatarChangeRadius = 40;
// Ten days: 10 times 86400000 ms.
constexpr qint64 kAvatarUploadTipsLifetimeMs = 864000000LL;
constexpr int kAvatarCropSide = 720;

// Draws at twice the size with a pixel ratio of 2, which keeps the lines sharp on dense screens.
// Shapes are placed on a grid of 24: for size 18 the factor s is 0.75, so the body's left edge at
// 3 lands on 2.25.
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

// The credit line of the random pictures: "Thanks to", the illustrator's
// handle underlined, "for the avatar."; a tap (or Enter) on the line opens
// the illustrator's profile page.
class AvatarCreditLine final : public QLabel {
public:
    explicit AvatarCreditLine(QWidget* parent = nullptr) : QLabel(parent) {
        setObjectName(QStringLiteral("AvatarCreditLine"));
        const S& s = S::current();
        const ClientSettings& settings = ClientSettings::current();
        setTextFormat(Qt::RichText);
        // The label reads rich text, so each part is escaped; a "<" in the handle or a translation
        // would otherwise be taken as markup.
        setText(s.random_avatar_change_author_prefix().toHtmlEscaped() + QStringLiteral(" <u>") +
                settings.avatarIllustratorHandle.toHtmlEscaped() + QStringLiteral("</u>") +
                s.random_avatar_change_author_suffix().toHtmlEscaped());
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(settings.avatarIllustratorProfileUrl);
        base::followTheme(this, [this] {
            base::styleLabel(this, base::theme().bodySmall.size, 0, base::theme().colorScheme.secondary);
        });
    }
    // Looks the address up at the moment of the tap, not when the line was built.
    static void openProfile() { functions::openUrl(ClientSettings::current().avatarIllustratorProfileUrl); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openProfile();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            openProfile();
            return;
        }
        QLabel::keyPressEvent(event);
    }
};

// The confirmation's content: the question and, 8 below it, the credit line.
QWidget* avatarRandomConfirmContent() {
    // Made without a parent; randomAvatar passes it to the dialog as its message widget.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("AvatarRandomConfirm"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tips = new QLabel(S::current().random_avatar_change_tips(), box);
    tips->setWordWrap(true);
    base::followTheme(tips, [tips] { base::styleLabel(tips, base::theme().bodyMedium.size, 0, base::theme().textMain); });
    column->addWidget(tips);
    column->addWidget(new AvatarCreditLine(box));
    return box;
}

}  // namespace

AvatarChangeWidget::AvatarChangeWidget(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("AvatarChangeWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    _shown = _options.avatar;
    // Without a stored picture a random one is chosen and reported at once, from inside the
    // constructor. The owner's onChanged must therefore be ready to run before this widget is
    // returned.
    if (!_shown || _shown->isEmpty()) {
        _shown = RandomAvatarGenerator::getRandomImageKey();
        _onImageChanged();
    }
    // A collapsible control starts folded, with only the picture and its badge showing.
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
    // The callback uses both buttons, so it is registered after they are made. It also calls
    // _rebuild, so that the painted parts take the new colours.
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        _random->setIcon(QIcon(base::glyphPicture(base::Glyph::Refresh, 18, theme.textMain)));
        _upload->setIcon(QIcon(avatarChangeCamera(18, theme.textMain)));
        // A radius of 15 is half the fixed height of 30, which gives the buttons fully round ends.
        // The normal border is removed, and keyboard focus is shown by a line of its own.
        for (QToolButton* chip : {_random, _upload})
            chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 15px; }"
                                               "QToolButton:focus { border: 1px solid %2; }")
                                    .arg(theme.chipBackground.name(), theme.colorScheme.secondary.name()));
        _rebuild();
    });
    // Keeps 80 free at the top for the painted circle, so the buttons lie below it.
    column->addSpacing(2 * kAvatarChangeRadius);
    column->addWidget(_buttons, 0, Qt::AlignHCenter);
    // The circle (and the edit badge at its edge) is painted, not laid out:
    // without a width of its own the collapsed control, whose buttons are
    // hidden, would get none under a centring layout.
    setMinimumWidth(2 * kAvatarChangeRadius + 2);
    _rebuild();
}

void AvatarChangeWidget::_rebuild() {
    // _collapsed counts only for a collapsible control; otherwise the buttons show whenever they
    // are offered. Hiding or showing them changes the wanted size, hence updateGeometry.
    _buttons->setVisible(_options.offerButtons && !(_options.collapsible && _collapsed));
    updateGeometry();
    update();
}

QRectF AvatarChangeWidget::avatarCircle() const {
    // Centred across the width and touching the top: in a widget 200 wide the circle runs from x
    // 60 to 140 and from y 0 to 80.
    return QRectF(width() / 2.0 - kAvatarChangeRadius, 0, 2 * kAvatarChangeRadius, 2 * kAvatarChangeRadius);
}

void AvatarChangeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = avatarCircle();
    p.setPen(Qt::NoPen);
    p.setBrush(base::theme().scaffoldBackground);
    // This disc lies under the picture and is all that shows when the address is empty.
    p.drawEllipse(circle);
    const QString address = _shown.value_or(QString()).trimmed();
    if (!address.isEmpty()) {
        // The picture itself, untinted, filling the circle.
        QPainterPath clip;
        clip.addEllipse(circle);
        p.save();
        // The clip has to be undone by restore before the badge is drawn, as the badge reaches
        // past the circle.
        p.setClipPath(clip);
        QPointer<AvatarChangeWidget> self(this);
        // The callback repaints the widget and may come after this paint has ended, so it holds
        // the widget weakly.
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

// With collapsible buttons a tap folds or unfolds them, and with fixed buttons it does nothing,
// since they offer the choices. Only without buttons does it go straight to a random picture.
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
    // Only the height is checked: the whole strip of 80 beside the circle counts as the picture,
    // while the area of the buttons does not.
    if (event->button() == Qt::LeftButton && event->position().y() <= 2 * kAvatarChangeRadius) _tapAvatar();
}

void AvatarChangeWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        _tapAvatar();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The question is put once per widget. _asked is set as the dialog opens, and later calls change
// the picture directly.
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
    dialog.message = s.random_avatar_change_tips();
    dialog.messageWidget = avatarRandomConfirmContent();
    dialog.barrierDismissible = false;
    dialog.themeColor = base::theme().colorScheme.error;
    dialog.confirmCallback = [self] {
        if (self) self->_onRandomAvatar();
    };
    platform_utils::showDialogReact(std::move(dialog));
}

void AvatarChangeWidget::_onRandomAvatar() {
    // Set before _onImageChanged, which reports whatever _shown holds.
    _shown = RandomAvatarGenerator::getRandomImageKey();
    _rebuild();
    _onImageChanged();
}

void AvatarChangeWidget::_onImageChanged() {
    if (_options.onChanged && _shown) _options.onChanged(*_shown);
}

void AvatarChangeWidget::startUpload() {
    QPointer<AvatarChangeWidget> self(this);
    // When the tips are due, choosing a file waits for the sheet's callback; otherwise it starts
    // at once.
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
    // An error is logged and passed to the permission helper, while an empty choice without an
    // error ends quietly. Only the first chosen file is used.
    if (pick.error) {
        logger::logd(QStringLiteral("choosing the avatar failed: ") + *pick.error);
        permission_helper::onNoImagePermission(pick.error);
        return;
    }
    if (pick.files.isEmpty()) return;
    // The picture comes to the crop scaled down to at most 720 by 720.
    QString error;
    const std::optional<QString> folder = ImageCropPage::privateCropFolder(&error);
    if (!folder) {
        logger::loge(QStringLiteral("the avatar picture has no folder: ") + error);
        permission_helper::onNoImagePermission(std::nullopt);
        return;
    }
    // The lambda captures nothing and takes all it needs as parameters, which are copied into the
    // coroutine. Captures would belong to the temporary lambda and be gone after the first
    // suspension.
    [](QPointer<AvatarChangeWidget> self, QString picked, QString folder) -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> scaling = AvatarPicture::scaleDown(picked, folder, AvatarPicture::kMaxSide);
        const std::optional<QString> scaled = co_await std::move(scaling);
        if (!self) {
            // With the widget gone no crop page will open, so the scaled file has to be removed
            // here.
            if (scaled) QFile::remove(*scaled);
            co_return;
        }
        if (!scaled) {
            logger::logd(QStringLiteral("the chosen avatar picture cannot be read"));
            permission_helper::onNoImagePermission(std::nullopt);
            co_return;
        }
        ImageCropPage::start(self, *scaled, kAvatarCropSide, kAvatarCropSide,
                             [self, scaled = *scaled](const std::optional<QString>& file) {
                                 QFile::remove(scaled);
                                 if (self && file) self->processCroppedFile(*file);
                             });
    }(QPointer<AvatarChangeWidget>(this), pick.files.first(), *folder);
}

void AvatarChangeWidget::processCroppedFile(const QString& file) {
    functions::toast(S::current().avatar_uploading());
    QPointer<AvatarChangeWidget> self(this);
    // Parameters instead of captures here too, for the same reason as in _startChooseImage.
    [](QPointer<AvatarChangeWidget> self, QString file) -> QCoro::Task<> {
        const std::optional<QString> address = co_await AvatarUploader::upload(file);
        // Without an address the former picture stays and the owner is not called.
        if (!self || !address) co_return;
        self->_shown = *address;
        self->_rebuild();
        self->_onImageChanged();
    }(self, file);
}
