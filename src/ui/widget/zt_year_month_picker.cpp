/*
 * Lets the user pick a month, a year or all time, optionally with a row that changes the book's
 * range. The mode, taken from the filter at first and from the row afterwards, decides which
 * content _buildContent() puts into the column. A pick in that content updates the current filter
 * and goes through _callback(), which reports it and then stores a changed range.
 * _onRangeChanged() itself only switches mode, resets the filter and rebuilds; reporting and
 * saving wait for the content's callback.
 */
#include "ui/widget/zt_year_month_picker.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "bean/book.h"
#include "book/book_manager.h"
#include "core/network/api/book_api.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "ui/widget/month_picker_range_layout.h"
#include "ui/widget/zt_month_picker.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_year_picker.h"
#include "utils/clock.h"
#include "utils/crash/catcher.h"

namespace {

// The conversion yields local time, so the year turns at local midnight.
int yearMonthPickerThisYear() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date().year(); }

// Sends the book's new range; the reply is not waited for by anyone.
QCoro::Task<> yearMonthPickerSendRange(QString userId, qint64 bookId, nlohmann::ordered_json config) {
    // The parameters are taken by value and the API object is a local, so all of them live in the
    // coroutine's frame and stay valid while the request is suspended, after the caller has
    // returned.
    BookAPI api;
    co_await api.saveConfig(userId, bookId, config);
}

}  // namespace

ZTYearMonthPicker::ZTYearMonthPicker(bool showRangeConfig, const DateFilter& dateFilter,
                                     std::function<void(const DateFilter&)> callback, int minYear, int maxYear,
                                     QWidget* parent)
    : QWidget(parent), _callbackFn(std::move(callback)), _minYear(minYear), _maxYear(maxYear), _curDateFilter(dateFilter) {
    setObjectName(QStringLiteral("ZTYearMonthPicker"));
    _mode = dateFilter.isYearFilter() ? Mode::year : dateFilter.isAll() ? Mode::all : Mode::month;
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 8, 0, 8);
    _column->setSpacing(8);
    if (showRangeConfig) {
        _rangeLayout = new MonthPickerRangeLayout([this](const BookConfig& config) { _onRangeChanged(config); }, this);
        _column->addWidget(_rangeLayout);
        // The row names the mode of the period on view: a year or all time
        // opened under a book whose stored range says months (a book whose
        // range could not be kept, such as the local book of a user without
        // an account) does not read "Monthly".
        const std::optional<BookConfig>& stored = _rangeLayout->config();
        // A missing config or a config without a range both read as an empty string, which differs
        // from "all", so an all-time filter corrects the row in those cases too.
        const QString range = stored && stored->range ? *stored->range : QString();
        if (_mode == Mode::all && range != QLatin1String("all"))
            _rangeLayout->showConfig(BookConfig(QStringLiteral("all")));
        else if (_mode == Mode::year && MonthPickerRangeLayout::isMonth(stored))
            _rangeLayout->showConfig(BookConfig(QStringLiteral("y")));
    }
    _buildContent();
}

// Replaces the content with the one for the current mode, built from _curDateFilter; both must be
// set before the call.
void ZTYearMonthPicker::_buildContent() {
    if (_content) {
        // deleteLater() destroys the old content only when control is back in the event loop, so
        // it is taken out of the column first and does not share it with its successor until then.
        _column->removeWidget(_content);
        _content->deleteLater();
    }
    // These point at or into the content being discarded. After the switch only the pointer that
    // belongs to the current mode is set again.
    _monthPicker = nullptr;
    _yearPicker = nullptr;
    _allButton = nullptr;
    switch (_mode) {
    case Mode::month:
        _monthPicker = new ZTMonthPicker(_minYear, _maxYear, int(_curDateFilter.year), int(_curDateFilter.month),
                                         [this](const DateFilter& filter) {
                                             // The filter is stored first because _callback()
                                             // reports the member, not an argument.
                                             _curDateFilter = filter;
                                             _callback();
                                         },
                                         this);
        _content = _monthPicker;
        break;
    case Mode::year: {
        // A filter without a positive year opens on the current one; QDate has no year 0 and would
        // give an invalid date.
        const int selected = _curDateFilter.year > 0 ? int(_curDateFilter.year) : yearMonthPickerThisYear();
        _yearPicker = new ZTYearPicker(QDateTime(QDate(1990, 1, 1), QTime(0, 0)), QDateTime(QDate(_maxYear, 1, 1), QTime(0, 0)),
                                       QDateTime(QDate(selected, 1, 1), QTime(0, 0)),
                                       [this](const QDateTime& date) {
                                           // Only the year of the picked date counts; its month
                                           // and day are dropped.
                                           _curDateFilter = DateFilter::newYearFilter(date.date().year());
                                           _callback();
                                       },
                                       this);
        _content = _yearPicker;
        break;
    }
    case Mode::all: {
        // All time offers nothing to choose between, so a button confirms it and takes the part
        // that a pick has in the other two modes.
        auto* panel = new QWidget(this);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(32, 64, 32, 64);
        column->setSpacing(24);
        auto* guide = new QLabel(S::current().book_display_mode_all_guide(), panel);
        guide->setWordWrap(true);
        guide->setAlignment(Qt::AlignCenter);
        column->addWidget(guide);
        _allButton = new QPushButton(S::current().common_confirm(), panel);
        _allButton->setObjectName(QStringLiteral("YearMonthPickerAllConfirm"));
        _allButton->setCursor(Qt::PointingHandCursor);
        connect(_allButton, &QPushButton::clicked, this, [this] {
            // A default-constructed filter stands for all time, as it does in _onRangeChanged().
            _curDateFilter = DateFilter();
            _callback();
        });
        column->addWidget(_allButton);
        // Tied to the panel rather than to the picker: the label and the button are the panel's
        // children, so the captured pointers hold for as long as this can run. The button is
        // captured by value because _allButton is cleared at the next rebuild.
        base::followTheme(panel, [guide, button = _allButton] {
            const ThemeData& theme = base::theme();
            base::styleLabel(guide, 14, 0, theme.textMain);
            // The first colour serves both the text and the border under focus, the second the
            // border at rest.
            button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                                 " border-radius: 8px; padding: 10px; font-size: 15px; }"
                                                 "QPushButton:focus { border-color: %1; }")
                                      .arg(ThemeStyle::css(theme.colorScheme.secondary), ThemeStyle::css(theme.dividerColor)));
        });
        _content = panel;
        break;
    }
    }
    _column->addWidget(_content);
    _content->setFocus();
}

void ZTYearMonthPicker::_onRangeChanged(const BookConfig& config) {
    _bookConfig = config;
    // Marks that the row was used at all; whether the range really differs is decided in
    // _saveBookConfig().
    _rangeChanged = true;
    // Only "all" and "y" are told apart below; a missing range becomes an empty string and falls
    // to the month branch with every other value.
    const QString range = config.range.value_or(QString());
    if (range == QLatin1String("all")) {
        _mode = Mode::all;
        _curDateFilter = DateFilter();
    } else if (range == QLatin1String("y")) {
        _mode = Mode::year;
        // The year picked before is not carried over: switching the range starts again from the
        // current year.
        _curDateFilter = DateFilter::newYearFilter(yearMonthPickerThisYear());
    } else {
        // The month chooser on the current year with no month marked.
        _mode = Mode::month;
        _curDateFilter = DateFilter::create(yearMonthPickerThisYear());
    }
    _buildContent();
}

// The receiver is told before the range is stored, so on the first pick after a change it runs
// before the current book is updated.
void ZTYearMonthPicker::_callback() {
    if (_callbackFn) _callbackFn(_curDateFilter);
    _saveBookConfig();
}

void ZTYearMonthPicker::_saveBookConfig() {
    if (!_rangeChanged) return;
    std::optional<Book> book = BookManager::instance().currentBook();
    if (!book) return;
    // Compares the ranges alone, and two missing ones count as equal. Going from "y" to "all" and
    // back to "y" before picking therefore writes nothing. The flag above stays set after a save,
    // so this test is also what stops later picks from saving again once the current book holds
    // the new range.
    const std::optional<QString> before = book->config ? book->config->range : std::nullopt;
    const std::optional<QString> after = _bookConfig ? _bookConfig->range : std::nullopt;
    if (before == after) return;
    book->config = _bookConfig;
    // The book here is a copy, so the change reaches the manager only by handing it back.
    BookManager::instance().updateCurrentBook(*book);
    try {
        // A failed write is caught here, so the range is still sent to the server below when the
        // user is logged in.
        BookDao().update(*book);
    } catch (const std::exception& error) {
        // The book keeps its new range in memory; the next sync sends it.
        qWarning() << "ZTYearMonthPicker: saving the book's range failed:" << error.what();
    }
    // The local book of a user without an account lives on this device
    // only; there is no one to tell on the server.
    if (!AccountManager::instance().isLogin()) return;
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    // The key is present even without a range: "y" gives {"range":"y"}, a missing one gives
    // {"range":null}, since a default-constructed json value is null.
    config["range"] = after ? nlohmann::ordered_json(after->toStdString()) : nlohmann::ordered_json();
    Catcher::guard(yearMonthPickerSendRange(AccountManager::instance().getLoginUserId(), book->bookId, std::move(config)));
}
