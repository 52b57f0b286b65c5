/*
 * Fills the area beside the navigation column with one visible page at a time.
 * MainRightContentDelegate watches the selected key, has buildPage() make the widget for it and
 * sizes that widget by hand, as it has no layout. For the bills key that widget is a
 * MainRightSide, which in turn picks a home by the size of the whole window. Both replace a page
 * by hiding it at once and deleting it later, so events still under way in the old page can
 * finish.
 */
#include "ui/home/pc/main_right_content_delegate.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "home/home_switch_providers.h"
#include "home/left_side_entries.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/base/language_applier.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/card/list/card_manage.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/home/guide_home_page.h"
#include "ui/home/home_page_for_tablet.h"
#include "ui/home/home_watch.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/search/search_page.h"
#include "ui/settings/settings_page.h"
#include "ui/statistics/bill_stat_page.h"

MainRightSide::MainRightSide(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainRightSide"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The width is tested from the top down, and a square window counts as portrait. So 1200x1400
// gives PC by its width alone, 800x600 gives PC as landscape, 600x900 gives Tablet, 450x400 gives
// Tablet and 400x800 gives None.
MainRightSide::Kind MainRightSide::kindFor(const QSize& window) {
    const bool landscape = window.width() > window.height();
    if (window.width() >= 1100) return Kind::PC;
    if (window.width() >= 500) return landscape ? Kind::PC : Kind::Tablet;
    return landscape ? Kind::Tablet : Kind::None;
}

// Measures the whole window and not this widget, which is narrower by the navigation column.
void MainRightSide::_choose() {
    const QWidget* top = window();
    const Kind kind = kindFor(top ? top->size() : size());
    // A live home of the right kind is kept. If it was destroyed elsewhere, the QPointer reads
    // null and the same kind is built again.
    if (kind == _kind && (_shown || kind == Kind::None)) return;
    _kind = kind;
    if (_shown) {
        _shown->hide();
        _shown->deleteLater();
    }
    QWidget* next = nullptr;
    if (kind == Kind::PC) next = new HomePageForPC(this);
    else if (kind == Kind::Tablet) next = new HomePageForTablet(this);
    _shown = next;
    if (next) {
        layout()->addWidget(next);
        next->show();
    }
}

void MainRightSide::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _choose();
}

bool MainRightSide::event(QEvent* event) {
    // Being shown or moved to another parent can put this widget in a window of another size
    // without a resize event here, so the choice is made again.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) _choose();
    return QWidget::event(event);
}

MainRightContentDelegate::MainRightContentDelegate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainRightContentDelegate"));
    _show();
    home_watch::watch(this, leftSideIndexProvider(), [this] { _show(); });
    followLanguage(this, [this] { _onLanguageChange(); });
}

QWidget* MainRightContentDelegate::buildPage(const QString& key, QWidget* parent) {
    using namespace left_side;
    if (key == kBills) return new MainRightSide(parent);
    if (key == kStats) return new BillStatPage(std::nullopt, false, parent);
    if (key == kAssets) return new AssetListPage(parent);
    if (key == kBaoxiao) return new BxManagePage(0, parent);
    if (key == kBudgets) return new BudgetManagePage(std::nullopt, true, parent);
    if (key == kSearch) return new SearchPage(QString(), false, parent);
    if (key == kCards) return new CardManage(parent);
    if (key == kFeedback) return new GuideHomePage(parent);
    if (key == kSettings) return new SettingsPage(parent);
    if (key == kInstallRepeat) return new RepeatTaskTabPage(0, parent);
    if (key == kSavingPlan) return new SavingPlanHomePage(parent);
    auto* blue = new QWidget(parent);
    blue->setAutoFillBackground(true);
    QPalette palette = blue->palette();
    palette.setColor(QPalette::Window, QColor(0x21, 0x96, 0xf3));
    blue->setPalette(palette);
    return blue;
}

void MainRightContentDelegate::_show() {
    const QString key = leftSideIndexProvider().value();
    // The same key with its page alive changes nothing. _onLanguageChange() gets past this test by
    // clearing _page first.
    if (_page && key == _key) return;
    _key = key;
    if (_page) {
        _page->hide();
        if (_page != _keptAssets) _page->deleteLater();
    }
    if (key == left_side::kAssets) {
        if (!_keptAssets) _keptAssets = buildPage(key, this);
        _page = _keptAssets;
    } else {
        _page = buildPage(key, this);
    }
    // resizeEvent() sizes just the shown page, so an assets page kept through a resize of the
    // window gets its new size here.
    _page->setGeometry(rect());
    _page->show();
}

void MainRightContentDelegate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_page) _page->setGeometry(rect());
}

void MainRightContentDelegate::_onLanguageChange() {
    // Later deletes: the change is still on its way to the pages' widgets.
    if (_keptAssets && _keptAssets != _page) {
        _keptAssets->deleteLater();
        // deleteLater() leaves the QPointer set until the event loop deletes the page; without
        // this line _show() could bring the dying page back.
        _keptAssets = nullptr;
    }
    if (!_page || _key == left_side::kSettings) return;
    _page->hide();
    _page->deleteLater();
    // When the assets page is the shown one, both pointers lead to it and both must let go, or
    // _show() would take the old page again instead of building one.
    if (_page == _keptAssets) _keptAssets = nullptr;
    _page = nullptr;
    _show();
}
