#pragma once

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

// The month cell of the month chooser: the text in the accent colour and
// bold when selected, else in the on-surface colour at 87 %; rounded
// corners of 8 for the press ripple.
class ZTDatePickerItemMonthWidget : public QAbstractButton {
    Q_OBJECT
public:
    ZTDatePickerItemMonthWidget(bool selected, const QString& text, QWidget* parent = nullptr);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return QSize(64, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _selected;
};

// The year cell of the year list and the year grid. Selected: the accent
// colour at 20 % with a 1-pixel accent outline; disabled: the text at 38 %
// and no tap; otherwise the text at 87 %. Corners of 8.
class ZTDatePickerItemYearWidget : public QAbstractButton {
    Q_OBJECT
public:
    ZTDatePickerItemYearWidget(bool selected, bool disabled, const QString& text, QWidget* parent = nullptr);
    // Draws a year cell into the rectangle (the list and grid views paint
    // their rows with it).
    static void paintCell(QPainter& painter, const QRectF& rect, const QString& text, bool selected, bool disabled,
                          bool pressed, bool focused);
    QSize sizeHint() const override { return QSize(64, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _selected;
};

// Years from the newest down to the oldest, one row each, with the
// selected one and the range outside which a year is disabled.
class ZTYearListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1, DisabledRole, YearRole };

    ZTYearListModel(int newestYear, int oldestYear, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int yearAt(int row) const { return _newest - row; }
    int rowOf(int year) const { return _newest - year; }
    void setSelectedYear(int year);
    int selectedYear() const { return _selected; }
    // Years outside [first, last] are disabled (none by default).
    void setEnabledRange(int first, int last);

private:
    int _newest;
    int _oldest;
    int _selected = -1;
    int _firstEnabled;
    int _lastEnabled;
};

// Paints the rows of a ZTYearListModel as year cells with `topInset`
// pixels of space above each cell and `sideInset` at each side, at a fixed
// row size.
class ZTYearItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ZTYearItemDelegate(int topInset, QObject* parent = nullptr, int sideInset = 0)
        : QStyledItemDelegate(parent), _topInset(topInset), _sideInset(sideInset) {}
    void setItemSize(const QSize& size) { _size = size; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int _topInset;
    int _sideInset;
    QSize _size{64, 52};
};
