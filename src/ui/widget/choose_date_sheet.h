#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QToolButton;

// A day sheet: the title and the numbers 1 to `count` in seven columns, the
// marked day highlighted. A tap (or Enter on the focused number) calls back
// with the day; the caller closes the sheet. Arrows move between numbers.
class ChooseDateSheet : public QWidget {
    Q_OBJECT
public:
    ChooseDateSheet(const QString& title, std::function<void(int day)> onChosen, int marked, int count,
                    QWidget* parent = nullptr);

    // Opens it as a sheet; a chosen day closes it first.
    static void show(QWidget* context, const QString& title, int marked, int count, std::function<void(int day)> onChosen);

    QToolButton* dayButton(int day) const;
    int marked() const { return _marked; }
    // Marks another day (none for a day outside 1 to count).
    void setMarked(int day);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyTheme();

    int _marked;
    QList<QToolButton*> _days;
};
