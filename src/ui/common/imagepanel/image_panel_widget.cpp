/*
 * Shows the attached images as a grid and takes them from the file dialog to the upload queue. The
 * list lives in _state, and the grid is only a picture of it: an edit changes _state, calls
 * rebuild and then emits imagesChanged, so slots see the new cells. The add cell leads through
 * chooseImages to processImages, which appends the files and queues them. Upload reports come back
 * through the listener registered in the constructor and refresh a single cell without a rebuild.
 * A tap on an image opens the preview, or the retry dialog when its upload can be retried.
 */
#include "ui/common/imagepanel/image_panel_widget.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/image_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "imageupload/file_upload_log.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/common/file_selector.h"
#include "ui/common/imagepanel/image_item_widget.h"
#include "ui/common/imagepanel/image_location_sheet.h"
#include "ui/common/imagepanel/permission_helper.h"
#include "ui/common/imagepanel/uploadlog/file_upload_log_sheet.h"
#include "ui/common/imagepreview/image_preview_page.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

// The add cell: a card with a picture sign above "Gallery".
class ImagePanelAddCell final : public QWidget {
public:
    // The label is read from S while painting, so a language change needs only a repaint beside
    // the new accessible name.
    ImagePanelAddCell(int corner, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _corner(corner), _onTap(std::move(onTap)) {
        setFixedSize(72, 72);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        base::followLanguage(this, [this] { setAccessibleName(S::current().bill_image_by_gallery()); update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = base::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(base::withOpacity(theme.hintColor, 0.2), 1));
        painter.setBrush(theme.cardColor);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _corner, _corner);
        // The sign is centred across the 72 wide cell (26 + 20 + 26) and ends at 33, above the
        // label band that starts at 40.
        const QRectF sign(26, 16, 20, 17);
        painter.setPen(QPen(theme.hintColor, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(sign, 4, 4);
        painter.drawEllipse(QPointF(sign.left() + 6, sign.top() + 5.5), 1.8, 1.8);
        QPainterPath hill;
        hill.moveTo(sign.left() + 2.5, sign.bottom() - 2.5);
        hill.lineTo(sign.left() + 9, sign.top() + 9);
        hill.lineTo(sign.left() + 13, sign.top() + 12.5);
        hill.lineTo(sign.left() + 15.5, sign.top() + 10);
        hill.lineTo(sign.right() - 2.5, sign.bottom() - 2.5);
        painter.drawPath(hill);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(theme.hintColor);
        painter.drawText(QRect(0, 40, width(), 20), Qt::AlignCenter, S::current().bill_image_by_gallery());
        // The brush is still empty from the sign above; a filled one would paint over the whole
        // cell here.
        if (hasFocus()) {
            painter.setPen(QPen(theme.colorScheme.secondary, 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), _corner, _corner);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press can be taken back by releasing the button outside the cell.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _onTap)
            _onTap();
        else QWidget::keyPressEvent(event);
    }

private:
    int _corner;
    std::function<void()> _onTap;
};

}  // namespace

// Suffixes without the dot, used as the filter of the file dialog. processImages does not check
// them again.
const QStringList ImagePanelWidget::kImageExtensions = {QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                                        QStringLiteral("png"),  QStringLiteral("heif"),
                                                        QStringLiteral("heic"), QStringLiteral("webp")};

// The grid and the footer must exist before the theme and language callbacks are set and before
// rebuild runs, since all of these use them.
ImagePanelWidget::ImagePanelWidget(QList<FileItemPtr> images, bool enableLocation, QWidget* parent)
    : QWidget(parent), _state(std::move(images)), _enableLocation(enableLocation) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(0);
    auto* gridHost = new QWidget(this);
    _grid = new QGridLayout(gridHost);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(0);
    _grid->setVerticalSpacing(12);
    // On wide windows the rows keep to the middle, 480 wide at most.
    gridHost->setMaximumWidth(480);
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    // The stretch of 100 against 1 and 1 gives the grid nearly all the width until it meets its
    // maximum. With 600 inside the margins it stops at 480 and each side gets 60; with 328 it
    // takes about 321.
    centred->addWidget(gridHost, 100);
    centred->addStretch(1);
    column->addSpacing(12);
    column->addLayout(centred);
    _footer = new QLabel(this);
    _footer->setAlignment(Qt::AlignCenter);
    _footer->setTextFormat(Qt::RichText);
    _footer->setCursor(Qt::PointingHandCursor);
    _footer->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(_footer, &QLabel::linkActivated, this, [this] { ImageLocationSheet::open(this); });
    column->addSpacing(12);
    column->addWidget(_footer);
    column->addStretch(1);

    // The processor is shared and holds this listener, so the pointer is guarded: a report that
    // comes after the panel has gone is dropped. The listener is kept as a member because the
    // destructor needs it for removeCallback.
    _listener = FileUploadProcessor::makeListener(
        [self = QPointer<ImagePanelWidget>(this)](const FileItemPtr& item) {
            if (self) self->onUploadReport(item);
        });
    imageUploadProcessor().addCallback(_listener);
    // The footer holds both theme colours and translated text, so either change builds it again.
    base::followTheme(this, [this] { updateFooter(); });
    base::followLanguage(this, [this] { updateFooter(); });
    rebuild();
}

ImagePanelWidget::~ImagePanelWidget() { imageUploadProcessor().removeCallback(_listener); }

// Flattens both levels of optional: an empty panel gives an empty list and unset keys are left
// out. Three images with the second key unset give two keys, so the positions need not match those
// of images().
QStringList ImagePanelWidget::imageKeyList() const {
    QStringList keys;
    if (const auto all = getImageKeys())
        for (const auto& key : *all)
            if (key) keys.append(*key);
    return keys;
}

bool ImagePanelWidget::checkImagesPrepared() const {
    if (isImagePrepared()) return true;
    functions::toast(S::current().bill_image_is_uploading());
    return false;
}

void ImagePanelWidget::clearImages() {
    _state.clearImages();
    rebuild();
    Q_EMIT imagesChanged();
}

// Replaces the whole list and emits imagesChanged even when the new keys equal the old ones.
void ImagePanelWidget::setImages(const QStringList& keys) {
    _state.setImages(ImagePanelState::itemsFromKeys(keys));
    rebuild();
    Q_EMIT imagesChanged();
}

QList<ImageItemWidget*> ImagePanelWidget::cells() const { return _cells; }

// Throws away all cells and builds them again from _state. takeAt hands over the layout entry, so
// it is deleted here, apart from its widget.
void ImagePanelWidget::rebuild() {
    while (QLayoutItem* entry = _grid->takeAt(0)) {
        // Deletion is deferred because a rebuild can start inside a cell's own callback, such as a
        // removal or a tap on the add cell. Deleting at once would destroy the object whose event
        // handler is still running.
        if (QWidget* widget = entry->widget()) widget->deleteLater();
        delete entry;
    }
    // Cleared first, so that neither accessor returns a widget waiting for deletion. _addCell
    // stays null when the state gives no add cell.
    _addCell = nullptr;
    _cells.clear();
    const int corner = ImagePanelState::getImageCorner(Responsive::isMobile(this));
    const auto cells = _state.cells();
    for (int i = 0; i < cells.size(); ++i) {
        const auto& cell = cells[i];
        QWidget* widget = nullptr;
        switch (cell.kind) {
        case ImagePanelState::CellKind::Image:
            _cells.append(new ImageItemWidget(
                cell.item, [this](const FileItemPtr& item) { removeItem(item); },
                [this](const FileItemPtr& item) { openPreview(item); },
                [this](const FileItemPtr& item) { openUploadLog(item); }, corner));
            widget = _cells.last();
            break;
        case ImagePanelState::CellKind::Add:
            widget = _addCell = new ImagePanelAddCell(corner, [this] { chooseImages(); }, nullptr);
            break;
        // An empty widget of the cell size holds the place, so the other cells keep their columns.
        case ImagePanelState::CellKind::Blank:
            widget = new QWidget;
            widget->setFixedSize(72, 72);
            break;
        }
        // The list fills the grid row by row: with three columns, index 4 would land in row 1,
        // column 1. Adding the widget also gives it its parent, as the cells are built without
        // one.
        _grid->addWidget(widget, i / ImagePanelState::kColumns, i % ImagePanelState::kColumns,
                         Qt::AlignHCenter | Qt::AlignTop);
    }
    for (int c = 0; c < ImagePanelState::kColumns; ++c) _grid->setColumnStretch(c, 1);
    updateFooter();
}

// The location link takes the place of the image count note when both could be shown. It is
// visible whenever it applies, while the note depends on the state.
void ImagePanelWidget::updateFooter() {
    const ThemeData& theme = base::theme();
    const bool location = _enableLocation && ImageHostConfig::maybeOverseas();
    if (location) {
        // The colour is set on the link itself, because the colour of a label's style sheet does
        // not reach links.
        _footer->setText(QStringLiteral("<a href=\"location\" style=\"color:%1; text-decoration: underline;\">%2</a>")
                             .arg(theme.textSubtitle.name(), S::current().bill_image_overseas_hint().toHtmlEscaped()));
        _footer->setStyleSheet(QStringLiteral("font-size: %1px;").arg(theme.bodySmall.size));
    } else {
        _footer->setText(S::current().bill_image_max_count().toHtmlEscaped());
        _footer->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;").arg(theme.bodySmall.size).arg(theme.hintColor.name()));
    }
    _footer->setVisible(location || _state.showsMaxCountNote(false));
}

// Items are matched by pointer, so a late report for a removed item finds no cell and does
// nothing. No imagesChanged is emitted: a host can't wait for that signal to learn that an upload
// has ended and must ask isImagePrepared.
void ImagePanelWidget::onUploadReport(const FileItemPtr& item) {
    // Exactly the cell that shows this item redraws.
    for (ImageItemWidget* cell : cells())
        if (cell->item() == item) cell->refresh(item->status);
}

// When the state no longer holds the item, for example after Delete in a retry dialog that
// outlasted it, there is neither a rebuild nor a signal.
void ImagePanelWidget::removeItem(const FileItemPtr& item) {
    // An upload already under way goes on; its key is simply not kept.
    if (!_state.remove(item)) return;
    rebuild();
    Q_EMIT imagesChanged();
}

void ImagePanelWidget::chooseImages() {
    if (!LoginSession::current().isLoggedIn()) {
        functions::toast(S::current().login_check_not());
        return;
    }
    const FilePick pick = FileSelector::current().openFiles(
        window(), FileTypeGroup{QStringLiteral("images"), kImageExtensions});
    if (pick.error) {
        logger::loge(QStringLiteral("choosing images failed: ") + *pick.error);
        permission_helper::onNoImagePermission(pick.error);
        return;
    }
    // An empty pick needs no check here, since processImages returns at once without files.
    processImages(pick.files);
}

void ImagePanelWidget::processImages(const QStringList& files) {
    if (files.isEmpty()) return;
    // Guarded because the route may be gone before the work ends. It is closed after the try
    // block, so a caught exception does not leave the loading dialog open.
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {});
    try {
        // Files beyond the free places are dropped without a message: with 4 of 6 images held and
        // 5 files chosen, the first 2 are taken. freePlaces must not return -1, which mid reads as
        // no limit.
        QStringList taken = files.mid(0, _state.freePlaces());
        for (const QString& file : taken)
            logger::logd(QStringLiteral("选择的图片大小为 ") + QString::number(QFileInfo(file).size()) +
                         QStringLiteral(" path=") + file);
        const QList<FileItemPtr> added = _state.appendFiles(taken);
        // The queue must work on the very pointers the panel shows, or onUploadReport could not
        // find their cells.
        if (!added.isEmpty()) imageUploadProcessor().addUploadFiles(added);
        rebuild();
        if (!added.isEmpty()) Q_EMIT imagesChanged();
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("adding images failed: ") + QString::fromUtf8(error.what()));
    }
    if (loading) loading->close();
}

void ImagePanelWidget::openPreview(const FileItemPtr& item) {
    if (item->canRetry()) {
        offerRetry(item);
        return;
    }
    // The index is looked up at the tap, because the preview takes a position in the current list;
    // -1 means the item has left it.
    const int index = int(_state.items().indexOf(item));
    if (index < 0) return;
    ImagePreviewPage::open(this, index, _state.items());
}

// The dialog's two buttons get other meanings here: cancel reads Delete and removes the image,
// confirm queues the upload again.
void ImagePanelWidget::offerRetry(const FileItemPtr& item) {
    ZTDialogReact::Options options;
    const S& s = S::current();
    options.title = s.image_upload_failed_title();
    options.message = s.image_upload_failed_msg();
    options.withCancel = true;
    options.withConfirm = true;
    options.cancelText = s.common_delete();
    options.confirmText = s.image_upload_retry();
    // The dialog callbacks may run after the panel has gone, hence the guarded pointer; the item
    // is captured by value and so stays alive.
    QPointer<ImagePanelWidget> self(this);
    options.onCancel = [self, item] {
        if (self) self->removeItem(item);
    };
    options.onConfirm = [self, item] {
        // Asked again because the item may have changed while the dialog was open; an item that
        // can't be retried any more must not be queued a second time.
        if (!self || !item->canRetry()) return;
        item->resetForRetry();
        imageUploadProcessor().addUploadFiles({item});
        // Shows the reset status at once, without waiting for the first report of the new upload.
        self->onUploadReport(item);
    };
    showDialogRoute(this, new ZTDialogReact(options));
}

void ImagePanelWidget::openUploadLog(const FileItemPtr& item) {
    const FileUploadLogPtr log = FileUploadLogManager::getLog(item->fileKey);
    if (!log) {
        functions::toast(S::current().image_no_log());
        return;
    }
    FileUploadLogSheet::open(this, log);
}

QWidget* ImagePanelWidget::buildImageIndicator(ImagePanelWidget* panel, bool hideCount, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!hideCount) {
        auto* count = new QLabel(row);
        count->setObjectName(QStringLiteral("imageCount"));
        layout->addWidget(count);
        QPointer<ImagePanelWidget> watched(panel);
        // Runs for each change of the images, the theme or the language. No images, or a panel
        // that is gone, gives an empty text instead of a 0.
        const auto update = [count, watched] {
            const int images = watched ? watched->state().count() : 0;
            count->setText(images > 0 ? QString::number(images) + S::current().bill_image_count_suffix() : QString());
            base::styleLabel(count, 14, 0, base::theme().textSubtitle);
        };
        // With the label as context, the connection ends when either the panel or the label is
        // destroyed.
        if (panel) connect(panel, &ImagePanelWidget::imagesChanged, count, update);
        base::followTheme(count, update);
        base::followLanguage(count, update);
    }
    layout->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, row));
    return row;
}
