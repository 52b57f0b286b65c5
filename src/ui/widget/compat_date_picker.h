#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <functional>

// One wheel of a picker: the current value in the middle, two neighbours
// above and below. Turned by the mouse wheel, a vertical drag, a click on a
// neighbour, or the arrow, Page and Home/End keys.
class PickerWheel : public QWidget {
    Q_OBJECT
public:
    explicit PickerWheel(QWidget* parent = nullptr);

    // The values shown, with the index of the current one.
    void setItems(const QStringList& items, int current);
    int currentIndex() const { return _current; }
    void setCurrentIndex(int index);
    int count() const { return int(_items.size()); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowHeight() const;

    QStringList _items;
    int _current = 0;
    int _wheelRest = 0;
    int _pressY = 0;
    int _dragStartIndex = 0;
    bool _dragged = false;
};

// The wheel date picker: year, month and day wheels; the day wheel follows
// the month's length. The time of day of the initial date is kept.
class CompatDatePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;

    CompatDatePicker(const QDateTime& initial, std::function<void(const QDateTime&)> onChanged,
                     QWidget* parent = nullptr);

    QDateTime dateTime() const { return _value; }
    void setDate(const QDate& date);

    PickerWheel* yearWheel() const { return _year; }
    PickerWheel* monthWheel() const { return _month; }
    PickerWheel* dayWheel() const { return _day; }

private:
    void wheelsChanged();
    void fillWheels();

    QDateTime _value;
    std::function<void(const QDateTime&)> _onChanged;
    PickerWheel* _year;
    PickerWheel* _month;
    PickerWheel* _day;
    bool _filling = false;
};

// The one-date dialog's panel: the picker on the option background with
// corners of 12, and a row of "Cancel" and "Confirm".
class DatePickerDialog : public QWidget {
    Q_OBJECT
public:
    DatePickerDialog(const QDateTime& initial, const QString& cancelText, const QString& confirmText,
                     std::function<void(const QDateTime&)> onConfirm, QWidget* parent = nullptr);

    CompatDatePicker* picker() const { return _picker; }
    QWidget* cancelButton() const { return _cancel; }
    QWidget* confirmButton() const { return _confirm; }
    QRect placeIn(const QSize& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    CompatDatePicker* _picker;
    QWidget* _cancel;
    QWidget* _confirm;
    QDateTime _picked;
};
