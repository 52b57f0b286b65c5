#include "billentry/calculate_panel_state.h"

#include <QKeyEvent>

#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "utils/clock.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

constexpr int kCalcMaxWholeDigits = 8;
constexpr int kCalcMaxDecimals = 2;

// An operator follows the first operand: a text of two characters or more
// holding "+" or "-" (a text never begins with one).
bool calcHasOperator(const QString& text) {
    return text.size() >= 2 && (text.contains(u'+') || text.contains(u'-'));
}

QChar calcOperatorOf(const QString& text) { return text.contains(u'-') ? QChar(u'-') : QChar(u'+'); }

struct CalcKey {
    int qtKey;
    bool keypadOnly;
    int cell;
};

// Digits map to their cells on both the main row and the keypad; numpad
// equal counts as plus, the numpad's decimal key as the point whatever mark
// the layout gives it. The main row's point and comma are read as the
// locale reads them (onKeyboardInput).
constexpr CalcKey kCalcKeys[] = {
    {Qt::Key_1, false, 0},  {Qt::Key_2, false, 1},       {Qt::Key_3, false, 2},
    {Qt::Key_4, false, 4},  {Qt::Key_5, false, 5},       {Qt::Key_6, false, 6},
    {Qt::Key_7, false, 8},  {Qt::Key_8, false, 9},       {Qt::Key_9, false, 10},
    {Qt::Key_0, false, 13}, {Qt::Key_Plus, false, 11},   {Qt::Key_Equal, true, 11},
    {Qt::Key_Minus, false, 7}, {Qt::Key_Period, true, 14}, {Qt::Key_Comma, true, 14},
    {Qt::Key_Enter, false, 15}, {Qt::Key_Return, false, 15}, {Qt::Key_Backspace, false, 3},
    {Qt::Key_Delete, false, 3},
};

// The operand being typed: the text after the operator, or the whole text.
QString calcCurrentOperand(const QString& text) {
    if (!calcHasOperator(text)) return text;
    return text.mid(text.indexOf(calcOperatorOf(text)) + 1);
}

// The number of whole digits of an operand.
int calcWholeDigits(const QString& operand) {
    int digits = 0;
    for (const QChar c : operand) {
        if (ZTMoneyFormatter::isDecimalMark(c)) break;
        if (c.isDigit()) ++digits;
    }
    return digits;
}

void calcToastGroupProblem() {
    functions::toast(ZTMoneyFormatter::typedAmountProblem(ZTMoneyFormatter::groupSeparator()));
}

constexpr int kIdeographicFullStop = 0x3002;

}  // namespace

CalculatePanelState::CalculatePanelState(Inputs inputs) : _inputs(std::move(inputs)) { initState(); }

void CalculatePanelState::initState() {
    if (_inputs.initialAmount > 0) _text = ZTMoneyFormatter::plainText(_inputs.initialAmount);
}

double CalculatePanelState::calculateValue(const std::optional<QString>& text) {
    if (!text.has_value() || text->isEmpty()) return 0;
    const auto evaluate = [&](QChar op) {
        const QStringList parts = text->split(op);
        const double first = ZTMoneyFormatter::string2Double(parts.value(0));
        if (parts.size() < 2 || parts.at(1).isEmpty()) return first;
        const double second = ZTMoneyFormatter::string2Double(parts.at(1));
        return op == u'+' ? Decimal::add(first, second) : Decimal::sub(first, second);
    };
    double value = 0;
    if (text->contains(u'+'))
        value = evaluate(u'+');
    else if (text->contains(u'-'))
        value = evaluate(u'-');
    else
        value = ZTMoneyFormatter::string2Double(*text);
    return value > 0 ? value : 0;
}

bool CalculatePanelState::_onCellCallback(int code) {
    if (code < 0 || code >= kCellCount || !isCellEnabled(code)) return false;
    if (_text == ZTMoneyFormatter::getEmptyMoneyHint()) _text = QStringLiteral("0");
    const bool hasOperator = calcHasOperator(_text);
    switch (code) {
    case kDelete:
        if (_text == u"0") return false;
        _text.chop(1);
        if (_text.isEmpty()) _text = QStringLiteral("0");
        break;
    case kMinus:
    case kPlus:
        if (!_onAddOption(code == kPlus ? u'+' : u'-')) return false;
        break;
    case kSaveAgain:
        return _onSave(true);
    case kSave:
        return _onSave(false);
    case kPoint:
        if (!_onPoint(hasOperator)) return false;
        break;
    default:
        if (!_onDigit(digitOfCell(code))) return false;
        break;
    }
    _reportChange();
    return true;
}

bool CalculatePanelState::_onSave(bool again) {
    // "12.50" where the point groups thousands is no amount: say so rather
    // than save 1250 or 12.5.
    if (ZTMoneyFormatter::checkTyped(calcCurrentOperand(_text)) != ZTMoneyFormatter::TypedState::Complete &&
        !calcCurrentOperand(_text).isEmpty()) {
        calcToastGroupProblem();
        return false;
    }
    if (again) {
        const qint64 now = zelto::clock::nowMs();
        if (_lastSaveAgainMs.has_value() && now - *_lastSaveAgainMs < kSaveAgainGuardMs) return false;
        _lastSaveAgainMs = now;
    }
    const double value = calculateValue(_text);
    // A sum beyond the amount limit is refused here, with its message,
    // rather than saved; an amount the form opened with stays savable.
    if (exceedsAmountLimit(value) && value != _inputs.initialAmount) {
        functions::toast(S::current().bill_money_too_large());
        return false;
    }
    if (!_inputs.onSave || !_inputs.onSave(again, value)) return false;
    _text = QStringLiteral("0");
    return true;
}

bool CalculatePanelState::_onPoint(bool hasOperator) {
    const QString separator = ZTMoneyFormatter::decimalSeparator();
    // The decimal mark closes the whole digits: their last group must be full.
    const QString operand = calcCurrentOperand(_text);
    if (!operand.isEmpty() && !operand.contains(separator) &&
        ZTMoneyFormatter::checkTyped(operand + separator) == ZTMoneyFormatter::TypedState::Refused) {
        calcToastGroupProblem();
        return false;
    }
    if (hasOperator) {
        const qsizetype at = _text.indexOf(calcOperatorOf(_text));
        const QString second = _text.mid(at + 1);
        if (second.contains(separator)) return false;
        _text += second.isEmpty() ? QStringLiteral("0") + separator : separator;
        return true;
    }
    if (_text.contains(separator)) return false;
    _text += separator;
    return true;
}

bool CalculatePanelState::_onDigit(int digit) {
    const QString separator = ZTMoneyFormatter::decimalSeparator();
    const auto refuseWhole = [] {
        functions::toast(S::current().calculator_two_long_number());
        return false;
    };
    const auto refuseDecimal = [] {
        functions::toast(S::current().calculator_two_long_digital());
        return false;
    };
    const auto decimalsOf = [&](const QString& operand, qsizetype point) {
        return operand.size() - point - separator.size();
    };
    // A group of thousands takes three digits, no more.
    const auto refuseGroup = [&] {
        const QString operand = calcCurrentOperand(_text);
        qsizetype lastMark = -1;
        for (qsizetype i = 0; i < operand.size(); ++i)
            if (ZTMoneyFormatter::isGroupMark(operand.at(i))) lastMark = i;
        return lastMark >= 0 && !operand.contains(separator) && operand.size() - lastMark - 1 >= 3;
    };
    if (calcHasOperator(_text)) {
        const QString second = _text.mid(_text.indexOf(calcOperatorOf(_text)) + 1);
        if (!second.isEmpty()) {
            // As for the first operand: the whole digits count until the
            // separator is typed, the decimals after it.
            const qsizetype point = second.indexOf(separator);
            if (point < 0 && calcWholeDigits(second) >= kCalcMaxWholeDigits) return refuseWhole();
            if (point >= 0 && decimalsOf(second, point) >= kCalcMaxDecimals) return refuseDecimal();
            if (refuseGroup()) {
                calcToastGroupProblem();
                return false;
            }
        }
        _text += QString::number(digit);
        return true;
    }
    const qsizetype point = _text.indexOf(separator);
    if (point >= 0) {
        if (decimalsOf(_text, point) >= kCalcMaxDecimals) return refuseDecimal();
        _text += QString::number(digit);
    } else if (calcWholeDigits(_text) >= kCalcMaxWholeDigits) {
        return refuseWhole();
    } else if (refuseGroup()) {
        calcToastGroupProblem();
        return false;
    } else if (_text == u"0") {
        _text = QString::number(digit);
    } else {
        bool ok = false;
        const qint64 whole = _text.toLongLong(&ok);
        _text = ok ? QString::number(whole * 10 + digit) : _text + QString::number(digit);
    }
    return true;
}

bool CalculatePanelState::onGroupMark() {
    const QString operand = calcCurrentOperand(_text);
    // Nothing typed yet ("0", or just after the operator): no group to close.
    if (operand.isEmpty() || _text == u"0" ||
        ZTMoneyFormatter::checkTyped(operand + ZTMoneyFormatter::groupSeparator()) ==
            ZTMoneyFormatter::TypedState::Refused) {
        calcToastGroupProblem();
        return false;
    }
    _text += ZTMoneyFormatter::groupSeparator();
    _reportChange();
    return true;
}

bool CalculatePanelState::_onAddOption(QChar op) {
    if (_text.endsWith(u'+') || _text.endsWith(u'-')) {
        _text.back() = op;
    } else {
        if (ZTMoneyFormatter::checkTyped(calcCurrentOperand(_text)) != ZTMoneyFormatter::TypedState::Complete) {
            calcToastGroupProblem();
            return false;
        }
        const double value = calculateValue(_text);
        // The result becomes the first operand: it must fit an operand.
        if (exceedsAmountLimit(value)) {
            functions::toast(S::current().calculator_two_long_number());
            return false;
        }
        _text = value > 0 ? ZTMoneyFormatter::format(value, true, false) + op : QStringLiteral("0");
    }
    logger::logd(QStringLiteral("=======_onAddOptionEND string=") + _text);
    return true;
}

void CalculatePanelState::clearByLongPress() {
    _text = QStringLiteral("0");
    if (_inputs.onChange) _inputs.onChange(0, _text);
}

void CalculatePanelState::_reportChange() {
    if (_inputs.onChange) _inputs.onChange(calculateValue(_text), _text);
}

bool CalculatePanelState::onKeyboardInput(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    std::optional<int> cell = KeyboardMap(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
    if (!cell) cell = KeyboardMapChineseID(event.key());
    if (!cell && event.text().size() == 1) cell = KeyboardMapChineseID(event.text().at(0).unicode());
    if (!cell) {
        // The main row's marks, as the locale reads them: the comma is the
        // decimal mark in de_DE and the point groups thousands there.
        QChar mark = event.text().size() == 1 ? event.text().at(0) : QChar();
        if (mark.isNull() && event.key() == Qt::Key_Period) mark = u'.';
        if (mark.isNull() && event.key() == Qt::Key_Comma) mark = u',';
        if (mark.isNull() || mark.isDigit()) return false;
        if (ZTMoneyFormatter::isDecimalMark(mark)) {
            cell = kPoint;
        } else if (ZTMoneyFormatter::isGroupMark(mark)) {
            // A blank before any digit groups nothing: it travels on.
            if (mark.isSpace() && _text == u"0") return false;
            return onGroupMark();
        }
    }
    if (!cell) return false;
    // A held Enter repeats its key press: only the first one may save.
    if (event.isAutoRepeat() && (*cell == kSave || *cell == kSaveAgain)) return false;
    return _onCellCallback(*cell);
}

bool CalculatePanelState::onCommitText(const QString& text) {
    if (text.size() != 1) return false;
    const std::optional<int> cell = KeyboardMapChineseID(text.at(0).unicode());
    return cell.has_value() && _onCellCallback(*cell);
}

std::optional<int> CalculatePanelState::KeyboardMap(int qtKey, bool keypad) {
    for (const CalcKey& key : kCalcKeys)
        if (key.qtKey == qtKey && (keypad || !key.keypadOnly)) return key.cell;
    return std::nullopt;
}

std::optional<int> CalculatePanelState::KeyboardMapChineseID(int keyId) {
    if (keyId == kIdeographicFullStop) return kPoint;
    return std::nullopt;
}

int CalculatePanelState::digitOfCell(int code) {
    if (code == kZero) return 0;
    if (code < 0 || code > 10 || code % 4 == 3) return -1;
    return code - code / 4 + 1;
}

int CalculatePanelState::getButtonMargin(const QObject* context) {
    if (Responsive::isMobile(context)) return 6;
    if (Responsive::isDesktop(context) || !Responsive::isLandscape(context)) return 12;
    return 8;
}

double CalculatePanelState::_getButtonRatio(const QObject* context) {
    const bool landscape = Responsive::isLandscape(context);
    if (Responsive::isMobile(context)) return landscape ? 5 : 2;
    if (Responsive::isTablet(context)) return landscape ? 4 : 2.5;
    return landscape ? 5 : 3;
}
