/*
 * Shows the user's books as a list that can be reordered, in a dialog or a page. The page takes
 * the books from its presenter into a list model, and the delegate paints each row straight from
 * that model with thumbnail, name and drag handle. Covers come from the shared image store: a row
 * paints a plain colour until its picture is there, and the store's signal is passed to the model
 * by address.
 */
#include "ui/book/sort/book_sort_page.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "book/book_card_rules.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/book/list/book_cover_images.h"
#include "ui/book/list/book_item_widget.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kBookSortRowHeight = 56;
constexpr int kBookSortThumb = 32;

}  // namespace

// --- row -------------------------------------------------------------------

QSize BookItemForSort::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // 320 is the fallback while the view has not given the row a width; the height is fixed.
    return {option.rect.width() > 0 ? option.rect.width() : 320, kBookSortRowHeight};
}

void BookItemForSort::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BookListModel*>(index.model());
    const Book* book = model ? model->bookAt(index.row()) : nullptr;
    // A foreign model or a row without a book paints nothing. Past this line the model is known to
    // be set as well.
    if (!book) return;
    const ThemeData& theme = base::theme();
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    const bool dragged = ReorderableListView::draggedRowOf(option.widget) == index.row();
    QRectF row(option.rect);
    // The view paints its rows with one painter, so the font, pen and clip set here must not reach
    // the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sort_page::paintRowCard(*painter, row, first, last, dragged, (option.state & QStyle::State_HasFocus) != 0);

    const QRect thumb(int(row.left()) + 16, int(row.top()) + (int(row.height()) - kBookSortThumb) / 2, kBookSortThumb,
                      kBookSortThumb);
    QPainterPath thumbShape;
    thumbShape.addRoundedRect(QRectF(thumb), 6, 6);
    std::optional<QImage> cover;
    if (!book->isPureCover()) {
        const double dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        // The 32-pixel thumbnail is requested in device pixels, 48 by 48 at a scale of 1.5.
        cover = BookCoverImages::instance().image(book->getCover(), (QSizeF(thumb.size()) * dpr).toSize());
    }
    if (cover) {
        painter->setClipPath(thumbShape);
        painter->drawImage(thumb, *cover);
        // Without this the handle and the name would be cut to the thumbnail's shape.
        painter->setClipping(false);
    } else {
        // Two cases without a picture: a book with a pure cover gets the plain thumbnail colour,
        // one whose cover is not available yet a translucent secondary colour.
        painter->fillPath(thumbShape, book->isPureCover() ? book_card_rules::kPlainThumbColor
                                                          : base::withOpacity(theme.colorScheme.secondary, 0.55));
    }
    const QRect handle(int(row.right()) - 16 - 24, int(row.top()) + (int(row.height()) - 24) / 2, 24, 24);
    painter->drawPixmap(handle, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                   theme.hintColor));
    QFont font(option.font);
    font.setPixelSize(theme.bodyLarge.size);
    painter->setFont(font);
    painter->setPen(theme.textMain);
    // QRect::right() is one less than the real edge, hence 13 for a gap of 12. In a row from 0 to
    // 440 the thumbnail covers 16 to 47 and the handle starts at 400, so the text starts at 60 and
    // is 328 wide, ending 12 before the handle. The maximum keeps very narrow rows from a negative
    // width.
    const QRect text(thumb.right() + 13, int(row.top()), std::max(0, handle.left() - 12 - thumb.right() - 13),
                     int(row.height()));
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font).elidedText(book->name ? book->shownName() : QStringLiteral("NULL"), Qt::ElideRight,
                                                    text.width()));
    // The last row has nothing below to be divided from, and a dragged row is lifted out of the
    // list.
    if (!last && !dragged) sort_page::paintRowDivider(*painter, row, row.left() + 16);
    painter->restore();
}

// --- page ------------------------------------------------------------------

void BookSortPage::open(QWidget* context) {
    openDialogOrPage(context, QSize(440, 520), [](bool asDialog) { return new BookSortPage(asDialog); });
}

BookSortPage::BookSortPage(bool showAsDialog, QWidget* parent)
    : SortPageBase({QStringLiteral("BookSortList"), QStringLiteral("BookSort"), showAsDialog, true}, parent),
      _presenter(std::make_unique<BookSortPresenterImpl>()) {
    setObjectName(QStringLiteral("BookSortPage"));
    // The list is the parent of both model and delegate, because a Qt view does not take ownership
    // of either.
    _model = new BookListModel(list());
    _model->setBooks(_presenter->books());
    list()->setModel(_model);
    list()->setItemDelegate(new BookItemForSort(list()));
    // Gives the keyboard a starting row; it has to follow setModel, as an index counts only for
    // the view's own model.
    if (_model->rowCount() > 0) list()->setCurrentIndex(_model->index(0, 0));
    connect(&BookCoverImages::instance(), &BookCoverImages::imageReady, list(),
            [this](const QString& address) { _model->coverArrived(address); });
    // Called once the list has its model, delegate and current row.
    ready();
}

BookSortPage::~BookSortPage() = default;

QString BookSortPage::title() const { return S::current().title_book_sort(); }
