/*
 * Lays out the header rows, the empty view and the logged-out panel of the home pages. The widgets
 * build their children once, in the constructor, and the texts taken there from S::current() stay
 * as they are for the life of the widget. Colours are set in callbacks given to base::followTheme
 * or read while painting. Two rows are filled from outside, the month header through setFilter and
 * the reimbursement row through setValues. Taps change nothing here: they end in navigation calls
 * that take the tapped widget as their starting point.
 */
#include "ui/home/mainbilllist/main_bill_list_rows.h"
#include "ui/bill/bill_page_links.h"

#include <QFrame>
#include <QPainter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/account/login_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/home/home_parts.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_label.h"
#include "utils/date_utils.h"

namespace {

void mainBillRowsCardStyle(QWidget* card, const QString& name) {
    card->setObjectName(name);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    card->setAttribute(Qt::WA_StyledBackground);
    base::followTheme(card, [card, name] {
        // The id selector keeps the background and the round corners off the labels inside the
        // card. QColor::name() gives #rrggbb, so an alpha value in cardColor is dropped.
        card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                                .arg(name, base::theme().cardColor.name()));
    });
}

QLabel* mainBillRowsArrow(QWidget* parent) {
    auto* arrow = new QLabel(parent);
    base::followTheme(arrow, [arrow] {
        // The colour is part of the pixmap, so a theme change needs a new picture and not just a
        // new style.
        arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 18, base::theme().hintColor));
    });
    return arrow;
}

}  // namespace

MainBillListTopHeaderMobile::MainBillListTopHeaderMobile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainBillListTopHeaderMobile"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The factory may return null; the layout then stays empty.
    if (QWidget* header = home_parts::makeMainHeader(this)) layout->addWidget(header);
}

// Passes on the filter last stored by setFilter, or a default DateFilter if none was set. Storing
// a filter repaints nothing; it only changes what the next tap opens.
void MainBillListTopHeaderMobile::tap() {
    app_pages::openBillStat(this, _filter);
}

// The base handler is not called, so the event stays accepted and the release of any button ends
// here instead of going on to the parent.
void MainBillListTopHeaderMobile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tap();
}

BaoXiaoEntryWidget::BaoXiaoEntryWidget(QWidget* parent) : QWidget(parent) {
    mainBillRowsCardStyle(this, QStringLiteral("BaoXiaoEntryWidget"));
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the row, which is what brings keys to keyPressEvent; a click does not take the
    // focus.
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    _title = new QLabel(this);
    _value = new QLabel(this);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_title);
    // The value gets all the spare width and is right-aligned, so it ends next to the arrow while
    // the title keeps its own width.
    row->addWidget(_value, 1);
    row->addWidget(mainBillRowsArrow(this));
    base::followTheme(this, [this] {
        base::styleLabel(_title, 14, 700, base::theme().textMain);
        base::styleLabel(_value, 13, 400, base::theme().textSubtitle);
    });
}

// Both labels are empty until the first call. The currency sign is read on each call, so a changed
// currency shows only after the next one.
void BaoXiaoEntryWidget::setValues(double total, double notYet, const DateFilter& filter) {
    const S& s = S::current();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    _title->setText(filter.isMonthFilter() ? s.baoxiao_title_month() : s.baoxiao_title_all());
    // With total 300 and notYet 120 the value shows the open amount 120, a space, then the total
    // 300, both with the currency sign. With notYet 0 or below, the first part is the done text
    // without an amount.
    const QString state = notYet > 0 ? s.baoxiao_not_short() + QLatin1Char(':') + date_utils::formatMoney(notYet, -1, sign)
                                     : s.baoxiao_has_done();
    _value->setText(state + QLatin1Char(' ') + s.total() + QLatin1Char(':') + date_utils::formatMoney(total, -1, sign));
}

QString BaoXiaoEntryWidget::titleText() const { return _title->text(); }
QString BaoXiaoEntryWidget::valueText() const { return _value->text(); }

void BaoXiaoEntryWidget::tap() { BillPageLinks::current().openBaoxiaoManage(this); }

void BaoXiaoEntryWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tap();
}

void BaoXiaoEntryWidget::keyPressEvent(QKeyEvent* event) {
    // Key_Enter is the keypad's key. Other keys go to the base class, which ignores them, so they
    // can still reach a parent that handles them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) tap();
    else QWidget::keyPressEvent(event);
}

MainBillListEmptyWidget::MainBillListEmptyWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainBillListEmptyWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 24);
    EmptyListHintWidget::Options options;
    options.showImage = true;
    options.imageAsset = QStringLiteral("assets/icons/ic_main_empty.svg");
    options.imageHeight = 200;
    options.title = S::current().main_bill_empty_title();
    options.hint = S::current().main_bill_empty_hint();
    layout->addWidget(new EmptyListHintWidget(options, this));
}

LoginTipsRow::LoginTipsRow(QWidget* parent) : QWidget(parent) {
    mainBillRowsCardStyle(this, QStringLiteral("LoginTipsRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    auto* text = new ZTWrapLabel(S::current().login_tip_without_login_hint(), this);
    row->addWidget(text, 1);
    row->addWidget(mainBillRowsArrow(this));
    base::followTheme(this, [text] { base::styleLabel(text, 12, 400, base::theme().textSubtitle); });
}

void LoginTipsRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) gotoPage(this, new LoginPage());
}

namespace {

// Our own line pictures of the four tips (the vector pictures under their
// asset names), in the theme's accent colour on a pale disc. The object name
// is the picture's asset name.
class LoginTipPicture final : public QWidget {
public:
    LoginTipPicture(const QString& asset, int size, QWidget* parent) : QWidget(parent) {
        // paintEvent loads the picture by this name, so giving the widget another object name
        // would change what it draws.
        setObjectName(asset);
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Read on each paint, so the widget needs no theme callback of its own, only a repaint.
        const QColor accent = base::theme().colorScheme.secondary;
        p.setPen(Qt::NoPen);
        p.setBrush(base::withOpacity(accent, 0.12));
        p.drawEllipse(rect());
        // The line picture fills the middle three quarters of the disc.
        const int side = width() * 3 / 4;
        // At size 32 the side is 24 and the corner (4, 4); at size 24 they are 18 and (3, 3).
        const QPoint corner((width() - side) / 2, (height() - side) / 2);
        p.drawPixmap(corner, base::assetPicture(objectName(), QSize(side, side), accent));
    }
};

}  // namespace

LoginTipsWidget::LoginTipsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoginTipsWidget"));
    const S& s = S::current();
    // Decided once, here: it adds the greeting and picks the picture size, and a later resize does
    // not change either.
    const bool small = Responsive::isSmallPhone(parent ? parent : this);
    // A readable card in the middle of wide windows: 24 above it, 12 at the
    // sides and below.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 24, 12, 12);
    outer->addStretch(1);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("LoginTipsCard"));
    card->setMaximumWidth(480);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The card outweighs the stretches 100 to 1 until it reaches its maximum width. In a panel
    // 1000 wide, 976 remain inside the margins: the card takes 480 and each side 248. AlignTop
    // keeps it at its own height in a tall window.
    outer->addWidget(card, 100, Qt::AlignTop);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // Stays null except on a small phone, so the theme callback below has to test it.
    QLabel* welcome = nullptr;
    if (small) {
        welcome = new ZTWrapLabel(s.common_welcome_for_small(), card);
        column->addWidget(welcome);
    }
    struct Tip {
        const char* picture;
        QString title;
        QString hint;
    };
    const Tip tips[] = {{"assets/icons/ic_tip_import.svg", s.login_tip_cloud(), s.login_tip_cloud_hint()},
                        {"assets/icons/ic_tip_cloud.svg", s.login_tip_offline(), s.login_tip_offline_hint()},
                        {"assets/icons/ic_tip_asset.svg", s.asset_title(), s.login_tip_asset_hint()},
                        {"assets/icons/ic_tip_statistics.svg", s.statistics_title(), s.login_tip_stat_hint()}};
    // Collected for the theme callback, which captures copies of both lists. They must be complete
    // before it is created; a label added later would not be styled.
    QList<QLabel*> titles;
    QList<QLabel*> hints;
    column->addSpacing(12);
    for (const Tip& tip : tips) {
        auto* row = new QWidget(card);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(12);
        line->addWidget(new LoginTipPicture(QString::fromLatin1(tip.picture), small ? 24 : 32, row), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(tip.title, row);
        auto* hint = new ZTWrapLabel(tip.hint, row);
        texts->addWidget(title);
        texts->addWidget(hint);
        line->addLayout(texts, 1);
        titles << title;
        hints << hint;
        column->addWidget(row);
    }
    column->addSpacing(12);
    auto* login = new QPushButton(s.login_tip_now(), card);
    login->setObjectName(QStringLiteral("LoginTipsLogin"));
    login->setCursor(Qt::PointingHandCursor);
    // The corner radius of 22 in the style sheet is half of this height, which makes the ends of
    // the button half circles; change the two together.
    login->setMinimumHeight(44);
    auto* tryIt = new QPushButton(s.login_tip_try(), card);
    tryIt->setObjectName(QStringLiteral("LoginTipsTry"));
    tryIt->setCursor(Qt::PointingHandCursor);
    tryIt->setMinimumHeight(44);
    auto* note = new ZTWrapLabel(s.login_tip_without_login_hint(), card);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(login);
    column->addSpacing(4);
    column->addWidget(tryIt);
    column->addSpacing(12);
    column->addWidget(note);
    // The panel does not remove itself after a login. On the PC home, the accountChange handler
    // rebuilds the page and puts the bills in its place.
    QObject::connect(login, &QPushButton::clicked, this,
                     [this] { gotoPage(this, new LoginPage()); });
    // Here too the page does the switching: once the home data holds a bill,
    // HomePageForPC::_buildBody replaces this panel with the bills under a LoginTipsRow.
    QObject::connect(tryIt, &QPushButton::clicked, this, [this] { app_pages::openSubmitBill(this); });
    base::followTheme(this, [card, welcome, titles, hints, note, login, tryIt] {
        const ThemeData& t = base::theme();
        // QLabel is itself a QFrame, so a selector without the object name would give each label
        // in the card this background and radius as well.
        card->setStyleSheet(QStringLiteral("QFrame#LoginTipsCard { background: %1; border-radius: 12px; }")
                                .arg(t.cardColor.name()));
        if (welcome) base::styleLabel(welcome, 20, 700, t.textMain);
        for (QLabel* l : titles) base::styleLabel(l, 15, 700, t.textMain);
        for (QLabel* l : hints) base::styleLabel(l, 13, 400, t.textSubtitle);
        base::styleLabel(note, 12, 400, t.hintColor);
        login->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px; "
                                            "font-weight: 600; font-size: 15px; }")
                                 .arg(t.colorScheme.secondary.name(), t.colorScheme.onSecondary.name()));
        // The single argument fills both places of %1, so the text and the border share one
        // colour.
        tryIt->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                            "border-radius: 22px; font-size: 15px; }")
                                 .arg(t.colorScheme.secondary.name()));
    });
}
