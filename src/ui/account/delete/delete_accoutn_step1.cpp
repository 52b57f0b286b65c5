/*
 * Shows the risks of deleting an account and leads on to the page that carries it out. The
 * constructor stacks a heading, three pairs of title and hint, and a red button that calls next.
 * There the user's platform decides between the password page and the authorisation page, which
 * then replaces this one.
 */
#include "ui/account/delete/delete_accoutn_step1.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "account/delete_account_presenter_impl.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/account_page_kit.h"
#include "ui/account/delete/delete_account_by_auth.h"
#include "ui/account/delete/delete_account_by_pwd.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"

DeleteAccoutnStep1::DeleteAccoutnStep1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DeleteAccoutnStep1"));
    const S& s = S::current();
    account_page_kit::PageOptions options;
    options.title = s.cancel_account_risk();
    options.withDivider = true;
    options.padding = QMargins(20, 24, 20, 24);
    options.spacing = 16;
    QVBoxLayout* column = account_page_kit::buildPage(this, options);
    QWidget* content = column->parentWidget();
    auto* heading = new QLabel(s.cancel_account_risk_hint(), content);
    heading->setWordWrap(true);
    column->addWidget(heading);
    QList<QPair<QLabel*, QLabel*>> risks;
    const QList<QPair<QString, QString>> texts = {{s.cancel_account_risk_1_title(), s.cancel_account_risk_1_hint()},
                                                  {s.cancel_account_risk_3_title(), s.cancel_account_risk_3_hint()},
                                                  {s.cancel_account_risk_4_title(), s.cancel_account_risk_4_hint()}};
    // The 4 pixel spacing keeps a hint close to its title, while the column's own spacing of 16
    // separates the pairs.
    for (const auto& [title, hint] : texts) {
        auto* t = new QLabel(title, content);
        auto* h = new QLabel(hint, content);
        t->setWordWrap(true);
        h->setWordWrap(true);
        auto* block = new QVBoxLayout();
        block->setSpacing(4);
        block->addWidget(t);
        block->addWidget(h);
        column->addLayout(block);
        risks.append(qMakePair(t, h));
    }
    // The labels are captured by value, as pointers, because the callback outlives the constructor
    // and its local list. One callback restyles them all.
    base::followTheme(this, [heading, risks] {
        base::styleLabel(heading, base::theme().titleLarge.size, 700, base::theme().textMain);
        for (const auto& [t, h] : risks) {
            base::styleLabel(t, base::theme().bodyLarge.size, 700, base::theme().textMain);
            base::styleLabel(h, base::theme().bodyMedium.size, 0, base::theme().hintColor);
        }
    });
    column->addSpacing(16);
    QPointer<DeleteAccoutnStep1> self(this);
    ProcessButtonOptions red;
    red.bgColor = QColor(0xE5, 0x39, 0x35);
    red.textColor = Qt::white;
    _next = new ProcessButton(s.cancel_account_risk_next(), [self] {
        if (self) self->next();
    }, red, content);
    _next->setObjectName(QStringLiteral("DeleteStep1Next"));
    column->addWidget(_next);
    column->addStretch(1);
}

void DeleteAccoutnStep1::next() {
    const auto& user = accountManager().user();
    // Without a user there is no platform to choose by, so the notice stays open and nothing
    // happens.
    if (!user) return;
    QWidget* window = this->window();
    // The two branches make different pointer types, so one is cast to QWidget* to give the
    // conditional a common type.
    QWidget* page = DeleteAccountPresenterImpl::deletesByPassword(user->platform) ? static_cast<QWidget*>(new DeleteAccountByPwd())
                                                                                : new DeleteAccountByAuth();
    // The window was fetched beforehand because this page is not to be used once popped. Popping
    // first lets the new page take its place instead of lying on top of it.
    popRoute(this);
    gotoPage(window, page);
}
