/*
 * Builds the import form from the presenter's state and builds it anew whenever that state or the
 * theme changes. The constructor sets up the fixed frame and connects the presenter's callbacks;
 * _rebuild then fills the inner host widget with rows. A tap leads to a file dialog, a sheet or
 * another page, and what the user picks goes to the presenter, not straight into a row. Once a
 * file is chosen, the start button runs the upload, whose outcome opens the preview or the tips
 * about a repeated import. Callbacks hold the page through a QPointer because dialogs, sheets and
 * uploads can finish after it is gone.
 */
#include "ui/import/import_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "book/book_list_presenter_impl.h"
#include "core/functions/functions.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/common/file_selector.h"
#include "ui/goto/goto_handler.h"
#include "ui/import/import_list.h"
#include "ui/import/import_platform_list_sheet.h"
#include "ui/import/import_preview_page.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

namespace {

// The value at the end of a row (or "Not selected" in the hint colour) and
// its arrow.
QWidget* importRowTrailing(const std::optional<QString>& value, bool chosenArrow) {
    // No value at all leaves the label out, while an empty value still shows the "Not selected"
    // text. The file row passes no value, since its file name goes in the subtitle; a platform
    // without a name passes an empty one.
    const ThemeData& theme = base::theme();
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (value) {
        auto* label = new QLabel(value->isEmpty() ? S::current().common_not_select() : *value, box);
        label->setObjectName(QStringLiteral("ImportRowValue"));
        // Names are shown literally; by default QLabel would guess the format and render a name
        // that looks like markup.
        label->setTextFormat(Qt::PlainText);
        base::styleLabel(label, 14, 0, value->isEmpty() ? theme.hintColor : theme.textMain);
        row->addWidget(label);
    }
    row->addWidget(base::buildArrowIndicator(chosenArrow ? std::optional<QColor>(theme.colorScheme.secondary) : std::nullopt, box));
    return box;
}

}  // namespace

void ImportPage::start(QWidget* context) { gotoPage(context, new ImportPage); }

QString ImportPage::tutorialUrl() { return ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/other/import_guide2.html"); }

// Everything outside _rowsHost is built once here, so a rebuild replaces the rows but keeps the
// app bar and the scroll area.
ImportPage::ImportPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ImportPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = S::current().import_title();
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ImportPageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    _rowsHost = new QWidget(content);
    contentColumn->addWidget(_rowsHost);
    // The scroll area stretches its content to the viewport, so this stretch takes the spare
    // height and keeps the rows at the top.
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    QPointer<ImportPage> self(this);
    // The callbacks are set before initState, so a change reported while it runs already reaches
    // the page.
    _presenter.onChanged = [self] {
        if (self) self->_rebuild();
    };
    // Progress moves the existing bar without a rebuild. The ratio is cut to a whole percent, so
    // 0.756 gives 75. There is no bar until a file is chosen, hence the null test.
    _presenter.onProgress = [self](double ratio) {
        if (self && self->_progress) self->_progress->setValue(int(ratio * 100));
    };
    _presenter.initState();
    // Label colours are fixed when a row is built, so a new theme needs new rows.
    base::followTheme(this, [self] {
        if (self) self->_rebuild();
    });
}

// Makes every row again instead of updating them, so pointers taken from the row accessors are
// stale after each full run.
void ImportPage::_rebuild() {
    const S& s = S::current();
    const ThemeData& theme = base::theme();
    const ImportPresenterImpl::State& state = _presenter.state();
    // A negative count means the books have not been read yet. The method returns before touching
    // the old rows, so they stay on screen until a run finds a count of 0 or more. Should
    // _loadBook report a change at once, this method is entered again from inside the call, so
    // nothing may be built after it.
    if (state.file && state.bookCount < 0) {
        // The book count, read the first time this part shows.
        _presenter._loadBook();
        return;
    }
    // The old rows go after the event that changed them.
    if (QLayout* old = _rowsHost->layout()) {
        // takeAt hands the layout item to the caller, which must delete it, but the widget still
        // belongs to _rowsHost. The tap being handled may be running a callback stored in one of
        // these rows, so the widget is only hidden now and deleted from the event loop. Spacers
        // have no widget.
        while (QLayoutItem* item = old->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        // A widget accepts no second layout while it has one, so the old one must be gone before
        // the new one is made.
        delete old;
    }
    // Rows that this run leaves out must read as null, and onProgress relies on the same for the
    // bar.
    _fileRow = _platformRow = _bookRow = _linkRow = nullptr;
    _startButton = nullptr;
    _progress = nullptr;
    _rows = new QVBoxLayout(_rowsHost);
    _rows->setContentsMargins(12, 12, 12, 12);
    _rows->setSpacing(0);
    QPointer<ImportPage> self(this);
    const auto card = [] { return base::theme().cardColor; };
    // This helper captures locals by reference and may run only inside _rebuild. The tap callbacks
    // outlive the method, which is why they capture self by value.
    auto addRow = [&](const QString& title, QWidget* trailing, const QString& subTitle, std::function<void()> onTap,
                      CornerRadii corners, bool line, const char* name) {
        OptionItemOptions options;
        options.subTitle = subTitle;
        options.onTap = std::move(onTap);
        options.decoration = OptionDecoration{card, corners, line};
        auto* row = new OptionItem(title, trailing, options, _rowsHost);
        row->setObjectName(QString::fromLatin1(name));
        row->setFocusPolicy(Qt::StrongFocus);
        _rows->addWidget(row);
        return row;
    };
    addRow(s.import_guide_title(), importRowTrailing(std::nullopt, false), QString(),
           [self] {
               if (self) GotoHandler::openGoto(self, tutorialUrl());
           },
           {8, 8, 0, 0}, true, "ImportTutorialRow");
    addRow(s.import_record_title(), importRowTrailing(std::nullopt, false), QString(),
           [self] {
               if (self) ImportList::start(self);
           },
           {0, 0, 8, 8}, false, "ImportRecordsRow");
    _rows->addSpacing(12);
    const bool chosen = state.file.has_value();
    // Without a file this row is a card of its own with four round corners. With one it becomes
    // the top of a larger card: round above, square below, with a line towards the platform row.
    _fileRow = addRow(s.import_by_excel(), importRowTrailing(std::nullopt, chosen), state.file.value_or(QString()),
                      [self] {
                          if (self) self->_chooseFile();
                      },
                      chosen ? CornerRadii{8, 8, 0, 0} : CornerRadii{8, 8, 8, 8}, chosen, "ImportFileRow");
    if (_fileRow->subTitleLabel()) base::styleLabel(_fileRow->subTitleLabel(), theme.bodySmall.size, 0, theme.textCaption);
    if (chosen) {
        // The last row shown gets the bottom corners and no line. With books but no link row, the
        // platform row has square corners and a line, and the book row ends the card with {0, 0,
        // 8, 8}.
        const bool linkRow = _presenter._enableAssetEntry();
        const bool bookRow = state.bookCount > 0;
        // A missing platform and a platform without a name both become an empty string, which the
        // row shows as not selected.
        const QString platform = state.platform ? state.platform->name.value_or(QString()) : QString();
        _platformRow = addRow(s.import_source(), importRowTrailing(platform, false), QString(),
                              [self] {
                                  if (self) self->_choosePlatform();
                              },
                              {0, 0, bookRow || linkRow ? 0.0 : 8.0, bookRow || linkRow ? 0.0 : 8.0}, bookRow || linkRow,
                              "ImportPlatformRow");
        if (bookRow) {
            _bookRow = addRow(s.import_book(), importRowTrailing(state.book ? state.book->shownName() : QString(), false),
                              QString(),
                              [self] {
                                  if (self) self->_buildChooseBook();
                              },
                              {0, 0, linkRow ? 0.0 : 8.0, linkRow ? 0.0 : 8.0}, linkRow, "ImportBookRow");
        }
        if (linkRow) {
            _linkRow = addRow(s.import_bind_account(),
                              importRowTrailing(state.linkedAsset ? state.linkedAsset->name : QString(), false),
                              s.import_bind_account_hint(),
                              [self] {
                                  if (self) self->_loadBindAccount();
                              },
                              {0, 0, 8, 8}, false, "ImportLinkRow");
            if (_linkRow->subTitleLabel()) {
                _linkRow->subTitleLabel()->setWordWrap(true);
                base::styleLabel(_linkRow->subTitleLabel(), theme.bodySmall.size, 0, theme.textCaption);
            }
        }
        _rows->addSpacing(12);
        auto* note = new QLabel(s.import_not_change_asset_hint(), _rowsHost);
        note->setObjectName(QStringLiteral("ImportNote"));
        note->setWordWrap(true);
        base::styleLabel(note, theme.bodySmall.size, 0, theme.colorScheme.secondary);
        _rows->addWidget(note);
        _rows->addSpacing(16);
        _startButton = new ProcessButton(S::current().import_start(), [self] {
            if (self) self->_uploadFile();
        }, {}, _rowsHost);
        _startButton->setObjectName(QStringLiteral("ImportStartButton"));
        // Loading is taken from the state, so a rebuild during an upload keeps the button busy.
        // The new progress bar starts without a value and fills at the next onProgress call.
        _startButton->setLoading(state.loading);
        _rows->addWidget(_startButton);
        _progress = new QProgressBar(_rowsHost);
        _progress->setObjectName(QStringLiteral("ImportProgress"));
        _progress->setRange(0, 100);
        _progress->setTextVisible(false);
        _progress->setFixedHeight(4);
        _progress->setVisible(state.loading);
        _rows->addSpacing(8);
        _rows->addWidget(_progress);
    }
}

// A failed dialog shows a toast, an empty pick leaves the state as it was, and of several files
// the first is used.
void ImportPage::_chooseFile() {
    const FilePick pick =
        FileSelector::current().openFiles(this, FileTypeGroup{QStringLiteral("Excel/CSV"), ImportPresenterImpl::fileExtensions()});
    if (pick.error) {
        functions::toast(S::current().import_file_pick_failed());
        return;
    }
    if (pick.files.isEmpty()) return;
    _presenter._chooseFile(pick.files.first());
}

void ImportPage::_choosePlatform() {
    QPointer<ImportPage> self(this);
    openSheet(this, [self](QWidget* route) -> QWidget* {
        // The tap callback is needed to construct the sheet, so it cannot capture the sheet
        // itself. It shares this holder, filled right after construction; the QPointer inside
        // turns null if the sheet goes first.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto* sheet = new ImportPlatformListSheet(
            [self, holder](int, const ImportPlatform& platform) {
                // The sheet closes before the choice is stored, and that works even when the page
                // has gone.
                if (*holder) OverlayRoute::closeRouteOf(*holder);
                if (self) self->_presenter.choosePlatform(platform);
            },
            route);
        *holder = sheet;
        return sheet;
    });
}

void ImportPage::_buildChooseBook() {
    QPointer<ImportPage> self(this);
    // The route is known only after show returns, but the callback is handed over before that, so
    // both share this pointer.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseBookSheet sheet;
    sheet.title = S::current().import_book();
    sheet.listType = book_list::kAll;
    sheet.singleChoice = true;
    // The sheet is given -2 when no book is chosen yet.
    sheet.selectedId = _presenter.state().book ? _presenter.state().book->bookId : -2;
    sheet.callback = [self, route](const Book& book) {
        if (*route) (*route)->close();
        if (self) self->_presenter.chooseBook(book);
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

void ImportPage::_loadBindAccount() {
    const QList<Asset> assets = _presenter._loadBindAccount();
    QStringList names, pictures;
    // Names and pictures stay parallel to the assets, so a missing icon adds an empty string
    // instead of being skipped. The tapped index can then be used on the asset list.
    for (const Asset& asset : assets) {
        names.append(asset.name);
        pictures.append(asset.icon.value_or(QString()));
    }
    QPointer<ImportPage> self(this);
    openSheet(this, [self, assets, names, pictures](QWidget* route) -> QWidget* {
        auto holder = std::make_shared<QPointer<QWidget>>();
        ListSheetOptions options;
        options.title = S::current().import_choose_account();
        options.shrinkWrap = true;
        SimpleOptionListOptions extra;
        extra.pictures = pictures;
        auto* sheet = new SimpleOptionListSheet(
            names,
            [self, holder, assets](int index, const QString&) {
                if (*holder) OverlayRoute::closeRouteOf(*holder);
                // The index refers to the list captured when the sheet opened, not to whatever the
                // presenter holds by now.
                if (self && index >= 0 && index < assets.size()) self->_presenter.linkAsset(assets.at(index));
            },
            options, extra, route);
        sheet->setObjectName(QStringLiteral("ImportLinkAccountSheet"));
        *holder = sheet;
        return sheet;
    });
}

// Waits for the presenter's upload and acts on two outcomes: a submitted pack opens the preview, a
// repeated file shows the tips. Anything else, including a submission without a pack, leaves the
// page as it is.
QCoro::Task<> ImportPage::_uploadFile() {
    QPointer<ImportPage> self(this);
    const ImportPresenterImpl::StartResult result = co_await _presenter._uploadFile();
    // The page may have been closed during the upload, so no member may be used before this test.
    if (!self) co_return;
    if (result.outcome == ImportPresenterImpl::Outcome::submitted && result.pack) ImportPreviewPage::start(this, *result.pack);
    else if (result.outcome == ImportPresenterImpl::Outcome::repeated) _showRepeatTips();
}

void ImportPage::_showRepeatTips() {
    const S& s = S::current();
    const QList<TileItem> tiles{
        TileItem{s.import_upload_repeat_alert(), s.import_upload_repeat_alert_msg(),
                 ServerHostConfig::getResUrl(QStringLiteral("ic_import_repeat_alert2.svg"))},
        TileItem{s.import_upload_repeat_how(), s.import_upload_repeat_how_msg(),
                 ServerHostConfig::getResUrl(QStringLiteral("ic_import_repeat_how2.svg"))},
    };
    TipsListSheetOptions options;
    options.confirmText = s.common_i_see();
    options.onConfirm = [](QWidget* sheet) { OverlayRoute::closeRouteOf(sheet); };
    openSheet(this, [tiles, options](QWidget* route) -> QWidget* {
        auto* sheet = new TileTipsListSheet(S::current().import_failed(), tiles, options, route);
        sheet->setObjectName(QStringLiteral("ImportRepeatTips"));
        return sheet;
    });
}

// Escape leaves the page; other keys go to the base class, which lets them pass on to the parent.
void ImportPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
