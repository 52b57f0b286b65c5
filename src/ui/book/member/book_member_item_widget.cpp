/*
 * Draws a book's member in two forms, a list row with an optional action button and a tile to pick
 * from, both built around the same round avatar. While painting, the avatar asks the shared image
 * store for its picture and draws an initial until there is one; the store's ready signal then
 * brings the next paint. The row and the tile keep no result of a tap: they hand it to the
 * callback given at construction, and the caller has to change what is shown.
 */
#include "ui/book/member/book_member_item_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "book/book_card_rules.h"
#include "core/theme/theme_helper.h"
#include "ui/book/label/book_label_wrapper.h"
#include "ui/book/list/book_cover_images.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"

BookMemberAvatar::BookMemberAvatar(const BookMember& member, int size, QWidget* parent)
    : QWidget(parent), _member(member), _size(size) {
    setFixedSize(size, size);
    // The signal is shared by all avatars, so the address is compared first and the arrival of
    // another member's picture causes no repaint here. The picture itself is not kept; the repaint
    // asks the store for it again.
    connect(&BookCoverImages::instance(), &BookCoverImages::imageReady, this, [this](const QString& address) {
        if (_member.avatar && *_member.avatar == address) update();
    });
}

void BookMemberAvatar::setChosen(bool chosen) {
    _chosen = chosen;
    update();
}

void BookMemberAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, _size, _size);
    QPainterPath shape;
    shape.addEllipse(circle);
    painter.fillPath(shape, book_card_rules::kPlainThumbColor);
    const double dpr = devicePixelRatioF();
    std::optional<QImage> picture;
    // Asked for in device pixels: a 48-pixel avatar on a screen with a scale of 1.5 requests 72 by
    // 72.
    if (_member.avatar) picture = BookCoverImages::instance().image(*_member.avatar, QSize(int(_size * dpr), int(_size * dpr)));
    if (picture) {
        painter.setClipPath(shape);
        painter.drawImage(circle, *picture);
        painter.setClipping(false);
    } else {
        const QString name = _member.name.value_or(QString()).trimmed();
        QFont font(this->font());
        // Two fifths of the circle in whole pixels: 19 for a size of 48, 25 for 64. A missing or
        // blank name draws no letter and leaves the bare grey circle.
        font.setPixelSize(_size * 2 / 5);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(QColor(0x75, 0x75, 0x75));
        painter.drawText(circle, Qt::AlignCenter, name.left(1).toUpper());
    }
    if (_chosen) {
        // fromRgba keeps the alpha byte 0xA0 (160 of 255), so the picture shows through; building
        // the QColor directly from the number would drop the alpha and give solid black.
        painter.fillPath(shape, QColor::fromRgba(0xA0000000));
        const int glyph = _size / 2;
        painter.drawPixmap(QRect((_size - glyph) / 2, (_size - glyph) / 2, glyph, glyph),
                           base::glyphPicture(base::Glyph::CheckCircle, glyph, Qt::white));
    }
}

BookMemberItemWidget::BookMemberItemWidget(const Book& book, const BookMember& member,
                                           std::function<void(const QString& userId)> onAction, QWidget* parent)
    : QWidget(parent), _book(book), _member(member) {
    setObjectName(QStringLiteral("BookMemberItem"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new BookMemberAvatar(member, 48, this));
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    // Paired with the stretch after the labels, this centres the name vertically, with or without
    // the owner label.
    column->addStretch(1);
    auto* name = new QLabel(member.name.value_or(QString()), this);
    name->setTextFormat(Qt::PlainText);
    base::followTheme(name, [name] { base::styleLabel(name, base::theme().bodyLarge.size, 700, base::theme().textMain); });
    column->addWidget(name);
    if (book.isBookOwner(member.userId)) {
        auto* owner = new BookOwnerHidden(this);
        _ownerLabel = owner;
        // Aligned, so that the label's own width does not narrow the column.
        column->addWidget(owner, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    // Without a text the row gets no button and actionButton() stays null. The lambda copies the
    // callback and the id, because a tap comes long after the constructor's references have ended.
    if (const std::optional<QString> text = _getQuitButton(member.userId)) {
        const QString userId = member.userId;
        _button = ZTAlertButton::small(*text, [onAction, userId] {
            if (onAction) onAction(userId);
        }, this);
        row->addWidget(_button, 0, Qt::AlignVCenter);
    }
}

std::optional<QString> BookMemberItemWidget::_getQuitButton(const QString& memberUserId) const {
    return book_card_rules::quitButtonText(_book.userid, memberUserId);
}

void BookMemberItemWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemeData& theme = base::theme();
    painter.fillRect(rect(), theme.cardColor);
    painter.setPen(QPen(theme.dividerColor, 0.5));
    // Starts at the row's left margin of 16 and runs to the right edge. In a row 72 pixels high it
    // lies at 71.5, inside the widget's last pixel line.
    painter.drawLine(QPointF(16, height() - 0.5), QPointF(width(), height() - 0.5));
}

BookMemberForChoose::BookMemberForChoose(const BookMember& member, bool selected, std::function<void()> onTap,
                                         QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("BookMemberForChoose"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* avatar = new BookMemberAvatar(member, 64, this);
    // Set once from the argument; a tap does not toggle it.
    avatar->setChosen(selected);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto* name = new QLabel(this);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignHCenter);
    name->setFixedWidth(72);
    base::followTheme(name, [name] { base::styleLabel(name, base::theme().bodySmall.size, 700, base::theme().textMain); });
    // Elided with the label's own font, so this has to follow the styling above; 72 matches the
    // fixed width of the label.
    name->setText(QFontMetrics(name->font()).elidedText(member.name.value_or(QString()), Qt::ElideRight, 72));
    column->addWidget(name, 0, Qt::AlignHCenter);
}

void BookMemberForChoose::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A release outside the tile does nothing, which lets the user cancel by dragging away. The
    // callback comes last, so no widget state is read after it.
    if (rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void BookMemberForChoose::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}
