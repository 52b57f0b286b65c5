#pragma once

#include <QCache>
#include <QHash>
#include <QList>
#include <functional>

#include "ui/bill/widget/bill_image_source.h"

// The bill views' pictures from the image cache: thumbnails are loaded
// (downloaded and decoded on the image worker) once per address and size
// and kept in memory; the preview is the full-window image preview.
class NetworkBillImageSource : public BillImageSource {
public:
    QPixmap thumbnail(const QString& url, const QSize& size, std::function<void()> onLoaded) override;
    void openPreview(QWidget* context, const QStringList& urls, int index) override;

    // The one the program installs.
    static NetworkBillImageSource& instance();

private:
    void finish(const QString& key, const QPixmap& picture);

    QCache<QString, QPixmap> _pictures{32 * 1024 * 1024};  // cost: bytes
    QHash<QString, QList<std::function<void()>>> _waiting;
};
