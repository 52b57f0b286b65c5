/*
 * Lets the user pick a source and a target book and starts the migration between them. The
 * presenter holds both choices and the busy state; the page copies them into its widgets through
 * refresh(), which has to run after each change. The start button leads through the presenter's
 * check and the confirmation code to the migration itself, and only a migrated result goes on to
 * the success dialog and closes the page. Callbacks and coroutines hold the page through a
 * QPointer, as it can be destroyed while they wait.
 */
#include "ui/book/migrate/migrate_book_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "book/book_list_presenter_impl.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/book/common/book_titled_frame.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "utils/platform_utils.h"

void MigrateBookPage::start(QWidget* context, const Book& book) { book_pages::openPage(context, new MigrateBookPage(book)); }

MigrateBookPage::MigrateBookPage(const Book& book, QWidget* parent) : QWidget(parent), _presenter(book) {
    setObjectName(QStringLiteral("MigrateBookPage"));
    const S& s = S::current();
    QPointer<MigrateBookPage> self(this);
    QVBoxLayout* rows = book_pages::buildTitledFrame(this, s.migrate_book_title(), 16);
    QWidget* body = rows->parentWidget();
    // A function instead of a colour, so that the theme is read at the time of the call and not
    // fixed when the page is built.
    const auto card = [] { return base::theme().cardColor; };
    OptionItemOptions sourceOptions;
    sourceOptions.onTap = [self] {
        if (self) self->_chooseBook(true);
    };
    sourceOptions.decoration = OptionDecoration{card, {8, 8, 0, 0}, true};
    _sourceRow = new OptionItem(s.source_book(), book_pages::valueWithArrow(_sourceValue), sourceOptions, body);
    _sourceRow->setObjectName(QStringLiteral("MigrateBookSourceRow"));
    rows->addWidget(_sourceRow);
    OptionItemOptions targetOptions;
    targetOptions.onTap = [self] {
        if (self) self->_chooseBook(false);
    };
    targetOptions.decoration = OptionDecoration{card, {0, 0, 8, 8}, false};
    _targetRow = new OptionItem(s.target_book(), book_pages::valueWithArrow(_targetValue), targetOptions, body);
    _targetRow->setObjectName(QStringLiteral("MigrateBookTargetRow"));
    rows->addWidget(_targetRow);
    rows->addSpacing(24);
    const QStringList alerts{s.migrate_book_alert_1(), s.migrate_book_alert_2(), s.migrate_book_alert_3(),
                             s.migrate_book_alert_4()};
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        // Spacing goes between the warnings only: four of them get three gaps of 8.
        if (i > 0) rows->addSpacing(8);
        rows->addWidget(book_pages::warningText(alerts[i], false, body));
    }
    rows->addSpacing(24);
    _start = book_pages::dangerButton(s.migrate_book_start(), [self] {
        if (self) self->_showConfirmDialog();
    }, body);
    _start->setObjectName(QStringLiteral("MigrateBookStart"));
    rows->addWidget(_start);
    rows->addStretch(1);
    // The tab order follows the visual order, source, target, start, and can be set only once all
    // three widgets exist.
    setTabOrder(_sourceRow, _targetRow);
    setTabOrder(_targetRow, _start);
    // Comes last because it dereferences both value labels and the start button.
    refresh();
}

void MigrateBookPage::refresh() {
    // A side without a choice shows an empty text.
    _sourceValue->setText(_presenter.source() ? _presenter.source()->shownName() : QString());
    _targetValue->setText(_presenter.target() ? _presenter.target()->shownName() : QString());
    _start->setLoading(_presenter.loading());
}

void MigrateBookPage::_chooseBook(bool source) {
    QPointer<MigrateBookPage> self(this);
    // The callback needs the route that show() returns only later, so both share this holder: it
    // is captured empty and filled by the assignment at the end.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    const std::optional<Book>& chosen = source ? _presenter.source() : _presenter.target();
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book();
    sheet.listType = book_list::kAll;
    sheet.singleChoice = true;
    // 0 stands for no book chosen yet on this side.
    sheet.selectedId = chosen ? chosen->bookId : 0;
    sheet.callback = [self, route, source](const Book& book) {
        // The sheet is closed first, even when the page is already gone; only the presenter's
        // update needs the page.
        if (*route) (*route)->close();
        if (!self) return;
        if (source) self->_presenter.chooseSource(book);
        else self->_presenter.chooseTarget(book);
        self->refresh();
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

void MigrateBookPage::_showConfirmDialog() {
    // Keeps a second tap from opening another confirmation while a migration is running.
    if (_presenter.loading()) return;
    switch (_presenter.check()) {
    case BookMigratePresenterImpl::Check::NoSource:
    // With either side missing, the method ends without opening a dialog.
    case BookMigratePresenterImpl::Check::NoTarget:
        return;
    case BookMigratePresenterImpl::Check::Unsynced:
        showUnsyncedBillsDialog();
        return;
    case BookMigratePresenterImpl::Check::Ready:
        break;
    }
    // Reached only for Ready. The code dialog answers later, so its callback checks that the page
    // still exists.
    QPointer<MigrateBookPage> self(this);
    showConfirmCodeDialog(this, [self] {
        if (self) self->_startMigrate();
    });
}

QCoro::Task<> MigrateBookPage::_startMigrate() {
    QPointer<MigrateBookPage> self(this);
    // A QCoro task starts running at the call and goes on until it first suspends. Keeping it in a
    // variable lets refresh() read the presenter's busy state before the wait begins; awaiting it
    // directly would leave the button unchanged until the end.
    QCoro::Task<BookMigratePresenterImpl::Result> migrating = _presenter.startMigrate();
    refresh();
    const BookMigratePresenterImpl::Result result = co_await std::move(migrating);
    // The page may have been destroyed during the wait, so no member is touched before this check.
    if (!self) co_return;
    refresh();
    // Any other result leaves the page open with its choices, and the refresh above has already
    // updated the button.
    if (result != BookMigratePresenterImpl::Result::Migrated) co_return;
    co_await showSuccessDialog();
    // Checked again, since the dialog was a second wait.
    if (self) book_pages::closePage(self);
}

QCoro::Task<> MigrateBookPage::showSuccessDialog() {
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().migrate_book_finished_and_start_sync();
    options.confirmText = S::current().common_confirm();
    // With no cancel button and no dismissal through the barrier, the user has to confirm before
    // the awaiting caller goes on to close the page.
    options.barrierDismissible = false;
    options.withCancel = false;
    co_await platform_utils::showDialogReact(std::move(options));
}
