#pragma once

#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <memory>

class DateFilterPickWidget;
class DatePickerTitleWidget;
class StatPageProviders;
class QHBoxLayout;

// The statistics date bar: the date-step bar over the page's period and
// books, filling its width, with a hairline under it. A change less than
// 300 ms after the last accepted one is dropped, so a held key or a double
// click does not run two loads.
class StatDateFilterPickWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatDateFilterPickWidget(std::shared_ptr<StatPageProviders> providers, QWidget* parent = nullptr);
    ~StatDateFilterPickWidget() override;

    DateFilterPickWidget* bar() const { return _bar; }
    void _change(qint64 year, qint64 month);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<StatPageProviders> _providers;
    DateFilterPickWidget* _bar;
    qint64 _lastChangeTime = -1;
    int _dateListener = 0;
    int _bookListener = 0;
};

// The page title: the Monthly / Annual switch over the page's period.
class StatTitleWidget2 : public QWidget {
    Q_OBJECT
public:
    explicit StatTitleWidget2(std::shared_ptr<StatPageProviders> providers, QWidget* parent = nullptr);
    ~StatTitleWidget2() override;

    DatePickerTitleWidget* titleSwitch() const { return _switch; }

private:
    void _rebuild();

    std::shared_ptr<StatPageProviders> _providers;
    QHBoxLayout* _row;
    DatePickerTitleWidget* _switch = nullptr;
    int _dateListener = 0;
};

// The currency action: hidden while the last load met fewer than two
// currencies; else the exchange icon (every currency) or the chosen code,
// opening the list of the currencies met.
class BillStatCurrencyActionButton : public QToolButton {
    Q_OBJECT
public:
    explicit BillStatCurrencyActionButton(std::shared_ptr<StatPageProviders> providers, QWidget* parent = nullptr);
    ~BillStatCurrencyActionButton() override;

    void setCurrencies(const QStringList& codes);
    const QStringList& currencies() const { return _codes; }
    void _showCurrencyList();
    void _changeCurrency(const QString& code);  // empty: every currency

private:
    void _refresh();

    std::shared_ptr<StatPageProviders> _providers;
    QStringList _codes;
    int _currencyListener = 0;
};
