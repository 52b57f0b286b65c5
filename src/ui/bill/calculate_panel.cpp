/*
 * Shows a calculator keypad in four columns and feeds its input to one CalculatePanelState. Cell
 * clicks, a hold on the delete cell, and the keys and text handed in from outside all end in that
 * state, while each cell paints itself from its code. The panel derives its height from its width,
 * fixes it, and then places the cells by code. A change of theme or bill type only recolours and
 * repaints them.
 */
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
#include "ui/widget/zt_widget_support.h"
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

// Looked up at each call, so painting uses the current language and decimal separator. A code
// without its own case is taken for a digit cell.
QString calcLabelOf(int code) {
    switch (code) {
    case CalculatePanelState::kSaveAgain: return S::current().calculate_save_again();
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
    // These cells show an icon or a bare separator, so they get a spoken name; for the others the
    // button text serves as the name.
    if (calcIsIconCell(code) || code == CalculatePanelState::kPoint)
        setAccessibleName(code == CalculatePanelState::kPoint ? S::current().a11_calculate_decimal_separator() : label);
    else
        setText(label);
}

// An id of 0 means no wait is pending, so this may be called at any time, also twice in a row.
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
            // The wait has fired, so its id is dropped before anything could try to cancel it. The
            // isDown() check skips the hold when the pointer has slid off the cell, and
            // _longPressed is set before the handler runs so that the release to come is not taken
            // for a click.
            _longPressWait = 0;
            if (!_onLongPress || !isDown()) return;
            _longPressed = true;
            _onLongPress();
        });
    }
    QAbstractButton::mousePressEvent(event);
}

void InputCell::mouseReleaseEvent(QMouseEvent* event) {
    // A release before 500 ms ends the wait here and goes on as a normal click.
    _cancelLongPress();
    if (_longPressed) {
        // The hold already acted: release without a click.
        _longPressed = false;
        // The base handler is skipped because it would emit clicked, which on the delete cell
        // would add a delete after the clear. The button therefore has to be raised by hand, or it
        // would stay drawn as pressed.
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
    // The disabled colour wins over a colour set by setCellColor; an invalid _color means the
    // theme's body colour.
    const QColor color = isEnabled() ? (_color.isValid() ? _color : theme.bodyLarge.color) : theme.hintColor;
    if (calcIsIconCell(_code)) {
        const QPixmap icon = _code == CalculatePanelState::kDelete
                                 ? base::assetPicture(QStringLiteral("assets/icons/ic_calculator_delete.png"),
                                                      QSize(kCalcIconSize, kCalcIconSize), color)
                                 : base::glyphPicture(_code == CalculatePanelState::kPlus ? base::Glyph::Plus
                                                                                          : base::Glyph::Minus,
                                                      kCalcIconSize, color);
        QRect box(QPoint(0, 0), QSize(kCalcIconSize, kCalcIconSize));
        box.moveCenter(rect().center());
        painter.drawPixmap(box, icon);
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

CalculatePanel::CalculatePanel(CalculatePanelState::Inputs inputs, QWidget* parent)
    : QWidget(parent), _state(std::move(inputs)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The code is at once the index into _cells and the place in the grid, so cells must be
    // appended in code order.
    for (int code = 0; code < CalculatePanelState::kCellCount; ++code) {
        auto* cell = new InputCell(code, this);
        cell->setEnabled(_state.isCellEnabled(code));
        connect(cell, &QAbstractButton::clicked, this, [this, code] { _state._onCellCallback(code); });
        _cells.append(cell);
    }
    _cells[CalculatePanelState::kDelete]->setLongPress([this] { _state.clearByLongPress(); });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &CalculatePanel::_applyColors);
    // The signal reports only later changes, so the first colouring is done here.
    _applyColors();
}

void CalculatePanel::setBillType(int billType) {
    _billType = billType;
    _applyColors();
}

void CalculatePanel::_applyColors() {
    const ThemeData& theme = base::theme();
    _cells[CalculatePanelState::kSave]->setCellColor(base::getBillColor(_billType, theme.isDark, theme.bodyLarge.color));
    // Cells other than save read their colours from the theme while painting, so a repaint is
    // enough for them.
    for (InputCell* cell : std::as_const(_cells)) cell->update();
}

bool CalculatePanel::onKeyboardInput(const QKeyEvent& event) { return _state.onKeyboardInput(event); }

bool CalculatePanel::onCommitText(const QString& text) { return _state.onCommitText(text); }

int CalculatePanel::heightForWidth(int width) const {
    const int margin = CalculatePanelState::getButtonMargin(this);
    // Five margins are the three gaps between columns plus both sides. With a margin of 8 and a
    // ratio of 2.5, a width of 400 gives cells of 90 by 36 and a height of 4 * 36 + 4 * 8 = 176.
    // Cells never get lower than 24.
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
    // Setting the height can cause another resize event; the check ends that loop, as the same
    // width asks for the same height again.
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
        // There is no margin above the first row, which matches heightForWidth. Code 6 is row 1,
        // column 2: with a margin of 8 and cells of 90 by 36 it starts at x = 8 + 2 * 98 = 204, y
        // = 44. Fractions are kept until toRect(), so rounding errors do not add up across a row.
        const QPointF topLeft(margin + column * (cellWidth + margin), row * (cellHeight + margin));
        _cells[code]->setGeometry(QRectF(topLeft, QSizeF(cellWidth, cellHeight)).toRect());
    }
}
