#include "ui/book/delete/delete_book_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

void DeleteBookPage::start(QWidget* context, const Book& book) { gotoPage(context, new DeleteBookPage(book)); }

DeleteBookPage::DeleteBookPage(const Book& book, QWidget* parent) : QWidget(parent), _presenter(book) {
    setObjectName(QStringLiteral("DeleteBookPage"));
    const S& s = S::current();
    QPointer<DeleteBookPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = s.title_book_delete();
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    auto* body = new QWidget(this);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(0);
    auto* name = new QLabel(book.shownName(), body);
    name->setObjectName(QStringLiteral("DeleteBookName"));
    name->setTextFormat(Qt::PlainText);
    OptionItemOptions row;
    row.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {8, 8, 8, 8}, false};
    rows->addWidget(new OptionItem(s.book_delete_name(), name, row, body));
    rows->addSpacing(12);
    auto* alert = new QLabel(s.book_delete_alert(), body);
    alert->setWordWrap(true);
    rows->addWidget(alert);
    rows->addSpacing(12);
    ProcessButtonOptions danger;
    danger.bgColor = base::theme().colorScheme.error;
    _delete = new ProcessButton(s.book_delete_confirm(), [self] {
        if (self) self->_showConfirmDialog();
    }, danger, body);
    _delete->setObjectName(QStringLiteral("DeleteBookConfirm"));
    rows->addWidget(_delete);
    rows->addStretch(1);
    column->addWidget(body, 1);
    base::followTheme(this, [alert] { base::styleLabel(alert, base::theme().bodySmall.size, 0, base::theme().hintColor); });
}

void DeleteBookPage::_showConfirmDialog() {
    if (_presenter.loading()) return;
    QPointer<DeleteBookPage> self(this);
    showConfirmCodeDialog(this, [self] {
        if (self) self->_startDelete();
    });
}

QCoro::Task<> DeleteBookPage::_startDelete() {
    QPointer<DeleteBookPage> self(this);
    QCoro::Task<BookDeletePresenterImpl::Result> deleting = _presenter.startDelete();
    _delete->setLoading(_presenter.loading());
    const BookDeletePresenterImpl::Result result = co_await std::move(deleting);
    if (!self) co_return;
    _delete->setLoading(_presenter.loading());
    if (result == BookDeletePresenterImpl::Result::Deleted && !OverlayRoute::closeRouteOf(this)) popRoute(this);
}

void DeleteBookPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
