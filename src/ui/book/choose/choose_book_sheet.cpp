/*
 * Lets the user pick one or more books from a list in a sheet and hands each tapped book to the
 * caller's callback. The sheet state loads the books through its presenter, from the local table
 * or the server, and updateListWidget() passes the loaded items to the list model. The rows are
 * painted by a delegate that reads the chosen ids through a pointer to the state's own selection
 * object, so a tap changes the selection and then has the view repainted. Nothing here closes the
 * sheet: that is left to the callback or to a header action.
 */
#include "ui/book/choose/choose_book_sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "account/account_manager.h"
#include "book/book_card_rules.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/book/label/book_label_wrapper.h"
#include "ui/book/list/book_cover_images.h"
#include "ui/book/list/book_item_widget.h"
#include "ui/book/list/book_list_page.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kChooseBookRowPadH = 16;
constexpr int kChooseBookRowPadV = 12;
constexpr QSize kChooseBookThumb{54, 36};

// A weight of 0 keeps the weight of the base font.
QFont chooseBookFont(const QFont& base, int pixelSize, int weight = 0) {
    QFont font(base);
    font.setPixelSize(pixelSize);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

// The insets assume the 22 pixel box that paint() passes. The radio ring is then 20 pixels wide
// with a dot of 11 (22 minus twice 5.5), and the check box is a square of 18. The tick's points
// are fractions of that square, so its first corner lies about 4 pixels in and 9.4 down. The
// painter's state is saved and restored, so the caller's pen and brush survive.
void paintChooseBookMark(QPainter* painter, const QRectF& box, bool single, bool chosen) {
    const ThemeData& theme = base::theme();
    const QColor on = theme.colorScheme.secondary;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (single) {
        painter->setPen(QPen(chosen ? on : theme.hintColor, 1.8));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box.adjusted(1, 1, -1, -1));
        if (chosen) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(on);
            painter->drawEllipse(box.adjusted(5.5, 5.5, -5.5, -5.5));
        }
    } else {
        const QRectF square = box.adjusted(2, 2, -2, -2);
        if (chosen) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(on);
            painter->drawRoundedRect(square, 3, 3);
            painter->setPen(QPen(Qt::white, 2));
            painter->setBrush(Qt::NoBrush);
            const QPointF o = square.topLeft();
            const double w = square.width();
            painter->drawPolyline(QPolygonF({o + QPointF(w * 0.22, w * 0.52), o + QPointF(w * 0.42, w * 0.72),
                                             o + QPointF(w * 0.78, w * 0.3)}));
        } else {
            painter->setPen(QPen(theme.hintColor, 1.6));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(square, 3, 3);
        }
    }
    painter->restore();
}

}  // namespace

// --- row -------------------------------------------------------------------

BookItemForChooseWidget::BookItemForChooseWidget(const ChooseBookSelection* selection, QObject* parent)
    : QStyledItemDelegate(parent), _selection(selection) {}

// Has to measure the text as paint() does, with the same title font, label height and gap of 4, or
// the painted block would not fit its row. A title of 24 with labels of 18 makes 46, more than the
// thumbnail's 36, so the row is 46 + 24 = 70 high; a title of 24 alone gives 36 + 24 = 60. Without
// a book just the title counts, and without a width yet 360 is used.
QSize BookItemForChooseWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BookListModel*>(index.model());
    const Book* book = model ? model->bookAt(index.row()) : nullptr;
    const int title = QFontMetrics(chooseBookFont(option.font, base::theme().bodyLarge.size)).height();
    const int labels = book ? BookLabelWrapper::rowHeight(*book, option.font) : 0;
    const int text = title + (labels > 0 ? labels + 4 : 0);
    return {option.rect.width() > 0 ? option.rect.width() : 360,
            std::max(kChooseBookThumb.height(), text) + 2 * kChooseBookRowPadV};
}

void BookItemForChooseWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const BookListModel*>(index.model());
    const Book* book = model ? model->bookAt(index.row()) : nullptr;
    if (!book) return;
    const ThemeData& theme = base::theme();
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row with keyboard focus gets the stronger tint, also when the mouse is over it.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        painter->fillRect(row, base::withOpacity(theme.colorScheme.secondary, option.state & QStyle::State_HasFocus ? 0.10 : 0.05));

    const QRect thumb(row.left() + kChooseBookRowPadH, row.top() + (row.height() - kChooseBookThumb.height()) / 2,
                      kChooseBookThumb.width(), kChooseBookThumb.height());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(thumb), 6, 6);
    std::optional<QImage> cover;
    if (!book->isPureCover()) {
        // The cover is asked for in device pixels, so it stays sharp on dense screens: at a ratio
        // of 2 the 54 by 36 thumbnail asks for 108 by 72, which is then drawn into the logical
        // rectangle.
        const double dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
        cover = BookCoverImages::instance().image(book->getCover(), (QSizeF(thumb.size()) * dpr).toSize());
    }
    // A cover image that can't be had yet leaves the tinted block in its place; the imageReady
    // connection in buildListWidget() tells the model when one arrives.
    if (cover) {
        painter->setClipPath(shape);
        painter->drawImage(thumb, *cover);
        // Without this the mark and the texts, which lie outside the thumbnail, would be clipped
        // away.
        painter->setClipping(false);
    } else {
        painter->fillPath(shape, book->isPureCover() ? book_card_rules::kPlainThumbColor
                                                     : base::withOpacity(theme.colorScheme.secondary, 0.55));
    }

    const int markSize = 22;
    // QRect::right() is the last pixel inside the row, hence the + 1. In a row from 0 to a width
    // of 360 it is 359, so the mark starts at 322, ends at 344 and leaves the padding of 16.
    const QRectF mark(row.right() - kChooseBookRowPadH - markSize + 1, row.top() + (row.height() - markSize) / 2.0,
                      markSize, markSize);
    paintChooseBookMark(painter, mark, _selection->singleChoice(), _selection->isChosen(book->bookId));

    // The 13 makes a gap of 12, again because right() is the last pixel inside: a thumbnail from
    // 16 has its right() at 69 and the text starts at 82. With the mark at 322 the text is 322 -
    // 12 - 82 = 228 wide; a very narrow row is held at 0 and not below.
    const int textLeft = thumb.right() + 13;
    const int textWidth = std::max(0, int(mark.left()) - 12 - textLeft);
    const QFont titleFont = chooseBookFont(option.font, theme.bodyLarge.size);
    const QFontMetrics titleMetrics(titleFont);
    const int labels = BookLabelWrapper::rowHeight(*book, option.font);
    const int block = titleMetrics.height() + (labels > 0 ? labels + 4 : 0);
    // The title and the labels are centred as one block, so a book without labels has its title in
    // the middle of the row.
    const int top = row.top() + (row.height() - block) / 2;
    painter->setFont(titleFont);
    painter->setPen(theme.textMain);
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      titleMetrics.elidedText(book->shownName(), Qt::ElideRight, textWidth));
    if (labels > 0)
        BookLabelWrapper::paintRow(painter, QRect(textLeft, top + titleMetrics.height() + 4, textWidth, labels), *book,
                                   option.font);

    // The half pixel offset puts the line on the centre of the row's last pixel row, within the
    // row's own area.
    painter->setPen(QPen(theme.dividerColor, 0.5));
    painter->drawLine(QPointF(row.left() + kChooseBookRowPadH, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
    painter->restore();
}

// --- sheet -----------------------------------------------------------------

OverlayRoute* ChooseBookSheet::show(QWidget* context, ChooseBookSheet sheet) {
    // The builder keeps its own copy of the inputs and gives the state another, so it does not
    // depend on the caller's object once show() has returned.
    return openSheet(context, [sheet = std::move(sheet)](QWidget*) { return new ChooseBookState(sheet); });
}

// The order matters: the base reads the title before the sheet is moved into _sheet, and the
// selection is built from _sheet, as the parameter is moved from by then. _sheet must therefore
// stay declared before _selection.
ChooseBookState::ChooseBookState(ChooseBookSheet sheet, QWidget* parent)
    : AbsListSheetState<Book>(ListSheetOptions{sheet.title, std::nullopt, false, std::nullopt}, std::nullopt, {}, parent),
      _sheet(std::move(sheet)),
      _selection(_sheet.singleChoice, _sheet.selectedId, _sheet.preselectedIds) {
    setObjectName(QStringLiteral("ChooseBookSheet"));
    setMinimumSize(360, 420);
}

QWidget* ChooseBookState::buildListWidget() {
    _model = new BookListModel(this);
    // The delegate points at the member _selection and reads it at every paint, so a changed
    // choice needs a repaint but no new data in the model.
    _list = makeSheetListView(_model, new BookItemForChooseWidget(&_selection, nullptr), [this](int row) { tapRow(row); });
    _list->setObjectName(QStringLiteral("ChooseBookList"));
    // The list view is the context of the connection, so no cover is reported once the view is
    // gone.
    connect(&BookCoverImages::instance(), &BookCoverImages::imageReady, _list,
            [this](const QString& address) { _model->coverArrived(address); });
    return _list;
}

void ChooseBookState::updateListWidget() {
    // The model exists only after buildListWidget(); an update before that has no list to fill.
    if (!_model) return;
    // Read before the new books go in, since replacing the model's rows can drop the current
    // index.
    const int current = _list->currentIndex().row();
    _model->setBooks(items());
    int focus = current;
    // On the first fill the current row is -1, and the focus goes to the first chosen book, or to
    // row 0 when none of the listed books is chosen. On a later fill the row number is kept, not
    // the book, as long as the new list still has that row.
    if (focus < 0 || focus >= _model->rowCount()) {
        focus = 0;
        for (int row = 0; row < items().size(); ++row)
            if (_selection.isChosen(items()[row].bookId)) {
                focus = row;
                break;
            }
    }
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(focus, 0));
    if (isVisible()) _list->setFocus();
}

// The base asks for a widget per item, but the rows here are painted by the delegate of the view
// from buildListWidget().
QWidget* ChooseBookState::buildItem(const Book&, int) { return nullptr; }

QCoro::Task<std::optional<ChooseBookState::Items>> ChooseBookState::loadFromDB() {
    if (!mounted()) co_return std::nullopt;
    co_return _presenter.loadFromDB(_sheet.listType);
}

QCoro::Task<bool> ChooseBookState::needRefresh(const std::optional<Items>& local) {
    // Only a logged-in user's list is asked for: a list for nobody is
    // never stored.
    if (!AccountManager::instance().isLogin()) co_return false;
    co_return _presenter.needRefresh(local, _sheet.listType);
}

QCoro::Task<std::optional<ChooseBookState::Items>> ChooseBookState::loadFromAPI() {
    // Checked here as well as in needRefresh(), so this step on its own asks the server for
    // nothing while logged out.
    if (!AccountManager::instance().isLogin()) co_return std::nullopt;
    co_return co_await _presenter.loadFromAPI(_sheet.listType);
}

QList<ActionItem> ChooseBookState::buildActions() {
    if (_sheet.headerActions) return _sheet.headerActions(this);
    ActionItem manage;
    manage.text = S::current().common_manage();
    // The action can be tapped after the sheet is gone, so it holds a guarded pointer.
    QPointer<ChooseBookState> self(this);
    manage.onTap = [self] {
        if (self) BookListPage::start(self);
    };
    return {manage};
}

void ChooseBookState::tapRow(int row) {
    if (row < 0 || row >= items().size()) return;
    // A copy, not a reference into items(): the callback may close the sheet or cause the list to
    // change while it still uses the book.
    const Book book = items().at(row);
    // The selection changes before the callback runs, so a callback that reads selection() sees
    // the tap counted. The callback comes last because it may close the sheet, and nothing of this
    // object is used after it.
    _selection.tap(book.bookId);
    if (_list) _list->viewport()->update();
    if (_sheet.callback) _sheet.callback(book);
}

// Does not run the callback for the books; the caller gets them as the result. The chosen ids are
// not model data, so the view has to be told to repaint.
QList<Book> ChooseBookState::selectAll() {
    const QList<Book> chosen = _selection.selectAll(items());
    if (_list) _list->viewport()->update();
    return chosen;
}
