/*
 * Shows a card about debts or loans without a finish date and hides it again once the tip is
 * acknowledged. The page sets the flag, and AssetTrendTips decides from it whether there is a tip;
 * _refresh() turns that answer into visibility. A click, a key and the close button all lead to
 * the same sheet, and confirming there runs _acknowledge().
 */
#include "ui/assetrecord/assettrend/asset_trend_tips_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "asset/records/asset_trend_tips.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_widget_support.h"

// Ends with _refresh(), so the card's visibility is settled from the initial false flag before the
// page reports a real one.
AssetTrendTipsWidget::AssetTrendTipsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetTrendTipsWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const S& s = S::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(10);
    auto* mark = new QLabel(this);
    mark->setPixmap(asset_record_ui::picture(QStringLiteral("app/ic_alert_round.svg"), QSize(24, 24)));
    mark->setFixedSize(24, 24);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(s.asset_record_tips_debtloan_no_finish_date(), this);
    title->setWordWrap(true);
    auto* hint = new QLabel(s.asset_record_tips_debtloan_no_finish_date_hint(), this);
    hint->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("AssetTrendTipsClose"));
    _close->setAutoRaise(true);
    _close->setToolTip(s.common_close());
    _close->setAccessibleName(s.common_close());
    QPointer<AssetTrendTipsWidget> self(this);
    // The close button does not dismiss the card by itself. It opens the sheet, and the card goes
    // after the confirmation.
    connect(_close, &QToolButton::clicked, this, [self] {
        if (self) self->_openTips();
    });
    row->addWidget(_close, 0, Qt::AlignTop);
    // Label styles and the close picture are made from theme colours, so they are set anew when
    // the theme changes.
    base::followTheme(this, [this, title, hint] {
        const ThemeData& t = base::theme();
        base::styleLabel(title, t.bodyMedium.size, 700, t.textMain);
        base::styleLabel(hint, t.bodySmall.size, 0, t.textCaption);
        _close->setIcon(QIcon(base::glyphPicture(base::Glyph::Close, 16, t.hintColor)));
        update();
    });
    _refresh();
}

void AssetTrendTipsWidget::setDebtLoanWithoutFinishDate(bool flag) {
    _flag = flag;
    _refresh();
}

// Asks AssetTrendTips each time instead of keeping the answer, so an acknowledgement counts from
// the next call on.
bool AssetTrendTipsWidget::hasTip() const { return AssetTrendTips::tipKind(_flag).has_value(); }

// Needs a parent to be set when there is a tip: Qt shows a parentless widget as a window of its
// own.
void AssetTrendTipsWidget::_refresh() { setVisible(hasTip()); }

// Lines and options are captured by value, as the builder and the confirm callback can run after
// this method has returned.
void AssetTrendTipsWidget::_openTips() {
    const S& s = S::current();
    QPointer<AssetTrendTipsWidget> self(this);
    TipsListSheetOptions options;
    options.confirmText = s.common_i_see();
    // Closes the sheet first, then acknowledges if the card still exists; the sheet may outlive
    // it.
    options.onConfirm = [self](QWidget* sheet) {
        OverlayRoute::closeRouteOf(sheet);
        if (self) self->_acknowledge();
    };
    const QList<std::variant<QString, QWidget*>> lines{s.asset_record_tips_debtloan_no_finish_date_tips1(),
                                                       s.asset_record_tips_debtloan_no_finish_date_tips2()};
    openSheet(this, [lines, options](QWidget* route) -> QWidget* {
        return new IndexTipsListSheet(S::current().common_tips(), lines, options, route);
    });
}

// The acknowledgement must be recorded before _refresh(), which reads it through hasTip().
void AssetTrendTipsWidget::_acknowledge() {
    AssetTrendTips::acknowledge();
    _refresh();
}

// Draws the card and, with keyboard focus, a ring on its edge. The pen reaches 0.6 to each side of
// its line, so the inset of 0.5 keeps nearly all of it inside the widget.
void AssetTrendTipsWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    asset_record_ui::paintCard(&painter, QRectF(rect()), 12, 12);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(base::theme().colorScheme.secondary, 1.2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
}

// Acts on release, and just inside the card, so a press can be called off by dragging out before
// letting go.
void AssetTrendTipsWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _openTips();
}

// Return, keypad Enter and Space act like a click. Other keys go on to QWidget, so that they can
// still reach the parent.
void AssetTrendTipsWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        _openTips();
        return;
    }
    QWidget::keyPressEvent(event);
}
