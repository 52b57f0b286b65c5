#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/widget/zt_refresh_controls.h"

class QPushButton;
class QStackedWidget;
class RepeatTaskListPage;

// The installments (tab 0) and the recurring bills (tab 1) under one app
// bar: the two-segment switch, the refresh button for the shown tab and
// its help page. Each tab is built when first shown and then kept.
class RepeatTaskTabPage : public QWidget {
    Q_OBJECT
public:
    explicit RepeatTaskTabPage(int index, QWidget* parent = nullptr);

    // Pushes the page on the tab.
    static void open(QWidget* context, int index);

    int currentIndex() const { return _index; }
    void _setCurrentPage(int index);
    void refresh();
    void openHelp();
    // The address the help button opens for a tab; empty when the
    // configured one is no web address.
    static QString helpUrl(int index);

    // The tab's page; none before it was first shown.
    QWidget* tab(int index) const;
    RepeatTaskListPage* repeatTaskList() const;
    QPushButton* segment(int index) const { return index == 0 ? _segment0 : _segment1; }
    ZTRefreshAppBarButton* refreshButton() const { return _refresh; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _ensureTab(int index);
    void _onLoaded();
    void _styleSegments();

    int _index;
    QStackedWidget* _tabs = nullptr;
    QWidget* _slots[2] = {nullptr, nullptr};
    QPointer<QWidget> _installment;
    QPointer<RepeatTaskListPage> _repeat;
    QPushButton* _segment0 = nullptr;
    QPushButton* _segment1 = nullptr;
    QWidget* _segmentBox = nullptr;
    QPointer<ZTRefreshAppBarButton> _refresh;
};
