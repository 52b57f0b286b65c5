/*
 * Shows the card that bestCard() picks and its current days on a single line. reload() is the one
 * place that fills it: it stores the loaded list, hides the widget when there is nothing to show,
 * and otherwise writes the labels. The constructor runs it once the labels exist, and the
 * gracePeriodRefresh event runs it again. A mouse release inside the widget, Return, Enter or
 * Space leads to open().
 */
#include "ui/asset/credit/graceperiod/credit_grace_period_entry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "asset/grace_period_presenter_impl.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/credit/graceperiod/grace_period_list_page.h"
#include "ui/widget/zt_widget_support.h"

CreditGracePeriodEntry::CreditGracePeriodEntry(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CreditGracePeriodEntry"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    // The left margin of 54 keeps the labels clear of the icon, which is no child widget:
    // paintEvent() draws it from x 16 to 40.
    row->setContentsMargins(16 + 28 + 10, 8, 16, 8);
    row->setSpacing(8);
    _title = new QLabel(S::current().grace_period_today(), this);
    _name = new QLabel(this);
    _name->setTextFormat(Qt::PlainText);
    _name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With an ignored width a long name cannot widen the row; it is cut off instead, which is why
    // reload() also puts it in the tooltip.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _days = new QLabel(this);
    row->addWidget(_title);
    row->addWidget(_name, 1);
    row->addWidget(_days);
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_title, theme.bodyMedium.size, 0, theme.textMain);
        base::styleLabel(_name, theme.bodyMedium.size, 0, theme.textSubtitle);
        base::styleLabel(_days, theme.bodyMedium.size, 600, theme.colorScheme.secondary);
        update();
    });
    initState();
    reload();
}

CreditGracePeriodEntry::~CreditGracePeriodEntry() { dispose(); }

std::optional<BaseState::EventMap> CreditGracePeriodEntry::initEventBus() {
    // The handler holds a guarded pointer, so an event that arrives after the widget is gone does
    // nothing.
    QPointer<CreditGracePeriodEntry> self(this);
    return EventMap{{EventNames::gracePeriodRefresh, handler([self](const QVariant&) {
                         if (self) self->reload();
                     })}};
}

void CreditGracePeriodEntry::reload() {
    _list = GracePeriodPresenterImpl::load();
    // A missing list and an empty one both hide the line.
    const bool shown = _list && !_list->isEmpty();
    setVisible(shown);
    if (!shown) return;
    const GracePeriod* best = GracePeriodPresenterImpl::bestCard(*_list);
    _name->setText(best ? best->asset.name : QString());
    _name->setToolTip(_name->text());
    _days->setText(best ? QString::number(best->current) + S::current().common_money_space() + S::current().register_day_suffix()
                        : QStringLiteral("--"));
}

QString CreditGracePeriodEntry::nameText() const { return _name->text(); }
QString CreditGracePeriodEntry::daysText() const { return _days->text(); }

void CreditGracePeriodEntry::open() { GracePeriodListPage::show(this); }

void CreditGracePeriodEntry::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the widget cancels the tap.
    if (rect().contains(event->position().toPoint())) open();
}

void CreditGracePeriodEntry::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CreditGracePeriodEntry::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    if (hasFocus()) painter.fillRect(rect(), base::withOpacity(theme.colorScheme.secondary, 0.08));
    // The icon is centred by height: a 40 pixel line puts it at y 8.
    painter.drawPixmap(16, (height() - 24) / 2, base::assetPicture(QStringLiteral("assets/icons/credit_grace_period.svg"), QSize(24, 24)));
}
