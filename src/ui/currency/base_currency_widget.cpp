/*
 * Shows the current base currency and leads the user through changing it. The displayed code comes
 * from baseCurrencyProvider(), whose listener calls refreshCode(), so the change itself never
 * writes the label directly. Clicks and keys on the row reach the widget through its event filter
 * and run _chooseBase(), _switchBase() and _doChangeBaseCurrency() in turn, each step started by
 * the callback of the sheet or dialog before it. Those callbacks hold a QPointer, because this
 * widget may be gone by the time the user answers.
 */
#include "ui/currency/base_currency_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "currency/base_currency_notifier.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

// The row's card: the card colour with rounded top corners, lit while
// hovered, outlined while focused.
class BaseCurrencyRowCard : public QWidget {
public:
    explicit BaseCurrencyRowCard(QWidget* parent) : QWidget(parent) {
        // WA_Hover makes Qt repaint the card when the pointer enters or leaves; paintEvent()
        // relies on that, as it only reads underMouse() while painting.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = base::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset turns a card of 300 by 60 into a path from 0.5 to 299.5 across and
        // 0.5 to 59.5 down. Fill, hover tint and focus outline share this path, so their corners
        // match.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, theme.cardColor);
        if (underMouse()) painter.fillPath(path, base::withOpacity(theme.textMain, 0.04));
        if (hasFocus()) {
            painter.setPen(QPen(theme.colorScheme.secondary, 1.5));
            painter.drawPath(path);
        }
    }
};

}  // namespace

BaseCurrencyWidget::BaseCurrencyWidget(bool inManagePage, QWidget* parent) : QWidget(parent), _inManagePage(inManagePage) {
    setObjectName(QStringLiteral("BaseCurrencyWidget"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _row = new BaseCurrencyRowCard(this);
    _row->setObjectName(QStringLiteral("baseCurrencyRow"));
    _row->setAccessibleName(s.currency_base());
    _row->installEventFilter(this);
    auto* line = new QHBoxLayout(_row);
    line->setContentsMargins(16, 12, 12, 12);
    line->setSpacing(12);
    // Stays null on the management page; the theme callback below tests it before setting the
    // picture.
    QLabel* icon = nullptr;
    if (!_inManagePage) {
        icon = new QLabel(_row);
        icon->setFixedSize(24, 24);
        line->addWidget(icon);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(s.currency_base(), _row);
    auto* hint = new QLabel(s.currency_base_hint(), _row);
    hint->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(hint);
    line->addLayout(texts, 1);
    _code = new QLabel(_row);
    _code->setObjectName(QStringLiteral("baseCurrencyCode"));
    line->addWidget(_code);
    auto* arrow = new QLabel(_row);
    arrow->setFixedSize(16, 16);
    line->addWidget(arrow);
    column->addWidget(_row);
    _guide = new QLabel(s.currency_base_guide(), this);
    _guide->setObjectName(QStringLiteral("baseCurrencyGuide"));
    _guide->setCursor(Qt::PointingHandCursor);
    _guide->setContentsMargins(4, 0, 4, 0);
    _guide->installEventFilter(this);
    column->addWidget(_guide);
    // The callback captures the local labels by value because they have no member fields. They are
    // children of this widget, the same object the callback is registered for.
    base::followTheme(this, [this, title, hint, icon, arrow] {
        const ThemeData& t = base::theme();
        base::styleLabel(title, t.bodyLarge.size, _inManagePage ? 700 : 400, t.textMain);
        base::styleLabel(hint, t.bodySmall.size, 0, t.textSubtitle);
        base::styleLabel(_code, t.bodyLarge.size, 700, t.colorScheme.secondary);
        base::styleLabel(_guide, t.bodySmall.size, 0, t.colorScheme.secondary);
        arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 16, t.textSubtitle));
        if (icon) icon->setPixmap(base::assetPicture(QStringLiteral("assets/settings/setting_currency_base.svg"), QSize(24, 24), t.textMain));
        _row->update();
    });
    // The listener captures a bare this, so the destructor has to remove it by the id kept here.
    // It reports later changes; the call after it fills in the code for the first time.
    _listener = baseCurrencyProvider().addListener([this] { refreshCode(); });
    refreshCode();
}

BaseCurrencyWidget::~BaseCurrencyWidget() { baseCurrencyProvider().removeListener(_listener); }

void BaseCurrencyWidget::refreshCode() { _code->setText(baseCurrencyProvider().value()); }

// Returning true ends the handling of an event here; whatever is not matched goes on to QWidget. A
// left press that is dragged off the row and released there picks nothing, since the release
// position must lie inside the row: with a width of 300, x = 299 counts and x = 300 does not.
bool BaseCurrencyWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _row) {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            _row->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            _chooseBase();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                _chooseBase();
                return true;
            }
        }
    }
    if (watched == _guide && event->type() == QEvent::MouseButtonRelease) {
        _showBaseCurrencyTips();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BaseCurrencyWidget::_chooseBase() {
    QPointer<BaseCurrencyWidget> self(this);
    ChooseCurrencyListSheet::show(this, S::current().currency_base_choose(), [self](const Currency& currency) {
        if (self) self->_switchBase(currency.symbol);
    });
}

// Picking the code already in use ends here, without a confirmation or a request. For another code
// the change waits for the confirm callback, which keeps its own copy of the code because the
// reference passed in need not last that long.
void BaseCurrencyWidget::_switchBase(const QString& code) {
    if (code == baseCurrencyProvider().value()) return;
    const S& s = S::current();
    QPointer<BaseCurrencyWidget> self(this);
    platform_utils::DialogReactOptions options;
    options.title = s.common_tips();
    options.message = s.currency_base_change_tips();
    options.confirmText = s.currency_base_change_confirm();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmCallback = [self, code] {
        if (self) self->_doChangeBaseCurrency(code);
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void BaseCurrencyWidget::_doChangeBaseCurrency(const QString& code) {
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {}, true);
    // The lambda captures nothing on purpose: route and code are parameters, which are copied into
    // the coroutine frame. Captures would live in the temporary lambda, which is destroyed at the
    // end of this statement while the coroutine may still be waiting. Dropping the returned task
    // does not cancel the work.
    static_cast<void>([](QPointer<OverlayRoute> route, QString next) -> QCoro::Task<> {
        co_await CurrencyManagePresenterImpl::changeBaseCurrency(next);
        // The loading route may have been closed or deleted during the wait, so it is closed only
        // if it is still there and open.
        if (route && !route->isClosed()) route->close();
    }(loading, code));
}

void BaseCurrencyWidget::_showBaseCurrencyTips() {
    // The texts are read when the sheet is built, so each opening uses the language current at
    // that moment.
    openSheet(this, [](QWidget*) {
        const S& s = S::current();
        TipsListSheetOptions options;
        options.confirmText = s.common_i_see();
        options.onConfirm = [](QWidget* sheet) { OverlayRoute::closeRouteOf(sheet); };
        return new IndexTipsListSheet(s.currency_base(),
                                      {s.currency_base_guide_message1(), s.currency_base_guide_message2(),
                                       s.currency_base_guide_message3()},
                                      options);
    });
}
