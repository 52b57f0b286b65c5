/*
 * Sets up list views for painted cards and gives their delegates the means to measure and paint
 * them. wrappedHeight and paintWrapped both lay the text out through layoutTextCard, so a measured
 * height matches the painted one as long as font, width and line height are the same.
 */
#include "ui/home/card_list_support.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainterPath>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

#include "core/theme/theme_helper.h"
#include "ui/widget/zt_app_bar.h"

namespace {

// Lays the text out at the width; the height of the laid-out lines.
double layoutTextCard(QTextLayout& layout, int width, double lineHeight) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(layout.font());
    const double step = metrics.height() * lineHeight;
    // The extra spacing goes half above and half below each line: a font 20 high at a lineHeight
    // of 1.5 gives a step of 30 and a lead of 5, so lines start at 5, 35 and 65.
    const double lead = (step - metrics.height()) / 2;
    double y = 0;
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up. Each line needs its width before
    // the next is created, as the width decides where the next one begins.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y + lead));
        y += step;
    }
    layout.endLayout();
    return y;
}

}  // namespace

namespace card_list {

QListView* makeCardList(QWidget* parent, const QString& objectName, QAbstractItemModel* model,
                        QAbstractItemDelegate* delegate) {
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    // A view does not own its delegate, so the list becomes its parent and deletes it; one
    // delegate cannot serve two lists. The model keeps the owner it had.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cards sit on the page's background, not on the list's base colour.
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    return list;
}

void paintCard(QPainter* painter, const QRect& card, bool focused) {
    const ThemeData& theme = base::theme();
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    painter->fillPath(path, theme.cardColor);
    if (focused) {
        painter->setPen(QPen(theme.colorScheme.secondary, 1.5));
        painter->drawPath(path);
    }
}

ZTAppBar* titleBarOf(QWidget* built) {
    if (auto* bar = qobject_cast<ZTAppBar*>(built)) return bar;
    return built ? built->findChild<ZTAppBar*>() : nullptr;
}


int wrappedHeight(const QString& text, const QFont& font, int width, double lineHeight) {
    // Without this an empty text would still be laid out as one line and take its height.
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    // Rounded up so the last line keeps its full height; a width of 0 or less counts as 1.
    return int(std::ceil(layoutTextCard(layout, std::max(width, 1), lineHeight)));
}

int paintWrapped(QPainter* painter, const QString& text, const QFont& font, const QColor& color, const QRect& rect,
                 double lineHeight) {
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    const double height = layoutTextCard(layout, std::max(rect.width(), 1), lineHeight);
    painter->save();
    painter->setPen(color);
    // Just the top left and the width of rect count: lines past its bottom are painted too.
    layout.draw(painter, rect.topLeft());
    painter->restore();
    return int(std::ceil(height));
}

QFont cardFont(const QFont& base, int pixelSize, int weight) {
    QFont font(base);
    font.setPixelSize(pixelSize);
    // A weight of 0 sets Normal even when the base font is bold.
    font.setWeight(weight > 0 ? QFont::Weight(weight) : QFont::Normal);
    return font;
}

}  // namespace card_list
