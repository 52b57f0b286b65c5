#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "imageupload/file_upload_processor.h"
#include "imageupload/image_panel_state.h"

class ImageItemWidget;
class QGridLayout;
class QLabel;
class OverlayRoute;

// The image attachment panel of an entry form: up to 6 images in 72 by 72
// cells, an add cell that opens the file dialog, and below the grid either
// the location link or the note that 6 images can be added. New images go
// to the upload queue at once; each cell shows how its upload goes.
//
// A host gives the stored keys of an edited record (setImages or the
// constructor), calls isImagePrepared (or checkImagesPrepared, which also
// says so to the person) before it takes the keys, then getImageKeys.
class ImagePanelWidget : public QWidget {
    Q_OBJECT
public:
    static const QStringList kImageExtensions;

    explicit ImagePanelWidget(QList<FileItemPtr> images = {}, bool enableLocation = false, QWidget* parent = nullptr);
    ~ImagePanelWidget() override;

    // The items, in the order they were added.
    const QList<FileItemPtr>& images() const { return _state.items(); }
    const ImagePanelState& state() const { return _state; }
    // None when the panel holds nothing; else the keys in order.
    std::optional<QList<std::optional<QString>>> getImageKeys() const { return _state.getImageKeys(); }
    // The keys that are set, in order (what a record stores).
    QStringList imageKeyList() const;
    bool isImagePrepared() const { return _state.isImagePrepared(); }
    // isImagePrepared, with the toast "Image is still uploading" when not.
    bool checkImagesPrepared() const;
    void clearImages();
    // The stored images of an edited record.
    void setImages(const QStringList& keys);

    // The trailing part of a host's image row: the number of images (when
    // `hideCount` is off and there are any) and the right arrow. A panel
    // that is not given (not shown) counts 0. Follows the panel's changes.
    static QWidget* buildImageIndicator(ImagePanelWidget* panel, bool hideCount, QWidget* parent = nullptr);

    // The add cell's action: the login check, the file dialog, the new items.
    void chooseImages();
    // Adds the chosen files (the first ones that fit) and queues them.
    void processImages(const QStringList& files);

    QList<ImageItemWidget*> cells() const;
    QWidget* addCell() const { return _addCell; }
    QLabel* footer() const { return _footer; }

Q_SIGNALS:
    // The list of items changed (added, removed, cleared, replaced).
    void imagesChanged();

private:
    void rebuild();
    void onUploadReport(const FileItemPtr& item);
    void removeItem(const FileItemPtr& item);
    void openPreview(const FileItemPtr& item);
    void openUploadLog(const FileItemPtr& item);
    void offerRetry(const FileItemPtr& item);
    void updateFooter();

    ImagePanelState _state;
    bool _enableLocation;
    QGridLayout* _grid;
    QWidget* _addCell = nullptr;
    // The cells of the last rebuild; the ones it replaced may still wait
    // for their deletion as children.
    QList<ImageItemWidget*> _cells;
    QLabel* _footer;
    FileUploadProcessor::Listener _listener;
};
