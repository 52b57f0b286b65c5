/*
 * Shows the transfer form, made of two asset cards, a swap button and a repayment switch, and the
 * fee line that slides in and out. The page keeps its state in the presenter: taps call the
 * presenter, and refresh() copies the presenter's values back into the widgets. The fee line is
 * separate from the page and takes its texts from the bill entry state. Its slide object turns
 * show() and hide() into a progress from 0 to 1, and _place() turns that progress into the
 * position of the texts.
 */
#include "ui/bill/subpage/transfer_page.h"

#include <QHBoxLayout>
#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "bean/bill.h"
#include "billentry/submit_bill_presenter_impl.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

constexpr int kTransferCardHeight = 56;
constexpr int kTransferCardRadius = 32;
constexpr int kTransferIconSide = 24;
constexpr int kTransferSwitchIcon = 20;
constexpr int kTransferSwitchReach = 12;
constexpr int kFeeSlideMs = 300;

// A rounded card with a thin border in the divider colour.
void transferPaintCard(QPainter& p, const QRectF& rect) {
    const ThemeData& theme = base::theme();
    QPainterPath path;
    // The radius stops at half the height: a 56 high card gets 28 and has round ends, while a row
    // grown to 80 gets the full 32.
    const double radius = std::min<double>(kTransferCardRadius, rect.height() / 2);
    // The half pixel inset centres the one pixel pen on a pixel row, so the border is sharp and
    // stays inside the widget.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, theme.cardColor);
    p.setPen(QPen(theme.dividerColor, 1));
    p.drawPath(path);
}

// The row of the repayment choice; a tap anywhere flips it.
class TransferHuanKuanRow : public QWidget {
public:
    TransferHuanKuanRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }
    // The wrapped hint asks for the height its width needs.
    void setWrappedLabel(QLabel* label) { _wrapped = label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        transferPaintCard(p, rect());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the row before the release does nothing, which lets the user
        // back out of a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!_wrapped) return;
        // The height is fed back as a minimum because the hint wraps to more lines as the row
        // narrows. Setting it only when it differs keeps the resize from asking for a new layout
        // each time, and the check above zero skips the -1 Qt gives when height does not depend on
        // width.
        const int needed = _wrapped->heightForWidth(_wrapped->width());
        if (needed > 0 && needed != _wrapped->minimumHeight()) _wrapped->setMinimumHeight(needed);
    }

private:
    std::function<void()> _onTap;
    QLabel* _wrapped = nullptr;
};

}  // namespace

// --- asset card ---------------------------------------------------------------

TransferAssetCard::TransferAssetCard(bool outSide, QWidget* parent) : QAbstractButton(parent), _outSide(outSide) {
    setObjectName(outSide ? QStringLiteral("transferOut") : QStringLiteral("transferIn"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card, but a click does not move the focus, so typing after a click still
    // goes to the widget that had it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the card its tooltip and accessible name before the first asset arrives.
    setAsset(std::nullopt);
    base::followTheme(this, [this] { update(); });
}

// Rebuilds the tooltip and the accessible name along with the asset, since both are stored texts.
// The painted name and amount need no such step, as paintEvent() asks for them afresh.
void TransferAssetCard::setAsset(const std::optional<Asset>& asset) {
    _asset = asset;
    const S& s = S::current();
    setToolTip(TransferPresenterImpl::chooseTitle(_outSide));
    setAccessibleName((_outSide ? s.from_asset() : s.target_asset()) + QLatin1Char(' ') + nameText() + QLatin1Char(' ') +
                      moneyText());
    update();
}

QString TransferAssetCard::nameText() const {
    if (_asset) return _asset->name;
    const S& s = S::current();
    return _outSide ? s.from_asset() : s.target_asset();
}

// An empty card shows a zero amount, and the currency sign is then asked for with a null asset.
QString TransferAssetCard::moneyText() const {
    const double money = _asset ? _asset->getMoneyWithInstalment() : 0;
    return date_utils::formatMoney(money, -1, CurrencyHelper::getAssetSign(_asset ? &*_asset : nullptr));
}

QSize TransferAssetCard::sizeHint() const { return {320, kTransferCardHeight}; }

// Lays the card out from both ends: the icon is fixed on the left, the amount takes the width it
// needs on the right, and the name is cut to what remains.
void TransferAssetCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const QRectF card = QRectF(rect());
    transferPaintCard(p, card);
    if (hasFocus()) {
        QPainterPath path;
        // The ring is inset by one pixel and its radius shrinks by the same amount, 27 on a 56
        // high card, so it runs parallel to the border.
        path.addRoundedRect(card.adjusted(1, 1, -1, -1), card.height() / 2 - 1, card.height() / 2 - 1);
        p.setPen(QPen(theme.colorScheme.secondary, 1.5));
        p.drawPath(path);
    }
    const int left = 20;
    const QRectF icon(left, (height() - kTransferIconSide) / 2.0, kTransferIconSide, kTransferIconSide);
    if (_asset) {
        // The asset's mark: its first letter on the accent colour.
        p.setPen(Qt::NoPen);
        p.setBrush(base::withOpacity(theme.colorScheme.secondary, 0.85));
        p.drawEllipse(icon);
        QFont mark = font();
        mark.setPixelSize(12);
        mark.setWeight(QFont::Bold);
        p.setFont(mark);
        p.setPen(theme.colorScheme.onSecondary);
        p.drawText(icon, Qt::AlignCenter, _asset->name.left(1).toUpper());
    } else {
        p.setPen(QPen(base::withOpacity(theme.hintColor, 0.2), 1));
        p.setBrush(base::withOpacity(theme.hintColor, 0.1));
        p.drawEllipse(icon.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QFont money = font();
    money.setPixelSize(16);
    money.setWeight(QFont::Bold);
    const QString moneyShown = moneyText();
    const int moneyWidth = QFontMetrics(money).horizontalAdvance(moneyShown);
    const int right = width() - 24;
    QFont name = font();
    name.setPixelSize(15);
    p.setFont(name);
    p.setPen(_asset ? theme.textMain : theme.hintColor);
    const int nameLeft = int(icon.right()) + 12;
    // On a 320 wide card with an 80 wide amount, the right edge is 296 and the name starts at 56,
    // leaving 296 - 80 - 12 - 56 = 148 pixels. The clamp keeps the width from going negative when
    // a long amount uses up the room.
    const QRect nameRect(nameLeft, 0, std::max(0, right - moneyWidth - 12 - nameLeft), height());
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(nameText(), Qt::ElideRight, nameRect.width()));
    p.setFont(money);
    p.setPen(_asset ? theme.textMain : theme.hintColor);
    p.drawText(QRect(right - moneyWidth, 0, moneyWidth, height()), Qt::AlignVCenter | Qt::AlignRight, moneyShown);
}

// --- page ---------------------------------------------------------------------

TransferPage::TransferPage(SubmitBillPresenterImpl& form, TransferPresenterImpl::Inputs inputs, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TransferPage"));
    // The presenter comes first because refresh() at the end of this constructor reads from it. It
    // receives the page before the cards exist, so its own constructor must not call refresh().
    _presenter = std::make_unique<TransferPresenterImpl>(this, form, std::move(inputs));
    const S& s = S::current();
    // A short window scrolls the column instead of squeezing it.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("transferScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder grows to fill the viewport, which gives the stretches around the column space to
    // share out.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    scroll->setWidget(holder);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 4, 24, 0);
    outer->setSpacing(0);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(560);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Centred, at most 560 wide.
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The large stretch gives the column nearly all the width until it reaches its maximum; the
    // sides share the rest. With 1000 pixels inside the margins the column is 560 and each side
    // 220; with 400 the column gets about 392.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(centre);
    // Twice the stretch of the top, so the form sits above the middle: 90 spare pixels split into
    // 30 above and 60 below.
    outer->addStretch(2);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    column->setMinimumWidth(240);

    // The callbacks test this pointer before use. The ones handed to the row, the switch and the
    // asset sheet are plain functions that Qt does not disconnect when the page is destroyed.
    QPointer<TransferPage> self = this;
    _out = new TransferAssetCard(true, column);
    connect(_out, &QAbstractButton::clicked, this, [self] { if (self) self->_chooseAsset(true); });
    layout->addWidget(_out);

    auto* swap = new QToolButton(column);
    swap->setObjectName(QStringLiteral("transferSwitch"));
    swap->setAutoRaise(true);
    swap->setCursor(Qt::PointingHandCursor);
    // The button is 20 + 2 * 12 = 44 pixels square, so the tap area reaches well past the icon.
    swap->setFixedSize(kTransferSwitchIcon + 2 * kTransferSwitchReach, kTransferSwitchIcon + 2 * kTransferSwitchReach);
    swap->setIconSize(QSize(kTransferSwitchIcon, kTransferSwitchIcon));
    swap->setToolTip(s.tranfser());
    swap->setAccessibleName(s.tranfser());
    swap->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
    // The picture is made in the theme's text colour, so a new theme needs a new icon and not just
    // a repaint.
    base::followTheme(swap, [swap] {
        swap->setIcon(base::assetPicture(QStringLiteral("assets/icons/ic_switch_account.png"),
                                         QSize(kTransferSwitchIcon, kTransferSwitchIcon), base::theme().textMain));
    });
    connect(swap, &QToolButton::clicked, this, [self] { if (self) self->_presenter->_switchAsset(); });
    _switch = swap;
    layout->addWidget(swap, 0, Qt::AlignHCenter);

    _in = new TransferAssetCard(false, column);
    connect(_in, &QAbstractButton::clicked, this, [self] { if (self) self->_chooseAsset(false); });
    layout->addWidget(_in);

    auto* huanKuanRow = new TransferHuanKuanRow([self] { if (self) self->_presenter->_toggleIsHuanKuan(); }, column);
    _huanKuanRow = huanKuanRow;
    _huanKuanRow->setObjectName(QStringLiteral("huanKuanRow"));
    auto* row = new QHBoxLayout(_huanKuanRow);
    row->setContentsMargins(24, 10, 20, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(s.transfer_mark_as_huankuan(), _huanKuanRow);
    auto* hint = new QLabel(s.transfer_mark_as_huankuan_hint(), _huanKuanRow);
    hint->setWordWrap(true);
    huanKuanRow->setWrappedLabel(hint);
    texts->addWidget(title);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    // The switch and the row around it call the same toggle. The new value the switch passes is
    // ignored, because the presenter holds the state and refresh() sets the switch from it.
    _huanKuanSwitch = new ZTSwitchWidget(false, [self](bool) { if (self) self->_presenter->_toggleIsHuanKuan(); }, _huanKuanRow);
    _huanKuanSwitch->setAccessibleName(s.transfer_mark_as_huankuan());
    row->addWidget(_huanKuanSwitch, 0, Qt::AlignVCenter);
    base::followTheme(_huanKuanRow, [title, hint] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, 15, 500, theme.textMain);
        base::styleLabel(hint, 12, 0, theme.hintColor);
    });
    // This gap is a layout item of its own and stays in place while the row is hidden, so the
    // row's own height is all that changes when it appears.
    layout->addSpacing(32);
    layout->addWidget(_huanKuanRow);
    _huanKuanRow->setMinimumHeight(56);
    _huanKuanRow->hide();

    refresh();
    // The starting assets load after the first frame.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_presenter->start();
    });
}

TransferPage::~TransferPage() = default;

void TransferPage::_chooseAsset(bool outSide) {
    QPointer<TransferPage> self = this;
    // The choice arrives later through the callback. An empty optional is passed on just like an
    // asset, so _onSetAsset() has to accept both.
    app_pages::openChooseAssetSheet(this, TransferPresenterImpl::chooseTitle(outSide), true,
                                    [self, outSide](const std::optional<Asset>& asset) {
                                        if (!self) return;
                                        self->_presenter->_onSetAsset(outSide, asset);
                                    });
}

// Copies the whole presenter state instead of single changes, so it can be called after any change
// and as often as needed. The switch is set even while its row is hidden, and so is already right
// when the row appears.
void TransferPage::refresh() {
    _out->setAsset(_presenter->outAsset());
    _in->setAsset(_presenter->inAsset());
    _huanKuanRow->setVisible(_presenter->isTargetCredit());
    _huanKuanSwitch->setValue(_presenter->isHuanKuan());
}

void TransferPage::showHuanKuanTips() {
    const S& s = S::current();
    platform_utils::DialogReactOptions options;
    options.title = s.common_tips();
    options.message = s.transfer_huankuan_tips();
    options.confirmText = s.common_i_see();
    options.withCancel = false;
    // The dialog has one button and only informs, so its result is dropped on purpose.
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void TransferPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), base::theme().cardColor);
}

// --- fee and coupon line ------------------------------------------------------

SubmitTransFeeLayoutState::SubmitTransFeeLayoutState(QWidget* line) : QObject(line), _line(line) {
    _animation = new QVariantAnimation(this);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _progress = value.toDouble();
        // The slide knows its line only as a QWidget; the cast finds the layout that can move the
        // texts.
        if (auto* layout = qobject_cast<SubmitTransFeeLayout*>(_line)) layout->_place();
    });
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        // The end of a slide in either direction comes here, and the line may disappear only after
        // sliding out. For this reason show() and hide() set _forward before they call _slideTo().
        if (!_forward) _line->hide();
    });
}

void SubmitTransFeeLayoutState::_slideTo(double end) {
    _animation->stop();
    // From wherever the line is now, in the share of the time left.
    const int duration = int(std::abs(end - _progress) * kFeeSlideMs);
    // With no distance left, as when show() is called on a line already in place, the end state is
    // applied directly, including the hiding that the finished handler does otherwise.
    if (duration <= 0) {
        _progress = end;
        if (auto* layout = qobject_cast<SubmitTransFeeLayout*>(_line)) layout->_place();
        if (!_forward) _line->hide();
        return;
    }
    _animation->setDuration(duration);
    _animation->setStartValue(_progress);
    _animation->setEndValue(end);
    _animation->start();
}

void SubmitTransFeeLayoutState::show() {
    _forward = true;
    // The line has to be visible before it moves, and it is raised so that sibling widgets do not
    // cover it.
    _line->show();
    _line->raise();
    _slideTo(1.0);
}

void SubmitTransFeeLayoutState::hide() {
    // A line that is already hidden stays untouched. A second call during the slide out passes
    // this check and carries on from the current position.
    if (!_forward && !_line->isVisible()) return;
    _forward = false;
    _slideTo(0.0);
}

SubmitTransFeeLayout::SubmitTransFeeLayout(const BillEntryState& state, QWidget* parent)
    : QWidget(parent), _entry(state) {
    setObjectName(QStringLiteral("transFeeLayout"));
    _slide = new SubmitTransFeeLayoutState(this);
    // The texts sit in a child widget so that they can move while the line keeps its place; Qt
    // clips the child to the line, which hides the part that has slid out.
    _content = new QWidget(this);
    auto* row = new QHBoxLayout(_content);
    row->setContentsMargins(16, 4, 16, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    _label = new QLabel(_content);
    _hint = new QLabel(_content);
    _hint->setObjectName(QStringLiteral("transFeeHint"));
    _hint->setAccessibleName(QString());
    _hint->setAccessibleDescription(QString());
    texts->addWidget(_label);
    texts->addWidget(_hint);
    row->addLayout(texts, 1);
    _value = new QLabel(_content);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_value);
    hide();
    base::followTheme(this, [this] { refresh(); });
}

void SubmitTransFeeLayout::refresh() {
    const std::optional<SubmitTransFeeLine> line = SubmitTransFeeLine::of(_entry);
    if (!line) return;  // the slide hides it; the last texts stay while it goes
    const ThemeData& theme = base::theme();
    _label->setText(line->label);
    _hint->setText(line->hint);
    _value->setText(line->value);
    base::styleLabel(_label, 15, 700, theme.textMain);
    base::styleLabel(_hint, 12, 0, theme.hintColor);
    // A fee is shown in the colour of spending, the other kind of line in the colour of income.
    const QColor colour = base::getBillColor(line->isFee ? Bill::kTypeSpend : Bill::kTypeIncome, theme.isDark, theme.textMain);
    base::styleLabel(_value, 24, 700, colour);
}

void SubmitTransFeeLayout::_place() {
    // Starts two line-heights below its place.
    const int offset = int((1.0 - _slide->progress()) * 2 * height());
    _content->setGeometry(0, offset, width(), height());
}

void SubmitTransFeeLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the content widget, so a new size has to be passed on by hand, at the
    // current slide progress.
    _place();
}

void SubmitTransFeeLayout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole line and not just the area of the texts, so what lies beneath stays covered
    // while they slide.
    p.fillRect(rect(), base::theme().cardColor);
}
