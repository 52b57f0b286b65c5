/*
 * Builds the asset and book chips of the bill entry page, the row with the remark and the amount,
 * and the bordered book name of a bill row. The chips and the row share a reference to one
 * BillEntryState, which must outlive them, and copy its values in refresh(), so a change of the
 * state shows after that call. The remark runs both ways by itself: typed text is trimmed and
 * written to the state, and a listener brings the state's text back into the editor.
 */
#include "ui/bill/widget/entry_fields.h"

#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <algorithm>

#include "bean/book.h"
#include "core/functions/functions.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/bill/widget/entry_chips.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kRemarkFontPx = 15;
constexpr int kRemarkVerticalPad = 6;

void entryFieldMargin(AbsBillChip* chip, int rightMargin) {
    if (rightMargin > 0) chip->setOuterMargin(QMargins(0, 0, rightMargin, 0));
}

}  // namespace

// --- asset --------------------------------------------------------------------

SubmitBillAssetWidget::SubmitBillAssetWidget(BillEntryState& state, bool show, int rightMargin,
                                             std::function<void()> onTap, QWidget* parent)
    : AddBillActionChip(QString(), std::move(onTap), parent), _state(state), _show(show) {
    setObjectName(QStringLiteral("asset"));
    entryFieldMargin(this, rightMargin);
    setToolTip(S::current().a11_current_asset());
    refresh();
}

// The fixed show flag and the current bill type decide together whether the chip is seen, so a
// change of type needs a refresh() too.
void SubmitBillAssetWidget::refresh() {
    const std::optional<Asset> asset = SubmitBillAssetState::asset(_state);
    setLabel(SubmitBillAssetState::label(asset));
    setSemanticsLabel(SubmitBillAssetState::semanticsLabel(asset));
    setVisible(SubmitBillAssetState::isVisible(_show, _state.billType.value()));
}

// --- book ---------------------------------------------------------------------

SubmitBillBookWidget::SubmitBillBookWidget(BillEntryState& state, int rightMargin, std::function<void()> beforeOpen,
                                           QWidget* parent)
    : AddBillActionChip(QString(), {}, parent), _state(state), _beforeOpen(std::move(beforeOpen)) {
    setObjectName(QStringLiteral("book"));
    entryFieldMargin(this, rightMargin);
    setToolTip(S::current().book());
    connect(this, &QAbstractButton::clicked, this, [this] { _openBookSheet(); });
    refresh();
}

void SubmitBillBookWidget::refresh() {
    const std::optional<Book>& book = _state.selectBook.value();
    setLabel(SubmitBillBookState::label(book));
    setSemanticsLabel(SubmitBillBookState::semanticsLabel(book));
    setVisible(SubmitBillBookState::isVisible());
}

// Passes the current book's id to the sheet, or the default id when no book is set. A pick is
// handed to the state first, as refresh() then reads the label back from there.
void SubmitBillBookWidget::_openBookSheet() {
    if (_beforeOpen) _beforeOpen();
    QPointer<SubmitBillBookWidget> self = this;
    const std::optional<Book>& book = _state.selectBook.value();
    app_pages::openChooseBookSheet(this, S::current().title_choose_book(), book ? book->bookId : Book::kDefaultBookId,
                                   [self](const Book& picked) {
                                       // The sheet may answer after the chip has been destroyed;
                                       // the pick is then dropped.
                                       if (!self) return;
                                       SubmitBillBookState::_selectBook(self->_state, picked);
                                       self->refresh();
                                   });
}

// --- remark -------------------------------------------------------------------

EntryRemarkEdit::EntryRemarkEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("remarkInput"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setPlaceholderText(S::current().input_bill_remark_hint());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    document()->setDocumentMargin(kRemarkVerticalPad);
    QFont f = font();
    f.setPixelSize(kRemarkFontPx);
    setFont(f);
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;border:none;padding:0px;margin:0px;color:%1;}")
                          .arg(theme.textMain.name()));
        QPalette palette = this->palette();
        palette.setColor(QPalette::PlaceholderText, theme.hintColor);
        setPalette(palette);
    });
    // Trim first, then measure, so the height fits the text that stays. This slot is connected
    // before the row's own, so the row writes trimmed text to the state.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        _limit();
        _fitHeight();
    });
    // Wrapping changes with the width too.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { _fitHeight(); });
    _fitHeight();
}

void EntryRemarkEdit::setText(const QString& text) {
    // Equal text returns early. This ends the loop from editor to state to listener and back, and
    // keeps the cursor and the undo history while typing.
    if (text == toPlainText()) return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

// Removes the surplus just before the cursor, so earlier text around it stays whole. With a limit
// of 500, a text of 503 characters and the cursor at 203, extra is 3 and from is 200, so
// characters 200 to 202 go. The clamp keeps the range inside the text: with the cursor at 1, from
// would be -2 and becomes 0.
void EntryRemarkEdit::_limit() {
    // Removing the surplus emits textChanged again, which leads back here; the flag ends that
    // nested call at once.
    if (_limiting) return;
    const QString text = toPlainText();
    if (text.size() <= SubmitRemarkAndMoneyState::kRemarkMaxLength) return;
    // The characters past the limit are dropped where they were typed.
    _limiting = true;
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    const int extra = int(text.size()) - SubmitRemarkAndMoneyState::kRemarkMaxLength;
    const int from = std::clamp(position - extra, 0, int(text.size()) - extra);
    cursor.setPosition(from);
    cursor.setPosition(from + extra, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    _limiting = false;
    toastTooLong();
}

QString EntryRemarkEdit::tooLongMessage() {
    const S& s = S::current();
    return s.card_remark_too_long_prefix() + QString::number(SubmitRemarkAndMoneyState::kRemarkMaxLength) +
           s.card_remark_too_long_suffix();
}

void EntryRemarkEdit::toastTooLong() { functions::toast(tooLongMessage()); }

void EntryRemarkEdit::insertFromMimeData(const QMimeData* source) {
    // Pasted text is plain text, cut to the room left.
    if (!source || !source->hasText()) return;
    // A selection is replaced by the paste, so its length counts as room. With a limit of 500, 498
    // characters and 5 of them selected, room is 7: a paste of 10 inserts its first 7 and shows
    // the message.
    const int room = SubmitRemarkAndMoneyState::kRemarkMaxLength - int(toPlainText().size()) +
                     int(textCursor().selectedText().size());
    const QString text = source->text();
    if (room > 0) textCursor().insertText(text.left(room));
    if (text.size() > std::max(room, 0)) toastTooLong();
}

void EntryRemarkEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The style sheet and the font arrive after construction: measure again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) _fitHeight();
}

void EntryRemarkEdit::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    _fitHeight();
}

// Counts wrapped lines, not paragraphs: three paragraphs, one of them wrapped into two lines, give
// 4. A block that is not laid out yet reports no lines and counts as one.
int EntryRemarkEdit::shownLines() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, SubmitRemarkAndMoneyState::kRemarkMinLines, SubmitRemarkAndMoneyState::kRemarkMaxLines);
}

QSize EntryRemarkEdit::sizeHint() const {
    const int line = fontMetrics().lineSpacing();
    const QMargins chrome = contentsMargins();
    // Lines, the document margin above and below, frame, contents margins and 2 spare pixels. With
    // no frame or contents margins, a line spacing of 20 and 4 lines, that is 80 + 12 + 2 = 94.
    const int height = shownLines() * line + 2 * int(document()->documentMargin()) + 2 * frameWidth() + chrome.top() +
                       chrome.bottom() + 2;
    return {120, height};
}

QSize EntryRemarkEdit::minimumSizeHint() const { return {60, sizeHint().height()}; }

void EntryRemarkEdit::_fitHeight() {
    // A scroll bar only beyond the twelve lines shown.
    int lines = 0;
    // Counted again without the clamp of shownLines(), whose result stops at the maximum and so
    // cannot tell a full editor from an overflowing one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const Qt::ScrollBarPolicy policy =
        lines > SubmitRemarkAndMoneyState::kRemarkMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
    const int height = sizeHint().height();
    // Fixing the height can cause a new layout pass and so another call; an unchanged height ends
    // the cycle here.
    if (minimumHeight() == height && maximumHeight() == height) return;
    setFixedHeight(height);
    updateGeometry();
}

// --- amount -------------------------------------------------------------------

EntryMoneyBox::EntryMoneyBox(std::function<void()> onTap, QWidget* parent) : QLabel(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("moneyLabel"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

// A press that is dragged off the box before the release is not a tap.
void EntryMoneyBox::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

// --- remark and money row -----------------------------------------------------

SubmitRemarkAndMoneyWidget::SubmitRemarkAndMoneyWidget(BillEntryState& state, Inputs inputs, QWidget* parent)
    : QWidget(parent), _state(state) {
    setObjectName(QStringLiteral("remarkAndMoney"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(0);
    // The chip is created even with tags off, so refresh() can use it without a check; just the
    // gap after it depends on the switch.
    _tags = new BillTagsChipWidget(state, inputs.tagSwitch, this);
    row->addWidget(_tags, 0, Qt::AlignVCenter);
    if (inputs.tagSwitch) row->addSpacing(4);
    _remark = new EntryRemarkEdit(this);
    row->addWidget(_remark, 1, Qt::AlignVCenter);
    row->addSpacing(4);
    _money = new EntryMoneyBox(std::move(inputs.onMoneyTap), this);
    row->addWidget(_money, 0, Qt::AlignVCenter);
    // Without multi-currency _currency stays null, and callers of currencyChip() have to expect
    // that.
    if (inputs.multiCurrency) {
        _currency = new CurrencyChipWidget(state, std::move(inputs.onCurrencyValues), std::move(inputs.onCurrencyTap), this);
        row->addSpacing(4);
        row->addWidget(_currency, 0, Qt::AlignVCenter);
    }
    row->addSpacing(4);
    // Filled before the signal is connected, so the starting text is not written back to the
    // state.
    _remark->setText(state.remark.value());
    connect(_remark, &QPlainTextEdit::textChanged, this, [this] { _state.remark.setValue(_remark->text()); });
    // A reset of the form (save again) empties the remark.
    _remarkListener = state.remark.addListener([this] { _remark->setText(_state.remark.value()); });
    base::followTheme(this, [this] { refresh(); });
}

// The listener captures this, and the state lives longer than the row; left in place, it would
// call into a destroyed widget.
SubmitRemarkAndMoneyWidget::~SubmitRemarkAndMoneyWidget() { _state.remark.removeListener(_remarkListener); }

// Leaves out the remark, which its listener keeps current. Hiding the row does not destroy the
// editor, so its text survives.
void SubmitRemarkAndMoneyWidget::refresh() {
    const ThemeData& theme = base::theme();
    const QString text = SubmitRemarkAndMoneyState::moneyText(_state);
    _money->setText(text.isEmpty() ? QStringLiteral("0") : text);
    const QColor accent = base::getBillColor(_state.billType.value(), theme.isDark, theme.textMain);
    _money->setStyleSheet(QStringLiteral("font-size:24px;font-weight:700;color:%1;").arg(accent.name()));
    _tags->refresh();
    if (_currency) _currency->refresh();
    setVisible(SubmitRemarkAndMoneyState::isVisible(_state));
}

// --- book name of a bill row --------------------------------------------------

BillBookWidget::BillBookWidget(const QString& bookName, QWidget* parent) : QLabel(parent), _name(bookName) {
    setObjectName(QStringLiteral("billBook"));
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);
    setToolTip(bookName);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The 10 extra pixels are the 5 that paintEvent() leaves free on each side, so the two must change
// together: a name 40 wide asks for 50.
QSize BillBookWidget::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(_name) + 10, metrics.height() + 4};
}

// The name is not passed to QLabel, so the base class has no text to draw and the drawing happens
// here.
void BillBookWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    p.setPen(QPen(base::withOpacity(theme.hintColor, 0.6), 0.8));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setFont(font());
    p.setPen(theme.hintColor);
    const QRect inner = rect().adjusted(5, 0, -5, 0);
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(_name, Qt::ElideRight, inner.width()));
}
