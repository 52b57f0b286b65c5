/*
 * Paints books as cards in a grid and turns clicks and keys into calls on the options' callbacks.
 * The grid owns a list model and a delegate: the model holds the books, the delegate draws them
 * and decides what a tap means, and the grid computes the cell size that drawing and hit testing
 * rely on. Covers come from the shared image store; when one arrives, its signal goes through the
 * model, which marks the rows to repaint. The delegate draws nothing for an index whose model is
 * not a BookListModel.
 */
#include "ui/book/list/book_item_widget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "book/book_card_rules.h"
#include "core/theme/font_configs.h"
#include "core/theme/theme_helper.h"
#include "ui/book/list/book_cover_images.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kBookCardMoreSize = 20;
constexpr int kBookCardMoreSpace = 12;
constexpr int kBookCardCheckSize = 22;

QFont bookCardFont(const QFont& base, int pixelSize, int weight = 0) {
    QFont font(base);
    font.setPixelSize(pixelSize);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

// Two heads and shoulders: the member icon of shared books.
void paintBookCardPeople(QPainter* painter, const QRectF& box, const QColor& color) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    // The shapes are laid out on a grid 16 units wide, so a 16-pixel box gives s = 1 and a larger
    // box scales them all alike.
    const double s = box.width() / 16.0;
    painter->drawEllipse(QRectF(box.left() + 3 * s, box.top() + 2 * s, 5 * s, 5 * s));
    QPainterPath body;
    body.addRoundedRect(QRectF(box.left() + 1 * s, box.top() + 8.5 * s, 9 * s, 6 * s), 3 * s, 3 * s);
    painter->drawPath(body);
    painter->setBrush(base::withOpacity(color, 0.7));
    painter->drawEllipse(QRectF(box.left() + 9.5 * s, box.top() + 3 * s, 4 * s, 4 * s));
    QPainterPath second;
    second.addRoundedRect(QRectF(box.left() + 10.5 * s, box.top() + 8.5 * s, 5 * s, 5.5 * s), 2.5 * s, 2.5 * s);
    painter->drawPath(second);
    painter->restore();
}

void paintBookCardVerticalDots(QPainter* painter, const QRect& box, const QColor& color) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    const QPointF c = QRectF(box).center();
    for (int i = -1; i <= 1; ++i) painter->drawEllipse(QPointF(c.x(), c.y() + i * 5.5), 2.0, 2.0);
    painter->restore();
}

}  // namespace

// --- model -----------------------------------------------------------------

void BookListModel::setBooks(QList<Book> books) {
    // A reset makes attached views drop their current index and selection, so a caller that wants
    // to keep the current card must read its row first.
    beginResetModel();
    _books = std::move(books);
    endResetModel();
}

void BookListModel::appendBook(const Book& book) {
    // The new row's number is the size before the append, and views must be told of it before the
    // list grows.
    beginInsertRows(QModelIndex(), int(_books.size()), int(_books.size()));
    _books.append(book);
    endInsertRows();
}

const Book* BookListModel::bookAt(int row) const { return row >= 0 && row < _books.size() ? &_books[row] : nullptr; }

void BookListModel::coverArrived(const QString& address) {
    for (int row = 0; row < _books.size(); ++row)
        if (_books[row].getCover() == address) Q_EMIT dataChanged(index(row, 0), index(row, 0));
}

int BookListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_books.size()); }

QVariant BookListModel::data(const QModelIndex& index, int role) const {
    const Book* book = bookAt(index.row());
    if (!book) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return book->shownName();
    return {};
}

Qt::ItemFlags BookListModel::flags(const QModelIndex& index) const {
    // Only the space between rows takes drops: a card can be dragged but not dropped on.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool BookListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= _books.size() || destinationChild < 0 || destinationChild > _books.size())
        return false;
    // Both values leave the row where it is, and beginMoveRows would refuse them.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild)) return false;
    // destinationChild is counted with the row still in place, while QList::move wants the final
    // position. Moving row 1 before row 3 becomes move(1, 2); moving row 3 before row 1 stays
    // move(3, 1).
    _books.move(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
    endMoveRows();
    return true;
}

// --- card ------------------------------------------------------------------

BookItemWidget::BookItemWidget(BookItemOptions options, QObject* parent)
    : QStyledItemDelegate(parent), _options(std::move(options)) {}

QRect BookItemWidget::cardRect(const QRect& cell) {
    return cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
}

QRect BookItemWidget::moreRect(const QRect& card) {
    // QRect::right() is the last pixel inside, hence the + 1. On a card from 0 to 299 the button
    // starts at 268 and ends at 287, 12 pixels from the edge.
    return {card.right() - kBookCardMoreSpace - kBookCardMoreSize + 1, card.top() + kBookCardMoreSpace, kBookCardMoreSize,
            kBookCardMoreSize};
}

QSize BookItemWidget::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return _cardSize + QSize(2 * kCellPadding, 2 * kCellPadding);
}

void BookItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BookListModel*>(index.model());
    const Book* book = model ? model->bookAt(index.row()) : nullptr;
    if (!book) return;
    const ThemeData& theme = base::theme();
    const bool dark = base::isDarkTheme();
    const QRect card = cardRect(option.rect);
    const double radius = _options.largeCorners ? 12 : 8;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), radius, radius);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool plain = book->isPureCover();
    QColor text = plain ? theme.bodyLarge.color : QColor(Qt::white);
    if (plain) {
        painter->fillPath(shape, theme.cardColor);
    } else {
        // The cover is requested in device pixels so that it stays sharp on a scaled screen: a 300
        // by 120 card at 1.5 asks for 450 by 180. The size is part of the image key, so a resized
        // card asks for a new picture.
        const double dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        const QSize pixels(int(card.width() * dpr), int(card.height() * dpr));
        const std::optional<QImage> cover = BookCoverImages::instance().image(book->getCover(), pixels);
        // The picture and its overlay in a layer of their own.
        QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        {
            QPainter p(&layer);
            const QRect area(QPoint(0, 0), card.size());
            if (cover) {
                p.drawImage(area, *cover);
            } else {
                // While the picture loads (or when it cannot): a calm
                // gradient in the secondary colour.
                QLinearGradient gradient(area.topLeft(), area.bottomRight());
                gradient.setColorAt(0, theme.colorScheme.secondary.lighter(125));
                gradient.setColorAt(1, theme.colorScheme.secondary.darker(135));
                p.fillRect(area, gradient);
            }
            // Multiplying inside the layer tints only the picture; on the widget's painter the
            // blend would take in what lies behind the card.
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillRect(area, FontConfigs::getImageOverlay(dark));
        }
        // The layer is rectangular; the clip gives it the card's round corners and is lifted
        // before the rest is drawn.
        painter->setClipPath(shape);
        painter->drawImage(card, layer);
        painter->setClipping(false);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.colorScheme.secondary, 2));
        painter->setBrush(Qt::NoBrush);
        // Drawn one pixel inside the card, so the 2-pixel pen stays within it.
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    const QFont nameFont = bookCardFont(option.font, 16, 700);
    const QFont countFont = bookCardFont(option.font, 12);
    const QFontMetrics nameMetrics(nameFont);
    const bool shared = book->membercount >= 2;
    // The name and the count line are centred as one block. With a name 20 high and a count font
    // 15 high, the line takes 16 + 4 = 20 and the block 40, so on a 120-pixel card the name starts
    // at 40 and the count at 64.
    const int countLine = shared ? std::max(16, QFontMetrics(countFont).height()) + 4 : 0;
    const int block = nameMetrics.height() + countLine;
    int y = card.top() + (card.height() - block) / 2;
    // The more button's width is kept free on both sides, even without the button, so the name
    // stays centred on the card; a width of 300 leaves 228 for it. The max below keeps a narrow
    // card from giving a negative width.
    const int side = kBookCardMoreSpace + kBookCardMoreSize + 4;
    const QRect nameBox(card.left() + side, y, std::max(0, card.width() - 2 * side), nameMetrics.height());
    painter->setFont(nameFont);
    painter->setPen(text);
    painter->drawText(nameBox, Qt::AlignCenter,
                      nameMetrics.elidedText(book->shownName(), Qt::ElideRight, nameBox.width()));
    if (shared) {
        y += nameMetrics.height() + 4;
        const QString count = QString::number(book->membercount);
        const int width = 16 + 2 + QFontMetrics(countFont).horizontalAdvance(count);
        const int x = card.left() + (card.width() - width) / 2;
        paintBookCardPeople(painter, QRectF(x, y, 16, 16), text);
        painter->setFont(countFont);
        painter->drawText(QRect(x + 18, y, width - 18, 16), Qt::AlignVCenter | Qt::AlignLeft, count);
    }
    if (_options.onMore) paintBookCardVerticalDots(painter, moreRect(card), base::withOpacity(text, 0.8));
    if (_options.selected && _options.selected(*book)) {
        const int space = _options.checkAtRightCenter ? 12 : 24;
        const QPoint at = _options.checkAtRightCenter
                              ? QPoint(card.right() - space - kBookCardCheckSize + 1,
                                       card.top() + (card.height() - kBookCardCheckSize) / 2)
                              : QPoint(card.right() - space - kBookCardCheckSize + 1,
                                       card.bottom() - space - kBookCardCheckSize + 1);
        painter->drawPixmap(QRect(at, QSize(kBookCardCheckSize, kBookCardCheckSize)),
                            base::glyphPicture(base::Glyph::CheckCircle, kBookCardCheckSize, text));
    }
    painter->restore();
}

void BookItemWidget::tapAt(const Book& book, const QRect& cell, const QPoint& position) const {
    // The tap area grows the 20-pixel button to 32. It is tested first because it lies within the
    // card, where the tap would otherwise count as one on the book.
    if (_options.onMore && moreRect(cardRect(cell)).adjusted(-6, -6, 6, 6).contains(position)) {
        more(book);
        return;
    }
    // Taps in the padding around the card do nothing.
    if (!cardRect(cell).contains(position)) return;
    tap(book);
}

void BookItemWidget::tap(const Book& book) const {
    if (!book_card_rules::passCardTap(book, _options.freeChoice)) return;
    if (_options.onTap) _options.onTap(book);
}

void BookItemWidget::more(const Book& book) const {
    if (_options.onMore) _options.onMore(book);
}

// --- grid ------------------------------------------------------------------

BookGridView::BookGridView(BookItemOptions options, QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("BookGrid"));
    _model = new BookListModel(this);
    _card = new BookItemWidget(std::move(options), this);
    setModel(_model);
    setItemDelegate(_card);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSpacing(0);
    // With the cell's own padding of 6 this puts the outer cards 12 from the left and top edges,
    // the same as the gap between two cards.
    setViewportMargins(BookItemWidget::kCellPadding, BookItemWidget::kCellPadding, BookItemWidget::kCellPadding,
                       BookItemWidget::kCellPadding);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The image store outlives the view; naming the view as context ends the connection when it is
    // destroyed.
    connect(&BookCoverImages::instance(), &BookCoverImages::imageReady, this,
            [this](const QString& address) { _model->coverArrived(address); });
    base::followTheme(this, [this] { viewport()->update(); });
}

void BookGridView::setShape(int columns, double ratio) {
    _columns = std::max(1, columns);
    // updateCells divides by the ratio, so a value of 0 or less falls back to 2.
    _ratio = ratio > 0 ? ratio : 2;
    _card->setLargeCorners(_columns == 1);
    updateCells();
}

void BookGridView::updateCells() {
    // The cells fill the viewport's width, the scroll bar's place kept, so
    // that the bar coming and going never changes the column count.
    const int bar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = std::max(1, viewport()->width() - bar);
    // Example with two columns, ratio 2, a hidden scroll bar of 14 and a viewport of 800: 786
    // remain, a cell is 393 wide, the card 381 by 190 and the grid cell 393 by 202. The max calls
    // keep a tiny viewport from giving a size of zero or less.
    const int cell = std::max(1, width / _columns);
    const int cardWidth = std::max(1, cell - 2 * BookItemWidget::kCellPadding);
    const int cardHeight = std::max(1, int(cardWidth / _ratio));
    _card->setCardSize(QSize(cardWidth, cardHeight));
    setGridSize(QSize(cell, cardHeight + 2 * BookItemWidget::kCellPadding));
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void BookGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateCells();
}

bool BookGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const int width = viewport()->width();
        if (width != _laidOutWidth) {
            _laidOutWidth = width;
            updateCells();
        }
    }
    return QListView::viewportEvent(event);
}

void BookGridView::keyPressEvent(QKeyEvent* event) {
    const Book* book = _model->bookAt(currentIndex().row());
    if (book && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        // Copied because the pointer leads into the model's list, which the callback may cause to
        // be replaced.
        const Book copy = *book;
        _card->tap(copy);
        return;
    }
    if (book && event->key() == Qt::Key_Menu) {
        const Book copy = *book;
        _card->more(copy);
        return;
    }
    // A single column has no card to the side; ignoring the event lets the parent widget have the
    // key.
    if (_columns == 1 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void BookGridView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling of the release before a callback runs, which may
    // close the page holding this view.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const Book* book = _model->bookAt(index.row());
    if (!book) return;
    const Book copy = *book;
    _card->tapAt(copy, visualRect(index), event->position().toPoint());
}

void BookGridView::contextMenuEvent(QContextMenuEvent* event) {
    // The keyboard case has no card under a pointer to go by, so it takes the current one.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    const Book* book = _model->bookAt(index.row());
    if (!book) return;
    const Book copy = *book;
    _card->more(copy);
}
