#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;

// One entry of the home navigation: its icon and title, in the desktop
// form (a rounded row, tinted while selected) or the phone form (a list
// row). A tap, Enter or Space calls back with the entry's key.
class LeftSideItemWidget : public QWidget {
    Q_OBJECT
public:
    LeftSideItemWidget(QString title, QString key, bool selected, bool isMobile, QString icon,
                       std::function<void(const QString& key)> onTap, QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString key() const { return _key; }
    bool selected() const { return _selected; }
    bool isMobile() const { return _isMobile; }
    QString icon() const { return _icon; }
    QSize sizeHint() const override;
    void tap();

    // The navigation picture of an icon path, drawn in the colour.
    static QPixmap navIcon(const QString& path, int size, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _buildPC(QPainter& p);
    void _buildMobile(QPainter& p);
    // The navigation picture through the application's picture cache: every
    // entry of every navigation column draws one of a few pictures.
    QPixmap _iconIn(int size, const QColor& color) const;

    QString _title;
    QString _key;
    bool _selected;
    bool _isMobile;
    QString _icon;
    std::function<void(const QString&)> _onTap;
    bool _hovered = false;
};
