#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

// The type tabs of a new bill in the entry page's app bar: one label per
// title, the current one and its indicator in the colour of the bill type,
// the others in the theme's disabled colour.
class SubmitBillTabWidget : public QWidget {
    Q_OBJECT
public:
    SubmitBillTabWidget(const QStringList& titles, int index, std::function<void(int)> onTap,
                        QWidget* parent = nullptr);

    void setCurrentIndex(int index);
    // New titles for the same tabs (the language changed).
    void setTitles(const QStringList& titles);
    int currentIndex() const { return _index; }
    void setBillType(int billType);
    QRect tabRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList _titles;
    int _index;
    int _billType = 0;
    std::function<void(int)> _onTap;
};
