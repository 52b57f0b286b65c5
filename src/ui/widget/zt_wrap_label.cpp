/*
 * Caches the text heights QLabel computes, keyed by width. heightForWidth() compares the label's
 * current inputs with those the stored answers belong to and starts afresh when they differ.
 * event() drops the answers for changes that comparison cannot see.
 */
#include "ui/widget/zt_wrap_label.h"

#include <QEvent>

ZTWrapLabel::ZTWrapLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

ZTWrapLabel::ZTWrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

ZTWrapLabel::Inputs ZTWrapLabel::_inputs() const {
    Inputs inputs;
    inputs.text = text();
    inputs.font = font();
    inputs.margins = contentsMargins();
    inputs.minimum = minimumSize();
    inputs.maximum = maximumSize();
    inputs.margin = margin();
    inputs.indent = indent();
    inputs.frameWidth = frameWidth();
    inputs.alignment = int(alignment());
    inputs.format = int(textFormat());
    inputs.wordWrap = wordWrap();
    inputs.rightToLeft = isRightToLeft();
    return inputs;
}

int ZTWrapLabel::heightForWidth(int width) const {
    // A picture or a movie is measured by QLabel as it is.
    if (!pixmap().isNull() || movie()) return QLabel::heightForWidth(width);
    Inputs inputs = _inputs();
    // Answers computed under other inputs no longer hold, so they go together before any lookup.
    if (!(inputs == _answered)) {
        _answered = std::move(inputs);
        _answerCount = 0;
        _nextAnswer = 0;
    }
    for (int i = 0; i < _answerCount; ++i)
        if (_answers[i].width == width) return _answers[i].height;
    const int height = QLabel::heightForWidth(width);
    // The array is used as a ring: a fifth distinct width overwrites slot 0, the oldest answer,
    // while the count stays at 4.
    _answers[_nextAnswer] = {width, height};
    _nextAnswer = (_nextAnswer + 1) % kRemembered;
    _answerCount = std::min(_answerCount + 1, kRemembered);
    return height;
}

bool ZTWrapLabel::event(QEvent* event) {
    // The font's measures can change without the font itself: a new style,
    // another screen.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::ScreenChangeInternal:
    case QEvent::ApplicationFontChange:
        // Resetting the count is enough to forget the answers, because the lookup reads only slots
        // below it.
        _answerCount = 0;
        _nextAnswer = 0;
        break;
    default: break;
    }
    return QLabel::event(event);
}
