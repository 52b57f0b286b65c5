/*
 * Builds a page of export options above a progress bar, a result box and a start button, and keeps
 * it in step with the presenter. Option rows either change the presenter directly or open a sheet
 * whose callback does so. refresh copies the presenter's state into the widgets, and runs at
 * construction, on theme or language changes and when onExportStateChanged is called. Handlers
 * that may fire after the page is gone hold a QPointer to it and check that before touching the
 * page.
 */
#include "ui/export/export_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <memory>

#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/common/file_selector.h"
#include "ui/export/export_bill_type_sheet.h"
#include "ui/goto/goto_handler.h"
#include "ui/search/date_filter_panel.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kCorner = 8;

// An option row with its value on the right, cut with an ellipsis.
ListTileWithLongTrailing* exportRow(const QString& name, const QString& title, const QString& subTitle,
                                    const CornerRadii& corners, bool divider, std::function<void()> onTap,
                                    QWidget* parent) {
    ListTileWithLongTrailingOptions options;
    options.subTitle = subTitle;
    options.trailingText = QStringLiteral(" ");
    options.withDivider = divider;
    options.shape = corners;
    options.onTap = std::move(onTap);
    auto* row = new ListTileWithLongTrailing(title, options, parent);
    row->setObjectName(name);
    return row;
}

// Each chained arg fills the lowest marker left, so the calls must keep the order size, weight,
// colour, underline. Without an underline the last marker becomes empty.
void sheetLabel(QLabel* label, int pixelSize, int weight, const QColor& color, bool underline = false) {
    label->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3;%4 }")
                             .arg(pixelSize)
                             .arg(weight)
                             .arg(ThemeStyle::css(color))
                             .arg(underline ? QStringLiteral(" text-decoration: underline;") : QString()));
}

void setRowValue(ListTileWithLongTrailing* row, const QString& value) {
    if (QLabel* label = row->trailingLabel()) {
        label->setText(value);
        // The row cuts a long value with an ellipsis, so the tooltip carries it in full.
        label->setToolTip(value);
    }
}

}  // namespace

void ExportPage::start(QWidget* context) { gotoPage(context, new ExportPage); }

ExportPage::ExportPage(QWidget* parent) : QWidget(parent), _presenter(this) {
    setObjectName(QStringLiteral("ExportPage"));
    const S& s = S::current();
    QPointer<ExportPage> self(this);
    // Turns a page method into a handler without arguments that checks whether the page still
    // exists. The action is captured by value, because the handler outlives this constructor.
    const auto later = [self](void (ExportPage::*action)()) {
        return [self, action] {
            if (self) (self->*action)();
        };
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = s.export_title();
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ExportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("ExportBody"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, 12, 12, 24);
    rows->setSpacing(0);

    {
        ListTileWithLongTrailingOptions guide;
        guide.trailings = {base::buildArrowIndicator(std::nullopt)};
        guide.shape = CornerRadii{kCorner, kCorner, kCorner, kCorner};
        guide.onTap = later(&ExportPage::_openTutorial);
        _guideRow = new ListTileWithLongTrailing(s.export_guide_title(), guide, body);
        _guideRow->setObjectName(QStringLiteral("ExportGuideRow"));
        rows->addWidget(_guideRow);
    }
    auto* group = new OptionGroup(s.export_group_common(), {}, body);
    group->setObjectName(QStringLiteral("ExportOptionsGroup"));
    rows->addWidget(group);
    _sortRow = exportRow(QStringLiteral("ExportSortRow"), s.export_sort_type(), QString(), {}, true,
                         [self] {
                             // Flips the order on the spot, with no sheet. The later helper does
                             // not fit here, since it takes methods of the page and this one
                             // belongs to the presenter.
                             if (self) self->_presenter.flipSort();
                         },
                         body);
    rows->addWidget(_sortRow);
    _bookRow = exportRow(QStringLiteral("ExportBookRow"), s.export_book(), QString(), CornerRadii{0, 0, kCorner, kCorner},
                         false, later(&ExportPage::_chooseBook), body);
    rows->addWidget(_bookRow);
    rows->addSpacing(12);
    // Neighbouring rows form one card: the first rounds its top corners, the middle ones none, and
    // the last its bottom corners and drops the divider. A row added at either end must take over
    // these settings.
    _dateRow = exportRow(QStringLiteral("ExportDateRow"), s.export_date_range(), QString(),
                         CornerRadii{kCorner, kCorner, 0, 0}, true, later(&ExportPage::_chooseDateRange), body);
    rows->addWidget(_dateRow);
    _typeRow = exportRow(QStringLiteral("ExportTypeRow"), s.export_bill_type(), QString(), {}, true,
                         later(&ExportPage::_chooseBillType), body);
    rows->addWidget(_typeRow);
    _assetRow = exportRow(QStringLiteral("ExportAssetRow"), s.export_account(), s.export_account_hint(),
                          CornerRadii{0, 0, kCorner, kCorner}, false, later(&ExportPage::_chooseAsset), body);
    // The hint wraps on narrow windows, so that the value keeps its room.
    _assetHint = _assetRow->findChild<QLabel*>(QStringLiteral("OptionSubTitle"));
    // Found by object name, so a different name inside the row widget gives null here; wrapping
    // and _fitAssetHint are then skipped without an error.
    if (_assetHint) _assetHint->setWordWrap(true);
    rows->addWidget(_assetRow);
    rows->addSpacing(20);

    // While the file is written: how far it got.
    _progressBox = new QWidget(body);
    _progressBox->setObjectName(QStringLiteral("ExportProgress"));
    auto* progressColumn = new QVBoxLayout(_progressBox);
    progressColumn->setContentsMargins(4, 0, 4, 12);
    progressColumn->setSpacing(6);
    _progress = new QProgressBar(_progressBox);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(6);
    progressColumn->addWidget(_progress);
    _progressText = new QLabel(_progressBox);
    _progressText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressColumn->addWidget(_progressText);
    rows->addWidget(_progressBox);

    // The result of the last export.
    _resultBox = new QWidget(body);
    _resultBox->setObjectName(QStringLiteral("ExportResult"));
    auto* resultColumn = new QVBoxLayout(_resultBox);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(8);
    _resultRow = new ZTTapSurface(_resultBox);
    _resultRow->setObjectName(QStringLiteral("ExportResultRow"));
    _resultRow->setBackground([] { return base::theme().cardColor; });
    _resultRow->setCorners(CornerRadii{kCorner, kCorner, kCorner, kCorner});
    const auto share = [self] {
        if (self) self->_presenter._startShareFile();
    };
    _resultRow->setOnTap(share);
    auto* resultLine = new QHBoxLayout(_resultRow);
    resultLine->setContentsMargins(16, 12, 12, 12);
    resultLine->setSpacing(12);
    auto* resultTexts = new QVBoxLayout;
    resultTexts->setSpacing(4);
    _resultTitle = new QLabel(_resultRow);
    _resultTitle->setObjectName(QStringLiteral("ExportResultTitle"));
    _resultTitle->setTextFormat(Qt::PlainText);
    resultTexts->addWidget(_resultTitle);
    _resultPath = new QLabel(_resultRow);
    _resultPath->setObjectName(QStringLiteral("ExportResultPath"));
    _resultPath->setTextFormat(Qt::PlainText);
    _resultPath->setWordWrap(true);
    _resultPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultTexts->addWidget(_resultPath);
    resultLine->addLayout(resultTexts, 1);
    _view = ZTSecondaryButton::small(s.export_file_view(), share, _resultRow);
    _view->setObjectName(QStringLiteral("ExportViewButton"));
    resultLine->addWidget(_view, 0, Qt::AlignVCenter);
    resultColumn->addWidget(_resultRow);
    _garbled = new ZTTapSurface(_resultBox);
    _garbled->setObjectName(QStringLiteral("ExportGarbledLink"));
    _garbled->setOnTap(later(&ExportPage::_openTutorial));
    auto* garbledLine = new QHBoxLayout(_garbled);
    garbledLine->setContentsMargins(4, 2, 4, 2);
    _garbledText = new QLabel(s.export_file_mistranslate(), _garbled);
    _garbledText->setTextFormat(Qt::PlainText);
    garbledLine->addWidget(_garbledText);
    resultColumn->addWidget(_garbled, 0, Qt::AlignRight);
    rows->addWidget(_resultBox);

    _start = new ProcessButton(s.export_start(), [self] {
        if (self) self->_presenter._startExport();
    }, {}, body);
    _start->setObjectName(QStringLiteral("ExportStart"));
    rows->addWidget(_start);
    rows->addStretch(1);
    // QScrollArea needs the layout to be in place before it takes the widget; set later, the body
    // would stay invisible. From here the scroll area owns it.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Registered after the labels exist, because the handler styles them and then runs refresh,
    // which writes to widgets without null checks.
    base::followTheme(this, [this] {
        // On the labels themselves, so that they keep their look when the
        // result first shows (and the application's style sheet polishes them).
        const ThemeData& theme = base::theme();
        sheetLabel(_resultTitle, theme.bodyLarge.size, 700, theme.textMain);
        sheetLabel(_resultPath, theme.bodySmall.size, 400, theme.textSubtitle);
        sheetLabel(_progressText, theme.bodySmall.size, 400, theme.textCaption);
        sheetLabel(_garbledText, theme.bodySmall.size, 400, theme.hintColor, true);
        refresh();
    });
    refresh();
    // The values are composed (book names, the period in the locale's form,
    // counts) and the hint's width follows its text: made again; the
    // chosen options stay.
    followLanguage(this, [this] {
        refresh();
        _fitAssetHint();
    });
}

// This body runs before the members are destroyed, so the presenter is still alive to be detached
// from the page.
ExportPage::~ExportPage() { _presenter.detachView(); }

void ExportPage::onExportStateChanged() { refresh(); }

void ExportPage::refresh() {
    const ExportState& state = _presenter.state();
    setRowValue(_sortRow, _presenter._getSortName());
    setRowValue(_bookRow, _presenter._getBooksName());
    setRowValue(_dateRow, _presenter._getExportDateName());
    setRowValue(_typeRow, _presenter._getExportTypeName());
    setRowValue(_assetRow, _presenter._getAssetsName());
    // Busy with a total of 0 shows no bar; it appears once the total is above 0.
    const bool writing = state.busy && state.progressTotal > 0;
    _progressBox->setVisible(writing);
    if (writing) {
        _progress->setRange(0, 1000);
        // Multiplies before dividing, as integer division would give 0 until the end: 250 of 2000
        // gives 250000 / 2000 = 125 on the scale of 1000. The fixed scale keeps the bar's range
        // small however large the totals are.
        _progress->setValue(int(state.progressDone * 1000 / qMax<qint64>(1, state.progressTotal)));
        _progressText->setText(QLocale().toString(state.progressDone) + QStringLiteral(" / ") +
                               QLocale().toString(state.progressTotal));
    }
    // An earlier file stays hidden while an export runs, so the box does not show a path next to
    // moving progress.
    const bool result = state.filePath.has_value() && !state.busy;
    _resultBox->setVisible(result);
    if (result) {
        const S& s = S::current();
        _resultTitle->setText(s.export_result() + QLatin1Char('(') + QString::number(state.exportedCount) +
                              s.common_tiao() + QLatin1Char(')'));
        _resultPath->setText(s.export_file_path() + QStringLiteral(": ") + *state.filePath);
    }
    // Depends on the path alone, unlike the result box. No path shows the button; a path while
    // idle shows the result; a path while busy shows neither.
    _start->setVisible(!state.filePath);
    _start->setLoading(state.busy);
}

std::optional<QString> ExportPage::chooseSaveFile(const QString& suggestedName) {
    return FileSelector::current().saveFile(this, suggestedName);
}

void ExportPage::_openTutorial() { GotoHandler::openGoto(this, ExportPresenterImpl::tutorialUrl()); }

void ExportPage::_chooseBook() {
    const S& s = S::current();
    // Runs before chooseBooks is read below, so the preselected ids come from the round of
    // choosing that starts here. Ticks go to the presenter as they are made, and confirmChooseBook
    // settles them.
    _presenter.startChooseBook();
    QPointer<ExportPage> self(this);
    // Holds the route for the confirm action, whose factory is set up before show returns the
    // route. The QPointer does not own the route, so the handlers cannot keep it alive.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseBookSheet sheet;
    sheet.title = s.export_book();
    sheet.singleChoice = false;
    QSet<qint64> ticked;
    for (const qint64 id : _presenter.chooseBooks().ids()) ticked.insert(id);
    sheet.preselectedIds = ticked;
    sheet.callback = [self](const Book& book) {
        if (self) self->_presenter.toggleChooseBook(book);
    };
    sheet.headerActions = [self, route](ChooseBookState* state) {
        QPointer<ChooseBookState> sheetState(state);
        ActionItem all;
        all.text = S::current().common_select_all();
        all.onTap = [self, sheetState] {
            if (self && sheetState) self->_presenter.setChooseBooks(sheetState->selectAll());
        };
        ActionItem confirm;
        confirm.text = S::current().common_confirm();
        confirm.highlight = true;
        confirm.onTap = [self, route] {
            // When the presenter refuses the choice, the sheet stays open so that the ticks can be
            // changed.
            if (!self || !self->_presenter.confirmChooseBook()) return;
            if (*route) (*route)->close();
        };
        return QList<ActionItem>{all, confirm};
    };
    *route = ChooseBookSheet::show(this, std::move(sheet));
}

void ExportPage::_chooseDateRange() {
    // The presenter can refuse a change of filter, and then no sheet opens. Date, type and account
    // share this check; the book row opens without it.
    if (!_presenter.canChooseFilters()) return;
    QPointer<ExportPage> self(this);
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    DateFilterPanel panel;
    panel.open = true;
    panel.slide = false;
    panel.dateFilter = _presenter.state().dateFilter;
    panel.callback = [self, route](const DateFilter& filter) {
        // Closing does not depend on the page, so it stands outside the check of self. It comes
        // first, so the panel has been told to close when the presenter reacts.
        if (*route) (*route)->close();
        if (self) self->_presenter.setDateFilter(filter);
    };
    // Made inside its route: a panel without a parent would show as a window
    // of its own for a moment and take the window's activation with it.
    *route = openSheet(this, [panel, route](QWidget* context) {
        auto* state = new DateFilterState(panel, context);
        state->setObjectName(QStringLiteral("ExportDatePanel"));
        state->setMinimumWidth(400);
        // Gives the panel its own Escape, which closes just its route; the page's keyPressEvent
        // would pop the whole page instead.
        state->setOnEscape([route] {
            if (*route) (*route)->close();
        });
        return state;
    });
}

void ExportPage::_chooseBillType() {
    if (!_presenter.canChooseFilters()) return;
    QPointer<ExportPage> self(this);
    // No route is kept here, as ExportBillTypeSheet::show closes its sheet before it calls back.
    // An empty filter is passed on as it is.
    ExportBillTypeSheet::show(this, S::current().export_bill_type(), _presenter.state().typesFilter,
                              [self](const std::optional<TypesFilter>& filter) {
                                  if (self) self->_presenter.setTypesFilter(filter);
                              });
}

void ExportPage::_chooseAsset() {
    if (!_presenter.canChooseFilters()) return;
    const S& s = S::current();
    QPointer<ExportPage> self(this);
    ChooseAssetSheetOptions options;
    options.title = s.export_account();
    options.assetStatus = -1;
    // Confirming without a change keeps the assets already chosen.
    if (_presenter.state().assetsFilter) options.multipleSelects = _presenter.state().assetsFilter->assets;
    options.onMultipleConfirmed = [self](const QList<Asset>& assets) {
        if (self) self->_presenter.setAssets(assets);
    };
    ChooseAssetSheetWidget::pick(this, std::move(options));
}

void ExportPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fitAssetHint();
}

void ExportPage::_fitAssetHint() {
    if (!_assetHint) return;
    // One line while it fits beside a value of 140; wrapped otherwise.
    const int natural = _assetHint->fontMetrics().horizontalAdvance(_assetHint->text()) + 2;
    // The first 2 * 12 repeats the body's side margins and must change with them. In total 200 is
    // taken off: a page of 600 leaves 400, so a hint of 260 stays on one line; a page of 360
    // leaves 160, so it wraps.
    const int room = width() - 2 * 12 - 2 * 12 - 12 - 140;
    // A wrapping label can be squeezed by the layout, so the width is held by a minimum. The floor
    // of 120 wins on very narrow pages: at 300 the room is 100, and the hint still gets 120.
    _assetHint->setMinimumWidth(qMax(120, qMin(natural, room)));
}

void ExportPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        // Returns without the base call, which would ignore the event and let Escape travel on to
        // the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}
