#pragma once

#include <QWidget>

class QLabel;

// The base-currency row that currency management and the settings page
// share: "Base currency" with its hint and the current code; a tap (or
// Enter, Space) chooses another base currency, which the server is told
// about after a confirmation. Below it, "What is base currency?" opens the
// explanation.
class BaseCurrencyWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaseCurrencyWidget(bool inManagePage, QWidget* parent = nullptr);
    ~BaseCurrencyWidget() override;

    QLabel* codeLabel() const { return _code; }
    QWidget* row() const { return _row; }
    QLabel* guideLabel() const { return _guide; }

    void _chooseBase();
    // The picked code: nothing when it is the current one, else the
    // confirmation and then the change.
    void _switchBase(const QString& code);
    void _showBaseCurrencyTips();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _doChangeBaseCurrency(const QString& code);
    void refreshCode();

    bool _inManagePage;
    QWidget* _row = nullptr;
    QLabel* _code = nullptr;
    QLabel* _guide = nullptr;
    int _listener = 0;
};
