/*
 * Draws an outlined input box around a line edit, with a label that moves up onto the border, a
 * hint and an error line below. The line edit does the editing, while everything around it is
 * painted here from its focus, its text and the stored strings. Focus and text changes therefore
 * only trigger a repaint, whereas a changed error also changes the height and lays the field out
 * again.
 */
#include "ui/base/account_input_decoration.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kAccountInputTop = 8;        // room above the box for the floating label
constexpr int kAccountInputBoxHeight = 48;
constexpr int kAccountInputPadding = 12;
constexpr int kAccountInputSmallText = 12;
constexpr int kAccountInputErrorGap = 4;
constexpr double kAccountInputCorner = 8;

QFont accountInputFont(const QFont& base, int pixelSize) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

// Takes the field over as a child, so it is destroyed with this widget. Its own frame and
// background are removed, because the box is painted behind it. A null field is accepted, and then
// only the decoration is drawn.
AccountInputDecoration::AccountInputDecoration(QLineEdit* field, const QString& label, const QString& hint,
                                               QWidget* parent)
    : QWidget(parent), _field(field), _label(label), _hint(hint) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (_field) {
        _field->setParent(this);
        _field->setFrame(false);
        _field->setPlaceholderText(QString());  // the hint is drawn here, at its own size
        _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
        _field->setAccessibleName(label);
        _field->setAccessibleDescription(hint);
        _field->installEventFilter(this);
        // The first character typed or the last one deleted can change where the label sits and
        // whether the hint shows.
        connect(_field, &QLineEdit::textChanged, this, [this] { update(); });
        // Focus given to the decoration goes to the field.
        setFocusProxy(_field);
    }
    base::followTheme(this, [this] { update(); });
}

void AccountInputDecoration::setTexts(const QString& label, const QString& hint) {
    _label = label;
    _hint = hint;
    if (_field) {
        _field->setAccessibleName(label);
        _field->setAccessibleDescription(hint);
    }
    update();
}

void AccountInputDecoration::setErrorText(const std::optional<QString>& error) {
    if (_error == error) return;
    _error = error;
    // The error line is part of sizeHint, so the parent layout has to be told that the height may
    // have changed.
    updateGeometry();
    _layoutField();
    update();
}

// The label moves up when the field has focus or text; otherwise it rests inside the box, in the
// place of the text.
bool AccountInputDecoration::labelFloats() const {
    return _field && (_field->hasFocus() || !_field->text().isEmpty());
}

// With empty text the label floats only on focus, so the hint appears just in a focused, empty
// field and never overlaps the resting label.
bool AccountInputDecoration::hintShown() const {
    return _field && _field->text().isEmpty() && labelFloats() && !_hint.isEmpty();
}

QColor AccountInputDecoration::borderColor() const {
    return base::plainInputBorderColor(hasError(), _field && _field->hasFocus());
}

// The height is 8 + 48 = 56 without an error. With one, the gap and one line of small text are
// added: 56 + 4 + 15 = 75 for a font 15 high.
QSize AccountInputDecoration::sizeHint() const {
    int height = kAccountInputTop + kAccountInputBoxHeight;
    if (_error && !_error->isEmpty())
        height += kAccountInputErrorGap + QFontMetrics(accountInputFont(font(), kAccountInputSmallText)).height();
    return {240, height};
}

QSize AccountInputDecoration::minimumSizeHint() const { return {120, sizeHint().height()}; }

QRectF AccountInputDecoration::_boxRect() const {
    // The half-pixel inset centres the 1 pixel border on whole pixels. At a width of 240 it runs
    // from 0.5 to 239.5, so it is neither blurred nor cut off at the edge.
    return QRectF(0.5, kAccountInputTop + 0.5, width() - 1.0, kAccountInputBoxHeight - 1.0);
}

// Centred on the top edge of the box at y = 8, with 4 to spare on each side of the text. The
// rectangle starts at 8, so the text starts at 12, in line with the field.
QRectF AccountInputDecoration::_floatingLabelRect() const {
    const QFontMetricsF metrics(accountInputFont(font(), kAccountInputSmallText));
    const double w = metrics.horizontalAdvance(_label) + 8;
    const double h = metrics.height();
    return {kAccountInputPadding - 4.0, kAccountInputTop - h / 2, w, h};
}

void AccountInputDecoration::_layoutField() {
    if (!_field) return;
    const int fieldHeight = _field->sizeHint().height();
    // Centres the field in the box: a field 20 high is placed at 8 + (48 - 20) / 2 = 22. The width
    // is held at zero or more for a very narrow widget.
    _field->setGeometry(kAccountInputPadding, kAccountInputTop + (kAccountInputBoxHeight - fieldHeight) / 2,
                        std::max(0, width() - 2 * kAccountInputPadding), fieldHeight);
}

void AccountInputDecoration::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutField();
}

bool AccountInputDecoration::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the event is passed on, so the field still handles its focus itself.
    if (watched == _field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void AccountInputDecoration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const QColor border = borderColor();
    const bool floats = labelFloats();
    const QRectF labelRect = _floatingLabelRect();

    // The border, open behind a floating label.
    painter.save();
    // Leaves a gap in the border for the label, so the line doesn't run through the text and no
    // background has to be painted. The clip would also cut off the label itself, hence the
    // restore before the text is drawn.
    if (floats && !_label.isEmpty())
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(labelRect.toAlignedRect())));
    QPainterPath box;
    box.addRoundedRect(_boxRect(), kAccountInputCorner, kAccountInputCorner);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(box);
    painter.restore();

    const QRect fieldRect = _field ? _field->geometry() : QRect();
    if (!_label.isEmpty()) {
        if (floats) {
            painter.setFont(accountInputFont(font(), kAccountInputSmallText));
            const bool accent = hasError() || (_field && _field->hasFocus());
            painter.setPen(accent ? border : theme.inputLabelColor);
            painter.drawText(labelRect, Qt::AlignCenter, _label);
        } else {
            // At rest the label uses the field's own font and rectangle, so it looks like a
            // placeholder.
            painter.setFont(_field ? _field->font() : font());
            painter.setPen(theme.inputLabelColor);
            painter.drawText(fieldRect, Qt::AlignLeft | Qt::AlignVCenter, _label);
        }
    }
    if (hintShown()) {
        painter.setFont(accountInputFont(font(), kAccountInputSmallText));
        painter.setPen(theme.hintColor);
        painter.drawText(fieldRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, _hint);
    }
    if (_error && !_error->isEmpty()) {
        painter.setFont(accountInputFont(font(), kAccountInputSmallText));
        painter.setPen(theme.colorScheme.error);
        // Starts below the box, in the space sizeHint adds. Only one line is reserved there and
        // the text is not wrapped.
        const QRectF errorRect(kAccountInputPadding, kAccountInputTop + kAccountInputBoxHeight + kAccountInputErrorGap,
                               width() - 2 * kAccountInputPadding, height());
        painter.drawText(errorRect, Qt::AlignLeft | Qt::AlignTop, *_error);
    }
}

namespace base {

AccountInputDecoration* buildAccountInputDecoration(QLineEdit* field, const QString& label, const QString& hint,
                                                    QWidget* parent) {
    return new AccountInputDecoration(field, label, hint, parent);
}

}  // namespace base
