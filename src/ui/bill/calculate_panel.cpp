#include "ui/bill/calculate_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/platform/delays.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "utils/zt_money_formatter.h"

namespace {

constexpr int kCalcLongPressMs = 500;
constexpr int kCalcDigitTextSize = 18;
constexpr int kCalcWordTextSize = 16;
constexpr int kCalcIconSize = 24;

bool calcIsIconCell(int code) {
    return code == CalculatePanelState::kDelete || code == CalculatePanelState::kMinus ||
           code == CalculatePanelState::kPlus;
}

QString calcLabelOf(int code) {
    switch (code) {
    case CalculatePanelState::kSaveAgain: return QStringLiteral("再记");
    case CalculatePanelState::kSave: return S::current().common_save();
    case CalculatePanelState::kPoint: return ZTMoneyFormatter::decimalSeparator();
    case CalculatePanelState::kDelete: return S::current().common_delete();
    case CalculatePanelState::kMinus: return S::current().a11_calculate_substract();
    case CalculatePanelState::kPlus: return S::current().a11_calculate_add();
    default: return QString::number(CalculatePanelState::digitOfCell(code));
    }
}

}  // namespace

InputCell::InputCell(int code, QWidget* parent) : QAbstractButton(parent), _code(code) {
    setFocusPolicy(Qt::NoFocus);  // keys reach the keypad through the page
    setCursor(Qt::PointingHandCursor);
    const QString label = calcLabelOf(code);
    if (calcIsIconCell(code) || code == CalculatePanelState::kPoint)
        setAccessibleName(code == CalculatePanelState::kPoint ? S::current().a11_calculate_decimal_separator() : label);
    else
        setText(label);
}

void InputCell::_cancelLongPress() {
    if (_longPressWait != 0) Delays::current().cancel(_longPressWait);
    _longPressWait = 0;
}

void InputCell::setCellColor(const QColor& color) {
    _color = color;
    update();
}

QSize InputCell::sizeHint() const { return {90, 36}; }

void InputCell::mousePressEvent(QMouseEvent* event) {
    _longPressed = false;
    _cancelLongPress();
    if (_onLongPress && isEnabled()) {
        _longPressWait = Delays::current().after(kCalcLongPressMs, this, [this] {
            _longPressWait = 0;
            if (!_onLongPress || !isDown()) return;
            _longPressed = true;
            _onLongPress();
        });
    }
    QAbstractButton::mousePressEvent(event);
}

void InputCell::mouseReleaseEvent(QMouseEvent* event) {
    _cancelLongPress();
    if (_longPressed) {
        // The hold already acted: release without a click.
        _longPressed = false;
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void InputCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    base::paintCardBg(painter, rect());
    if (isDown()) {
        QColor press = theme.textMain;
        press.setAlpha(24);
        painter.fillPath(base::roundedPath(rect(), base::buildRoundCorner({})), press);
    }
    const QColor color = isEnabled() ? (_color.isValid() ? _color : theme.bodyLarge.color) : theme.hintColor;
    if (calcIsIconCell(_code)) {
        const QRectF box(QPointF(0, 0), QSizeF(kCalcIconSize, kCalcIconSize));
        _paintIcon(painter, box.translated(rect().center() - box.center()), color);
        return;
    }
    QFont font = painter.font();
    const bool word = _code == CalculatePanelState::kSave || _code == CalculatePanelState::kSaveAgain;
    font.setPixelSize(word ? kCalcWordTextSize : kCalcDigitTextSize);
    if (_code == CalculatePanelState::kSave) font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter, calcLabelOf(_code));
}

// The icons are drawn: a rounded minus, a rounded plus, and the delete key
// (a left-pointing tag with a cross).
void InputCell::_paintIcon(QPainter& painter, const QRectF& box, const QColor& color) const {
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double arm = box.width() * 0.32;
    if (_code == CalculatePanelState::kMinus || _code == CalculatePanelState::kPlus) {
        painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        if (_code == CalculatePanelState::kPlus) painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
        return;
    }
    const QRectF body = box.adjusted(1.5, 5, -1.5, -5);
    QPainterPath tag;
    tag.moveTo(body.left() + body.height() * 0.5, body.top());
    tag.lineTo(body.right() - 2, body.top());
    tag.quadTo(body.right(), body.top(), body.right(), body.top() + 2);
    tag.lineTo(body.right(), body.bottom() - 2);
    tag.quadTo(body.right(), body.bottom(), body.right() - 2, body.bottom());
    tag.lineTo(body.left() + body.height() * 0.5, body.bottom());
    tag.lineTo(body.left(), body.center().y());
    tag.closeSubpath();
    pen.setWidthF(1.8);
    painter.setPen(pen);
    painter.drawPath(tag);
    const QPointF x(body.left() + body.width() * 0.6, body.center().y());
    const double r = body.height() * 0.2;
    painter.drawLine(x + QPointF(-r, -r), x + QPointF(r, r));
    painter.drawLine(x + QPointF(-r, r), x + QPointF(r, -r));
}

CalculatePanel::CalculatePanel(CalculatePanelState::Inputs inputs, QWidget* parent)
    : QWidget(parent), _state(std::move(inputs)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int code = 0; code < CalculatePanelState::kCellCount; ++code) {
        auto* cell = new InputCell(code, this);
        cell->setEnabled(_state.isCellEnabled(code));
        connect(cell, &QAbstractButton::clicked, this, [this, code] { _state._onCellCallback(code); });
        _cells.append(cell);
    }
    _cells[CalculatePanelState::kDelete]->setLongPress([this] { _state.clearByLongPress(); });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &CalculatePanel::_applyColors);
    _applyColors();
}

void CalculatePanel::setBillType(int billType) {
    _billType = billType;
    _applyColors();
}

void CalculatePanel::_applyColors() {
    const ThemeData& theme = base::theme();
    _cells[CalculatePanelState::kSave]->setCellColor(base::getBillColor(_billType, theme.isDark, theme.bodyLarge.color));
    for (InputCell* cell : std::as_const(_cells)) cell->update();
}

bool CalculatePanel::onKeyboardInput(const QKeyEvent& event) { return _state.onKeyboardInput(event); }

bool CalculatePanel::onCommitText(const QString& text) { return _state.onCommitText(text); }

int CalculatePanel::heightForWidth(int width) const {
    const int margin = CalculatePanelState::getButtonMargin(this);
    const double cellWidth = (width - 5.0 * margin) / 4.0;
    const int cellHeight = std::max(24, static_cast<int>(cellWidth / CalculatePanelState::_getButtonRatio(this)));
    return 4 * cellHeight + 4 * margin;  // three gaps and the padding below
}

QSize CalculatePanel::sizeHint() const {
    const int width = 400;
    return {width, heightForWidth(width)};
}

void CalculatePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only as high as the cells need at this width: the height follows the
    // width (and the window's class).
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted || maximumHeight() != wanted) setFixedHeight(wanted);
    _layoutCells();
}

bool CalculatePanel::event(QEvent* event) {
    // The window's class decides the spacing and the cells' ratio.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) updateGeometry();
    return QWidget::event(event);
}

void CalculatePanel::_layoutCells() {
    const int margin = CalculatePanelState::getButtonMargin(this);
    const double cellWidth = (width() - 5.0 * margin) / 4.0;
    const double cellHeight = (height() - 4.0 * margin) / 4.0;
    for (int code = 0; code < CalculatePanelState::kCellCount; ++code) {
        const int row = code / 4;
        const int column = code % 4;
        const QPointF topLeft(margin + column * (cellWidth + margin), row * (cellHeight + margin));
        _cells[code]->setGeometry(QRectF(topLeft, QSizeF(cellWidth, cellHeight)).toRect());
    }
}
