#pragma once

#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QObject;

// The keypad of the bill entry page without its widgets: it edits one short
// amount expression ("12", "12.5+3", "7-") and reports every accepted edit.
//
// An expression is an operand, optionally followed by "+" or "-" and a second
// operand; an operand is at most 8 whole digits and 2 decimals typed with the
// locale's decimal separator, its whole digits optionally grouped by three
// with the locale's group separator ("1.234,56" in de_DE). "0" is the
// neutral text. calculateValue is the
// one evaluator of such texts for the whole entry form.
class CalculatePanelState {
public:
    // The 16 cells of the 4 by 4 grid, numbered row by row.
    enum Cell : int {
        kDelete = 3,
        kMinus = 7,
        kPlus = 11,
        kSaveAgain = 12,
        kZero = 13,
        kPoint = 14,
        kSave = 15,
    };
    static constexpr int kCellCount = 16;
    static constexpr int kSaveAgainGuardMs = 300;
    // The largest amount the keypad gives: 8 whole digits and 2 decimals.
    static constexpr double kMaxAmount = 99999999.99;

    // Called with (again, value of the text); true when the bill was taken.
    using SaveCallback = std::function<bool(bool again, double value)>;
    // Called with the value and the text after every accepted edit.
    using ChangeCallback = std::function<void(double value, const QString& text)>;

    struct Inputs {
        SaveCallback onSave;
        ChangeCallback onChange;
        bool saveAgainEnabled = true;  // the entry page allows it for new bills only
        double initialAmount = 0;
    };

    explicit CalculatePanelState(Inputs inputs);

    const QString& text() const { return _text; }
    // The entry page writes a new expression (switching between the amount,
    // the fee and the coupon); the next key works on it.
    void setText(const QString& text) { _text = text; }
    bool saveAgainEnabled() const { return _inputs.saveAgainEnabled; }
    void setInputs(Inputs inputs) { _inputs = std::move(inputs); }

    // One cell pressed (by tap or key). True when the press was taken.
    bool _onCellCallback(int code);
    // The long press on the delete cell: back to "0", reported.
    void clearByLongPress();
    // A key press from the hardware keyboard; false when the key is not one
    // of the keypad's (it then travels on to the enclosing views). Key
    // releases are never taken, nor keys held with Ctrl, Alt or Meta, nor
    // the repeats of a held save key.
    bool onKeyboardInput(const QKeyEvent& event);
    // A group mark of the locale typed on the keyboard ("1.234" in de_DE):
    // taken after one to three whole digits, or after each full group of
    // three; refused with a message elsewhere. The keypad shows it.
    bool onGroupMark();
    // Text committed by an input method: the ideographic full stop of
    // Chinese input acts as the decimal point.
    bool onCommitText(const QString& text);
    // Whether a cell reacts to presses (the save-again cell only when the
    // entry page allows it).
    bool isCellEnabled(int code) const { return code != kSaveAgain || _inputs.saveAgainEnabled; }

    // The value of an expression text: never negative, 0 for none or "".
    static double calculateValue(const std::optional<QString>& text);
    // Whether an amount is beyond what the keypad may give (more than 8
    // whole digits).
    static bool exceedsAmountLimit(double value) { return value > kMaxAmount; }
    // The cell a key maps to, or none: digits (main row and keypad), the
    // keypad's operators and equal (as plus), the keypad's decimal key,
    // Enter and the two delete keys. The main keyboard's equal key is not
    // mapped, nor its point and comma, which mean what the locale makes of
    // them (onKeyboardInput).
    static std::optional<int> KeyboardMap(int qtKey, bool keypad);
    // The cell a key id maps to when the key map has none (the ideographic
    // full stop, U+3002, as the point).
    static std::optional<int> KeyboardMapChineseID(int keyId);
    // The digit of a digit cell, or -1 for the other cells.
    static int digitOfCell(int code);
    // The keypad spacing: 6 on a phone, 12 on a desktop-wide window or in
    // portrait, else 8.
    static int getButtonMargin(const QObject* context);
    // Width to height of one cell, by window class and orientation.
    static double _getButtonRatio(const QObject* context);

private:
    void initState();
    bool _onDigit(int digit);
    bool _onPoint(bool hasOperator);
    bool _onAddOption(QChar op);
    bool _onSave(bool again);
    void _reportChange();

    Inputs _inputs;
    QString _text = QStringLiteral("0");
    std::optional<qint64> _lastSaveAgainMs;
};
