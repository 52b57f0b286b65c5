#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "imageupload/file_item.h"

class QTimer;

// One image cell of the image panel, 72 by 72: the picture (the local
// file, else the stored image, else "Error"), the remove icon in the top
// right corner, a progress ring while the item waits or uploads, and a
// failure mark once its upload failed. A tap, Enter or Space runs the tap
// action; a long press (or a right click) opens the item's upload log.
class ImageItemWidget : public QWidget {
    Q_OBJECT
public:
    using ItemAction = std::function<void(const FileItemPtr& item)>;

    ImageItemWidget(FileItemPtr item, ItemAction onRemove, ItemAction onTap, ItemAction onLongPress, int corner,
                    QWidget* parent = nullptr);

    const FileItemPtr& item() const { return _item; }
    QSize sizeHint() const override { return QSize(72, 72); }
    // Redraws when the status differs from the one last shown.
    void refresh(int status);
    int shownStatus() const { return _status; }
    // Whether the ring shows (a new image waiting or uploading).
    bool showsProgress() const;
    bool showsFailure() const;
    // The picture has been decoded (or found unreadable).
    bool pictureLoaded() const { return _loaded; }
    QRect removeArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void loadPicture();

    FileItemPtr _item;
    ItemAction _onRemove;
    ItemAction _onTap;
    ItemAction _onLongPress;
    int _corner;
    int _status;
    QImage _picture;
    bool _loaded = false;
    bool _loading = false;
    bool _unreadable = false;
    QTimer* _longPress;
    bool _longPressed = false;
};
