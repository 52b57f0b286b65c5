/*
 * Keeps a plain text field as high as its wrapped text, between a minimum and a maximum number of
 * lines. A text change runs through one slot that trims to the length limit, fits the height and
 * then reports the text. Heights come from counting laid-out lines, so whatever alters the
 * wrapping must lead back to _fitHeight(). That method resizes the field, which calls it again; it
 * stops once the height is right.
 */
#include "ui/widget/growing_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

GrowingTextEdit::GrowingTextEdit(Options options, QWidget* parent) : QPlainTextEdit(parent), _options(options) {
    _options.minLines = std::max(1, _options.minLines);
    // maxLines is raised to minLines when lower (4 and 3 become 4 and 4), because std::clamp in
    // shownLines() needs an ordered range.
    _options.maxLines = std::max(_options.minLines, _options.maxLines);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setInputMethodHints(Qt::ImhMultiLine);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(_options.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    // Trimming comes first, so that the height and the signal are based on text within the limit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        _limit();
        _fitHeight();
        Q_EMIT textEdited(toPlainText());
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { _fitHeight(); });
    _fitHeight();
}

// Equal text returns early, which leaves the cursor in place and emits nothing, so feeding
// textEdited back into setText() ends here.
void GrowingTextEdit::setText(const QString& text) {
    if (text == toPlainText()) return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void GrowingTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    if (enter) {
        // Shift+Enter breaks the line.
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    QString text = source->text();
    if (_options.maxLength > 0) {
        // Selected text is about to be replaced, so its length counts as room: limit 10, 8
        // characters and 3 selected give 10 - 8 + 3 = 5. The head of the pasted text is kept.
        const qsizetype room = _options.maxLength - toPlainText().size() + textCursor().selectedText().size();
        text = text.left(std::max<qsizetype>(room, 0));
    }
    textCursor().insertText(text);
}

void GrowingTextEdit::_limit() {
    // removeSelectedText() below changes the text again; the flag keeps that nested call out.
    if (_limiting || _options.maxLength <= 0) return;
    const QString text = toPlainText();
    if (text.size() <= _options.maxLength) return;
    // The characters past the limit go where they were typed.
    _limiting = true;
    QTextCursor cursor = textCursor();
    const int extra = int(text.size()) - _options.maxLength;
    // The cursor stands behind what was just typed: limit 10, 12 characters and the cursor at 7
    // give extra 2 and from 5, so the characters at 5 and 6 go. The clamp keeps the range inside
    // the text.
    const int from = std::clamp(cursor.position() - extra, 0, int(text.size()) - extra);
    cursor.setPosition(from);
    cursor.setPosition(from + extra, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    _limiting = false;
}

// A block that is not laid out yet may report no lines; it counts as one.
int GrowingTextEdit::_textLines() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return lines;
}

int GrowingTextEdit::shownLines() const { return std::clamp(_textLines(), _options.minLines, _options.maxLines); }

// With 2 lines, a line spacing of 18, a document margin of 4 and no chrome this is 36 + 8 + 0 + 4
// = 48.
int GrowingTextEdit::_heightFor(int lines) const {
    // The frame, the style sheet's padding and border: what the viewport
    // leaves of the field's height.
    const int chrome = std::max(0, height() - viewport()->height());
    // A few pixels to spare, so that the last line never asks for a
    // scroll bar.
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + chrome + 4;
}

void GrowingTextEdit::_fitHeight() {
    // The scroll bar only once the text has more lines than the field shows.
    const Qt::ScrollBarPolicy bar = _textLines() > _options.maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != bar) setVerticalScrollBarPolicy(bar);
    const int height = _heightFor(shownLines());
    if (height != this->height()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

QSize GrowingTextEdit::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), _heightFor(shownLines())}; }

QSize GrowingTextEdit::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), _heightFor(_options.minLines)};
}

void GrowingTextEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The style sheet and the font arrive after construction: measure again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) _fitHeight();
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    _fitHeight();
}
