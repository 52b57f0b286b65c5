#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "imageupload/file_item.h"

// What an image panel holds and the rules its host relies on, apart from
// its widgets: the attached items in the order they were added, the grid's
// cells, the keys given back at save and whether they may be saved yet.
class ImagePanelState {
public:
    static constexpr int kMaxImages = 6;
    static constexpr int kColumns = 3;

    enum class CellKind { Image, Add, Blank };
    // One cell of the grid.
    struct ImageItem {
        CellKind kind = CellKind::Blank;
        FileItemPtr item;
    };

    explicit ImagePanelState(QList<FileItemPtr> images = {});

    const QList<FileItemPtr>& items() const { return _items; }
    int count() const { return int(_items.size()); }
    int freePlaces() const { return kMaxImages - count(); }

    // None when the panel holds nothing; otherwise, in order, the storage
    // key of every item with an address or a key (none for one known only
    // by its address); items with neither are skipped.
    std::optional<QList<std::optional<QString>>> getImageKeys() const;
    // True when every item may be saved: its upload succeeded, or it is a
    // stored image. An item whose upload is waiting, running or failed is
    // not, so no record keeps a key without an image behind it.
    bool isImagePrepared() const;
    // The items that keep the panel from being prepared.
    QList<FileItemPtr> unpreparedItems() const;
    void clearImages();
    // Replaces the list (the stored keys of an edited record).
    void setImages(QList<FileItemPtr> images);
    // One queued item per path for the first free places, in order; the
    // rest are dropped. The new items.
    QList<FileItemPtr> appendFiles(const QStringList& paths);
    // Removes the item; false when it is not in the panel.
    bool remove(const FileItemPtr& item);

    // The grid: the image cells, the add cell while there is room, then
    // blanks up to 6 cells once there are more than 3 images.
    QList<ImageItem> cells() const;
    // The note "Up to 6 images" shows from the second image on, unless the
    // location entry is shown.
    bool showsMaxCountNote(bool locationEntryShown) const { return !locationEntryShown && count() > 1; }

    static int getImageItemSize() { return 72; }
    static int getImageCorner(bool mobile) { return mobile ? 8 : 12; }
    // The stored images of a record as panel items.
    static QList<FileItemPtr> itemsFromKeys(const QStringList& keys);

private:
    QList<FileItemPtr> _items;
};
