#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

// The lock page laid over the application while the app lock asks for the
// code: the four digits are checked against the stored code as soon as the
// fourth is typed. A wrong code says so and clears the field.
class AppLockPage : public QWidget {
    Q_OBJECT
public:
    explicit AppLockPage(std::function<void(bool success)> onAuthFinish, QWidget* parent = nullptr);

    QLineEdit* codeField() const { return _code; }
    QLabel* errorLabel() const { return _error; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _onCodeEdited(const QString& text);
    void retranslate();

    std::function<void(bool)> _onAuthFinish;
    QLabel* _title;
    QLineEdit* _code;
    QLabel* _error;
};
