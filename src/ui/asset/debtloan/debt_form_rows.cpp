/*
 * Builds an entry form row by row from top to bottom and holds what its choosers return. Typed
 * text stays in the OptionEditItem handed back to the page, while book, account, dates and switch
 * live here and are read through the getters. A tap on a chooser row drops the focus and opens its
 * picker; the picker's callback stores the choice and refreshLabels() copies it into the row's
 * label. The order of the add calls sets both the layout and the Enter chain, and addSave() goes
 * last because it closes the column with a stretch.
 */
#include "ui/asset/debtloan/debt_form_rows.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "book/book_manager.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/bill/bill_date_picker_sheet.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/base/overlay_route.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/zt_money_formatter.h"

// The labels are still null at this point and stay so for rows a form never adds; refreshLabels()
// skips null labels, so a theme change is harmless at any stage.
DebtFormRows::DebtFormRows(QWidget* parent) : QWidget(parent), _rows(new QVBoxLayout(this)) {
    _rows->setContentsMargins(12, 12, 12, 12);
    _rows->setSpacing(0);
    _book = BookManager::instance().currentBook().value_or(Book::newDefaultBook());
    base::followTheme(this, [this] { refreshLabels(); });
}

void DebtFormRows::addRow(QWidget* row) { _rows->addWidget(row); }

// Links the last chained field to this one, then makes this one the last. The first field finds an
// empty list and gets no link, so name, amount and remark give two links. The item's field is
// looked up when Enter is pressed, not when the link is made.
void DebtFormRows::chainFocus(OptionEditItem* item) {
    if (!_fields.isEmpty()) {
        OptionEditItem* previous = _fields.last();
        if (previous->lineEdit())
            connect(previous->lineEdit(), &QLineEdit::returnPressed, item, [item] { if (item->field()) item->field()->setFocus(); });
    }
    _fields.append(item);
}

OptionEditItem* DebtFormRows::addName(const QString& title, const QString& text, bool editable) {
    OptionEditItemOptions options;
    options.text = text;
    options.hint = S::current().common_click_to_input();
    // At most 30 characters are typed. A longer stored name (made elsewhere)
    // is shown whole instead of cut unseen; the save refuses it with its
    // message.
    options.maxLength = std::max<int>(kNameMaxLength, int(text.size()));
    // With a stored name of 42 characters the limit above is max(30, 42) = 42; one of 8 leaves it
    // at 30.
    options.enabled = editable;
    auto* item = new OptionEditItem(title, options, this);
    item->setObjectName(QStringLiteral("DebtFormName"));
    addRow(item);
    // A name that cannot be edited stays out of the chain, so the next field added becomes its
    // start.
    if (editable) chainFocus(item);
    return item;
}

OptionEditItem* DebtFormRows::addMoney(const QString& title, const QString& text) {
    OptionEditItemOptions options;
    options.text = text;
    options.hint = ZTMoneyFormatter::getEmptyMoneyHint();
    options.isMoney = true;
    options.maxLength = 12;
    auto* item = new OptionEditItem(title, options, this);
    // The number is the count of fields chained so far, taken before this one joins. After an
    // editable name the first amount is DebtFormMoney1; after a read-only name it is
    // DebtFormMoney0.
    item->setObjectName(QStringLiteral("DebtFormMoney%1").arg(_fields.size()));
    addRow(item);
    chainFocus(item);
    return item;
}

OptionEditItem* DebtFormRows::addRemark(const QString& title, const QString& text) {
    OptionEditItemOptions options;
    options.text = text;
    options.hint = S::current().common_click_to_input();
    options.maxLength = 500;
    auto* item = new OptionEditItem(title, options, this);
    item->setObjectName(QStringLiteral("DebtFormRemark"));
    addRow(item);
    chainFocus(item);
    // Enter in the remark presses Save. The button is read at that moment because addSave() runs
    // after this, and until then Enter does nothing here.
    if (item->lineEdit())
        connect(item->lineEdit(), &QLineEdit::returnPressed, this, [this] { if (_save) _save->click(); });
    return item;
}

void DebtFormRows::addImages(const QString& title, const QStringList& keys) {
    QList<FileItemPtr> items;
    for (const QString& key : keys) items.append(FileItem::fromKey(key));
    _images = new ImagePanelWidget(items, false, this);
    // The panel starts open only when there are images to show; otherwise a tap on the row above
    // unfolds it.
    _images->setVisible(!items.isEmpty());
    QPointer<ImagePanelWidget> panel(_images);
    OptionItemOptions options;
    options.onTap = [this, panel] {
        hideKeyboard();
        if (panel) panel->setVisible(!panel->isVisible());
    };
    // The indicator is built from the panel, so the panel has to exist before its row, although it
    // is laid out below it.
    auto* row = new OptionItem(title, ImagePanelWidget::buildImageIndicator(_images, false), options, this);
    row->setFocusPolicy(Qt::StrongFocus);
    addRow(row);
    addRow(_images);
}

void DebtFormRows::addBook() {
    _bookLabel = new QLabel(this);
    _bookLabel->setObjectName(QStringLiteral("DebtFormBook"));
    // The label lets mouse events through, so a tap on the text reaches the row underneath. The
    // account and date labels do the same.
    _bookLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<DebtFormRows> self(this);
    OptionItemOptions options;
    options.onTap = [self] {
        if (!self) return;
        self->hideKeyboard();
        ChooseBookSheet sheet;
        sheet.title = S::current().title_choose_book();
        sheet.selectedId = self->_book.bookId;
        // The callback must close a route that show() returns only after the callback has been
        // handed over. Both therefore share this holder, which is filled once show() returns; its
        // QPointer turns null if the route goes first.
        auto route = std::make_shared<QPointer<OverlayRoute>>();
        sheet.callback = [self, route](const Book& book) {
            // Closing comes before the check of the form, so the sheet goes away even when the
            // form no longer exists.
            if (*route) (*route)->close();
            if (!self) return;
            self->_book = book;
            self->refreshLabels();
        };
        *route = ChooseBookSheet::show(self, std::move(sheet));
    };
    auto* row = new OptionItem(S::current().title_which_book(), _bookLabel, options, this);
    row->setFocusPolicy(Qt::StrongFocus);
    addRow(row);
}

void DebtFormRows::addAccount(const QString& title, const QString& subTitle, bool receives) {
    _accountLabel = new QLabel(this);
    _accountLabel->setObjectName(QStringLiteral("DebtFormAccount"));
    _accountLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<DebtFormRows> self(this);
    OptionItemOptions options;
    options.subTitle = subTitle;
    options.onTap = [self, receives] {
        if (!self) return;
        self->hideKeyboard();
        ChooseAssetSheetOptions sheet;
        if (receives) sheet.title = S::current().choose_asset_for_income();
        sheet.canChooseNull = true;
        // An empty choice is valid here: it clears the account and the label falls back to its
        // prompt.
        sheet.callback = [self](const std::optional<Asset>& asset) {
            if (self) self->setAccount(asset);
        };
        ChooseAssetSheetWidget::pick(self, std::move(sheet));
    };
    auto* row = new OptionItem(title, _accountLabel, options, this);
    row->setFocusPolicy(Qt::StrongFocus);
    // A long hint wraps instead of widening the form past narrow windows.
    if (row->subTitleLabel()) row->subTitleLabel()->setWordWrap(true);
    addRow(row);
}

// Two accounts count as the same when both are empty or both have the same assetId. The copy
// already held is then kept and the labels are not redrawn.
void DebtFormRows::setAccount(const std::optional<Asset>& account) {
    const bool same = account.has_value() == _account.has_value() && (!account || account->assetId == _account->assetId);
    if (same) return;
    _account = account;
    refreshLabels();
}

int DebtFormRows::addDate(const QString& title, std::optional<QDateTime> initial, bool withTime) {
    DateRow date;
    date.title = title;
    date.value = initial;
    date.withTime = withTime;
    date.label = new QLabel(this);
    date.label->setObjectName(QStringLiteral("DebtFormDate%1").arg(_dates.size()));
    date.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The position the row will take once appended, so the first date gets 0. The callbacks keep
    // this index rather than a reference, because a later append may move the list's elements.
    const int index = int(_dates.size());
    QPointer<DebtFormRows> self(this);
    OptionItemOptions options;
    options.onTap = [self, index] {
        if (!self) return;
        self->hideKeyboard();
        // Value and range are read at the tap, so a setDateRange() made after addDate() still
        // counts. A date not yet set opens the picker at the current time.
        const DateRow& row = self->_dates[index];
        showBillDatePicker(
            self, row.value.value_or(QDateTime::currentDateTime()), row.withTime,
            [self, index](const QDateTime& picked) {
                if (!self) return;
                self->_dates[index].value = picked;
                self->refreshLabels();
            },
            row.first, row.last);
    };
    auto* row = new OptionItem(title, date.label, options, this);
    row->setFocusPolicy(Qt::StrongFocus);
    _dates.append(date);
    addRow(row);
    return index;
}

// An unknown index is ignored. Both bounds are stored as the start of their day, so `last` is the
// first moment of the last day, not its end.
void DebtFormRows::setDateRange(int index, const QDate& first, const QDate& last) {
    if (index < 0 || index >= _dates.size()) return;
    _dates[index].first = first.startOfDay();
    _dates[index].last = last.startOfDay();
}

// The form holds a single _switchValue, so a second switch would overwrite the first one's value.
// A tap anywhere on the row is passed on to the toggle, whose change handler stores the new state.
void DebtFormRows::addSwitch(const QString& title, const QString& subTitle, bool value) {
    _switchValue = value;
    auto* toggle = new ZTSwitchWidget(value, {}, this);
    toggle->setObjectName(QStringLiteral("DebtFormSwitch"));
    toggle->setOnChanged([this, toggle](bool on) {
        _switchValue = on;
        toggle->setValue(on);
    });
    OptionItemOptions options;
    options.subTitle = subTitle;
    options.onTap = [toggle] { toggle->toggle(); };
    auto* row = new OptionItem(title, toggle, options, this);
    if (row->subTitleLabel()) row->subTitleLabel()->setWordWrap(true);
    addRow(row);
}

// The stretch takes the spare height and keeps the rows at the top; a row added later would land
// below it. refreshLabels() runs here because the add methods create their labels empty.
ProcessButton* DebtFormRows::addSave(const QString& text, std::function<void()> onSave) {
    _rows->addSpacing(24);
    _save = new ProcessButton(text, std::move(onSave), {}, this);
    _save->setObjectName(QStringLiteral("DebtFormSave"));
    addRow(_save);
    _rows->addStretch(1);
    refreshLabels();
    return _save;
}

// A form without an image panel counts as ready.
bool DebtFormRows::imagesReady() const { return !_images || _images->checkImagesPrepared(); }

// No panel and an empty panel both give nullopt, so a caller never gets an empty list.
std::optional<QStringList> DebtFormRows::imageKeys() const {
    if (!_images) return std::nullopt;
    const QStringList keys = _images->imageKeyList();
    return keys.isEmpty() ? std::nullopt : std::optional<QStringList>(keys);
}

// Clears the focus of whichever widget in the window has it, not just of this form's fields. The
// choosers call it before they open.
void DebtFormRows::hideKeyboard() {
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr) focused->clearFocus();
}

void DebtFormRows::refreshLabels() {
    const ThemeData& t = base::theme();
    const S& s = S::current();
    // An empty text is treated like a missing one: an account without a name shows the prompt in
    // the hint colour even though it is set.
    auto show = [&t](QLabel* label, const std::optional<QString>& text, const QString& none) {
        if (!label) return;
        label->setText(text && !text->isEmpty() ? *text : none);
        base::styleLabel(label, t.bodyLarge.size, 0, text && !text->isEmpty() ? t.textMain : t.hintColor);
    };
    show(_bookLabel, _book.shownName(), s.common_to_select());
    show(_accountLabel, _account ? std::optional<QString>(_account->name) : std::nullopt, s.common_to_select());
    for (const DateRow& date : _dates) {
        show(date.label,
             date.value ? std::optional<QString>(date.value->toString(date.withTime ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                                    : QStringLiteral("yyyy-MM-dd")))
                        : std::nullopt,
             s.common_to_select());
    }
}
