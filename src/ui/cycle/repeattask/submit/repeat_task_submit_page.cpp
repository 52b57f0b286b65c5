/*
 * Shows the form for a repeating task and carries out its saving, pausing and deleting. The values
 * live in the presenter's state: a picker writes its result there and calls rebuild(), which lays
 * out the rows anew. The remark, tags, flag, images and buttons are made once in the constructor
 * and put back on each rebuild, as they hold input of their own. Callbacks given to sheets and
 * dialogs hold a QPointer to the page, since they may run after it is gone. _onSave() builds the
 * task and _doSave() submits it.
 */
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/platform/delays.h"
#include "core/server_host_config.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "imageupload/file_item.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/repeattask/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/repeat_task_repeat_picker.h"
#include "ui/tags/common/select_tags_list_tile.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/compat_time_picker.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"
#include "utils/repeat_task_utils.h"

namespace {

constexpr int kRepeatSubmitMargin = 12;

// Midnight at the start of the current day, taken from the app's clock rather than straight from
// the system. The date pickers use it as their lower bound.
QDateTime repeatSubmitToday() {
    return QDateTime(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date(), QTime(0, 0));
}

// The first of January a hundred years on: any day in 2030 gives 2130-01-01.
QDateTime repeatSubmitLatest() { return QDateTime(QDate(repeatSubmitToday().date().year() + 100, 1, 1), QTime(0, 0)); }

// Gives a date picker a starting day that is not before its minimum. Missing text, text that is
// not a yyyy-MM-dd date and past days all become today. If today is 2030-05-10, "2030-05-09" gives
// the 10th while "2030-06-01" is kept. The stored value itself is not changed.
QDateTime repeatSubmitDay(const std::optional<QString>& text) {
    const QDateTime today = repeatSubmitToday();
    if (!text) return today;
    const QDate day = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() && QDateTime(day, QTime(0, 0)) > today ? QDateTime(day, QTime(0, 0)) : today;
}

// Opens a list sheet of options that closes itself before `onPicked` runs.
void repeatSubmitOptionSheet(QWidget* context, const QString& title, const QStringList& options,
                             const QStringList& pictures, const QString& objectName, std::function<void(int)> onPicked) {
    // Captures by copy, so that the factory and the option handler do not depend on this
    // function's arguments once it has returned.
    openSheet(context, [=](QWidget*) -> QWidget* {
        // The option handler is passed to the list's constructor, before there is a pointer to the
        // list. The shared holder is filled right after construction, and the handler reads it
        // when an option is tapped.
        auto holder = std::make_shared<QPointer<QWidget>>();
        ListSheetOptions sheet;
        sheet.title = title;
        sheet.shrinkWrap = true;
        SimpleOptionListOptions extra;
        extra.pictures = pictures;
        auto* list = new SimpleOptionListSheet(
            options,
            [holder, onPicked](int index, const QString&) {
                // Closing comes first, so a further sheet or dialog opened by `onPicked` is not
                // covered or closed by this one.
                if (*holder) OverlayRoute::closeRouteOf(*holder);
                onPicked(index);
            },
            sheet, extra);
        list->setObjectName(objectName);
        *holder = list;
        return list;
    });
}

}  // namespace

RepeatTaskSubmitPage::RepeatTaskSubmitPage(std::optional<RepeatTask> task, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<RepeatTaskSubmitPresenterImpl>(std::move(task))) {
    setObjectName(QStringLiteral("RepeatTaskSubmitPage"));
    const S& s = S::current();
    // Read once, so the time row does not appear or vanish while the page is open. The flag and
    // image settings are read again on each rebuild.
    _timeShown = UserApiConfigs::isBillTimeOpen();
    QPointer<RepeatTaskSubmitPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("RepeatTaskSubmitScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    _content = new QWidget;
    // Neither the content nor the viewport fills its background, so the colour drawn by
    // paintEvent() shows through in the gaps between the rows.
    _content->setAutoFillBackground(false);
    _rows = new QVBoxLayout(_content);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    _scroll->setWidget(_content);
    _scroll->viewport()->setAutoFillBackground(false);

    ZTAppBarOptions bar;
    bar.title = s.repeattask_list_title();
    bar.tapScrollToTop = true;
    bar.primaryScroll = _scroll;
    // Only a task being edited can be deleted, so a new one gets no delete action.
    if (_presenter->editing()) {
        ZTAppBar::SimpleBarActionOptions remove;
        remove.title = s.common_delete();
        QWidget* action = ZTAppBar::buildSimpleBarAction([self] {
            if (self) self->_startDelete();
        }, remove);
        action->setObjectName(QStringLiteral("RepeatTaskDelete"));
        bar.actions = {action};
    }
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    column->addWidget(_scroll, 1);

    // The rows that keep their state across rebuilds.
    OptionEditItemOptions remark;
    remark.text = _presenter->state().remark;
    remark.hint = s.common_click_to_input();
    remark.maxLength = 100;
    remark.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {}, true};
    _remark = new OptionEditItem(s.bill_remark_title(), remark, _content);
    _remark->setObjectName(QStringLiteral("RepeatTaskRemark"));
    // Typing goes straight into the state without a rebuild, as the field already shows the text.
    connect(_remark, &OptionEditItem::textChanged, this, [self](const QString& text) {
        if (self) self->_presenter->state().remark = text;
    });
    // Pressing Enter in the remark does the same as the save button.
    if (_remark->lineEdit())
        connect(_remark->lineEdit(), &QLineEdit::returnPressed, this, [self] {
            if (self) self->_onSave();
        });
    // With tags turned off the tile is not made, and rebuild() leaves it out by checking the
    // pointer.
    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options tags;
        tags.initialTags = _presenter->state().tags;
        tags.showArrow = true;
        tags.onChanged = [self](const QList<Tag>& chosen) {
            if (self) self->_presenter->state().tags = chosen;
        };
        _tags = new SelectTagsListTile(tags, _content);
        _tags->setObjectName(QStringLiteral("RepeatTaskTags"));
        _tags->setFocusPolicy(Qt::StrongFocus);
    }
    // The flag widget reports a change here, and the rebuild lets the rest of the form follow. The
    // widget itself is kept, so it survives the rebuild it sets off.
    _flag = new BillFlagSettingWidget(_presenter->state().billFlag, _presenter->state().type, [self](bool, int flag) {
        if (!self) return;
        self->_presenter->state().billFlag = flag;
        self->rebuild();
    }, _content);
    _flag->setObjectName(QStringLiteral("RepeatTaskFlag"));
    QList<FileItemPtr> images;
    // The keys are turned into file items once. From then on the panel holds the current images,
    // and _onSave() reads the keys back from it.
    for (const QString& key : _presenter->state().imageKeys) images.append(FileItem::fromKey(key));
    _images = new ImagePanelWidget(images, false, _content);
    _images->setObjectName(QStringLiteral("RepeatTaskImages"));
    // The panel starts folded; tapping the image row opens it through _toggleImagePanel().
    _images->hide();

    _buttons = new QWidget(_content);
    auto* buttonRow = new QHBoxLayout(_buttons);
    buttonRow->setContentsMargins(kRepeatSubmitMargin, 24, kRepeatSubmitMargin, 24);
    buttonRow->setSpacing(12);
    // Whether the pause button exists is decided here once. rebuild() can later hide or show it
    // but does not create it.
    if (_presenter->canToggle()) {
        _pause = new ProcessButton(QString(), [self] {
            if (self) self->_startToggle();
        }, {}, _buttons);
        _pause->setObjectName(QStringLiteral("RepeatTaskPause"));
        buttonRow->addWidget(_pause);
    }
    _save = new ProcessButton(s.common_save(), [self] {
        if (self) self->_onSave();
    }, {}, _buttons);
    _save->setObjectName(QStringLiteral("RepeatTaskSave"));
    // The stretch gives the save button the width left beside the pause button, or the whole row
    // if there is none.
    buttonRow->addWidget(_save, 1);

    // rebuild() renews the colours set on the rows. update() is needed as well, because the page
    // background is painted by hand in paintEvent().
    base::followTheme(this, [this] {
        rebuild();
        update();
    });
    rebuild();
    // The first rebuild shows what the presenter already holds. For a task being edited,
    // loadInitData() runs after a delay, and the second rebuild shows what it changed. The page
    // object limits the timer, and the pointer is checked again inside.
    if (_presenter->editing()) {
        Delays::current().after(kLoadDelayMs, this, [self] {
            if (!self) return;
            self->_presenter->loadInitData();
            self->rebuild();
        });
    }
}

RepeatTaskSubmitPage::~RepeatTaskSubmitPage() = default;

void RepeatTaskSubmitPage::open(QWidget* context, const std::optional<RepeatTask>& task) {
    gotoPage(context, new RepeatTaskSubmitPage(task));
}

// Looks among the direct children of _content only, where addRow() puts its items: the name
// "money" finds "RepeatTaskRow_money". Rows waiting for deletion are not found, because rebuild()
// clears their names. An unknown name gives null.
QWidget* RepeatTaskSubmitPage::row(const QString& name) const {
    return _content->findChild<QWidget*>(QStringLiteral("RepeatTaskRow_") + name, Qt::FindDirectChildrenOnly);
}

// Reads the "plainText" property and not the label's text, because an account row with an amount
// holds HTML in its label. A missing row or label gives an empty string.
QString RepeatTaskSubmitPage::rowText(const QString& name) const {
    QWidget* found = row(name);
    QLabel* label = found ? found->findChild<QLabel*>(QStringLiteral("RepeatTaskValue_") + name) : nullptr;
    return label ? label->property("plainText").toString() : QString();
}

// A hint that exists but is not on screen, for instance because the page is hidden, counts as no
// hint.
QString RepeatTaskSubmitPage::hintText() const { return _hint && _hint->isVisible() ? _hint->text() : QString(); }

// Takes the focus away only from a text field inside the form. Focus on a row is left alone, so
// that rebuild() can give it back after a picker has changed something.
void RepeatTaskSubmitPage::hideKeyboard() {
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr)
        if (_content->isAncestorOf(focused) && focused->inherits("QLineEdit")) focused->clearFocus();
}

// Makes the value shown at the right end of a row. A value still to be chosen is drawn in the hint
// colour. The label has no parent yet; the layout in addRow() gives it one.
QLabel* RepeatTaskSubmitPage::trailingText(const QString& name, const QString& text, bool chosen) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("RepeatTaskValue_") + name);
    label->setProperty("plainText", text);
    // Lets taps pass through to the row, whose handler opens the picker.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const ThemeData& theme = base::theme();
    base::styleLabel(label, theme.bodyLarge.size, 0, chosen ? theme.textMain : theme.hintColor);
    return label;
}

// Appends one tappable row to the end of _rows, so the order of the calls in rebuild() is the
// order on screen. The name becomes the object name by which row() and the focus handling find it
// again.
QWidget* RepeatTaskSubmitPage::addRow(const QString& name, const QString& title, QWidget* trailing,
                                      std::function<void()> onTap, const QString& subTitle, bool divider) {
    auto* end = new QWidget;
    auto* line = new QHBoxLayout(end);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // The value takes all the spare width, which keeps the arrow at the right edge.
    line->addWidget(trailing, 1);
    line->addWidget(base::buildArrowIndicator());
    OptionItemOptions options;
    options.subTitle = subTitle;
    options.onTap = std::move(onTap);
    options.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {}, divider};
    auto* item = new OptionItem(title, end, options, _content);
    item->setObjectName(QStringLiteral("RepeatTaskRow_") + name);
    item->setFocusPolicy(Qt::StrongFocus);
    if (item->subTitleLabel()) item->subTitleLabel()->setWordWrap(true);
    _rows->addWidget(item);
    return item;
}

void RepeatTaskSubmitPage::addGap(int height) { _rows->addSpacing(height); }

// Redraws the form from the state and has to follow any change of it that a row shows. It notes
// the focus and the scroll position, empties the layout, adds the rows in order and then restores
// both. It may be called from a row's own handler, because old rows are only marked for deletion.
void RepeatTaskSubmitPage::rebuild() {
    const S& s = S::current();
    const ThemeData& theme = base::theme();
    const RepeatTaskSubmitPresenterImpl::State& state = _presenter->state();
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    // Old rows do not survive, so the focus is remembered by object name; the new row gets the
    // same name.
    const QString focusName = focused && _content->isAncestorOf(focused) ? focused->objectName() : QString();
    const int scrolled = _scroll->verticalScrollBar()->value();
    // These widgets are only taken out of the layout and stay children of _content. A new widget
    // that must outlive a rebuild has to be added here, or it is deleted below.
    const QList<QWidget*> kept{_remark, _tags, _flag, _images, _buttons};
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !kept.contains(w)) {
            // The old row lives on until control returns to the event loop. Without clearing its
            // name, a search could find it instead of the new row of the same name.
            w->setObjectName(QString());
            w->hide();
            // Deletion is put off because this code may be running inside the tap handler of that
            // very row.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, so it must be deleted here. That does not delete
        // the widget it holds; gaps have no widget and end with the item.
        delete item;
    }
    QPointer<RepeatTaskSubmitPage> self(this);
    // Turns a member function into a tap handler that does nothing once the page is gone.
    const auto tap = [self](void (RepeatTaskSubmitPage::*method)()) {
        return [self, method] {
            if (self) (self.data()->*method)();
        };
    };

    addGap(12);
    addRow(QStringLiteral("start"), s.repeattask_start_date(),
           trailingText(QStringLiteral("start"), state.start.value_or(s.common_to_select()), state.start.has_value()),
           tap(&RepeatTaskSubmitPage::_showDatePicker), s.repeattask_start_date_hint());
    addRow(QStringLiteral("repeat"), s.repeattask_repeat(),
           trailingText(QStringLiteral("repeat"),
                        state.repeat ? repeat_task_utils::getRepeatDescription(*state.repeat) : s.common_to_select(),
                        state.repeat.has_value()),
           tap(&RepeatTaskSubmitPage::_showRepeatPicker));
    // The value is drawn as chosen even when no end is set, since running without an end is a
    // choice too. The note about the last day appears only for an end by date.
    addRow(QStringLiteral("end"), s.repeattask_end(),
           trailingText(QStringLiteral("end"), repeat_task_utils::getRepeatEnd(state.end), true),
           tap(&RepeatTaskSubmitPage::_showRepeatEnd),
           state.end && state.end->byDate() ? s.repeattaks_end_by_date_include() : QString(), false);
    addGap(12);
    addRow(QStringLiteral("book"), s.repeattask_book(),
           trailingText(QStringLiteral("book"), state.book ? state.book->name.value_or(QString()) : s.common_to_select(),
                        state.book.has_value()),
           tap(&RepeatTaskSubmitPage::_showBookPicker));
    addRow(QStringLiteral("type"), s.repeattask_type_and_category(),
           trailingText(QStringLiteral("type"), _presenter->typeAndCategoryText(), true),
           tap(&RepeatTaskSubmitPage::_showTypePicker), QString(), false);
    addGap(12);
    const bool transfer = RepeatTaskSubmitPresenterImpl::isTransfer(state.type);
    // The first account row is always there, the second only for a transfer.
    for (const bool second : {false, true}) {
        if (second && !transfer) break;
        const auto account = _presenter->accountText(second);
        const QString name = second ? QStringLiteral("second") : QStringLiteral("first");
        // The name and amount are joined here for the "plainText" property. The coloured version
        // below replaces only the visible text.
        QLabel* label = trailingText(name, account.name + account.amount, account.chosen);
        if (!account.amount.isEmpty()) {
            const QColor color = base::getBillColor(account.receives ? 1 : 0, theme.isDark, theme.textMain);
            // The amount is coloured by whether the account receives or gives. Name and amount are
            // escaped because the label now reads its text as HTML, and a "<" in an account name
            // would otherwise be taken for a tag.
            label->setTextFormat(Qt::RichText);
            label->setText(account.name.toHtmlEscaped() + QStringLiteral("<span style=\"color:%1\">%2</span>")
                                                               .arg(color.name(), account.amount.toHtmlEscaped()));
        }
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        addRow(name, _presenter->accountTitle(second), label, [self, second] {
            if (self) self->showAssetPicker(second);
        });
    }
    addRow(QStringLiteral("money"), s.repeattask_money(),
           trailingText(QStringLiteral("money"), _presenter->moneyText(state.amounts.first), true),
           tap(&RepeatTaskSubmitPage::_showMoneyDialog), QString(), false);
    // The previous hint label was marked for deletion when the layout was emptied, so the pointer
    // is reset even if no new hint follows.
    _hint = nullptr;
    if (const std::optional<QString> hint = _presenter->moneyHintText()) {
        QString text = *hint;
        // The note on currencies goes on a second line of the same label, so it appears only
        // together with the money hint.
        if (const std::optional<QString> currency = _presenter->multipleCurrencyHint()) text += QLatin1Char('\n') + *currency;
        _hint = new QLabel(text, _content);
        _hint->setObjectName(QStringLiteral("RepeatTaskMoneyHint"));
        _hint->setWordWrap(true);
        _hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _hint->setContentsMargins(16, 6, 16, 0);
        base::styleLabel(_hint, theme.bodySmall.size, 0, theme.textSubtitle);
        _rows->addWidget(_hint);
    }
    addGap(12);
    if (_timeShown)
        addRow(QStringLiteral("time"), s.bill_time(),
               trailingText(QStringLiteral("time"), state.time.value_or(s.common_to_select()), state.time.has_value()),
               tap(&RepeatTaskSubmitPage::_showTimePicker));
    _rows->addWidget(_remark);
    if (_tags) _rows->addWidget(_tags);
    // The flag widget stays in the layout even when turned off, because a hidden widget takes up
    // no room there.
    _flag->setVisible(UserApiConfigs::isBillFlagOpen());
    _rows->addWidget(_flag);
    if (UserApiConfigs::isBillImageOpen()) {
        auto* indicator = ImagePanelWidget::buildImageIndicator(_images, false);
        indicator->setObjectName(QStringLiteral("RepeatTaskValue_images"));
        OptionItemOptions options;
        options.onTap = tap(&RepeatTaskSubmitPage::_toggleImagePanel);
        options.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {}, false};
        auto* item = new OptionItem(s.bill_image_title(), indicator, options, _content);
        item->setObjectName(QStringLiteral("RepeatTaskRow_images"));
        item->setFocusPolicy(Qt::StrongFocus);
        _rows->addWidget(item);
    }
    // Its visibility is not touched here, so a panel the user has opened stays open across
    // rebuilds.
    _rows->addWidget(_images);
    _rows->addWidget(_buttons);
    _rows->addStretch(1);

    // The button carries the task's current status: orange with the paused label when paused,
    // otherwise the theme colour with the label for pausing.
    if (_pause) {
        const bool paused = _presenter->task() && _presenter->task()->status == RepeatTask::kStatusPaused;
        _pause->setLabel(paused ? s.status_suspend() : s.repeattask_suspend());
        _pause->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 8px; color: white; }")
                                  .arg(paused ? QColor(0xFF, 0x91, 0x38).name() : theme.colorScheme.secondary.name()));
        _pause->setLoading(state.toggling);
        // Checked again on each rebuild, since a button made in the constructor may no longer
        // apply.
        _pause->setVisible(_presenter->canToggle());
    }
    _save->setLoading(state.saving);
    // Emptying and refilling the layout can move the scroll bar, so the old position is put back
    // to keep the view from jumping after each pick.
    _scroll->verticalScrollBar()->setValue(scrolled);
    // If the row no longer exists, like the second account once the type is no transfer, nothing
    // is found and the focus is not set.
    if (!focusName.isEmpty())
        if (QWidget* again = _content->findChild<QWidget*>(focusName)) again->setFocus();
}

// --- pickers ---------------------------------------------------------------

void RepeatTaskSubmitPage::_showDatePicker() {
    hideKeyboard();
    DatePickerOptions options;
    options.value = repeatSubmitDay(_presenter->state().start);
    options.showQuickItems = true;
    // A start before today cannot be picked. A stored earlier start makes the picker open on
    // today, but it stays in the state until a day is picked.
    options.minDate = repeatSubmitToday();
    options.maxDate = repeatSubmitLatest();
    QPointer<RepeatTaskSubmitPage> self(this);
    DatePickerWidget::show(this, options, [self](const QDateTime& picked) {
        if (!self) return;
        self->_presenter->setStart(picked.date());
        self->rebuild();
    });
}

void RepeatTaskSubmitPage::_showRepeatPicker() {
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    // Hands over the current rule, or none if nothing is chosen yet. The callback comes only from
    // the picker's confirm, so a dismissed sheet leaves the rule as it was.
    RepeatTaskRepeatPicker::show(this, _presenter->state().repeat,
                                 [self](const QString& kind, const std::optional<QStringList>& values) {
                                     if (!self) return;
                                     self->_presenter->setRepeat(kind, values);
                                     self->rebuild();
                                 });
}

void RepeatTaskSubmitPage::_showRepeatEnd() {
    hideKeyboard();
    const S& s = S::current();
    QPointer<RepeatTaskSubmitPage> self(this);
    // The order of the options is a contract with _onEndChosen(): 0 is never, 1 is by date and 2
    // is by count. The pictures follow the same order.
    repeatSubmitOptionSheet(this, s.repeattask_end(),
                            {s.repeattask_end_never(), s.repeattask_end_by_date(), s.repeattask_end_by_count()},
                            {ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_less.svg")),
                             ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_date.svg")),
                             ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_count2.svg"))},
                            QStringLiteral("RepeatTaskEndSheet"), [self](int index) {
                                if (self) self->_onEndChosen(index);
                            });
}

// Never takes effect at once. The other two only open a second step, so the old end stays in place
// until that step is confirmed. An index outside 0 to 2 is ignored.
void RepeatTaskSubmitPage::_onEndChosen(int index) {
    if (index == 0) {
        _presenter->setEndNever();
        rebuild();
    } else if (index == 1) {
        _showRepeatEndDatePicker();
    } else if (index == 2) {
        _showRepeatEndCountDialog();
    }
}

void RepeatTaskSubmitPage::_showRepeatEndDatePicker() {
    const auto& end = _presenter->state().end;
    DatePickerOptions options;
    // Without an end, or with one that has no date, the picker opens on today.
    options.value = repeatSubmitDay(end ? end->date : std::nullopt);
    options.minDate = repeatSubmitToday();
    options.maxDate = repeatSubmitLatest();
    QPointer<RepeatTaskSubmitPage> self(this);
    DatePickerWidget::show(this, options, [self](const QDateTime& picked) {
        if (!self) return;
        self->_presenter->setEndDate(picked.date());
        self->rebuild();
    });
}

void RepeatTaskSubmitPage::_showRepeatEndCountDialog() {
    QPointer<RepeatTaskSubmitPage> self(this);
    TextFieldAlertOptions options;
    options.title = S::current().repeattask_end_by_count();
    // This only asks for a keyboard with digits and does not restrict what arrives. The text is
    // therefore passed on as it is, and setEndCount() decides whether to accept it.
    options.keyboardType = Qt::ImhDigitsOnly;
    options.onConfirm = [self](const QString& text) {
        if (!self) return;
        if (const std::optional<QString> refusal = self->_presenter->setEndCount(text)) functions::toast(*refusal);
        self->rebuild();
    };
    openTextFieldAlertDialog(this, std::move(options));
}

void RepeatTaskSubmitPage::_showBookPicker() {
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book();
    sheet.selectedId = _presenter->state().book ? _presenter->state().book->bookId : -2;
    // The callback has to close a route that show() returns only after taking the callback. The
    // shared pointer is assigned from that return value and read when a book is picked.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    sheet.callback = [self, route](const Book& book) {
        // The sheet is closed even if the page has gone in the meantime, hence the order of the
        // two checks.
        if (*route) (*route)->close();
        if (!self) return;
        self->_presenter->state().book = book;
        self->rebuild();
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

void RepeatTaskSubmitPage::_showTypePicker() {
    // A book must come first, because the category picker that may follow is opened for that book.
    // Without one only a message appears.
    if (!_presenter->state().book) {
        functions::toast(S::current().repeattask_book_first());
        return;
    }
    QPointer<RepeatTaskSubmitPage> self(this);
    repeatSubmitOptionSheet(this, S::current().str_type(), RepeatTaskSubmitPresenterImpl::typeOptions(), {},
                            QStringLiteral("RepeatTaskTypeSheet"), [self](int index) {
                                if (self) self->_onTypeChosen(index);
                            });
}

// setType() tells whether a category is to be picked next. typeOfOption() maps the index in the
// list from typeOptions() to a type, so those two must keep the same order.
void RepeatTaskSubmitPage::_onTypeChosen(int index) {
    const bool category = _presenter->setType(RepeatTaskSubmitPresenterImpl::typeOfOption(index));
    // Runs before the category sheet opens, so the new type and its account rows show even if that
    // sheet is dismissed.
    rebuild();
    if (category) _showCategoryPicker();
}

void RepeatTaskSubmitPage::_showCategoryPicker() {
    QPointer<RepeatTaskSubmitPage> self(this);
    ChooseCategorySheet sheet;
    sheet.title = S::current().choose_category();
    sheet.bookId = _presenter->state().book ? _presenter->state().book->bookId : Book::kDefaultBookId;
    // Income asks for kind 1, and any other type that gets here asks for 0.
    sheet.type = _presenter->state().type == Bill::kTypeIncome ? 1 : 0;
    sheet.level = 2;
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    sheet.callback = [self, route](const Category& category, const std::optional<Book>&) {
        if (*route) (*route)->close();
        if (!self) return;
        self->_presenter->state().category = category;
        self->rebuild();
    };
    *route = ChooseCategorySheet::show(this, std::move(sheet));
}

// Serves both account rows; `second` selects which side is titled and changed.
void RepeatTaskSubmitPage::showAssetPicker(bool second) {
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    ChooseAssetSheetOptions options;
    options.title = _presenter->accountPickerTitle(second);
    // Choosing no account is offered only outside transfers.
    options.canChooseNull = !RepeatTaskSubmitPresenterImpl::isTransfer(_presenter->state().type);
    // The pick closes the sheet; a refused one keeps the row as it was.
    options.callback = [self, second](const std::optional<Asset>& asset) {
        if (!self) return;
        if (const std::optional<QString> refusal = self->_presenter->chooseAccount(second, asset)) {
            functions::toast(*refusal);
            return;
        }
        self->rebuild();
    };
    ChooseAssetSheetWidget::pick(this, std::move(options));
}

void RepeatTaskSubmitPage::_showMoneyDialog() {
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    // The dialog gets both amounts and returns both, so the pair in the state is replaced as a
    // whole.
    BillMoneyInputDialog::show(this, _presenter->state().type, _presenter->state().amounts,
                               [self](const Pair<double, double>& amounts) {
                                   if (!self) return;
                                   self->_presenter->state().amounts = amounts;
                                   self->rebuild();
                               });
}

void RepeatTaskSubmitPage::_showTimePicker() {
    hideKeyboard();
    const std::optional<QString> chosen = _presenter->state().time;
    // The picker starts at the stored time, or at the current time if none is set. "08:30" splits
    // into two parts and gives 8 and 30. Text that does not split into exactly two parts leaves
    // the current time in place.
    QTime initial = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).time();
    if (chosen) {
        const QStringList parts = chosen->split(QLatin1Char(':'));
        if (parts.size() == 2) initial = QTime(parts[0].toInt(), parts[1].toInt());
    }
    QPointer<RepeatTaskSubmitPage> self(this);
    openSheet(this, [self, initial](QWidget*) -> QWidget* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("RepeatTaskTimeSheet"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(kRepeatSubmitMargin, 12, kRepeatSubmitMargin, 24);
        // Holds the time last reported by the picker. It starts as the initial time, so confirming
        // without touching the picker stores the time that was shown.
        auto remembered = std::make_shared<QTime>(initial);
        QPointer<QWidget> holder(box);
        // Shared by the picker and the button below, so both ways of confirming close the sheet
        // and store the time alike.
        const auto confirm = [self, remembered, holder] {
            if (holder) OverlayRoute::closeRouteOf(holder);
            if (!self) return;
            self->_presenter->setTime(remembered->hour(), remembered->minute());
            self->rebuild();
        };
        // The picker works on a full date and time, but only the time is read back; today's date
        // is just a carrier.
        auto* picker = new CompatTimePicker(
            QDateTime(repeatSubmitToday().date(), initial),
            [remembered](const QDateTime& changed) { *remembered = changed.time(); }, confirm, box);
        column->addWidget(picker);
        auto* button = new ZTSecondaryButton(S::current().common_confirm(), confirm, box);
        button->setObjectName(QStringLiteral("RepeatTaskTimeConfirm"));
        column->addWidget(button);
        return box;
    });
}

void RepeatTaskSubmitPage::_toggleImagePanel() {
    hideKeyboard();
    // Flips the kept panel itself. The rebuild then makes a new image row whose indicator is built
    // from the panel.
    _images->setVisible(!_images->isVisible());
    rebuild();
}

// --- save, pause, delete ---------------------------------------------------

void RepeatTaskSubmitPage::_onSave() {
    // Stops a second save while one is running, whether it comes from the button or from Enter in
    // the remark.
    if (_presenter->state().saving) return;
    // Nothing is built or sent until the panel reports that its images are ready.
    if (!_images->checkImagesPrepared()) return;
    QString refusal;
    const QStringList keys = _images->imageKeyList();
    // An empty list of keys is passed as no value, so buildTask() does not receive an empty list.
    // If it returns no task, `refusal` holds the reason to show.
    std::optional<RepeatTask> task = _presenter->buildTask(keys.isEmpty() ? std::nullopt : std::optional<QStringList>(keys), &refusal);
    if (!task) {
        functions::toast(refusal);
        rebuild();
        return;
    }
    // Kept in a member because _doSave() still works on it after this method has returned.
    _toSend = *task;
    _doSave();
}

// Runs like a normal call up to co_await, so the button shows its loading state before _onSave()
// returns. The rest runs when the submit has finished.
QCoro::Task<> RepeatTaskSubmitPage::_doSave() {
    QPointer<RepeatTaskSubmitPage> self(this);
    _presenter->state().saving = true;
    rebuild();
    const bool saved = co_await _presenter->submit(_toSend);
    // The user may have left the page during the wait. Members must not be touched before this
    // check.
    if (!self) co_return;
    rebuild();
    // The page closes only after a successful save. Otherwise it stays open with everything the
    // user entered.
    if (saved) popRoute(this);
}

void RepeatTaskSubmitPage::_startToggle() {
    // The second condition ignores taps while an earlier switch is still under way.
    if (!_presenter->canToggle() || _presenter->state().toggling) return;
    // Only pausing a running task asks for confirmation. In any other state the switch starts at
    // once.
    if (_presenter->task()->status != RepeatTask::kStatusRunning) {
        _toggle();
        return;
    }
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    platform_utils::DialogReactOptions dialog;
    dialog.title = S::current().common_tips();
    dialog.message = S::current().repeattask_suspend_confirm();
    dialog.confirmCallback = [self] {
        if (self) self->_toggle();
    };
    platform_utils::showDialogReact(std::move(dialog));
}

// Follows the same pattern as _doSave(): mark as busy, redraw, wait, check that the page still
// exists, redraw. The outcome shows in the button's label, which rebuild() derives from the task's
// status.
QCoro::Task<> RepeatTaskSubmitPage::_toggle() {
    QPointer<RepeatTaskSubmitPage> self(this);
    _presenter->state().toggling = true;
    rebuild();
    co_await _presenter->toggle();
    if (!self) co_return;
    rebuild();
}

// Deleting starts only from the dialog's confirm callback. The error colour sets the dialog apart
// from the one for pausing.
void RepeatTaskSubmitPage::_startDelete() {
    QPointer<RepeatTaskSubmitPage> self(this);
    platform_utils::DialogReactOptions dialog;
    dialog.title = S::current().common_tips();
    dialog.message = S::current().repeattask_delete_confirm();
    dialog.themeColor = base::theme().colorScheme.error;
    dialog.confirmCallback = [self] {
        if (self) self->_doDelete();
    };
    platform_utils::showDialogReact(std::move(dialog));
}

QCoro::Task<> RepeatTaskSubmitPage::_doDelete() {
    QPointer<RepeatTaskSubmitPage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {}, false);
    const bool removed = co_await _presenter->remove();
    // Closed before the page is checked, because the dialog must go away even if the page no
    // longer exists. Its own pointer is checked since it may have been closed already.
    if (loading) loading->close();
    if (!self) co_return;
    // A failed removal leaves the page open, so the user can try again.
    if (removed) popRoute(this);
}

// Draws the backdrop for the whole page, on which the rows lie as cards in their own colour.
void RepeatTaskSubmitPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
