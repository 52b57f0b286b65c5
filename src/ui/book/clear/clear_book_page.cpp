#include "ui/book/clear/clear_book_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

QWidget* clearBookTrailing(QLabel*& value) {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    value = new QLabel(box);
    value->setTextFormat(Qt::PlainText);
    row->addWidget(value);
    row->addWidget(base::buildArrowIndicator(std::nullopt, box));
    return box;
}

}  // namespace

void ClearBookPage::start(QWidget* context, const std::optional<Book>& book) { gotoPage(context, new ClearBookPage(book)); }

ClearBookPage::ClearBookPage(const std::optional<Book>& book, QWidget* parent) : QWidget(parent), _presenter(book) {
    setObjectName(QStringLiteral("ClearBookPage"));
    const S& s = S::current();
    QPointer<ClearBookPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = s.book_clear_title();
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* body = new QWidget(this);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(0);
    const auto card = [] { return base::theme().cardColor; };
    const bool loggedIn = AccountManager::instance().isLogin();
    if (loggedIn) {
        OptionItemOptions options;
        options.onTap = [self] {
            if (self) self->_chooseBook();
        };
        options.decoration = OptionDecoration{card, {8, 8, 0, 0}, true};
        _bookRow = new OptionItem(s.title_clear_book(), clearBookTrailing(_bookValue), options, body);
        _bookRow->setObjectName(QStringLiteral("ClearBookBookRow"));
        rows->addWidget(_bookRow);
    }
    OptionItemOptions startOptions;
    startOptions.onTap = [self] {
        if (self) self->_showDatePicker(true);
    };
    startOptions.decoration = OptionDecoration{card, loggedIn ? CornerRadii{0, 0, 0, 0} : CornerRadii{8, 8, 0, 0}, true};
    _startRow = new OptionItem(s.title_clear_book_start(), clearBookTrailing(_startValue), startOptions, body);
    _startRow->setObjectName(QStringLiteral("ClearBookStartRow"));
    rows->addWidget(_startRow);
    OptionItemOptions endOptions;
    endOptions.onTap = [self] {
        if (self) self->_showDatePicker(false);
    };
    endOptions.decoration = OptionDecoration{card, {0, 0, 8, 8}, false};
    _endRow = new OptionItem(s.title_clear_book_end(), clearBookTrailing(_endValue), endOptions, body);
    _endRow->setObjectName(QStringLiteral("ClearBookEndRow"));
    rows->addWidget(_endRow);
    rows->addSpacing(12);
    auto* tips = new QLabel(s.clear_book_tips(), body);
    tips->setObjectName(QStringLiteral("ClearBookTips"));
    tips->setWordWrap(true);
    rows->addWidget(tips);
    rows->addSpacing(12);
    ProcessButtonOptions danger;
    danger.bgColor = base::theme().colorScheme.error;
    _start = new ProcessButton(s.start_clear_book(), [self] {
        if (self) self->_showConfirmDialog();
    }, danger, body);
    _start->setObjectName(QStringLiteral("ClearBookStart"));
    rows->addWidget(_start);
    rows->addStretch(1);
    column->addWidget(body, 1);
    base::followTheme(this, [this, tips] {
        const ThemeData& theme = base::theme();
        base::styleLabel(tips, theme.bodySmall.size, 0, theme.textCaption);
        refresh();
    });
    refresh();
}

QString ClearBookPage::_buildDateText(const std::optional<QDate>& date) {
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void ClearBookPage::refresh() {
    const ThemeData& theme = base::theme();
    if (_bookValue) {
        _bookValue->setText(_presenter.book() ? _presenter.book()->shownName() : QString());
        base::styleLabel(_bookValue, 14, 0, theme.colorScheme.secondary);
    }
    _startValue->setText(_buildDateText(_presenter.startDate()));
    _endValue->setText(_buildDateText(_presenter.endDate()));
    for (QLabel* label : {_startValue, _endValue}) base::styleLabel(label, 14, 0, theme.colorScheme.secondary);
    _start->setLoading(_presenter.loading());
}

void ClearBookPage::_chooseBook() {
    QPointer<ClearBookPage> self(this);
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book_to_clear();
    sheet.listType = book_list::kAll;
    sheet.singleChoice = true;
    sheet.selectedId = _presenter.book() ? _presenter.book()->bookId : 0;
    sheet.callback = [self, route](const Book& book) {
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
    if (_presenter.loading() || !_presenter.canStart()) return;
    QPointer<ClearBookPage> self(this);
    showConfirmCodeDialog(this, [self] {
        if (self) self->_startClear();
    });
}

QCoro::Task<> ClearBookPage::_startClear() {
    QPointer<ClearBookPage> self(this);
    QCoro::Task<BookClearPresenterImpl::Result> clearing = _presenter.startClear();
    refresh();
    const BookClearPresenterImpl::Result result = co_await std::move(clearing);
    if (!self) co_return;
    refresh();
    if (result == BookClearPresenterImpl::Result::Cleared && !OverlayRoute::closeRouteOf(this)) popRoute(this);
}

void ClearBookPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
