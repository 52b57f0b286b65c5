/*
 * Two option rows step the current book's period and show the day a month starts. A tap on the
 * mode row runs switchMode, which takes the next configuration from nextConfig, redraws both rows
 * in _refresh and hands the result to the callback; showConfig stores and redraws in the same way
 * but skips the callback. A tap on the start row leaves the dialog and passes the window and the
 * book to an opener shared by all instances.
 */
#include "ui/widget/month_picker_range_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "bean/book.h"
#include "book/book_manager.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// A function-local static, so one opener serves every instance. It is empty until
// setBookEditorOpener runs, which is why _openBookEditor tests it before the call.
MonthPickerRangeLayout::BookEditorOpener& rangeLayoutBookEditor() {
    static MonthPickerRangeLayout::BookEditorOpener opener;
    return opener;
}

// The value text and a right chevron at the end of a row.
QWidget* rangeLayoutTrailing(QLabel*& value) {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    value = new QLabel(box);
    row->addWidget(value);
    row->addWidget(base::buildArrowIndicator(std::nullopt, box));
    return box;
}

}  // namespace

MonthPickerRangeLayout::MonthPickerRangeLayout(std::function<void(const BookConfig&)> onChanged, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("MonthPickerRangeLayout"));
    // Without a current book _config stays empty, which isMonth counts as monthly and _refresh
    // shows with start day 1.
    if (const std::optional<Book>& book = BookManager::instance().currentBook()) _config = book->config;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const S& s = S::current();
    _modeRow = new OptionItem(s.book_display_mode(), rangeLayoutTrailing(_modeValue), {.onTap = [this] { switchMode(); }}, this);
    _startRow = new OptionItem(s.book_range_title(), rangeLayoutTrailing(_startValue),
                               {.onTap = [this] { _openBookEditor(); }}, this);
    column->addWidget(_modeRow);
    column->addWidget(_startRow);
    base::followTheme(this, [this] {
        for (QLabel* label : {_modeValue, _startValue}) base::styleLabel(label, 14, 0, base::theme().hintColor);
    });
    _refresh();
}

void MonthPickerRangeLayout::setBookEditorOpener(BookEditorOpener opener) { rangeLayoutBookEditor() = std::move(opener); }

bool MonthPickerRangeLayout::isMonth(const std::optional<BookConfig>& config) {
    if (!config || !config->range || config->range->isEmpty()) return true;
    return config->range->startsWith(QLatin1Char('m'));
}

QString MonthPickerRangeLayout::modeValue(const std::optional<BookConfig>& config) {
    const S& s = S::current();
    const QString range = config && config->range ? *config->range : QString();
    if (range == QLatin1String("all")) return s.book_display_mode_all();
    if (range == QLatin1String("y")) return s.book_display_mode_annual();
    if (range == QLatin1String("q")) return s.book_display_mode_quarter();
    return s.book_display_mode_monthly();
}

BookConfig MonthPickerRangeLayout::nextConfig(const std::optional<BookConfig>& config) {
    // isMonth comes first: once it is false the range is set and not empty, so the dereferences
    // here and below are valid. No range gives "y", "y" gives "all", and "all" gives a default
    // BookConfig.
    if (isMonth(config) || *config->range == QLatin1String("q")) return BookConfig(QStringLiteral("y"));
    if (*config->range == QLatin1String("y")) return BookConfig(QStringLiteral("all"));
    return BookConfig();
}

void MonthPickerRangeLayout::switchMode() {
    const BookConfig next = nextConfig(_config);
    // Stored and shown before the callback runs, so a callback that reads config() gets the new
    // value.
    _config = next;
    _refresh();
    if (_onChanged) _onChanged(next);
}

void MonthPickerRangeLayout::showConfig(const std::optional<BookConfig>& config) {
    _config = config;
    _refresh();
}

void MonthPickerRangeLayout::_refresh() {
    _modeValue->setText(modeValue(_config));
    _startRow->setVisible(isMonth(_config));
    const int day = _config ? _config->monthStartDay : 1;
    _startValue->setText(QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
}

void MonthPickerRangeLayout::_openBookEditor() {
    // The window and a copy of the book are taken before popRoute, since this widget may go away
    // with the dialog. After it the code uses locals only, and the QPointer turns null if the
    // window is destroyed.
    QPointer<QWidget> window = this->window();
    const std::optional<Book> book = BookManager::instance().currentBook();
    popRoute(this);
    if (window && book && rangeLayoutBookEditor()) rangeLayoutBookEditor()(window, *book);
}
