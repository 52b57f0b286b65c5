#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class HomePageDataList;

// The three tiles at the top of the desktop dashboard: the home period's
// spending, income and balance. A tap on a tile opens the statistics of
// the period.
class DashboardSummaryWidget : public QWidget {
    Q_OBJECT
public:
    // One tile: its icon on a square of its colour, the label above the
    // value in bold. The value is never wrapped or cut: when a tile is too
    // narrow for its value beside the icon, the tiles leave their icons out,
    // and a value still too wide is drawn smaller.
    class SubWidget : public QWidget {
    public:
        SubWidget(int kind, QWidget* parent);
        void setValue(const QString& label, const QString& value, const QColor& color);
        QString label() const;
        QString value() const;
        QColor color() const { return _color; }
        int kind() const { return _kind; }
        QLabel* valueLabel() const { return _value; }
        QLabel* iconLabel() const { return _icon; }

        QSize minimumSizeHint() const override;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void resizeEvent(QResizeEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;
        void keyPressEvent(QKeyEvent* event) override;

    private:
        int _kind;
        QColor _color;
        QLabel* _icon = nullptr;
        QLabel* _label = nullptr;
        QLabel* _value = nullptr;
        bool _iconDrawn = false;
        friend class DashboardSummaryWidget;
        // Whether the value fits beside the icon at the tile's width.
        bool _fitsWithIcon() const;
    };

    explicit DashboardSummaryWidget(QWidget* parent = nullptr);
    ~DashboardSummaryWidget() override;

    const QList<SubWidget*>& tiles() const { return _tiles; }
    // The tile values of a list: spending, income and balance.
    static QList<double> valuesOf(const HomePageDataList* list);

    void openStatistics();

private:
    void _rebuild();
    // The icons of all tiles, or of none.
    void _placeIcons();

    QList<SubWidget*> _tiles;
    int _listener = 0;
};
