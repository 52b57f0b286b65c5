/*
 * Gives the debt forms their common frame, saving state and way of closing. A subclass calls
 * buildFrame() once, then brackets each save with startSaving() and endSave(), which share _saving
 * and the button's loading display.
 */
#include "ui/asset/debtloan/debt_form_page.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "ui/asset/debtloan/debt_form_rows.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"

DebtFormPage::DebtFormPage(const QString& objectName, QWidget* parent) : QWidget(parent) { setObjectName(objectName); }

void DebtFormPage::buildFrame(const QString& title, bool asDialog) {
    // Created without a parent: the scroll area takes ownership in setWidget().
    _rows = new DebtFormRows;
    buildFrame(title, asDialog, _rows);
}

// Called directly with other content, this leaves _rows alone, which is why the saving methods
// test it first.
void DebtFormPage::buildFrame(const QString& title, bool asDialog, QWidget* content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = title;
    if (asDialog) bar.closeIcon = base::Glyph::Close;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns auto fill on. With both fills off, the background
    // from paintEvent() shows through.
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

bool DebtFormPage::startSaving() {
    // False tells the caller that a save is already running.
    if (_saving) return false;
    _saving = true;
    if (_rows && _rows->saveButton()) _rows->saveButton()->setLoading(true);
    return true;
}

void DebtFormPage::endSave(bool saved) {
    // _saving stays true on success, so no second save can start while the page closes.
    if (saved) {
        closePage();
        return;
    }
    _saving = false;
    if (_rows && _rows->saveButton()) _rows->saveButton()->setLoading(false);
}

void DebtFormPage::closePage() {
    // Tries the overlay route first, and pops an ordinary page if there is none.
    if (!OverlayRoute::closeRouteOf(this)) popRoute(this);
}

void DebtFormPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DebtFormPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
