/*
 * Draws a row of text tabs and reports which one was tapped. Painting and hit testing both go
 * through tabRect(), which measures the titles again on each call, so a label and its tap area
 * cannot drift apart. A tap runs the callback and leaves the highlight alone; the owner moves it
 * with setCurrentIndex().
 */
#include "ui/bill/submit_bill_tab_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kBillTabPadding = 14;

QFont billTabFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

SubmitBillTabWidget::SubmitBillTabWidget(const QStringList& titles, int index, std::function<void(int)> onTap,
                                         QWidget* parent)
    : QWidget(parent), _titles(titles), _index(index), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    base::followTheme(this, [this] { update(); });
}

void SubmitBillTabWidget::setCurrentIndex(int index) {
    _index = index;
    update();
}

void SubmitBillTabWidget::setTitles(const QStringList& titles) {
    _titles = titles;
    // The horizontal policy is Fixed, so the layout takes the width from sizeHint() and has to be
    // told that the titles changed it.
    updateGeometry();
    update();
}

void SubmitBillTabWidget::setBillType(int billType) {
    _billType = billType;
    update();
}

// Adds up the widths before the tab: with labels 32 and 40 wide, tab 0 spans 60 pixels and tab 1
// starts at x 60. An index outside the titles yields an empty rectangle.
QRect SubmitBillTabWidget::tabRect(int index) const {
    const QFontMetrics metrics(billTabFont(this));
    int x = 0;
    for (int i = 0; i < _titles.size(); ++i) {
        const int w = metrics.horizontalAdvance(_titles[i]) + 2 * kBillTabPadding;
        if (i == index) return {x, 0, w, height()};
        x += w;
    }
    return {};
}

QSize SubmitBillTabWidget::sizeHint() const {
    const QFontMetrics metrics(billTabFont(this));
    int w = 0;
    for (const QString& title : _titles) w += metrics.horizontalAdvance(title) + 2 * kBillTabPadding;
    return {w, 48};
}

void SubmitBillTabWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const QColor accent = base::getBillColor(_billType, theme.isDark, theme.textMain);
    p.setFont(billTabFont(this));
    const QFontMetrics metrics(p.font());
    for (int i = 0; i < _titles.size(); ++i) {
        const QRect r = tabRect(i);
        p.setPen(i == _index ? accent : theme.disabledColor);
        p.drawText(r, Qt::AlignCenter, _titles[i]);
        if (i == _index) {
            const int w = metrics.horizontalAdvance(_titles[i]);
            // As wide as the text without its padding; at height 48 the bar covers rows 42 to 44.
            p.fillRect(QRect(r.center().x() - w / 2, r.bottom() - 5, w, 3), accent);
        }
    }
}

void SubmitBillTabWidget::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < _titles.size(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            if (_onTap) _onTap(i);
            return;
        }
    }
}
