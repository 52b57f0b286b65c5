/*
 * Lets the user set a book and a first and last day, and clears the bills in that range once the
 * confirmation is given. The presenter holds the book, the dates and the loading state; the
 * pickers write to it, and refresh() then copies it all to the labels and the button. The start
 * button leads to _showConfirmDialog(), which leads to _startClear(). The page closes itself only
 * when the result is Cleared, and otherwise stays open with its choices.
 */
#include "ui/book/clear/clear_book_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "account/account_manager.h"
#include "book/book_list_presenter_impl.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/book/common/book_titled_frame.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "utils/date_utils.h"

void ClearBookPage::start(QWidget* context, const std::optional<Book>& book) {
    book_pages::openPage(context, new ClearBookPage(book));
}

ClearBookPage::ClearBookPage(const std::optional<Book>& book, QWidget* parent) : QWidget(parent), _presenter(book) {
    setObjectName(QStringLiteral("ClearBookPage"));
    const S& s = S::current();
    // The callbacks below can run after the page is gone, so each checks this guarded pointer
    // first.
    QPointer<ClearBookPage> self(this);
    QVBoxLayout* rows = book_pages::buildTitledFrame(this, s.book_clear_title());
    QWidget* body = rows->parentWidget();
    const auto card = [] { return base::theme().cardColor; };
    const bool loggedIn = AccountManager::instance().isLogin();
    // While logged out there is no book row and _bookValue stays null, which refresh() has to
    // allow for.
    if (loggedIn) {
        OptionItemOptions options;
        options.onTap = [self] {
            if (self) self->_chooseBook();
        };
        options.decoration = OptionDecoration{card, {8, 8, 0, 0}, true};
        // valueWithArrow() sets _bookValue through its reference parameter; the same goes for the
        // two date rows.
        _bookRow = new OptionItem(s.title_clear_book(), book_pages::valueWithArrow(_bookValue), options, body);
        _bookRow->setObjectName(QStringLiteral("ClearBookBookRow"));
        rows->addWidget(_bookRow);
    }
    OptionItemOptions startOptions;
    startOptions.onTap = [self] {
        if (self) self->_showDatePicker(true);
    };
    // The rows form one card, so the topmost rounds the upper corners: the book row when logged
    // in, else this one.
    startOptions.decoration = OptionDecoration{card, loggedIn ? CornerRadii{0, 0, 0, 0} : CornerRadii{8, 8, 0, 0}, true};
    _startRow = new OptionItem(s.title_clear_book_start(), book_pages::valueWithArrow(_startValue), startOptions, body);
    _startRow->setObjectName(QStringLiteral("ClearBookStartRow"));
    rows->addWidget(_startRow);
    OptionItemOptions endOptions;
    endOptions.onTap = [self] {
        if (self) self->_showDatePicker(false);
    };
    endOptions.decoration = OptionDecoration{card, {0, 0, 8, 8}, false};
    _endRow = new OptionItem(s.title_clear_book_end(), book_pages::valueWithArrow(_endValue), endOptions, body);
    _endRow->setObjectName(QStringLiteral("ClearBookEndRow"));
    rows->addWidget(_endRow);
    rows->addSpacing(12);
    QLabel* tips = book_pages::warningText(s.clear_book_tips(), false, body);
    tips->setObjectName(QStringLiteral("ClearBookTips"));
    rows->addWidget(tips);
    rows->addSpacing(12);
    _start = book_pages::dangerButton(s.start_clear_book(), [self] {
        if (self) self->_showConfirmDialog();
    }, body);
    _start->setObjectName(QStringLiteral("ClearBookStart"));
    rows->addWidget(_start);
    rows->addStretch(1);
    // Fills the labels made above, so it has to come after all the rows and the button exist.
    refresh();
}

// A date not chosen yet gives an empty text; 5 March 2024 gives "2024-03-05".
QString ClearBookPage::_buildDateText(const std::optional<QDate>& date) {
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Has to follow each change to the presenter, as the labels and the button don't watch it.
void ClearBookPage::refresh() {
    if (_bookValue) _bookValue->setText(_presenter.book() ? _presenter.book()->shownName() : QString());
    _startValue->setText(_buildDateText(_presenter.startDate()));
    _endValue->setText(_buildDateText(_presenter.endDate()));
    _start->setLoading(_presenter.loading());
}

void ClearBookPage::_chooseBook() {
    QPointer<ClearBookPage> self(this);
    // The callback is made before show() returns the route it must close, so both share this slot,
    // which is filled by the assignment at the end. The inner QPointer turns null if the route is
    // destroyed by other means.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book_to_clear();
    sheet.listType = book_list::kAll;
    sheet.singleChoice = true;
    sheet.selectedId = _presenter.book() ? _presenter.book()->bookId : 0;
    sheet.callback = [self, route](const Book& book) {
        // The sheet is closed before the page is checked, so it goes away even when the page no
        // longer exists.
        if (*route) (*route)->close();
        if (!self) return;
        self->_presenter.chooseBook(book);
        self->refresh();
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

void ClearBookPage::_showDatePicker(bool start) {
    QPointer<ClearBookPage> self(this);
    DatePickerOptions options;
    const std::optional<QDate>& current = start ? _presenter.startDate() : _presenter.endDate();
    // The picker works with a date and time, so the day is passed as its midnight and just the
    // date part of the answer is kept. With no day chosen, options.value is left as it is by
    // default.
    if (current) options.value = QDateTime(*current, QTime(0, 0));
    options.showQuickItems = true;
    DatePickerWidget::show(this, options, [self, start](const QDateTime& value) {
        if (!self) return;
        if (start) self->_presenter.chooseStart(value.date());
        else self->_presenter.chooseEnd(value.date());
        self->refresh();
    });
}

void ClearBookPage::_showConfirmDialog() {
    // A tap does nothing while a clearing runs or while the presenter can't start, so no code is
    // asked for in vain.
    if (_presenter.loading() || !_presenter.canStart()) return;
    QPointer<ClearBookPage> self(this);
    showConfirmCodeDialog(this, [self] {
        if (self) self->_startClear();
    });
}

QCoro::Task<> ClearBookPage::_startClear() {
    QPointer<ClearBookPage> self(this);
    // A QCoro task runs at once up to its first suspension, so a loading state set there is
    // already visible to the refresh() below. Awaiting the call directly would leave the button
    // unchanged until the end.
    QCoro::Task<BookClearPresenterImpl::Result> clearing = _presenter.startClear();
    refresh();
    const BookClearPresenterImpl::Result result = co_await std::move(clearing);
    // The user may have closed the page during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    refresh();
    if (result == BookClearPresenterImpl::Result::Cleared) book_pages::closePage(this);
}
