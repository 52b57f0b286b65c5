#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class InputClearButton;

// The one-line search field at the head of lists. The typed text is
// reported once typing has paused for 200 ms (a later change within that
// time reports only the later text); the clear button empties the field and
// reports the empty text at once. The field is the caller's to read and set.
class SearchWidgetInList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 200;

    SearchWidgetInList(const QString& hint, std::function<void(const QString&)> onChanged,
                       std::optional<QMargins> margin = std::nullopt, const QString& initialText = QString(),
                       bool autofocus = false, QWidget* parent = nullptr);

    QLineEdit* controller() const { return _field; }
    // The text the clear button depends on (none after clearing).
    std::optional<QString> currentText() const { return _current; }
    InputClearButton* clearButton() const { return _clear; }
    void clear();
    // At most this many characters: what an edit (a long paste, say) adds
    // beyond them is cut off where it was put in, and a toast says the
    // keyword is limited. 0: no limit of its own.
    void setMaxTextLength(int maxLength) { _maxLength = maxLength; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onEdited(const QString& text);

    QMargins _margin;
    QLineEdit* _field;
    InputClearButton* _clear;
    std::optional<QString> _current;
    int _maxLength = 0;
    std::function<void(const QString&)> _onChanged;
};
