/*
 * Draws a titled card of tips that stays dismissed once closed. The constructor reads the stored
 * flag and builds the whole card even when it will be hidden; the close button's callback leads to
 * close(), which hides the card and stores false. Only the inner card is hidden, so the outer
 * widget and its layout margins remain.
 */
#include "ui/widget/zt_page_guide_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/kv/kv.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The card's close button: a close icon of 16 in the hint colour on a
// circle of the canvas colour.
class GuideCloseButton : public QWidget {
public:
    GuideCloseButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("GuideCloseButton"));
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        // Tab can bring the focus here for the keys below, while a click does not take it.
        setFocusPolicy(Qt::TabFocus);
        base::followLanguage(this, [this] {
            setToolTip(S::current().common_close());
            setAccessibleName(S::current().common_close());
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(base::theme().canvasColor);
        p.drawEllipse(QRectF(rect()));
        // The offset of 4 centres the icon: (24 - 16) / 2.
        p.drawPixmap(4, 4, base::glyphPicture(base::Glyph::Close, 16, base::theme().hintColor));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must land inside the button, so dragging off it before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) _onTap();
        else QWidget::keyPressEvent(event);
    }

private:
    // Called without a check, so it must hold a function.
    std::function<void()> _onTap;
};

class GuideCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& theme = base::theme();
        p.setPen(QPen(theme.dividerColor, 1));
        p.setBrush(theme.cardColor);
        // The half-pixel inset keeps the 1 wide border inside the widget; on the bare edge its
        // outer half would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

GuideItemDotWidget::GuideItemDotWidget(const QString& text, bool withDot, QWidget* parent)
    : QWidget(parent), _withDot(withDot) {
    setObjectName(QStringLiteral("GuideItemDotWidget"));
    auto* row = new QHBoxLayout(this);
    // The left margin of 8 holds the dot of 4 and a gap of 4.
    row->setContentsMargins(withDot ? 8 : 0, 0, 0, 0);
    _text = new QLabel(text, this);
    // Plain text shows any markup in a tip as typed instead of interpreting it.
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    row->addWidget(_text, 1, Qt::AlignTop);
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_text, theme.bodyLarge.size - 1, 0, theme.bodyLarge.color);
    });
}

void GuideItemDotWidget::paintEvent(QPaintEvent*) {
    if (!_withDot) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(base::theme().bodyLarge.color);
    // Centred on the first line of the text.
    const double line = _text->fontMetrics().height();
    // A radius of 2 on a square of 4 makes a circle. With a line height of 20 the dot starts (20 -
    // 4) / 2 = 8 below the label's top.
    p.drawRoundedRect(QRectF(0, _text->y() + (line - 4) / 2.0, 4, 4), 2, 2);
}

// The flag is read just once, here, and a key with no stored value counts as shown. Closing one
// card does not hide another that already exists with the same key.
ZTPageGuideWidget::ZTPageGuideWidget(const QString& title, const QString& preferenceKey, const QStringList& tips,
                                     QMargins margin, QWidget* parent)
    : QWidget(parent), _key(preferenceKey), _shown(KV::getUserBool(preferenceKey, true)) {
    setObjectName(QStringLiteral("ZTPageGuideWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin);
    _card = new GuideCard(this);
    outer->addWidget(_card);
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* head = new QHBoxLayout();
    auto* titleLabel = new QLabel(title, _card);
    titleLabel->setTextFormat(Qt::PlainText);
    head->addWidget(titleLabel, 1);
    _close = new GuideCloseButton([this] { close(); }, _card);
    head->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(head);
    // Dots appear from two tips on; a single tip has neither dot nor indent.
    for (const QString& tip : tips) column->addWidget(new GuideItemDotWidget(tip, tips.size() >= 2, _card));
    base::followTheme(this, [titleLabel] { base::styleLabel(titleLabel, base::theme().bodyMedium.size, 700, base::theme().textMain); });
    // An explicit hide on the child survives a later show of the parent, so a dismissed card does
    // not come back with the page.
    _card->setVisible(_shown);
}

// This hides QWidget::close(), which is not virtual: a call through a QWidget pointer would close
// the widget and store nothing.
void ZTPageGuideWidget::close() {
    _shown = false;
    _card->hide();
    KV::saveUserBool(_key, false);
}
