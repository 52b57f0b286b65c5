/*
 * Shows the user log as a list of painted cards, with a row of tag chips above it as a filter.
 * reload() is the one path from storage to screen: it reads the log for _selectTag, fills the
 * model, rebuilds the chips and picks the list, the empty hint or the error text. A chip's click
 * goes through selectTag() back into reload(). The item delegate measures and paints a card with
 * the same function, so both must keep to one layout. Clicking or activating a card copies its
 * message.
 */
#include "ui/home/user_log_page.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "bean/user_log.h"
#include "core/database/db_error.h"
#include "core/functions/functions.h"
#include "home/user_log_query.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/home/card_list_support.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_layout.h"
#include "utils/date_utils.h"
#include "utils/logger.h"

namespace {

constexpr int kUserLogCardMargin = 12;
constexpr int kUserLogCardPadding = 12;

// A choice chip of the tag row: "#" and its text, tinted while selected.
class UserLogTagChip : public QPushButton {
public:
    UserLogTagChip(const QString& text, bool selected, QWidget* parent) : QPushButton(QStringLiteral("#") + text, parent) {
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        base::followTheme(this, [this] { applyChipStyle(); });
    }

private:
    void applyChipStyle() {
        const ThemeData& theme = base::theme();
        const QColor secondary = theme.colorScheme.secondary;
        // The colours are written with their alpha. A plain name() gives just red, green and blue,
        // and the 0.2 tint of a selected chip would turn into the full secondary colour.
        setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 14px; padding: 5px 12px; "
                                     "background: %1; color: %2; }"
                                     "QPushButton:checked { background: %3; color: %4; font-weight: 700; }"
                                     "QPushButton:focus { border: 1px solid %4; }")
                          .arg(theme.chipBackground.name(QColor::HexArgb), theme.chipLabel.name(QColor::HexArgb),
                               base::withOpacity(secondary, 0.2).name(QColor::HexArgb),
                               secondary.name(QColor::HexArgb)));
    }
};

}  // namespace

void UserLogListModel::setEntries(QList<std::shared_ptr<UserLog>> entries) {
    // The entries must change between the two reset calls, so that views drop the rows and indexes
    // they know before they ask for new ones.
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

// Gives null for a row out of range, including the -1 of an invalid index; data(), the delegate
// and copyEntry() then do nothing. The pointer is borrowed from the model, so don't hold it across
// setEntries().
const UserLog* UserLogListModel::entryAt(int row) const {
    return row >= 0 && row < _entries.size() ? _entries[row].get() : nullptr;
}

// The list is flat: a valid parent is a row, and rows have no children.
int UserLogListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_entries.size()); }

QVariant UserLogListModel::data(const QModelIndex& index, int role) const {
    const UserLog* entry = entryAt(index.row());
    if (!entry) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return entry->message;
    return {};
}

// One walk over the card serves painting and measuring. With a null painter nothing is drawn;
// either way the result is the row's full height. The height of rect shapes just the card's
// background, so sizeHint() can pass 0 for it. A change to a font, gap or width made for one mode
// alone would make texts overflow their card or leave a hole.
int UserLogItemWidget::_layoutCard(QPainter* painter, int position, const UserLog& entry, const QRect& rect,
                                   const QFont& base, bool focused) const {
    const ThemeData& theme = base::theme();
    const QRect card = rect.adjusted(kUserLogCardMargin, 0, -kUserLogCardMargin, -kUserLogCardMargin / 2);
    const QRect content = card.adjusted(kUserLogCardPadding, kUserLogCardPadding, -kUserLogCardPadding, 0);
    const QFont small = card_list::cardFont(base, theme.bodySmall.size);
    const QFont body = card_list::cardFont(base, theme.bodyMedium.size);
    const QFont bold = card_list::cardFont(base, theme.bodyMedium.size, 700);
    const QString badgeText = QString::number(position + 1);
    const QFontMetrics smallMetrics(small);
    const int badgeHeight = smallMetrics.height() + 4;
    // The badge is at least as wide as it is high, so short numbers sit in a circle. With a text
    // height of 16 the badge is 20 high: a digit 7 wide needs 17 and gets 20, while a number 21
    // wide gets 31.
    const int badgeWidth = std::max(badgeHeight, smallMetrics.horizontalAdvance(badgeText) + 10);
    if (painter) {
        card_list::paintCard(painter, card, focused);
        const QRect badge(content.left(), content.top(), badgeWidth, badgeHeight);
        QPainterPath pill;
        pill.addRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
        painter->fillPath(pill, base::withOpacity(theme.colorScheme.secondary, 0.15));
        painter->setFont(small);
        painter->setPen(theme.colorScheme.secondary);
        painter->drawText(badge, Qt::AlignCenter, badgeText);
        painter->setPen(theme.textSubtitle);
        painter->drawText(QRect(badge.right() + 8, badge.top(), content.width() - badgeWidth - 8, badgeHeight),
                          Qt::AlignVCenter | Qt::AlignLeft, date_utils::time2DateTime(entry.time / 1000));
    }
    int y = content.top() + badgeHeight + 6;
    // Places one wrapped text at y and moves y below it plus a gap of 4. Both branches wrap to the
    // same width; the 10000 is just room to run downwards, and y moves by the returned height.
    const auto block = [&](const QString& text, const QFont& font, const QColor& color) {
        const QRect at(content.left(), y, content.width(), 10000);
        y += (painter ? card_list::paintWrapped(painter, text, font, color, at)
                      : card_list::wrappedHeight(text, font, content.width())) + 4;
    };
    if (entry.tag && !entry.tag->isEmpty()) block(QStringLiteral("#") + *entry.tag, bold, theme.textMain);
    block(entry.message, body, theme.textMain);
    // Takes off the gap after the last block, then adds the bottom padding and the 6 left free
    // between cards. With a badge 20 high, no tag and a message 40 high, y goes from 38 to 82 and
    // the row is 82 + 12 - 4 + 6 = 96. The card takes 90 of it, and the text ends at 78, 12 above
    // its edge.
    return y + kUserLogCardPadding - 4 - rect.top() + kUserLogCardMargin / 2;
}

void UserLogItemWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The entry is read straight from UserLogListModel and not through roles. With another model
    // on the view, such as a proxy, the cast gives null and no card is drawn.
    const auto* model = qobject_cast<const UserLogListModel*>(index.model());
    const UserLog* entry = model ? model->entryAt(index.row()) : nullptr;
    if (!entry) return;
    // The view uses the same painter for its other rows, so font, pen and render hint must be put
    // back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    _layoutCard(painter, index.row(), *entry, option.rect, option.font, option.state & QStyle::State_HasFocus);
    painter->restore();
}

QSize UserLogItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const UserLogListModel*>(index.model());
    const UserLog* entry = model ? model->entryAt(index.row()) : nullptr;
    // The height depends on where the text wraps, so a width is needed even when the option
    // carries none; 400 is used then.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    if (!entry) return QSize(width, 0);
    return QSize(width, _layoutCard(nullptr, index.row(), *entry, QRect(0, 0, width, 0), option.font, false));
}

UserLogPage::UserLogPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UserLogPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _model = new UserLogListModel(this);
    // Made before the app bar, which takes the list as its scroll target; adding it to the stack
    // later gives it its new parent.
    _list = card_list::makeCardList(this, QStringLiteral("UserLogList"), _model, new UserLogItemWidget);

    ZTAppBarOptions bar;
    bar.title = S::current().user_log_title();
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    QWidget* appBar = ZTAppBar::build(std::move(bar), this);
    column->addWidget(appBar);

    _chipRow = new QWidget(this);
    _chipLayout = new ZTWrapLayout(_chipRow);
    _chipLayout->setContentsMargins(12, 12, 12, 8);
    _chipRow->hide();
    column->addWidget(_chipRow);

    _stack = new QStackedWidget(this);
    _stack->addWidget(_list);
    _empty = new EmptyListHintWidget({}, _stack);
    _stack->addWidget(_empty);
    _error = new QLabel(QStringLiteral("ERROR"), _stack);
    _error->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_error);
    column->addWidget(_stack, 1);

    ZTAppBar* titleBar = card_list::titleBarOf(appBar);
    base::followLanguage(this, [this, titleBar] {
        if (titleBar && titleBar->titleLabel()) titleBar->titleLabel()->setText(S::current().user_log_title());
        // The first chip is the one for all entries, because rebuildChips() adds it before the
        // tags. The tags come from the log and are not translated; with another order this line
        // would rename one of them.
        if (!chips().isEmpty()) chips().first()->setText(QStringLiteral("#") + S::current().all());
    });
    base::followTheme(this, [this] {
        _list->viewport()->update();
        base::styleLabel(_error, base::theme().bodyMedium);
    });
    connect(_list, &QListView::clicked, this, &UserLogPage::copyEntry);
    // Brings in the keyboard, such as Enter on the current row, beside the mouse click.
    connect(_list, &QListView::activated, this, &UserLogPage::copyEntry);
    // Comes last, since reload() uses the model, the chip row and all three pages of the stack.
    reload();
}

void UserLogPage::reload() {
    user_log_query::UserLogPageData data;
    try {
        data = user_log_query::_loadLogs(_selectTag);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("UserLogPage: the log cannot be read: ") + QString::fromUtf8(error.what()));
        // Clears the rows and chips of an earlier load, so nothing outdated stays behind the error
        // text. _selectTag is kept, and the next reload() asks for the same tag again.
        _model->setEntries({});
        rebuildChips({});
        _stack->setCurrentWidget(_error);
        return;
    }
    _model->setEntries(std::move(data.entries));
    rebuildChips(data.tags);
    // The count comes from the model because data.entries has been moved away by now. The cast
    // gives both branches of the choice a common type.
    _stack->setCurrentWidget(_model->rowCount() == 0 ? static_cast<QWidget*>(_empty) : _list);
}

// An empty tag means no filter, just like no tag at all. Choosing the current tag again returns
// early, without a read and without new chips.
void UserLogPage::selectTag(const std::optional<QString>& tag) {
    const std::optional<QString> next = tag && !tag->isEmpty() ? tag : std::nullopt;
    if (next == _selectTag) return;
    _selectTag = next;
    reload();
}

// Read from the layout, so the order is the one shown and chips already taken out but still
// waiting for their deletion are left out.
QList<QAbstractButton*> UserLogPage::chips() const {
    QList<QAbstractButton*> out;
    for (int i = 0; i < _chipLayout->count(); ++i)
        if (auto* chip = qobject_cast<QAbstractButton*>(_chipLayout->itemAt(i)->widget())) out.append(chip);
    return out;
}

QString UserLogPage::bodyState() const {
    if (_stack->currentWidget() == _error) return QStringLiteral("error");
    return _stack->currentWidget() == _empty ? QStringLiteral("empty") : QStringLiteral("list");
}

void UserLogPage::rebuildChips(const QStringList& tags) {
    while (QLayoutItem* item = _chipLayout->takeAt(0)) {
        // The chip being clicked is usually what started this rebuild, and its handler is still
        // running, so it must live until control is back in the event loop. The layout item
        // belongs to the caller after takeAt() and can go at once.
        if (QWidget* chip = item->widget()) chip->deleteLater();
        delete item;
    }
    // With no tags there is nothing to choose from: the row is hidden, not even the chip for all
    // entries is made, and chips() is empty.
    _chipRow->setVisible(!tags.isEmpty());
    if (tags.isEmpty()) return;
    const auto addChip = [this](const QString& text, const std::optional<QString>& tag) {
        auto* chip = new UserLogTagChip(text, _selectTag == tag, _chipRow);
        connect(chip, &QPushButton::clicked, this, [this, chip, tag] {
            // A checkable button has already toggled itself when clicked arrives, so the check
            // mark is set back to match _selectTag. Without this, a click on the selected chip
            // would leave it unchecked, as selectTag() returns early for the same tag and no new
            // row replaces it.
            chip->setChecked(_selectTag == tag);  // the reload rebuilds the row
            selectTag(tag);
        });
        _chipLayout->addWidget(chip);
    };
    // No tag stands for all entries, so this chip is the checked one while _selectTag is empty.
    addChip(S::current().all(), std::nullopt);
    for (const QString& tag : tags) addChip(tag, tag);
}

void UserLogPage::copyEntry(const QModelIndex& index) {
    if (const UserLog* entry = _model->entryAt(index.row())) functions::copyToClipboard(entry->message);
}

void UserLogPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
