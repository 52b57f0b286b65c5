/*
 * Builds the row of labels on a book card, with the member count behind them, in two forms:
 * newLayout() makes real widgets and paintRow() draws straight onto a painter. Both take their
 * content from book_card_rules, so a change to the row's make-up has to reach both. rowHeight()
 * gives the height that paintRow() uses.
 */
#include "ui/book/label/book_label_wrapper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "book/book_card_rules.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Only the pixel size comes from the theme; family and weight stay those of the base font.
// Measuring and painting share this font, so the height fits the text drawn.
QFont bookLabelCountFont(const QFont& base) {
    QFont font(base);
    font.setPixelSize(base::theme().bodySmall.size);
    return font;
}

BaseListLabelWidget* bookLabelWidgetOf(const BookLabelLook& label, QWidget* parent) {
    return new BaseListLabelWidget(label.text, label.color, label.solid, parent);
}

}  // namespace

// The text is read once, at construction, in the language current at that moment. The flag after
// the colour is the solid one, true only for the owner label.
BookLabelInitial::BookLabelInitial(QWidget* parent)
    : BaseListLabelWidget(S::current().book_default_name(), book_card_rules::kInitialLabelColor, false, parent) {}

BookLabelShared::BookLabelShared(QWidget* parent)
    : BaseListLabelWidget(S::current().book_label_share(), book_card_rules::kSharedLabelColor, false, parent) {}

BookLabelHidden::BookLabelHidden(QWidget* parent)
    : BaseListLabelWidget(S::current().common_hidden(), book_card_rules::kHiddenLabelColor, false, parent) {}

BookOwnerHidden::BookOwnerHidden(QWidget* parent)
    : BaseListLabelWidget(S::current().book_member_role_owner(), book_card_rules::kOwnerLabelColor, true, parent) {}

// Returns null when the book has no label row, so callers must test the result before using it.
QWidget* BookLabelWrapper::newLayout(QWidget* context, const Book& book) {
    if (!book_card_rules::hasLabelRow(book)) return nullptr;
    auto* row = new QWidget(context);
    row->setObjectName(QStringLiteral("BookLabelRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const BookLabelLook& label : book_card_rules::labelsOf(book)) layout->addWidget(bookLabelWidgetOf(label, row));
    if (const std::optional<QString> count = book_card_rules::memberCountText(book)) {
        auto* text = new QLabel(*count, row);
        text->setTextFormat(Qt::PlainText);
        base::followTheme(text, [text] { base::styleLabel(text, base::theme().bodySmall); });
        layout->addWidget(text);
    }
    layout->addStretch(1);
    return row;
}

int BookLabelWrapper::rowHeight(const Book& book, const QFont& base) {
    if (!book_card_rules::hasLabelRow(book)) return 0;
    const int label = BaseListLabelWidget::sizeFor(QStringLiteral("M"), base).height();
    // The taller part decides: a label of 18 and a count text of 15 give a row of 18.
    return std::max(label, QFontMetrics(bookLabelCountFont(base)).height());
}

// Uses the left, top and right of rect but not its height, and returns the height taken, 0 when
// nothing is drawn.
int BookLabelWrapper::paintRow(QPainter* painter, const QRect& rect, const Book& book, const QFont& base) {
    const int height = rowHeight(book, base);
    if (height == 0) return 0;
    int x = rect.left();
    for (const BookLabelLook& label : book_card_rules::labelsOf(book)) {
        const int labelHeight = BaseListLabelWidget::sizeFor(label.text, base).height();
        // Each label is centred in the row: with a row of 20 and a label of 16 it starts 2 below
        // the top. The value returned by paint() moves x on for what follows.
        x += BaseListLabelWidget::paint(painter, QPoint(x, rect.top() + (height - labelHeight) / 2), label.text,
                                        label.color, label.solid, base);
    }
    if (const std::optional<QString> count = book_card_rules::memberCountText(book)) {
        // Save and restore keep the count's font and pen from leaking into the caller's later
        // drawing.
        painter->save();
        painter->setFont(bookLabelCountFont(base));
        painter->setPen(base::theme().bodySmall.color);
        // If the labels already run past the right edge, the width becomes 0 instead of negative.
        painter->drawText(QRect(x, rect.top(), std::max(0, rect.right() - x), height), Qt::AlignVCenter | Qt::AlignLeft,
                          *count);
        painter->restore();
    }
    return height;
}
