/*
 * Keeps the attachments in one ordered list and computes the grid, the keys and the save check
 * from it on each call, so no second state has to be kept in step. getImageKeys does not look at
 * upload state; a host asks isImagePrepared first.
 */
#include "imageupload/image_panel_state.h"

ImagePanelState::ImagePanelState(QList<FileItemPtr> images) { setImages(std::move(images)); }

std::optional<QList<std::optional<QString>>> ImagePanelState::getImageKeys() const {
    if (_items.isEmpty()) return std::nullopt;
    QList<std::optional<QString>> keys;
    for (const FileItemPtr& item : _items) {
        if (!item->isUrl()) continue;
        // An empty key becomes none but keeps its place in the list.
        keys.append(item->fileKey && !item->fileKey->isEmpty() ? item->fileKey : std::nullopt);
    }
    return keys;
}

bool ImagePanelState::isImagePrepared() const { return unpreparedItems().isEmpty(); }

QList<FileItemPtr> ImagePanelState::unpreparedItems() const {
    QList<FileItemPtr> out;
    for (const FileItemPtr& item : _items)
        if (!item->isPrepared()) out.append(item);
    return out;
}

void ImagePanelState::clearImages() { _items.clear(); }

void ImagePanelState::setImages(QList<FileItemPtr> images) {
    _items.clear();
    for (FileItemPtr& item : images)
        if (item) _items.append(std::move(item));
}

QList<FileItemPtr> ImagePanelState::appendFiles(const QStringList& paths) {
    QList<FileItemPtr> added;
    for (const QString& path : paths) {
        // Counted again after each append: with 4 items held and 5 paths, 2 are added. setImages
        // sets no limit, so the count of free places can be negative.
        if (freePlaces() <= 0) break;
        FileItemPtr item = FileItem::fromPath(path);
        _items.append(item);
        added.append(item);
    }
    return added;
}

bool ImagePanelState::remove(const FileItemPtr& item) { return _items.removeOne(item); }

QList<ImagePanelState::ImageItem> ImagePanelState::cells() const {
    QList<ImageItem> cells;
    for (const FileItemPtr& item : _items) cells.append(ImageItem{CellKind::Image, item});
    if (count() < kMaxImages) cells.append(ImageItem{CellKind::Add, nullptr});
    // With 4 images the row holds 4 + add + 1 blank = 6 cells; with 3 it stays at 3 + add = 4.
    if (count() > kColumns)
        while (cells.size() < kMaxImages) cells.append(ImageItem{CellKind::Blank, nullptr});
    return cells;
}

QList<FileItemPtr> ImagePanelState::itemsFromKeys(const QStringList& keys) {
    QList<FileItemPtr> items;
    for (const QString& key : keys)
        if (!key.isEmpty()) items.append(FileItem::fromKey(key));
    return items;
}
