/*
 * Builds the phone budget card once and refills its labels and bar for each set handed to
 * buildContent(), without making new widgets. The figures are computed there from the set, the
 * current book's config and the present time. A theme change restyles the labels and the icon,
 * while a language change computes the figures again. Hiding the module goes through budget_helper
 * and the shared enable provider, not through this widget's own visibility.
 */
#include "ui/budget/budget_manage_page.h"
#include "ui/home/budget/budget_entry_for_mobile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "bean/book.h"
#include "book/book_manager.h"
#include "home/budget_helper.h"
#include "home/home_budget_data_provider.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/home/budget/budget_progress_bar.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

BudgetEntryForMobile::BudgetEntryForMobile(QWidget* parent) : BaseHomeBudgetEntryState(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _card = new ZTTapSurface(this);
    _card->setObjectName(QStringLiteral("budgetEntryCard"));
    _card->setBackground([] { return base::theme().cardColor; });
    _card->setCorners(base::buildOptionBg(8));
    _card->setOnTap([this] { _openBudgetPage(); });
    outer->addWidget(_card);

    auto* column = new QVBoxLayout(_card);
    // The right margin is only 8, which lets the more button sit closer to the edge. The bar and
    // text rows add 8 of their own, so they end 8 + 8 = 16 from the edge, the same as on the left.
    column->setContentsMargins(16, 10, 8, 12);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(4);
    _title = new QLabel(_card);
    titleRow->addWidget(_title, 1);
    _more = new QToolButton(_card);
    _more->setObjectName(QStringLiteral("budgetMoreButton"));
    _more->setAutoRaise(true);
    _more->setIconSize(QSize(20, 20));
    _more->setCursor(Qt::PointingHandCursor);
    connect(_more, &QToolButton::clicked, this, [this] { showMoreSheet(); });
    titleRow->addWidget(_more);
    column->addLayout(titleRow);
    _bar = new BudgetProgressBar(_card);
    auto* barRow = new QHBoxLayout();
    barRow->setContentsMargins(0, 0, 8, 0);
    barRow->addWidget(_bar);
    column->addLayout(barRow);
    auto* texts = new QHBoxLayout();
    texts->setContentsMargins(0, 0, 8, 0);
    _left = new QLabel(_card);
    _left->setWordWrap(true);
    _right = new QLabel(_card);
    _right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    texts->addWidget(_left, 1);
    texts->addWidget(_right);
    column->addLayout(texts);
    // A blank but not empty name stops Qt from falling back to the label's text for screen
    // readers. buildContent() puts one combined text on the card instead.
    for (QLabel* label : {_title, _left, _right}) label->setAccessibleName(QStringLiteral(" "));
    base::followTheme(this, [this] { _applyTheme(); });
    base::followLanguage(this, [this] {
        _more->setToolTip(S::current().budget_hide_title());
        // The texts come out of the figures as finished strings, so they have to be computed again
        // for the new language. While no set is shown there is nothing to refill.
        if (shownSet()) buildContent(*shownSet());
    });
}

void BudgetEntryForMobile::_applyTheme() {
    const ThemeData& t = base::theme();
    base::styleLabel(_title, 15, 600, t.textMain);
    base::styleLabel(_left, 12, 0, t.textSubtitle);
    base::styleLabel(_right, 12, 0, t.textSubtitle);
    _more->setIcon(QIcon(base::glyphPicture(base::Glyph::More, 20, t.textSubtitle)));
}

void BudgetEntryForMobile::buildContent(const BudgetSetV2& set) {
    const std::optional<Book>& book = BookManager::instance().currentBook();
    // Null when there is no current book or it has no config. The pointer leads into the manager's
    // current book, so it is used within this call only and not stored.
    const BookConfig* config = book && book->config ? &*book->config : nullptr;
    _figures = mobileBudgetFigures(set, config, zelto::clock::nowSeconds());
    _title->setText(_figures.title);
    _left->setText(_figures.leftText);
    _right->setText(_figures.rightText);
    _bar->setValue(_figures.bar);
    _card->setAccessibleName(_figures.accessibleLabel);
    setVisible(true);
}

void BudgetEntryForMobile::_openBudgetPage() {
    const BudgetSetV2* set = shownSet();
    if (!set) return;
    BudgetManagePage::open(this, set->filter);
}

// The helper is called before the provider is set, because the entries reload when the provider
// changes and the switch should be off by then. Being static, it can run from the sheet without a
// pointer to the card.
void BudgetEntryForMobile::hideModule() {
    budget_helper::switchBudgetEntry(false);
    homeBudgetEnableProvider().set(false);
}

void BudgetEntryForMobile::showMoreSheet() {
    openSheet(this, [](QWidget* context) -> QWidget* {
        auto* sheet = new QWidget(context);
        sheet->setObjectName(QStringLiteral("budgetMoreSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        auto* hide = new QPushButton(S::current().budget_hide_title(), sheet);
        hide->setObjectName(QStringLiteral("budgetHideAction"));
        auto* cancel = new QPushButton(S::current().common_cancel(), sheet);
        cancel->setObjectName(QStringLiteral("budgetHideCancel"));
        const ThemeData& t = base::theme();
        const QString look = QStringLiteral(
            "QPushButton { background: transparent; border: none; border-radius: 8px; color: %1; font-size: 15px;"
            " font-weight: %2; padding: 0 24px; } QPushButton:hover, QPushButton:focus { background: %3; }");
        // HexArgb keeps the 8 percent opacity in the string; name() without it would drop the
        // alpha and give a solid colour.
        const QString shade = base::withOpacity(t.textMain, 0.08).name(QColor::HexArgb);
        hide->setStyleSheet(look.arg(t.colorScheme.error.name(), QStringLiteral("600"), shade));
        cancel->setStyleSheet(look.arg(t.textSubtitle.name(), QStringLiteral("400"), shade));
        for (QPushButton* b : {hide, cancel}) {
            b->setMinimumSize(260, 44);
            b->setCursor(Qt::PointingHandCursor);
            column->addWidget(b);
        }
        auto* line = new QFrame(sheet);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(t.dividerColor.name(QColor::HexArgb)));
        // The loop above has already added both buttons, so index 1 puts the line between hide at
        // 0 and cancel.
        column->insertWidget(1, line);
        QObject::connect(hide, &QPushButton::clicked, sheet, [sheet] {
            // The sheet closes first and is not touched afterwards; hideModule() needs neither it
            // nor the card.
            popRoute(sheet);
            hideModule();
        });
        QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { popRoute(sheet); });
        return sheet;
    });
}
