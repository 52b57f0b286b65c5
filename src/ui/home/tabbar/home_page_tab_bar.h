#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// One tab of the phone home's bottom bar: its picture over its label, in
// the secondary colour while current, else the hint colour.
class HomePageTabItemWidget : public QWidget {
    Q_OBJECT
public:
    enum class Icon { Home, Card };
    HomePageTabItemWidget(Icon icon, QString label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return _label; }
    bool selected() const { return _selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Icon _icon;
    QString _label;
    bool _selected;
    std::function<void()> _onTap;
};

// The round add button in the middle of the bar: a tap opens the entry page
// for spending, a long press for income.
class HomePageAddButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    explicit HomePageAddButton(QWidget* parent = nullptr);
    // What a tap (false) or a long press (true) does.
    void press(bool longPress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 _pressedAt = -1;
};

// The phone home's bottom bar: the bills tab (index 0), the add button and
// the assets tab (index 2), in three equal parts.
class HomePageTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 58;
    HomePageTabBar(int currentIndex, std::function<void(int index)> onTap, QWidget* parent = nullptr);
    int currentIndex() const { return _currentIndex; }
    void setCurrentIndex(int index);
    HomePageTabItemWidget* billsTab() const { return _bills; }
    HomePageTabItemWidget* assetsTab() const { return _assets; }
    HomePageAddButton* addButton() const { return _add; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _currentIndex;
    std::function<void(int)> _onTap;
    HomePageTabItemWidget* _bills;
    HomePageAddButton* _add;
    HomePageTabItemWidget* _assets;
};
