/*
 * Lists the steps of one upload log as selectable, read-only lines. The constructor turns the
 * steps into strings once, so steps logged later appear only when the sheet is opened again. The
 * list and the placeholder share the space below the title, and just one of them is visible.
 */
#include "ui/common/imagepanel/uploadlog/file_upload_log_sheet.h"

#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

FileUploadLogSheet::FileUploadLogSheet(FileUploadLogPtr log, QWidget* parent)
    : QWidget(parent), _model(new QStringListModel(this)), _list(new QListView(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SimpleSheetHeaderWidget(S::current().file_upload_log_title(), std::nullopt, std::nullopt, this));
    QStringList lines;
    // A null log is allowed and ends in the placeholder, like a log without steps.
    if (log)
        for (const FileUploadLogStep& step : log->steps()) lines.append(lineOf(step));
    _model->setStringList(lines);
    _list->setModel(_model);
    _list->setWordWrap(true);
    // Wrapped messages differ in height, so the view must measure each row.
    _list->setUniformItemSizes(false);
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSpacing(3);
    base::followTheme(_list, [this] {
        const ThemeData& theme = base::theme();
        _list->setStyleSheet(QStringLiteral("QListView { font-size: 10px; color: %1; background: transparent; padding: 8px 12px; }")
                                 .arg(theme.textMain.name()));
    });
    column->addWidget(_list, 1);
    if (lines.isEmpty()) {
        _list->hide();
        column->addWidget(new EmptyListHintWidget({}, this), 1);
    }
}

QString FileUploadLogSheet::lineOf(const FileUploadLogStep& step) {
    // The division turns milliseconds into the seconds that are formatted: 5000 is passed on as 5.
    return date_utils::time2DateTime(step.time / 1000) + QLatin1Char(' ') + step.message;
}

OverlayRoute* FileUploadLogSheet::open(QWidget* context, FileUploadLogPtr log) {
    SheetOptions options;
    options.isFullHeight = true;
    // The lambda holds its own share of the log, which keeps it alive until the sheet is built.
    return openSheet(context, [log](QWidget*) { return new FileUploadLogSheet(log); }, options);
}
