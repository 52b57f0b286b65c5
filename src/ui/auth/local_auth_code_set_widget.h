#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The small keypad of the code setting: 1 2 3, 4 5 6, 7 8 9, then 0 and,
// when there is a delete action, the delete key beside it.
class PinCodePanel : public QWidget {
    Q_OBJECT
public:
    explicit PinCodePanel(std::function<void(const QString&)> onTap, QWidget* parent = nullptr,
                          std::function<void()> onDelete = {});
    QList<QPushButton*> keys() const { return _keys; }
    QPushButton* deleteKey() const { return _deleteKey; }

private:
    QPushButton* _buildItem(const QString& digit);

    std::function<void(const QString&)> _onTap;
    std::function<void()> _onDelete;
    QPushButton* _deleteKey = nullptr;
    QList<QPushButton*> _keys;
};

// A new lock code, typed twice: a second entry that differs is cleared and
// says so; the first entry stays. Digits also come from the keyboard, and
// the delete key (or Backspace) takes back the last one typed.
class LocalAuthCodeSetWidget : public QWidget {
    Q_OBJECT
public:
    explicit LocalAuthCodeSetWidget(std::function<void(const QString&)> onCodeSet, QWidget* parent = nullptr);

    void onDigit(const QString& digit);
    // Takes back the last digit of the entry being typed.
    void onDelete();
    int step() const { return _step; }
    int typedCount() const;
    bool errorShown() const { return _error; }
    QString _getTitle() const;
    PinCodePanel* pad() const { return _pad; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();

    std::function<void(const QString&)> _onCodeSet;
    int _step = 1;
    QString _first;
    QString _second;
    bool _error = false;
    QLabel* _title = nullptr;
    QLabel* _errorLine = nullptr;
    QWidget* _display = nullptr;
    PinCodePanel* _pad = nullptr;
};
