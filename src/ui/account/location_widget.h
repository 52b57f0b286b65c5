#pragma once

#include <QWidget>

class QLabel;

// The location tile of the account forms: whether the user is in the
// Chinese mainland, which picks the set of server hosts. A tap opens the
// choice dialog; every tile redraws when the mark changes.
class LocationWidget : public QWidget {
    Q_OBJECT
public:
    explicit LocationWidget(QWidget* parent = nullptr);
    QString regionName() const;
    // Redraws every tile shown (the region name changed).
    static void refreshAll();
    // The choice dialog.
    void showLocationSheet();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void applyTheme();

    QLabel* _title;
    QLabel* _region;
};
