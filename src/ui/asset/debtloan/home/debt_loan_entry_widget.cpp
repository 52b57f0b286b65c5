/*
 * Shows the total debt and the total loan as two tappable halves that look like one card. Both
 * halves come from the same builder, which hands each amount label back through a pointer so that
 * setStat() can fill it later. A tap leads to open(), which checks the login and then pushes the
 * list page for that kind. The widget itself paints only the one-pixel column the layout leaves
 * between the halves.
 */
#include "ui/asset/debtloan/home/debt_loan_entry_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "account/account_manager.h"
#include "asset/asset_stat.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/debtloan/home/debt_loan_home_page.h"
#include "ui/base/navigation.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// The round icon of a half: the picture in the body colour on a faint disc.
class DebtLoanEntryIcon : public QWidget {
public:
    DebtLoanEntryIcon(QString icon, QWidget* parent) : QWidget(parent), _icon(std::move(icon)) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeData& theme = base::theme();
        painter.setPen(Qt::NoPen);
        painter.setBrush(base::withOpacity(theme.hintColor, 0.10));
        painter.drawEllipse(rect());
        // The picture of 16 is centred in the 28 disc: (28 - 16) / 2 = 6.
        painter.drawPixmap(6, 6, base::assetPicture(_icon, QSize(16, 16), base::withOpacity(theme.textMain, 0.8)));
    }

private:
    QString _icon;
};

}  // namespace

DebtLoanEntryWidget::DebtLoanEntryWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DebtLoanEntry"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const S& s = S::current();
    _debtHalf = _buildDebtLoanHeadItem(QStringLiteral("assets/icons/ic_asset_debt.svg"), s.title_total_debt(), &_debtValue, true);
    _loanHalf = _buildDebtLoanHeadItem(QStringLiteral("assets/icons/ic_asset_loan.svg"), s.title_total_loan(), &_loanValue, false);
    row->addWidget(_debtHalf, 1);
    // Keeps free the column that paintEvent() fills; without it the divider would be hidden behind
    // a half.
    row->addSpacing(1);
    row->addWidget(_loanHalf, 1);
    // The login is looked at here and again in setStat(), so a login or logout in between shows
    // with the next figures.
    setVisible(AccountManager::instance().isLogin());
    base::followTheme(this, [this] { update(); });
}

QWidget* DebtLoanEntryWidget::_buildIcon(const QString& icon) { return new DebtLoanEntryIcon(icon, this); }

ZTTapSurface* DebtLoanEntryWidget::_buildDebtLoanHeadItem(const QString& icon, const QString& title, QLabel** value, bool isDebt) {
    auto* half = new ZTTapSurface(this);
    half->setObjectName(isDebt ? QStringLiteral("DebtEntry") : QStringLiteral("LoanEntry"));
    half->setAccessibleName(title);
    half->setBackground([] { return base::theme().cardColor; });
    const double r = 12;
    // The radii complement each other: where one half has 12 the other has 0, so the sides that
    // meet stay square.
    half->setCorners(isDebt ? CornerRadii{r, 0, r, 0} : CornerRadii{0, r, 0, r});
    QPointer<DebtLoanEntryWidget> self(this);
    half->setOnTap([self, isDebt] {
        if (self) self->open(isDebt ? 51 : 52);
    });
    auto* line = new QHBoxLayout(half);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(10);
    line->addWidget(_buildIcon(icon), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, half);
    *value = new QLabel(half);
    (*value)->setObjectName(isDebt ? QStringLiteral("DebtEntryValue") : QStringLiteral("LoanEntryValue"));
    texts->addWidget(titleLabel);
    texts->addWidget(*value);
    line->addLayout(texts, 1);
    // `value` points at a member of the card, so the label itself is copied out for the theme
    // callback to hold.
    QLabel* amount = *value;
    base::followTheme(half, [titleLabel, amount] {
        const ThemeData& theme = base::theme();
        base::styleLabel(titleLabel, theme.bodySmall.size, 0, theme.textCaption);
        base::styleLabel(amount, theme.bodyLarge.size, 600, theme.textMain);
    });
    return half;
}

// The sign is dropped, since the title already tells the direction: -1200 and 1200 read the same.
void DebtLoanEntryWidget::setStat(const AssetStat& stat) {
    setVisible(AccountManager::instance().isLogin());
    _debtValue->setText(date_utils::formatMoney(std::abs(stat.debtLeft)));
    _loanValue->setText(date_utils::formatMoney(std::abs(stat.loanLeft)));
}

void DebtLoanEntryWidget::open(int stype) {
    if (!AccountManager::instance().checkLogin()) return;
    // The second argument is the status: 0 here, while the page's own button for finished entries
    // passes 1.
    gotoPage(this, new DebtLoanHomePage(stype, 0));
}

void DebtLoanEntryWidget::paintEvent(QPaintEvent*) {
    // The thin line between the halves.
    QPainter painter(this);
    // QRect::right() is the last column inside the rectangle, so one more is the gap: a half 180
    // wide at 0 ends at 179 and the line is at 180.
    const int x = _debtHalf->geometry().right() + 1;
    painter.fillRect(QRect(x, (height() - 24) / 2, 1, 24), base::theme().dividerColor);
    // The rest of the column takes the card colour, or the page would show through above and below
    // the line. At height 64 the pieces are 0 to 20, the divider 20 to 44, and 44 to 64. The last
    // height is a subtraction, so an odd total leaves no uncovered pixel.
    painter.fillRect(QRect(x, 0, 1, (height() - 24) / 2), base::theme().cardColor);
    painter.fillRect(QRect(x, (height() + 24) / 2, 1, height() - (height() + 24) / 2), base::theme().cardColor);
}
