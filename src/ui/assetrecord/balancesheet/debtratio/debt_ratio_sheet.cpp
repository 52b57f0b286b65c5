/*
 * Explains the levels of the debt ratio in a scrolling sheet of coloured cards and draws the small
 * label that names one level. The levels, with their colours and texts, come from
 * DebtRatio::getLevels(). DebtRatioLabel works without a widget: a caller asks size() for the
 * room, then passes a rectangle to paint().
 */
#include "ui/assetrecord/balancesheet/debtratio/debt_ratio_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/base/navigation.h"
#include "ui/widget/card_bg_widget.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// One level's card: its colour as the ground, all corners of 12.
class DebtRatioLevelCard : public QWidget {
public:
    // Takes what it needs from the level while it is built: the colour into a member, the texts
    // into labels. The theme callback therefore captures the labels and not the level, which need
    // not live on.
    DebtRatioLevelCard(const DebtRatio& level, QWidget* parent) : QWidget(parent), _color(QColor::fromRgba(level.color)) {
        setObjectName(QStringLiteral("DebtRatioLevelCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(4);
        auto* head = new QHBoxLayout;
        auto* title = new QLabel(level.title, this);
        auto* range = new QLabel(level.label, this);
        range->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->addWidget(title, 1);
        head->addWidget(range);
        column->addLayout(head);
        auto* hint = new QLabel(level.hint, this);
        hint->setWordWrap(true);
        column->addWidget(hint);
        // The theme decides nothing but the size of the hint here; the ink stays the same in light
        // and dark themes because the card's ground does too.
        base::followTheme(this, [title, range, hint] {
            // Dark text reads on every level's colour.
            const QColor ink(0x21, 0x21, 0x21);
            base::styleLabel(title, 16, 700, ink);
            base::styleLabel(range, 16, 700, ink);
            base::styleLabel(hint, base::theme().bodySmall.size, 0, ink);
        });
    }

protected:
    // The corners outside the rounded shape stay unpainted, so what lies behind the card shows
    // there.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QColor _color;
};

}  // namespace

// Measures with the same bold font of 12 that paint() uses; the two must change together or the
// text may not fit. The extra 12 leaves 6 on each side of the centred title, so a title 40 wide
// gives a label of 52 by 20.
QSize DebtRatioLabel::size(const DebtRatio& level, const QFont& font) {
    return QSize(QFontMetrics(asset_record_ui::fontOf(font, 12, true)).horizontalAdvance(level.title) + 12, 20);
}

// Fills the rectangle it is given and does not work out a size. The painter's state is saved and
// restored, so the caller's pen, brush and font survive.
void DebtRatioLabel::paint(QPainter* painter, const QRect& rect, const DebtRatio& level, const QFont& font) {
    const QColor color = QColor::fromRgba(level.color);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(base::withOpacity(color, 0.15));
    painter->drawRoundedRect(QRectF(rect), 4, 4);
    painter->setFont(asset_record_ui::fontOf(font, 12, true));
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignCenter, level.title);
    painter->restore();
}

// The title is added outside the scroll area, so it stays in place while the cards scroll.
DebtRatioSheet::DebtRatioSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DebtRatioSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SheetTitleWidget(S::current().debt_ratio(), {}, this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it.
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* cards = new QVBoxLayout(body);
    cards->setContentsMargins(16, 12, 16, 24);
    cards->setSpacing(12);
    // Keeps the order of getLevels(). The stretch after the loop takes the spare height, so the
    // cards are not pulled apart in a tall sheet.
    for (const DebtRatio& level : DebtRatio::getLevels()) cards->addWidget(new DebtRatioLevelCard(level, body));
    cards->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

// Hides QWidget::show() by its name, which is why the class brings that one back with a using
// line. The new sheet is a child of the route and goes with it.
void DebtRatioSheet::show(QWidget* context) {
    openSheet(context, [](QWidget* route) -> QWidget* { return new DebtRatioSheet(route); });
}
