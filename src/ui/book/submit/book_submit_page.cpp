/*
 * Builds the form that creates a book or edits an existing one and keeps its rows in step with a
 * presenter. The type, display mode and start day go to the presenter, and refresh() writes them
 * back into the rows; the chosen cover stays in the preview and the name in its field until
 * _onSave() collects both, hands them to the presenter and closes the editor on success. Sheets,
 * the picture upload and the save finish after the call that started them, so their callbacks hold
 * a QPointer and do nothing once the page is gone.
 */
#include "ui/book/submit/book_submit_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/date_filter.h"
#include "book/book_cover_uploader.h"
#include "core/functions/functions.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/book/common/book_titled_frame.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/type/choose_book_cover_sheet.h"
#include "ui/book/type/choose_book_type_sheet.h"
#include "ui/common/file_selector.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/common/imagepanel/permission_helper.h"
#include "ui/home/main_header_widget.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/choose_date_sheet.h"
#include "ui/widget/image_crop_page.h"
#include "ui/widget/month_picker_range_layout.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"
#include "utils/platform_utils.h"

namespace {

// The sample figures of the cover preview: spending 2000, income 3000.
std::shared_ptr<const HomePageDataList> bookSubmitSampleList() {
    // The same empty filter builds the list and refreshes it. The list is filled here and then
    // returned as a pointer to const, so the preview can read the figures but not change them.
    const DateFilter empty;
    auto list = std::make_shared<HomePageDataList>(empty);
    QList<Bill> bills;
    for (const auto& [id, type, money] : {std::tuple{1, 0, 2000.0}, std::tuple{2, 1, 3000.0}}) {
        Bill bill;
        bill.id = id;
        bill.type = type;
        bill.money = money;
        bills.append(bill);
    }
    list->refresh(bills, empty);
    return list;
}

// Keeps the name within 24 characters as typed (a character outside the
// basic plane counts once here; the save counts UTF-16 units).
void bookSubmitLimitName(QLineEdit* field) {
    // UCS-4 holds one entry per code point, so the cut cannot fall between the two halves of a
    // surrogate pair. With 25 characters in the field the first 24 stay; a character typed in the
    // middle of a full name therefore pushes out the last one.
    const QList<uint> points = field->text().toUcs4();
    if (points.size() <= BookSubmitPresenterImpl::kNameMaxLength) return;
    // setText() does not emit textEdited, the signal this runs on, so the cut does not call itself
    // again. It does move the cursor to the end of the field.
    field->setText(QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                                     BookSubmitPresenterImpl::kNameMaxLength));
}

}  // namespace

// The book is copied into the page, or into the closure that builds it, so the caller's book need
// not outlive this call. Without a book the page creates a new one.
void BookSubmitPage::show(QWidget* context, const std::optional<Book>& editBook) {
    QWidget* window = context ? context->window() : nullptr;
    // The window's width decides, not that of the context widget: 1100 opens the dialog, 1099 the
    // page. A null context has no window to measure and also takes the page.
    if (window && window->width() >= kDialogFromWidth) {
        SheetOptions options;
        options.showAsDialog = true;
        openSheet(context, [editBook](QWidget*) { return new BookSubmitPage(editBook); }, options);
        return;
    }
    gotoPage(context, new BookSubmitPage(editBook));
}

// The presenter takes over the book first, and the constructor then reads it back through
// editBook(), because the parameter has been moved from. The rows are built from top to bottom,
// and only then is refresh() run, since it writes to labels and rows that must exist by then.
BookSubmitPage::BookSubmitPage(std::optional<Book> editBook, QWidget* parent)
    : QWidget(parent), _presenter(std::move(editBook)) {
    setObjectName(QStringLiteral("BookSubmitPage"));
    setMinimumSize(400, 560);
    const S& s = S::current();
    const std::optional<Book>& book = _presenter.editBook();
    QPointer<BookSubmitPage> self(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = book ? s.title_book_edit() : s.title_book_new();
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BookSubmitScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("BookSubmitBody"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 12, 16, 16);
    rows->setSpacing(0);

    // A new book starts with the default cover, an edited one with its own. From here on the
    // preview holds the cover, and previewCover() reads it back for the save, so an untouched
    // cover is sent as it was.
    const QString cover = book ? book->getCover() : Book::DEFAULT_COVER();
    _preview = new MainHeaderWidget(bookSubmitSampleList(), cover, true, body);
    _preview->setObjectName(QStringLiteral("BookSubmitCoverPreview"));
    _preview->setOnTap([self] {
        if (self) self->_startChooseCover();
    });
    rows->addWidget(_preview);
    rows->addSpacing(16);

    OptionItemOptions coverOptions;
    coverOptions.subTitle = s.book_item_cover_hint();
    coverOptions.onTap = [self] {
        if (self) self->_startChooseCover();
    };
    // The colour is given as a function instead of a value, so it can be read again after a theme
    // change.
    coverOptions.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {8, 8, 8, 8}, false};
    _coverRow = new OptionItem(s.book_item_cover(), base::buildArrowIndicator(std::nullopt), coverOptions, body);
    _coverRow->setObjectName(QStringLiteral("BookSubmitCoverRow"));
    if (QLabel* hint = _coverRow->subTitleLabel()) hint->setWordWrap(true);
    rows->addWidget(_coverRow);
    rows->addSpacing(12);

    const bool isNew = _presenter.isNew();
    // Only a new book can be given a type. When editing, _typeRow and _typeValue stay null, which
    // is why refresh() tests _typeValue before it writes.
    if (isNew) {
        OptionItemOptions typeOptions;
        typeOptions.onTap = [self] {
            if (self) self->_chooseType();
        };
        typeOptions.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {8, 8, 0, 0}, true};
        _typeRow = new OptionItem(s.str_type(), book_pages::valueWithArrow(_typeValue, false), typeOptions, body);
        _typeRow->setObjectName(QStringLiteral("BookSubmitTypeRow"));
        rows->addWidget(_typeRow);
    }
    OptionEditItemOptions nameOptions;
    nameOptions.hint = s.common_click_to_input();
    nameOptions.text = book ? book->name.value_or(QString()) : QString();
    // The type and name rows form one card: the type row rounds the top, the name row the bottom.
    // Without a type row the name row stands alone and rounds all four corners.
    nameOptions.decoration =
        OptionDecoration{[] { return base::theme().cardColor; }, isNew ? CornerRadii{0, 0, 8, 8} : CornerRadii{8, 8, 8, 8}, false};
    // Enter in the name field saves just as the button does, so _onSave() can be reached while a
    // save is already running and has to guard against it itself.
    nameOptions.onSubmitted = [self](const QString&) {
        if (self) self->_onSave();
    };
    _nameRow = new OptionEditItem(s.common_name(), nameOptions, body);
    _nameRow->setObjectName(QStringLiteral("BookSubmitNameRow"));
    if (QLineEdit* field = _nameRow->lineEdit()) {
        field->setObjectName(QStringLiteral("BookSubmitName"));
        // textEdited fires for the user's input only, so a longer name set from the book is left
        // whole until it is edited.
        connect(field, &QLineEdit::textEdited, field, [field] { bookSubmitLimitName(field); });
    }
    rows->addWidget(_nameRow);
    rows->addSpacing(12);

    OptionItemOptions modeOptions;
    modeOptions.onTap = [self] {
        if (self) self->_changeMode();
    };
    modeOptions.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {8, 8, 0, 0}, true};
    _modeRow = new OptionItem(s.book_display_mode(), book_pages::valueWithArrow(_modeValue, false), modeOptions, body);
    _modeRow->setObjectName(QStringLiteral("BookSubmitModeRow"));
    rows->addWidget(_modeRow);

    auto* help = new QToolButton();
    help->setObjectName(QStringLiteral("BookSubmitRangeHelp"));
    help->setText(QStringLiteral("?"));
    help->setToolTip(s.book_range_hint());
    help->setCursor(Qt::PointingHandCursor);
    help->setFixedSize(18, 18);
    connect(help, &QToolButton::clicked, this, [self] {
        if (self) self->_showRangeHelp();
    });
    // The title and its help button are made without a parent; the layouts they are put into give
    // them one. The title widget gets its own when it is inserted into the start day row below.
    auto* startTitle = new QWidget();
    auto* startTitleRow = new QHBoxLayout(startTitle);
    startTitleRow->setContentsMargins(0, 0, 0, 0);
    startTitleRow->setSpacing(6);
    auto* startLabel = new QLabel(s.book_range_title(), startTitle);
    startTitleRow->addWidget(startLabel);
    startTitleRow->addWidget(help);
    startTitleRow->addStretch(1);
    OptionItemOptions startOptions;
    startOptions.onTap = [self] {
        if (self) self->_chooseStartDate();
    };
    startOptions.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {0, 0, 8, 8}, false};
    _startRow = new OptionItem(QString(), book_pages::valueWithArrow(_startValue, false), startOptions, body);
    _startRow->setObjectName(QStringLiteral("BookSubmitStartDayRow"));
    // The row was built with an empty title. Its own label is hidden and the composed title takes
    // the first place with stretch 1, which pushes the value and arrow to the right.
    if (auto* layout = qobject_cast<QBoxLayout*>(_startRow->layout())) {
        _startRow->titleLabel()->hide();
        layout->insertWidget(0, startTitle, 1);
    }
    rows->addWidget(_startRow);
    rows->addSpacing(24);

    _save = new ProcessButton(s.common_save(), [self] {
        if (self) self->_onSave();
    }, {}, body);
    _save->setObjectName(QStringLiteral("BookSubmitSave"));
    rows->addWidget(_save);
    rows->addStretch(1);
    // The body goes into the scroll area only after its layout is set, as QScrollArea requires,
    // and belongs to the scroll area from then on.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    base::followTheme(this, [this, help, startLabel, scroll, body] {
        const ThemeData& theme = base::theme();
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        // The selector names the body by its object name, so the background is not passed on to
        // the widgets inside it. It must match the name set above.
        body->setStyleSheet(QStringLiteral("#BookSubmitBody { background: %1; }").arg(theme.scaffoldBackground.name()));
        // A radius of 9 on the fixed 18 by 18 button makes it a circle.
        help->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 9px; color: %1; "
                                           "font-size: 11px; font-weight: bold; background: transparent; }"
                                           "QToolButton:focus { border: 2px solid %2; }")
                                .arg(theme.hintColor.name(), theme.colorScheme.secondary.name()));
        base::styleLabel(startLabel, 15, 0, theme.textMain);
        // The value labels take theme colours too, and refresh() is the one place that sets them.
        refresh();
    });
    // The values are composed (the month start day with its suffix): they
    // are written again from the presenter's choices in the new language.
    followLanguage(this, [this] { refresh(); });
    refresh();
}

QLineEdit* BookSubmitPage::nameField() const { return _nameRow ? _nameRow->lineEdit() : nullptr; }

std::optional<QString> BookSubmitPage::previewCover() const {
    return _preview ? _preview->state().cover() : std::nullopt;
}

// Copies the presenter's state into the rows and can be run at any time after construction. Apart
// from the type value it does not test for null, so every other widget it writes to must have been
// built. It leaves the name and the cover alone, so unsaved input survives a theme or language
// change.
void BookSubmitPage::refresh() {
    const ThemeData& theme = base::theme();
    const S& s = S::current();
    if (_typeValue) {
        const std::optional<BookType>& type = _presenter.chosenType();
        // A chosen type without a name shows an empty text; the prompt to select, in the hint
        // colour, appears only while nothing is chosen.
        _typeValue->setText(type ? type->name.value_or(QString()) : s.common_to_select());
        base::styleLabel(_typeValue, 14, 0, type ? theme.colorScheme.secondary : theme.hintColor);
    }
    _modeValue->setText(MonthPickerRangeLayout::modeValue(_presenter.rangeConfig()));
    base::styleLabel(_modeValue, 14, 0, theme.colorScheme.secondary);
    const bool monthly = _presenter.isMonthly();
    // The start day matters only to the monthly mode. When its row is hidden the mode row becomes
    // the whole card, so it rounds all its corners and drops the divider that would lead to
    // nothing.
    _startRow->setVisible(monthly);
    if (auto* decorated = _modeRow) {
        decorated->setCorners(monthly ? CornerRadii{8, 8, 0, 0} : CornerRadii{8, 8, 8, 8});
        decorated->setBottomLine(monthly);
    }
    // The day is padded to two digits with a zero: 5 becomes "05" followed by the suffix, 12 stays
    // "12".
    _startValue->setText(QStringLiteral("%1%2").arg(_presenter.monthStartDay(), 2, 10, QLatin1Char('0')).arg(s.date_prefix()));
    base::styleLabel(_startValue, 14, 0, theme.colorScheme.secondary);
    _save->setLoading(_presenter.saving());
}

void BookSubmitPage::_startChooseCover() {
    QPointer<BookSubmitPage> self(this);
    // Both outcomes come back through callbacks: a cover from the list or the blank one goes
    // straight to the preview, while the wish for an own picture starts the file selection.
    ChooseBookCoverSheet::show(
        this,
        [self](const QString& cover) {
            if (self && self->_preview) self->_preview->state().setCover(cover);
        },
        [self] {
            if (self) self->_startChooseImage();
        });
}

void BookSubmitPage::_chooseType() {
    // Takes the focus from the name field before the sheet opens.
    if (QLineEdit* field = nameField()) field->clearFocus();
    QPointer<BookSubmitPage> self(this);
    ChooseBookTypeSheet::show(this, S::current().title_book_select_type(), [self](const BookType& type) {
        if (!self) return;
        self->_presenter.chooseType(type);
        self->refresh();
    });
}

void BookSubmitPage::_changeMode() {
    const S& s = S::current();
    // Titles, hints, pictures and colours are matched by position, and the callback below turns
    // the same position into a mode: 0 is monthly, 1 annual, anything else all. A change of order
    // has to be made in all of them together.
    const QStringList titles{s.book_display_mode_monthly(), s.book_display_mode_annual(), s.book_display_mode_all()};
    const QStringList hints{s.book_display_mode_monthly_tips(), s.book_display_mode_annual_tips(),
                            s.book_display_mode_all_tips()};
    const QStringList pictures{ServerHostConfig::getResUrl(QStringLiteral("app/book_display_monthly.png")),
                               ServerHostConfig::getResUrl(QStringLiteral("app/book_display_annual.png")),
                               ServerHostConfig::getResUrl(QStringLiteral("app/book_display_all.png"))};
    const QList<QColor> colors{QColor(0x25, 0xB8, 0x7A), QColor(0x65, 0x92, 0xFD), QColor(0xF4, 0x67, 0x3C)};
    QPointer<BookSubmitPage> self(this);
    const auto act = [self](int index) {
        if (!self) return;
        using Mode = BookSubmitPresenterImpl::DisplayMode;
        self->_presenter.chooseMode(index == 0 ? Mode::Monthly : index == 1 ? Mode::Annual : Mode::All);
        self->refresh();
    };
    ColoredOptionSheetOptions sheet{titles, hints, pictures, colors, s.book_display_mode(),
                                    QStringLiteral("BookDisplayModeSheet")};
    openColoredOptionSheet(this, std::move(sheet), act);
}

void BookSubmitPage::_chooseStartDate() {
    QPointer<BookSubmitPage> self(this);
    ChooseDateSheet::show(this, S::current().book_range_title(), _presenter.monthStartDay(), 28, [self](int day) {
        if (!self) return;
        self->_presenter.chooseStartDay(day);
        self->refresh();
    });
}

void BookSubmitPage::_showRangeHelp() {
    const S& s = S::current();
    platform_utils::DialogReactOptions dialog;
    dialog.title = s.book_range_title();
    dialog.message = s.book_range_hint();
    dialog.confirmText = s.common_close();
    dialog.withCancel = false;
    dialog.barrierDismissible = true;
    platform_utils::showDialogReact(std::move(dialog));
}

// Runs from the file dialog to the crop page and, if a crop was made, on to _processImage(). An
// error is logged and passed to the permission helper; an empty choice ends quietly. Only the
// first file picked is used.
void BookSubmitPage::_startChooseImage() {
    const FilePick pick = FileSelector::current().openFiles(
        window(), FileTypeGroup{QStringLiteral("images"), ImagePanelWidget::kImageExtensions});
    if (pick.error) {
        logger::logd(QStringLiteral("choosing the cover failed: ") + *pick.error);
        permission_helper::onNoImagePermission(pick.error);
        return;
    }
    if (pick.files.isEmpty()) return;
    QPointer<BookSubmitPage> self(this);
    // The loading dialog goes up before the crop page and stays through the upload, so both ways
    // out must close it: the branch for an abandoned crop below, and _processImage() once the
    // upload has ended.
    _loading = showLoadingDialog(this, {}, true);
    ImageCropPage::start(this, pick.files.first(), kCoverCropWidth, kCoverCropHeight,
                         [self](const std::optional<QString>& file) {
                             if (!self) return;
                             if (!file) {
                                 if (self->_loading) self->_loading->close();
                                 return;
                             }
                             self->_processImage(*file);
                         });
}

// The path is taken by value because the coroutine outlives the callback that started it; a
// reference could dangle after the co_await.
QCoro::Task<> BookSubmitPage::_processImage(QString croppedFile) {
    QPointer<BookSubmitPage> self(this);
    const BookCoverUploader::Result result = co_await BookCoverUploader::upload(croppedFile);
    if (!self) co_return;
    // The dialog is closed before the result is looked at, so a failed upload does not leave it
    // standing. _loading is a QPointer and is null if the dialog has already been deleted.
    if (self->_loading) self->_loading->close();
    if (!result.address) {
        // The toast appears only if the uploader has not reported the failure itself, so the user
        // is not told twice. The preview keeps its former cover.
        if (!result.reported) functions::toast(S::current().common_error_failed());
        co_return;
    }
    if (self->_preview) self->_preview->state().setCover(*result.address);
}

// Saves the name and cover as they stand now; text typed while the request runs is not part of it.
QCoro::Task<> BookSubmitPage::_onSave() {
    if (_presenter.saving()) co_return;
    QPointer<BookSubmitPage> self(this);
    const QString name = nameField() ? nameField()->text() : QString();
    _save->setLoading(true);
    const BookSubmitPresenterImpl::SaveResult result = co_await _presenter.save(name, previewCover());
    // The page can be closed while the save is under way. No member may be touched before this
    // test.
    if (!self) co_return;
    using Result = BookSubmitPresenterImpl::SaveResult;
    if (result == Result::Busy) co_return;
    // Sets the button's loading state back from the presenter, whatever the outcome.
    refresh();
    // A name that was refused gets the focus back so it can be corrected at once. Other failures
    // leave the page open with its input, and only Saved closes it.
    if (result == Result::EmptyName || result == Result::NameTooLong) {
        if (QLineEdit* field = nameField()) field->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    if (result == Result::Saved) closeEditor();
}

void BookSubmitPage::closeEditor() {
    popRoute(this);
}

void BookSubmitPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page is built before it moves into its sheet or page stack, whose
    // style sheet polishes it anew there and puts back the labels' plain
    // colours: the values take their own colours again once shown.
    refresh();
}

// Escape leaves without saving or asking; other keys go on to QWidget.
void BookSubmitPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeEditor();
        return;
    }
    QWidget::keyPressEvent(event);
}
