#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ArchiveTagPage;
class QStackedWidget;
class QTabBar;
class TagListPage;
class ZTRefreshAppBarButton;

// Tag management: a tab bar in the app bar switches between the normal
// tags and the archived ones (built the first time it is shown); the
// refresh button (and F5) reloads the normal tags from the server; the help
// button opens the tags help page in the browser.
class TagManagePage : public QWidget {
    Q_OBJECT
public:
    explicit TagManagePage(QWidget* parent = nullptr);

    int index() const { return _index; }
    void setIndex(int index);
    TagListPage* listPage() const { return _list; }
    ArchiveTagPage* archivePage() const { return _archive; }
    QTabBar* tabBar() const { return _tabs; }
    ZTRefreshAppBarButton* refreshButton() const { return _refresh; }
    QCoro::Task<> _refreshByPC();
    // The tags help page on the documentation site; none unless it is an
    // http(s) address, which alone goes to the system browser.
    static std::optional<QString> helpUrl();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _index = 0;
    QTabBar* _tabs = nullptr;
    QStackedWidget* _pages = nullptr;
    TagListPage* _list = nullptr;
    ArchiveTagPage* _archive = nullptr;
    ZTRefreshAppBarButton* _refresh = nullptr;
};
