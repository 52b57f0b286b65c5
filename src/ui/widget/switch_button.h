#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

// A pill of segments, one per item, the selected one on the card colour.
// A tap (or Left/Right with the focus) reports the index to `onChanged`,
// also for the selected segment; the owner keeps the selection and passes
// it back with setSelectedIndex().
class SwitchButton : public QWidget {
    Q_OBJECT
public:
    SwitchButton(QStringList items, int selectedIndex, std::function<void(int)> onChanged, QWidget* parent = nullptr);

    // A switch over any items, shown through their text form.
    template <typename T, typename ToText>
    static SwitchButton* of(const QList<T>& items, int selectedIndex, std::function<void(int)> onChanged,
                            ToText toText, QWidget* parent = nullptr) {
        QStringList texts;
        for (const T& item : items) texts << toText(item);
        return new SwitchButton(texts, selectedIndex, std::move(onChanged), parent);
    }

    QStringList items() const { return _items; }
    int selectedIndex() const { return _selectedIndex; }
    void setItems(const QStringList& items);
    void setSelectedIndex(int index);
    // The area of segment `index` (empty when out of range).
    QRect segmentRect(int index) const;
    void tapSegment(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont itemFont() const;
    QList<QRect> layoutSegments() const;

    QStringList _items;
    int _selectedIndex;
    // A release counts only after a press on the switch itself, never the
    // end of a click that closed a dialog over it.
    bool _pressed = false;
    std::function<void(int)> _onChanged;
};

// The on/off switch: the secondary colour when on, drawn at 0.8 of the
// standard 51 by 31 and kept at the right of its box. A tap reports the
// new value to `onChanged`; the owner passes it back with setValue().
// Without `onChanged` it shows the disabled look and does not switch.
class ZTSwitchWidget : public QWidget {
    Q_OBJECT
public:
    ZTSwitchWidget(bool value, std::function<void(bool)> onChanged = {}, QWidget* parent = nullptr);
    bool value() const { return _value; }
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged);
    bool interactive() const { return bool(_onChanged); }
    void toggle();
    QSize sizeHint() const override { return QSize(41, 25); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _value;
    bool _pressed = false;  // as SwitchButton's
    std::function<void(bool)> _onChanged;
};

// A switch whose row's own texts describe it: it has no accessible name of
// its own, so screen readers read the row only.
class ExcludeSemanticsSwitch : public ZTSwitchWidget {
    Q_OBJECT
public:
    ExcludeSemanticsSwitch(bool value, std::function<void(bool)> onChanged = {}, QWidget* parent = nullptr);
};
