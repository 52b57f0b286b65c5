/*
 * Lets the user edit a bill's total together with a coupon or a handling fee, and returns the
 * amounts through a callback. The form object decides which fields exist, turns the starting
 * amounts into texts and checks the texts on confirming, while the dialog handles layout, focus
 * and keys. _fields lists the visible fields from top to bottom and drives the Enter key. The
 * callback runs only after an accepted confirm, once the dialog's route has been closed.
 */
#include "ui/cycle/repeattask/bill_money_input_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/option_item.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/zt_money_formatter.h"

namespace {

QFrame* billMoneyInputDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    base::followTheme(line, [line] {
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(base::theme().dividerColor.name()));
    });
    return line;
}

// The round question mark of the header.
class BillMoneyInputHelpIcon : public QLabel {
public:
    BillMoneyInputHelpIcon(std::function<void()> onTap, QWidget* parent) : QLabel(parent), _onTap(std::move(onTap)) {
        setText(QStringLiteral("?"));
        setAlignment(Qt::AlignCenter);
        // The radius of 11 in the style below is half of this fixed side of 22, which makes the
        // border a circle; change both together.
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        base::followTheme(this, [this] {
            const QColor hint = base::theme().hintColor;
            setStyleSheet(QStringLiteral("color: %1; border: 1.5px solid %1; border-radius: 11px; font-weight: 600;")
                              .arg(hint.name()));
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Counts as a tap only when the left button is released over the icon, so dragging off it
        // cancels.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

}  // namespace

// The returned pointer gives access to the open dialog, not to its answer; that comes through
// `callback`, and not at all if the user cancels.
BillMoneyInputDialog* BillMoneyInputDialog::show(QWidget* context, int type, const Pair<double, double>& amounts,
                                                 Callback callback) {
    auto* dialog = new BillMoneyInputDialog(type, amounts, std::move(callback));
    ZTDialogReact::Options options;
    options.content = dialog;
    showDialogRoute(context, new ZTDialogReact(options), true);
    return dialog;
}

// A negative second amount is a coupon the bill already has. It asks for the coupon field even
// when coupons are switched off, so that with (90, -10) the 10 can still be seen and edited.
BillMoneyInputDialog::BillMoneyInputDialog(int type, const Pair<double, double>& amounts, Callback callback,
                                           QWidget* parent)
    : QWidget(parent), _form(type, UserApiConfigs::isCouponOpen() || amounts.second < 0), _callback(std::move(callback)) {
    setObjectName(QStringLiteral("BillMoneyInputDialog"));
    const S& s = S::current();
    const BillMoneyInputForm::Texts texts = _form.startTexts(amounts);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(s.money_input_dialog_title(), this);
    base::followTheme(title, [title] { base::styleLabel(title, 17, 700, base::theme().textMain); });
    titles->addWidget(title);
    // The subtitle appears only when both fields are there, the same case in which one empties the
    // other further down.
    if (_form.showsCoupon() && _form.showsFee()) {
        auto* sub = new QLabel(s.money_input_dialog_sub_title(), this);
        sub->setWordWrap(true);
        base::followTheme(sub, [sub] { base::styleLabel(sub, base::theme().bodySmall); });
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    header->addWidget(new BillMoneyInputHelpIcon([this] { showTipsSheet(); }, this), 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addSpacing(12);
    layout->addWidget(billMoneyInputDivider(this));

    // The total is always built. _coupon and _fee stay null when the form leaves them out, so code
    // that uses them has to test first.
    _total = _field(s.total_amount(), texts.total);
    layout->addWidget(_total);
    if (_form.showsCoupon()) {
        layout->addWidget(billMoneyInputDivider(this));
        _coupon = _field(s.coupon(), texts.coupon);
        layout->addWidget(_coupon);
    }
    if (_form.showsFee()) {
        layout->addWidget(billMoneyInputDivider(this));
        _fee = _field(s.fee(), texts.fee);
        layout->addWidget(_fee);
    }
    layout->addWidget(billMoneyInputDivider(this));
    layout->addSpacing(24);

    // Enter moves on to the next field, and confirms on the last one.
    const QList<OptionEditItem*> fields = [&] {
        QList<OptionEditItem*> list{_total};
        if (_coupon) list << _coupon;
        if (_fee) list << _fee;
        return list;
    }();
    _fields = fields;
    // The filter sits on the inner line edits because they hold the focus and receive the key
    // presses, not the rows around them.
    for (OptionEditItem* field : fields) field->lineEdit()->installEventFilter(this);
    // A fee and a coupon exclude each other: a positive amount in one empties the other.
    if (_coupon && _fee) {
        // With 5 in the fee, typing 3 here empties the fee, while typing 0 leaves it alone because
        // only an amount above zero counts. The test for an empty field skips a setText that would
        // change nothing. Both handlers need both fields, hence the condition around them.
        connect(_coupon, &OptionEditItem::textChanged, this, [this](const QString& text) {
            if (BillMoneyInputForm::readAmount(text) > 0 && !_fee->text().isEmpty()) _fee->setText(QString());
        });
        connect(_fee, &OptionEditItem::textChanged, this, [this](const QString& text) {
            if (BillMoneyInputForm::readAmount(text) > 0 && !_coupon->text().isEmpty()) _coupon->setText(QString());
        });
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(ZTDialogReact::buildCancelButton(this), 1);
    const ThemeData& theme = base::theme();
    _confirmButton = ZTDialogReact::buildActionButton(s.common_confirm(),
                                                      base::withOpacity(theme.colorScheme.secondary, 0.2),
                                                      theme.colorScheme.secondary, [this] { _onConfirm(); }, this);
    buttons->addWidget(_confirmButton, 1);
    layout->addLayout(buttons);
    setMinimumWidth(280);  // fits the dialog frame of a narrow window
    // Puts the cursor in the total, so the user can type without clicking first.
    _total->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// With total, coupon and fee shown, Enter in the total (0) moves to 1, and in the fee (2) there is
// no field 3, so it confirms. Key_Return is the main key and Key_Enter the one on the keypad.
// Returning true consumes the press, so the line edit doesn't handle it as well; other keys go
// through unchanged.
bool BillMoneyInputDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (qsizetype i = 0; i < _fields.size(); ++i) {
                if (_fields.at(i)->lineEdit() != watched) continue;
                if (i + 1 < _fields.size()) _fields.at(i + 1)->lineEdit()->setFocus(Qt::TabFocusReason);
                else _onConfirm();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The starting text goes in through the options, before the constructor connects textChanged, so
// prefilled amounts don't set off the mutual clearing. The caller adds the row to the layout.
OptionEditItem* BillMoneyInputDialog::_field(const QString& title, const QString& text) {
    OptionEditItem::Options options;
    options.text = text;
    options.isMoney = true;
    options.maxLength = 12;
    options.hint = ZTMoneyFormatter::getEmptyMoneyHint();
    options.decoration = OptionDecoration{};
    auto* item = new OptionEditItem(title, options, this);
    return item;
}

// Can return null for a coupon or fee that isn't shown, so the caller tests the result. Without a
// default branch the compiler can warn when a new Field value is not handled.
OptionEditItem* BillMoneyInputDialog::_fieldOf(BillMoneyInputForm::Field field) const {
    switch (field) {
    case BillMoneyInputForm::Field::Coupon: return _coupon;
    case BillMoneyInputForm::Field::Fee: return _fee;
    case BillMoneyInputForm::Field::Total: break;
    }
    return _total;
}

void BillMoneyInputDialog::_onConfirm() {
    // A field that isn't shown goes to the form as an empty text, so the form gets three texts in
    // every case.
    BillMoneyInputForm::Texts texts{_total->text(), _coupon ? _coupon->text() : QString(),
                                    _fee ? _fee->text() : QString()};
    BillMoneyInputForm::Refusal refusal;
    // An empty result means the form refused the input; `refusal` then holds the message and the
    // field it concerns.
    const std::optional<Pair<double, double>> amounts = _form.confirm(texts, &refusal);
    if (!amounts) {
        functions::toast(refusal.message);
        // Only a refused coupon or fee pulls the focus over. When the total is at fault, the focus
        // stays where it was.
        if (OptionEditItem* field = _fieldOf(refusal.focus); field && refusal.focus != BillMoneyInputForm::Field::Total)
            field->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Closing the route can destroy this dialog along with _callback, so the callback is copied
    // first and `amounts` is a local. Nothing after the close may touch a member. Closing first
    // also means the receiver can open another page or dialog without this one on top.
    const Callback callback = _callback;
    OverlayRoute::closeRouteOf(this);
    if (callback) callback(*amounts);
}

void BillMoneyInputDialog::showTipsSheet() {
    const S& s = S::current();
    // A form with a fee field gets the transfer wording of the coupon tip, any other the spending
    // one. The fee tile is listed in both cases.
    const bool transfer = _form.showsFee();
    const QList<TileItem> tiles{
        TileItem{s.fee(), s.fee_for_transfer_hint() + QLatin1Char('\n') + s.fee_for_transfer_eg(),
                 ServerHostConfig::getResUrl(QStringLiteral("ic_fee.svg"))},
        TileItem{s.coupon(),
                 transfer ? s.coupon_hint_transfer() + QLatin1Char('\n') + s.coupon_eg_2()
                          : s.coupon_hint_spend() + QLatin1Char('\n') + s.coupon_eg_1(),
                 ServerHostConfig::getResUrl(QStringLiteral("ic_coupon.svg"))},
    };
    TipsListSheetOptions options;
    options.confirmText = s.common_i_see();
    options.onConfirm = [](QWidget* sheet) { OverlayRoute::closeRouteOf(sheet); };
    // The builder holds copies of `tiles` and `options`, so it doesn't depend on this function's
    // locals.
    openSheet(this, [tiles, options](QWidget* route) {
        return new TileTipsListSheet(S::current().common_tips(), tiles, options, route);
    });
}
