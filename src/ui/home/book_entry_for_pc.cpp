/*
 * Shows the current book as a button that opens the book list. rebuild copies the cover, the plain
 * flag and the name from the account and book managers into the widget, and paintEvent draws from
 * these copies without asking the managers. Book and account events and language changes lead to
 * rebuild, while a theme change only repaints. sizeHint and paintEvent lay out the same row of
 * thumbnail, text and arrow and must stay in step.
 */
#include "ui/home/book_entry_for_pc.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/eventbus/event_names.h"
#include "home/home_header_support.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/bill/widget/bill_image_source.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kBookEntryPadH = 8;
constexpr int kBookEntryGap = 8;
constexpr int kBookEntryArrow = 16;
// Caps the text's share of the size hint, not the name itself: a longer name is elided when
// painted.
constexpr int kBookEntryMaxText = 220;

// Used for both measuring and painting; with two different fonts the hinted width would no longer
// fit the name.
QFont bookEntryFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

BookEntryForPC::BookEntryForPC(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("BookEntryForPC"));
    // Maximum keeps a layout from stretching the button past its size hint, so the arrow stays
    // close to the name.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { app_pages::openBookList(window()); });
    initState();
    base::followTheme(this, [this] { update(); });
    base::followLanguage(this, [this] { rebuild(); });
}

// The event handlers capture `this`, so dispose runs here, while the object's own members still
// exist.
BookEntryForPC::~BookEntryForPC() { dispose(); }

std::optional<BaseState::EventMap> BookEntryForPC::initEventBus() {
    return EventMap{
        {QString(EventNames::bookSubmit), handler([this](const QVariant& arg) {
             // A save matters only if it concerns the current book. The two events below rebuild
             // without a check, as either can change which book is shown or whether the button
             // shows at all.
             if (home_header::isBookPayload(arg, BookManager::instance().getCurrentBookId())) rebuild();
         })},
        {QString(EventNames::accountChange), handler([this](const QVariant&) { rebuild(); })},
        {QString(EventNames::bookSwitch), handler([this](const QVariant&) { rebuild(); })},
    };
}

// Logged in without a current book, the button still shows, with the default cover and whatever
// title bookTitle gives for no book.
void BookEntryForPC::rebuild() {
    ++_buildCount;
    const bool loggedIn = AccountManager::instance().isLogin();
    const std::optional<Book>& book = BookManager::instance().currentBook();
    if (loggedIn) {
        _cover = book ? book->getCover() : Book::DEFAULT_COVER();
        _plain = book ? book->isPureCover() : false;
        setText(home_header::bookTitle(book));
        setAccessibleName(text());
    } else {
        // Emptying both cover and text drops the last account's book and makes paintEvent return
        // before it draws even the background.
        _cover.clear();
        _plain = false;
        setText(QString());
        setAccessibleName(QString());
    }
    setVisible(loggedIn);
    setFocusPolicy(loggedIn ? Qt::StrongFocus : Qt::NoFocus);
    updateGeometry();
    update();
}

// Asks for the login itself, so the hint is empty when logged out whatever text is held. A name
// 100 wide gives 8 + 22 + 8 + 104 + 4 + 16 + 8 = 170; from 216 on the text part stays at 220 and
// the width at 286.
QSize BookEntryForPC::sizeHint() const {
    if (!AccountManager::instance().isLogin()) return QSize(0, 0);
    const int textWidth = std::min(kBookEntryMaxText, QFontMetrics(bookEntryFont(this)).horizontalAdvance(text()) + 4);
    return QSize(kBookEntryPadH + kThumbSize + kBookEntryGap + textWidth + 4 + kBookEntryArrow + kBookEntryPadH, kHeight);
}

void BookEntryForPC::enterEvent(QEnterEvent* event) {
    _hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BookEntryForPC::leaveEvent(QEvent* event) {
    _hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BookEntryForPC::paintEvent(QPaintEvent*) {
    if (text().isEmpty() && _cover.isEmpty()) return;
    const ThemeData& theme = base::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF surface = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor bg = base::withOpacity(theme.hintColor, isDown() ? 0.22 : (_hover ? 0.16 : 0.1));
    painter.setPen(hasFocus() ? QPen(theme.colorScheme.secondary, 1.5) : Qt::NoPen);
    painter.setBrush(bg);
    painter.drawRoundedRect(surface, 8, 8);

    const QRectF thumb(kBookEntryPadH, (height() - kThumbSize) / 2.0, kThumbSize, kThumbSize);
    QPainterPath clip;
    clip.addRoundedRect(thumb, 4, 4);
    // The rounded clip is for the thumbnail only. Without the matching restore the name and arrow,
    // which lie outside it, would not appear.
    painter.save();
    painter.setClipPath(clip);
    if (_plain) {
        painter.fillRect(thumb, QColor(0x9E, 0x9E, 0x9E));
    } else {
        const qreal dpr = devicePixelRatioF();
        // Asks for twice the drawn size in device pixels, 66 by 66 at a ratio of 1.5, and
        // drawPixmap scales the picture down into the 22 wide square.
        const QSize request(int(kThumbSize * 2 * dpr), int(kThumbSize * 2 * dpr));
        QPointer<BookEntryForPC> self(this);
        // Runs on each paint. While no picture is there a tinted square stands in; the callback
        // only asks for a repaint, which fetches the picture again. The guarded pointer covers a
        // callback that comes after the button is gone.
        const QPixmap picture = BillImageSource::current().thumbnail(_cover, request, [self] {
            if (self) self->update();
        });
        if (picture.isNull()) painter.fillRect(thumb, base::withOpacity(theme.hintColor, 0.3));
        else painter.drawPixmap(thumb, picture, QRectF(picture.rect()));
    }
    painter.restore();

    const QFont font = bookEntryFont(this);
    painter.setFont(font);
    painter.setPen(theme.textMain);
    const int textX = kBookEntryPadH + kThumbSize + kBookEntryGap;
    // The text starts at 38, so the hinted width of 170 leaves 170 - 38 - 4 - 16 - 8 = 104, just
    // what sizeHint allowed. The arrow is placed from the right edge and keeps its place when the
    // name is elided.
    const int textWidth = std::max(0, width() - textX - 4 - kBookEntryArrow - kBookEntryPadH);
    painter.drawText(QRect(textX, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, textWidth));
    painter.drawPixmap(QPoint(width() - kBookEntryPadH - kBookEntryArrow, (height() - kBookEntryArrow) / 2),
                       base::glyphPicture(base::Glyph::ChevronDown, kBookEntryArrow, theme.textSubtitle));
}

void BookEntryForPC::changeEvent(QEvent* event) {
    // The style sheet sets the font once the widget is polished: measure again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
    QAbstractButton::changeEvent(event);
}
