/*
 * Shows the name of one book with a warning and deletes the book after the confirmation dialog.
 * The button leads to _showConfirmDialog() and from there to _startDelete(), which runs the
 * presenter's deletion and shows its loading state on the button. The page closes only when the
 * result is Deleted.
 */
#include "ui/book/delete/delete_book_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/common/book_titled_frame.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"

void DeleteBookPage::start(QWidget* context, const Book& book) { book_pages::openPage(context, new DeleteBookPage(book)); }

DeleteBookPage::DeleteBookPage(const Book& book, QWidget* parent) : QWidget(parent), _presenter(book) {
    setObjectName(QStringLiteral("DeleteBookPage"));
    const S& s = S::current();
    QPointer<DeleteBookPage> self(this);
    QVBoxLayout* rows = book_pages::buildTitledFrame(this, s.title_book_delete());
    QWidget* body = rows->parentWidget();
    auto* name = new QLabel(book.shownName(), body);
    name->setObjectName(QStringLiteral("DeleteBookName"));
    name->setTextFormat(Qt::PlainText);
    OptionItemOptions row;
    // The row has no tap handler: the book is fixed when the page is made.
    row.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {8, 8, 8, 8}, false};
    rows->addWidget(new OptionItem(s.book_delete_name(), name, row, body));
    rows->addSpacing(12);
    rows->addWidget(book_pages::warningText(s.book_delete_alert(), true, body));
    rows->addSpacing(12);
    _delete = book_pages::dangerButton(s.book_delete_confirm(), [self] {
        if (self) self->_showConfirmDialog();
    }, body);
    _delete->setObjectName(QStringLiteral("DeleteBookConfirm"));
    rows->addWidget(_delete);
    rows->addStretch(1);
}

void DeleteBookPage::_showConfirmDialog() {
    // A second tap during a running deletion must not ask for the confirmation again.
    if (_presenter.loading()) return;
    QPointer<DeleteBookPage> self(this);
    showConfirmCodeDialog(this, [self] {
        if (self) self->_startDelete();
    });
}

QCoro::Task<> DeleteBookPage::_startDelete() {
    QPointer<DeleteBookPage> self(this);
    // Started first and awaited later: the task runs at once up to its first suspension, so the
    // loading state it sets by then can be shown on the button during the wait.
    QCoro::Task<BookDeletePresenterImpl::Result> deleting = _presenter.startDelete();
    _delete->setLoading(_presenter.loading());
    const BookDeletePresenterImpl::Result result = co_await std::move(deleting);
    // The page may have been closed during the wait, and _delete with it.
    if (!self) co_return;
    _delete->setLoading(_presenter.loading());
    if (result == BookDeletePresenterImpl::Result::Deleted) book_pages::closePage(this);
}
