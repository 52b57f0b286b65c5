/*
 * Shows the import records as painted cards with pull-to-refresh, and opens or deletes a pack. The
 * presenter holds the packs; _show copies them into the list model and must follow each change
 * there, because row numbers are used to look up packs in the presenter. The delegate paints the
 * delete button as part of the card, so eventFilter tells clicks apart by geometry. Loads, dialogs
 * and deletions finish later, when the page may be gone, so they reach it through a QPointer.
 */
#include "ui/import/import_list.h"

#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/bill/bill_page_links.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

// The margin lies above and beside a card; the padding is inside it, above and below the lines.
constexpr int kPackMargin = 12;
constexpr int kPackPadding = 14;
constexpr int kPackLineHeight = 22;
constexpr int kDeleteWidth = 56;

}  // namespace

// A full reset makes the view drop its current row and selection.
void ImportPackListModel::setPacks(QList<ImportPack> packs) {
    beginResetModel();
    _packs = std::move(packs);
    endResetModel();
}

int ImportPackListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_packs.size()); }

// The joined text is all the delegate gets: sizeHint counts its line breaks and paint splits it
// again. Screen readers receive the same text.
QVariant ImportPackListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _packs.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return ImportPackItemWidget::linesOf(_packs.at(index.row())).join(QLatin1Char('\n'));
    return {};
}

QStringList ImportPackItemWidget::linesOf(const ImportPack& pack) {
    QStringList lines{pack.name.value_or(QString())};
    if (pack.info && pack.info->name && !pack.info->name->isEmpty())
        lines.append(S::current().import_pack_file() + S::current().text_label_colon() + *pack.info->name);
    lines.append(ImportListPresenterImpl::packTimeLine(pack));
    return lines;
}

// Two line breaks mean three lines: 12 + 2 * 14 + 3 * 22 = 106 pixels. Two lines take 84.
QSize ImportPackItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int count = index.data(Qt::DisplayRole).toString().count(QLatin1Char('\n')) + 1;
    return {option.rect.width(), kPackMargin + 2 * kPackPadding + count * kPackLineHeight};
}

// There is no bottom margin, since the next card's top margin makes the gap.
QRect ImportPackItemWidget::cardRect(const QRect& itemRect) {
    return itemRect.adjusted(kPackMargin, kPackMargin, -kPackMargin, 0);
}

// Both paint and eventFilter use this rectangle, so the drawn button and its click area stay the
// same. For an item 400 wide starting at 0, the card ends at 387 and the button starts at 387 - 28
// - 56 = 303; the 28 pixels leave room for the arrow.
QRect ImportPackItemWidget::deleteRect(const QRect& itemRect) {
    const QRect card = cardRect(itemRect);
    return QRect(card.right() - 28 - kDeleteWidth, card.center().y() - 13, kDeleteWidth, 26);
}

void ImportPackItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeData& theme = base::theme();
    const QRect card = cardRect(option.rect);
    const QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
    // The view uses one painter for its items, so pen, font and render hints are restored at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 8, 8);
    painter->fillPath(path, theme.cardColor);
    // Hover and keyboard focus share the tint; focus also gets the outline below.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        painter->fillPath(path, base::withOpacity(theme.hintColor, 0.08));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.colorScheme.secondary, 1));
        painter->drawPath(path);
    }
    const QRect remove = deleteRect(option.rect);
    // Text ends 8 pixels before the delete button and is shortened to that width.
    const int textRight = remove.left() - 8;
    int y = card.top() + kPackPadding;
    for (int i = 0; i < lines.size(); ++i) {
        QFont font = option.font;
        font.setPixelSize(i == 0 ? 16 : theme.bodySmall.size);
        font.setWeight(i == 0 ? QFont::Medium : QFont::Normal);
        painter->setFont(font);
        painter->setPen(i == 0 ? theme.textMain : theme.textCaption);
        const QRect line(card.left() + 16, y, textRight - card.left() - 16, kPackLineHeight);
        // Cutting in the middle keeps both the start and the end of a long file name readable.
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(lines.at(i), Qt::ElideMiddle, line.width()));
        y += kPackLineHeight;
    }
    const QColor alert = theme.colorScheme.error;
    QPainterPath button;
    button.addRoundedRect(QRectF(remove), 13, 13);
    painter->fillPath(button, base::withOpacity(alert, 0.12));
    QFont small = option.font;
    small.setPixelSize(13);
    painter->setFont(small);
    painter->setPen(alert);
    painter->drawText(remove, Qt::AlignCenter, S::current().common_delete());
    const int x = card.right() - 20;
    const int cy = card.center().y();
    painter->setPen(QPen(theme.hintColor, 1.6));
    painter->drawLine(QPointF(x, cy - 5), QPointF(x + 5, cy));
    painter->drawLine(QPointF(x + 5, cy), QPointF(x, cy + 5));
    painter->restore();
}

void ImportList::start(QWidget* context) { gotoPage(context, new ImportList); }

ImportList::ImportList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ImportList"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("ImportPackList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setMouseTracking(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->viewport()->setAutoFillBackground(false);
    _model = new ImportPackListModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new ImportPackItemWidget(_list));
    // Mouse events arrive at the viewport and key events at the list itself, so the filter has to
    // be on both.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    QPointer<ImportList> self(this);
    // Serves activation by key, such as Enter; a left click on a row is handled in eventFilter.
    // The row is checked against the presenter, from which the id is read.
    connect(_list, &QListView::activated, this, [self](const QModelIndex& index) {
        if (self && index.row() < self->_presenter.packs().size())
            BillPageLinks::current().openImportPack(self, self->_presenter.packs().at(index.row()).id);
    });
    ZTAppBarOptions bar;
    bar.title = s.import_record_title();
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* body = new QWidget(this);
    auto* stack = new QStackedLayout(body);
    // Both layers stay visible at once, so the list can still be pulled while the empty hint lies
    // over it.
    stack->setStackingMode(QStackedLayout::StackAll);
    _refresh = new ZTRefreshIndicator(_list, [self]() -> QCoro::Task<> {
        if (self) co_await self->_onRefresh();
    }, true, body);
    EmptyListHintOptions empty;
    empty.title = s.import_pack_empty();
    empty.hint = s.import_pack_empty_msg();
    _empty = new EmptyListHintWidget(empty, body);
    _empty->setObjectName(QStringLiteral("ImportPackEmpty"));
    // Lets the mouse through to the list below the hint.
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(_empty);
    stack->addWidget(_refresh);
    _empty->raise();
    column->addWidget(body, 1);
    base::followTheme(this, [self] {
        if (!self) return;
        self->_list->setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }")
                                       .arg(base::theme().scaffoldBackground.name()));
        self->_list->viewport()->update();
    });
    _show();
    // The first load starts after the first frame, as a pull would.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_refresh->show();
    });
}

void ImportList::_show() {
    _model->setPacks(_presenter.packs());
    _empty->setVisible(_presenter.packs().isEmpty());
}

// The page may be destroyed during the wait, so self is checked before _show. When the presenter
// reports nothing replaced, the rows are left alone and the list keeps its current row.
QCoro::Task<> ImportList::_onRefresh() {
    QPointer<ImportList> self(this);
    const bool replaced = co_await _presenter._onRefresh();
    if (self && replaced) _show();
}

// Deletion takes two steps, a confirmation and then a code dialog, before _onDelete runs. A row
// out of range is ignored.
void ImportList::askDelete(int row) {
    if (row < 0 || row >= _presenter.packs().size()) return;
    // Copied because a refresh may reorder or replace the rows while the dialogs are open; the
    // pack that was chosen is the one deleted.
    const ImportPack pack = _presenter.packs().at(row);
    QPointer<ImportList> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_delete();
    options.message = S::current().import_pack_delete_msg();
    options.confirmText = S::current().import_pack_delete_confirm();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmCallback = [self, pack] {
        if (!self) return;
        showConfirmCodeDialog(self, [self, pack] {
            if (self) self->_onDelete(pack);
        });
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

// The pack is taken by value so that it lasts across the wait. The loading overlay may already be
// gone by then, so it is tracked separately from the page.
QCoro::Task<> ImportList::_onDelete(ImportPack pack) {
    QPointer<ImportList> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {}, false);
    co_await _presenter._onDelete(std::move(pack));
    if (loading) loading->close();
    if (self) _show();
}

// Returning true keeps the event from the list, so a handled click or key has no second effect
// there.
bool ImportList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = _list->indexAt(mouse->position().toPoint());
        // Tested before the row click, because the button lies inside the row and would otherwise
        // open the pack. Mouse position and visualRect are both in viewport coordinates.
        if (index.isValid() && ImportPackItemWidget::deleteRect(_list->visualRect(index)).contains(mouse->position().toPoint())) {
            askDelete(index.row());
            return true;
        }
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            // Relies on the model and the presenter holding the same rows, which _show provides.
            BillPageLinks::current().openImportPack(this, _presenter.packs().at(index.row()).id);
            return true;
        }
    }
    if (watched == _list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The Delete key goes through the same two dialogs as the painted button.
        if (key->key() == Qt::Key_Delete && _list->currentIndex().isValid()) {
            askDelete(_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Escape closes the page and goes no further; other keys get the default handling.
void ImportList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
