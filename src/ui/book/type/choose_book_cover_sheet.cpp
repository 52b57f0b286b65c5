/*
 * Offers book covers in a two-column grid, led by one tile for uploading a picture and one for a
 * blank cover. The sheet's load methods fetch the covers, updateListWidget() hands them to the
 * model, and the delegate paints each row from the shared image cache. A picture that is not there
 * yet is painted as a tinted block, and its arrival makes the model repaint the rows that use it.
 * The grid size follows the viewport's width, and a chosen tile ends in one of two callbacks, for
 * a cover or for an own picture.
 */
#include "ui/book/type/choose_book_cover_sheet.h"

#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <memory>

#include "bean/book.h"
#include "book/book_cover_list_source.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/book/list/book_cover_images.h"
#include "ui/common/imagepanel/image_location_sheet.h"
#include "ui/widget/zt_widget_support.h"

// --- model ----------------------------------------------------------------

void BookCoverGridModel::setCovers(const QStringList& covers) {
    beginResetModel();
    _covers = covers;
    endResetModel();
}

// The two fixed tiles count as rows 0 and 1, so 10 covers give 12 rows. Without covers there are
// no rows at all, not even the fixed tiles.
int BookCoverGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || _covers.isEmpty()) return 0;
    return int(_covers.size()) + 2;
}

QVariant BookCoverGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const S& s = S::current();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (index.row() == kUploadRow) return s.upload_image();
        if (index.row() == kBlankRow) return s.book_cover_empty();
        // The display text of a cover row is the raw cover string; assistive tools get a readable
        // label instead.
        return role == Qt::DisplayRole ? QVariant(coverAt(index.row())) : QVariant(s.book_item_cover());
    }
    return {};
}

// Row 2 is the first cover. The fixed tiles and rows past the end give an empty string.
QString BookCoverGridModel::coverAt(int row) const {
    const int at = row - 2;
    return at >= 0 && at < _covers.size() ? _covers.at(at) : QString();
}

void BookCoverGridModel::coverArrived(const QString& address) {
    if (_covers.isEmpty()) return;
    if (address == Book::CUSTOM_COVER_BG()) Q_EMIT dataChanged(index(kUploadRow, 0), index(kUploadRow, 0));
    // The covers are compared in the form the delegate asks the image cache for. The loop runs on
    // after a match, so a cover listed twice is repainted in both places.
    for (int i = 0; i < _covers.size(); ++i)
        if (Book::coverAddress(_covers[i]) == address) Q_EMIT dataChanged(index(i + 2, 0), index(i + 2, 0));
}

// --- delegate -------------------------------------------------------------

QSize BookCoverTileDelegate::cellSize(int viewportWidth) {
    // Three gaps come off the width: left, middle and right. With a gap of 8, a viewport of 400
    // gives (400 - 24) / 2 = 188; very narrow viewports stop at 60.
    const int width = std::max(60, (viewportWidth - 3 * kGap) / 2);
    return {width, int(width / kCellRatio)};
}

// The scroll bar's width is taken off even while the bar is hidden, so the result is the same with
// and without it. With a bar of 10, a viewport of 400 without the bar and one of 390 beside it
// both give 390. Otherwise the bar's appearance would change the cell size, which could make the
// bar vanish again.
int BookCoverTileDelegate::layoutWidth(const QListView* view) {
    if (!view) return 360;
    const QScrollBar* bar = view->verticalScrollBar();
    const int barWidth = bar && !bar->isVisible() ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar) : 0;
    return view->viewport()->width() - barWidth;
}

QSize BookCoverTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return cellSize(layoutWidth(qobject_cast<const QListView*>(option.widget)));
}

void BookCoverTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeData& theme = base::theme();
    const auto* model = qobject_cast<const BookCoverGridModel*>(index.model());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(option.rect);
    const double dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const int row = index.row();
    // The two tiles sit 8 below the cell's top.
    const QRectF box = row <= BookCoverGridModel::kBlankRow ? cell.adjusted(0, kGap, 0, 0) : cell;
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    // The picture is requested in device pixels, so it stays sharp on dense screens: a box 188
    // wide at a ratio of 2 asks for 376.
    const QSize pixels = (box.size() * dpr).toSize();
    auto drawPicture = [&](const QString& address) {
        const std::optional<QImage> picture = BookCoverImages::instance().image(Book::coverAddress(address), pixels);
        if (picture) {
            painter->setClipPath(shape);
            painter->drawImage(box, *picture);
            painter->setClipping(false);
        } else {
            painter->fillPath(shape, base::withOpacity(theme.colorScheme.secondary, 0.35));
        }
    };
    QFont bold = option.font;
    bold.setBold(true);
    bold.setPixelSize(15);
    if (row == BookCoverGridModel::kUploadRow) {
        drawPicture(Book::CUSTOM_COVER_BG());
        // Black at 153 of 255, or 60 percent, darkens the picture so that the white text stays
        // readable.
        painter->fillPath(shape, QColor(0, 0, 0, 153));
        painter->setFont(bold);
        painter->setPen(Qt::white);
        painter->drawText(box, Qt::AlignCenter, S::current().upload_image());
    } else if (row == BookCoverGridModel::kBlankRow) {
        QPainterPath inner;
        // Half of the 2 wide pen falls outside the path; the inset of 1 keeps the border within
        // the box.
        inner.addRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
        painter->fillPath(inner, theme.cardColor);
        painter->setPen(QPen(theme.dividerColor, 2));
        painter->drawPath(inner);
        painter->setFont(bold);
        painter->setPen(theme.colorScheme.onSurface);
        painter->drawText(box, Qt::AlignCenter, S::current().book_cover_empty());
    } else if (model) {
        drawPicture(model->coverAt(row));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.colorScheme.secondary, 3));
        // Without this, drawRoundedRect() could fill the ring with a brush and cover the tile. The
        // inset of 1.5 is half the pen's width.
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
    painter->restore();
}

// --- sheet ----------------------------------------------------------------

ChooseBookCoverSheet::ChooseBookCoverSheet(std::function<void(const QString&)> onChosen, std::function<void()> onCustom,
                                           QWidget* parent)
    : AbsListSheetState<QString>(ListSheetOptions{std::nullopt, std::nullopt, false, std::nullopt}, std::nullopt, {},
                                 parent),
      _onChosen(std::move(onChosen)), _onCustom(std::move(onCustom)) {
    setObjectName(QStringLiteral("ChooseBookCoverSheet"));
    setMinimumSize(380, 460);
}

OverlayRoute* ChooseBookCoverSheet::show(QWidget* context, std::function<void(const QString&)> onChosen,
                                         std::function<void()> onCustom) {
    // The callbacks need the route, but openSheet() returns it only after the sheet has been
    // built. They share this pointer, which is filled afterwards and turns null when the route is
    // deleted.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    *route = openSheet(context, [=](QWidget*) {
        return new ChooseBookCoverSheet(
            [route, onChosen](const QString& cover) {
                if (*route) (*route)->close();
                if (onChosen) onChosen(cover);
            },
            [route, onCustom] {
                // The sheet closes before the callback runs, so whatever that opens does not
                // appear on top of it.
                if (*route) (*route)->close();
                if (onCustom) onCustom();
            });
    });
    return *route;
}

QCoro::Task<std::optional<ChooseBookCoverSheet::Items>> ChooseBookCoverSheet::loadFromDB() {
    co_return std::optional<Items>(BookCoverListSource::loadFromDB());
}

QCoro::Task<bool> ChooseBookCoverSheet::needRefresh(const std::optional<Items>& local) {
    co_return BookCoverListSource::needRefresh(local);
}

QCoro::Task<std::optional<ChooseBookCoverSheet::Items>> ChooseBookCoverSheet::loadFromAPI() {
    co_return co_await BookCoverListSource::loadFromAPI();
}

// The rows are painted by the delegate in the view from buildListWidget(), so there is no widget
// per item.
QWidget* ChooseBookCoverSheet::buildItem(const QString&, int) { return nullptr; }

QWidget* ChooseBookCoverSheet::buildListWidget() {
    _model = new BookCoverGridModel(this);
    _view = makeSheetListView(_model, new BookCoverTileDelegate(nullptr), [this](int row) { activate(row); });
    _view->setObjectName(QStringLiteral("BookCoverGrid"));
    _view->setViewMode(QListView::IconMode);
    _view->setFlow(QListView::LeftToRight);
    _view->setWrapping(true);
    _view->setResizeMode(QListView::Adjust);
    // Icon mode lets items be dragged about by default; static movement keeps the tiles in place.
    _view->setMovement(QListView::Static);
    // No uniform item sizes: the view would keep the first cell size it
    // measured, taken while the sheet was still finding its width, and lay
    // the grid out in one column.
    // The grid cells carry the gaps; a spacing on top of them pushed the
    // second column out of some sheet widths.
    _view->setSpacing(0);
    _view->setContentsMargins(BookCoverTileDelegate::kGap / 2, 0, BookCoverTileDelegate::kGap / 2, 0);
    // The viewport is watched, not the view, because its width also changes when the scroll bar
    // comes or goes.
    _view->viewport()->installEventFilter(this);
    connect(&BookCoverImages::instance(), &BookCoverImages::imageReady, _view,
            [this](const QString& address) { _model->coverArrived(address); });
    return _view;
}

// Does nothing until buildListWidget() has made the model. The reset clears the current index, so
// the first tile is made current again to give the keyboard a starting point.
void ChooseBookCoverSheet::updateListWidget() {
    if (!_model) return;
    _model->setCovers(items());
    fitGrid();
    if (_model->rowCount() > 0) _view->setCurrentIndex(_model->index(0, 0));
    if (isVisible()) _view->setFocus();
}

bool ChooseBookCoverSheet::eventFilter(QObject* watched, QEvent* event) {
    if (_view && watched == _view->viewport() && event->type() == QEvent::Resize) fitGrid();
    return AbsListSheetState<QString>::eventFilter(watched, event);
}

void ChooseBookCoverSheet::fitGrid() {
    if (!_view) return;
    const QSize cell = BookCoverTileDelegate::cellSize(BookCoverTileDelegate::layoutWidth(_view));
    // With a gap of 8 and a cell of 188 a column takes 196, so two need 392 of a 400 wide
    // viewport.
    const QSize grid(cell.width() + BookCoverTileDelegate::kGap, cell.height() + BookCoverTileDelegate::kGap);
    // Setting the grid lays the view out again, which can resize the viewport and lead back here;
    // an unchanged size ends that circle.
    if (_view->gridSize() != grid) _view->setGridSize(grid);
}

// Rows outside the model are ignored. The blank tile reports "-" as its cover, and the upload tile
// shows the tips first, calling onCustom only from there and only if this sheet still exists.
void ChooseBookCoverSheet::activate(int row) {
    if (!_model || row < 0 || row >= _model->rowCount()) return;
    if (row == BookCoverGridModel::kBlankRow) {
        if (_onChosen) _onChosen(QStringLiteral("-"));
        return;
    }
    if (row == BookCoverGridModel::kUploadRow) {
        QPointer<ChooseBookCoverSheet> self(this);
        UploadImageTipsSheet::open(this, [self] {
            if (self && self->_onCustom) self->_onCustom();
        });
        return;
    }
    if (_onChosen) _onChosen(_model->coverAt(row));
}
