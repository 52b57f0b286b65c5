/*
 * Builds the scrolling column that settings pages put their rows in, and empties that column again
 * so a page can refill it.
 */
#include "ui/settings/settings_page_support.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace settings_page_support {

QScrollArea* buildRowScroll(QWidget* parent, const QMargins& margins, int spacing, QWidget** body, QVBoxLayout** column) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    // Ignored drops the body's own width hint, so a row with a long text cannot make the body ask
    // for more than the window's width.
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    scroll->setWidget(inner);
    // setWidget fills the body: the page paints its own background.
    inner->setAutoFillBackground(false);
    *body = inner;
    *column = layout;
    return scroll;
}

void clearColumn(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, because deleteLater() leaves the old row alive until the event loop
            // runs again.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace settings_page_support
