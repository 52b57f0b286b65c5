/*
 * Draws the bill list's header card in layers and keeps its figures, cover and book button in step
 * with the rest of the app. rebuild() is where login, current book, chosen cover and list are
 * read; it caches the results, and paintEvent works from that cache. So a change of data has to go
 * through rebuild(), while a change of colours needs only update(). MainHeaderState holds the
 * chosen cover and turns a book event into a rebuild. The pill is a child button with its own
 * clicks, placed by hand because the card has no layout.
 */
#include "ui/home/main_header_widget.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "account/account_manager.h"
#include "bean/billlist/home_page_data_list.h"
#include "book/book_manager.h"
#include "core/eventbus/event_names.h"
#include "home/home_data_provider.h"
#include "core/theme/font_configs.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/decoration_widgets.h"
#include "ui/bill/widget/bill_image_source.h"
#include "ui/widget/amount_label.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kHeaderPadding = 16;
constexpr int kPillHeight = 28;

// Starts from the widget's own font, so a family set from outside is kept. A weight of 0 means
// "leave the weight as it is".
QFont headerFont(const QWidget* widget, int pixelSize, int weight) {
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

// --- state ----------------------------------------------------------------------

MainHeaderState::MainHeaderState(MainHeaderWidget* widget, std::optional<QString> initialCover)
    : _widget(widget), _cover(std::move(initialCover)) {}

// The card owns this object through _state, so dispose() runs while the card's members are being
// destroyed, after the body of the card's destructor.
MainHeaderState::~MainHeaderState() { dispose(); }

// The cover is stored first because rebuild() reads it back through cover().
void MainHeaderState::setCover(const QString& cover) {
    _cover = cover;
    _widget->rebuild();
}

// The handler captures the card's pointer, not this; the card owns the state and so outlives it.
// The current book's id is read when the event arrives, so after a book switch the comparison uses
// the new book.
std::optional<BaseState::EventMap> MainHeaderState::initEventBus() {
    MainHeaderWidget* widget = _widget;
    return EventMap{{QString(EventNames::bookSubmit), handler([widget](const QVariant& arg) {
                         if (home_header::isBookPayload(arg, BookManager::instance().getCurrentBookId())) widget->rebuild();
                     })}};
}

// --- book pill ------------------------------------------------------------------

MainHeaderBookPill::MainHeaderBookPill(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("MainHeaderBookPill"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(S::current().a11y_book_entry_button());
    // clicked covers mouse and keyboard alike. window() is looked up at the click, so the list
    // opens for the window the pill is in at that time.
    connect(this, &QAbstractButton::clicked, this, [this] { app_pages::openBookList(window()); });
}

void MainHeaderBookPill::setOnPicture(bool onPicture) {
    _onPicture = onPicture;
    update();
}

// The fixed parts add up to 42: 12 before the text, 4 + 4 between text and arrow, 14 for the
// arrow, 8 after it. A text 50 wide gives 92 by 28. paintEvent repeats these numbers, so change
// both together.
QSize MainHeaderBookPill::sizeHint() const {
    const QFontMetrics metrics(headerFont(this, 13, 0));
    return QSize(12 + metrics.horizontalAdvance(text()) + 4 + 4 + 14 + 8, kPillHeight);
}

void MainHeaderBookPill::paintEvent(QPaintEvent*) {
    const ThemeData& theme = base::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget. At the full height of 28
    // this leaves 27, hence end radii of 13.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor bg = _onPicture ? QColor(255, 255, 255, 56) : base::withOpacity(theme.colorScheme.secondary, 0.12);
    if (isDown()) bg = base::withOpacity(bg, 1.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bg);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (hasFocus()) {
        painter.setPen(QPen(_onPicture ? QColor(Qt::white) : theme.colorScheme.secondary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    }
    const QColor fg = _onPicture ? QColor(Qt::white) : theme.textMain;
    painter.setFont(headerFont(this, 13, 0));
    painter.setPen(fg);
    // Reserves 38 of the width, 4 less than sizeHint adds: a pill 92 wide leaves 54 for a text of
    // 50, so the text is elided only when _placePill has capped the width.
    const QRect textRect(12, 0, width() - 12 - 4 - 14 - 8, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    const QPixmap arrow = base::glyphPicture(base::Glyph::ChevronRight, 14, fg);
    painter.drawPixmap(QPoint(width() - 8 - 14, (height() - 14) / 2), arrow);
}

// --- card -----------------------------------------------------------------------

MainHeaderWidget::MainHeaderWidget(std::shared_ptr<const HomePageDataList> data, std::optional<QString> initialCover,
                                   bool preview, QWidget* parent)
    : QWidget(parent), _data(std::move(data)), _preview(preview) {
    setObjectName(QStringLiteral("MainHeaderWidget"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and the card would lose its ratio.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // rebuild() dereferences both _state and _pill, so both are created before the home listener
    // and the event handlers that can call it.
    _state = std::make_unique<MainHeaderState>(this, std::move(initialCover));
    _pill = new MainHeaderBookPill(this);
    if (!_data) {
        _followsHome = true;
        QPointer<MainHeaderWidget> self(this);
        _homeListener = homeDataProvider().addListener([self] {
            if (self) self->rebuild();
        });
    }
    _state->initState();
    // Colours are read at paint time, so a new theme needs only a repaint; a new language changes
    // the cached texts and needs a rebuild.
    base::followTheme(this, [this] { update(); });
    base::followLanguage(this, [this] { rebuild(); });
}

MainHeaderWidget::MainHeaderWidget(QWidget* parent) : MainHeaderWidget(nullptr, std::nullopt, false, parent) {}

// The flag is cleared when setData has already removed the listener, so it is removed just once.
MainHeaderWidget::~MainHeaderWidget() {
    if (_followsHome) homeDataProvider().removeListener(_homeListener);
}

// Ends the following of the home list for good. A null list given here does not bring it back:
// _list() then returns null.
void MainHeaderWidget::setData(std::shared_ptr<const HomePageDataList> data) {
    if (_followsHome) {
        homeDataProvider().removeListener(_homeListener);
        _followsHome = false;
    }
    _data = std::move(data);
    rebuild();
}

// Cursor and focus follow the callback: without one the card takes no focus and so gets no key
// presses. A preview ignores taps even with a callback set.
void MainHeaderWidget::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
}

// The pointer is borrowed from _data or from the provider; rebuild() uses it at once and does not
// keep it.
const HomePageDataList* MainHeaderWidget::_list() const {
    if (_data) return _data.get();
    return _followsHome ? &homeDataProvider().value() : nullptr;
}

// The order matters: the picture flag is derived from the cover just computed, and _placePill
// comes after setText because the pill's width depends on its text.
void MainHeaderWidget::rebuild() {
    ++_buildCount;
    const bool loggedIn = AccountManager::instance().isLogin();
    const std::optional<Book>& book = BookManager::instance().currentBook();
    _cover = home_header::headerCover(loggedIn, _state->cover(), book);
    _hasPicture = home_header::coverHasPicture(_cover);
    _texts = home_header::headerTexts(_list(), CurrencyHelper::getCommonCurrencySign());
    setAccessibleName(_texts.accessibleName);
    _pill->setText(home_header::bookTitle(book));
    _pill->setOnPicture(_hasPicture);
    _pill->setVisible(loggedIn && !_preview);
    _placePill();
    update();
}

// A width of 347 gives 140, and the minimum width of 200 gives 80.69, rounded to 81.
int MainHeaderWidget::heightForWidth(int width) const { return int(std::lround(width / kAspectRatio)); }

QSize MainHeaderWidget::sizeHint() const { return QSize(347, 140); }

QSize MainHeaderWidget::minimumSizeHint() const { return QSize(200, heightForWidth(200)); }

void MainHeaderWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placePill();
}

void MainHeaderWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _placePill();
}

// Right-aligns the pill and caps it at half the card less the padding, but not below 60. On a card
// 347 wide the cap is 173 - 16 = 157; a pill wanting 92 keeps it and starts at x = 239.
void MainHeaderWidget::_placePill() {
    const int maxWidth = std::max(60, width() / 2 - kHeaderPadding);
    const int w = std::min(_pill->sizeHint().width(), maxWidth);
    _pill->setGeometry(width() - kHeaderPadding - w, kHeaderPadding, w, kPillHeight);
}

void MainHeaderWidget::paintEvent(QPaintEvent*) {
    const ThemeData& theme = base::theme();
    const bool dark = base::isDarkTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card(rect());
    QPainterPath path;
    path.addRoundedRect(card, kCornerRadius, kCornerRadius);

    if (_hasPicture) {
        // A fixed request of 1000 by 403, independent of the card's size, so resizing the card
        // asks for the same picture. The callback repaints the card, and QPointer covers a card
        // destroyed before it runs.
        const QSize request(kCoverRequestWidth, int(std::lround(kCoverRequestWidth / kAspectRatio)));
        QPointer<MainHeaderWidget> self(this);
        const QPixmap picture = BillImageSource::current().thumbnail(_cover, request, [self] {
            if (self) self->update();
        });
        painter.save();
        painter.setClipPath(path);
        if (!picture.isNull()) {
            // Scales the picture to cover the card and centres it, so the excess is cut equally on
            // both sides. A square picture on a 347 by 140 card becomes 347 by 347 with its top at
            // -103.5; the clip path removes the rest and keeps the corners round.
            const QSizeF scaled = QSizeF(picture.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(card.center().x() - scaled.width() / 2, card.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height());
            painter.drawPixmap(target, picture, QRectF(picture.rect()));
        } else {
            painter.fillRect(card, base::withOpacity(theme.hintColor, 0.3));
        }
        // Multiply can only darken, which helps the white text stand out, and it also covers the
        // placeholder tint. restore() then drops both this mode and the clip.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(card, FontConfigs::getImageOverlay(dark));
        painter.restore();
    } else {
        base::paintCardBg(painter, card, {.cornerSize = double(kCornerRadius)});
    }
    if (hasFocus()) {
        // The 2 wide pen is centred on a line inset by 1, so the whole ring stays inside the card.
        painter.setPen(QPen(theme.colorScheme.secondary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
    }
    if (_preview) return;

    const QColor labelColor = _hasPicture ? QColor(Qt::white) : theme.textSubtitle;
    const QColor valueColor = _hasPicture ? QColor(Qt::white) : theme.textMain;
    // Texts stop 8 before a visible pill, otherwise at the right padding. With the pill at x = 239
    // the text width is 239 - 8 - 16 = 215; a very narrow card gives 0, not a negative width.
    const int textRight = _pill->isVisible() ? _pill->x() - 8 : width() - kHeaderPadding;
    const int textWidth = std::max(0, textRight - kHeaderPadding);

    const QFont labelFont = headerFont(this, theme.bodySmall.size, theme.bodySmall.weight);
    painter.setFont(labelFont);
    painter.setPen(labelColor);
    const QFontMetrics labelMetrics(labelFont);
    painter.drawText(QRect(kHeaderPadding, kHeaderPadding, textWidth, labelMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     labelMetrics.elidedText(_texts.balanceLabel, Qt::ElideRight, textWidth));

    // The balance and the line of totals whole: smaller before any cut.
    const QFont valueFont = AmountLabel::fitted(headerFont(this, 22, 700), _texts.balanceValue, textWidth);
    painter.setFont(valueFont);
    painter.setPen(valueColor);
    const QFontMetrics valueMetrics(valueFont);
    painter.drawText(QRect(kHeaderPadding, kHeaderPadding + labelMetrics.height() + 2, textWidth, valueMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     valueMetrics.elidedText(_texts.balanceValue, Qt::ElideRight, textWidth));

    // The band is the bottom 32 of the card, y = 108 to 140 at full size. It is darkened only over
    // a picture, and clipped again because the earlier clip was restored away.
    const QRectF band(0, height() - kBandHeight, width(), kBandHeight);
    if (_hasPicture) {
        painter.save();
        painter.setClipPath(path);
        painter.fillRect(band, QColor(0, 0, 0, 72));
        painter.restore();
    }
    const int lineWidth = std::max(0, width() - 2 * kHeaderPadding);
    const QFont lineFont = AmountLabel::fitted(headerFont(this, 13, 0), _texts.incomeSpendLine, lineWidth);
    painter.setFont(lineFont);
    painter.setPen(_hasPicture ? QColor(Qt::white) : theme.textSubtitle);
    painter.drawText(band.adjusted(kHeaderPadding, 0, -kHeaderPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(lineFont).elidedText(_texts.incomeSpendLine, Qt::ElideRight, lineWidth));
}

void MainHeaderWidget::mousePressEvent(QMouseEvent* event) {
    // Remembers that the press began on the card with the left button; the release counts as a tap
    // only if this holds and the pointer is still inside.
    _pressed = event->button() == Qt::LeftButton && bool(_onTap);
    QWidget::mousePressEvent(event);
}

void MainHeaderWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (tap && _onTap && !_preview) {
        _onTap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MainHeaderWidget::keyPressEvent(QKeyEvent* event) {
    // Keyboard counterpart of the tap. Other keys go to the base class, which leaves them for the
    // parent widgets.
    if (_onTap && !_preview && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                                || event->key() == Qt::Key_Space)) {
        _onTap();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// updateGeometry informs a parent layout only; on the header card, which has none, the card's own
// changeEvent and rebuild() place the pill again.
void MainHeaderBookPill::changeEvent(QEvent* event) {
    // The style sheet sets the font once the widget is polished: measure again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
    QAbstractButton::changeEvent(event);
}
