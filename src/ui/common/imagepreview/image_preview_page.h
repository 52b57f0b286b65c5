#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "imageupload/file_item.h"
#include "imageupload/image_load_log.h"

class OverlayRoute;
class QToolButton;
class ZTAppBar;

// The pages of the preview: one picture at a time, fitted inside, zoomed
// between 1x and 4x (wheel, +/-, 0; drag to move a zoomed picture), paged
// with the arrow keys, a swipe or animateTo. A click closes the preview, a
// double click opens the page's load log.
class ImageGalleryView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 4.0;

    ImageGalleryView(QList<FileItemPtr> items, int index, QWidget* parent = nullptr);

    int currentIndex() const { return _index; }
    int count() const { return int(_pages.size()); }
    double zoom() const { return _zoom; }
    // Clamped to 1..4.
    void setZoom(double zoom);
    void setCurrentIndex(int index);
    // Moves to the page in 200 ms with an ease curve.
    void animateTo(int index);

    // The page's state, for the preview and its tests.
    struct Page {
        FileItemPtr item;
        QImage image;
        bool loading = false;
        bool loaded = false;
        std::optional<QString> error;
        std::shared_ptr<ImageLoadLog> log;
    };
    const Page& page(int index) const { return _pages[size_t(index)]; }
    // What the page shows instead of a picture: "NONE", the load error.
    QString pageText(int index) const;

Q_SIGNALS:
    void currentChanged(int index);
    void tapped();
    void doubleTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void loadPage(int index);
    void paintPage(QPainter& painter, int index, const QRectF& area) const;

    std::vector<Page> _pages;
    int _index = 0;
    double _zoom = 1.0;
    QPointF _pan;
    double _slide = 0;  // the animated offset, in widths
    QVariantAnimation* _animation;
    std::optional<QPointF> _pressAt;
    QPointF _lastMove;
    bool _dragged = false;
    bool _pendingTap = false;
};

// The full-window preview of attachments, black throughout: the close
// button and, for a stored image, "Save"; the gallery; and with 2 or more
// items a row of thumbnails.
class ImagePreviewPage : public QWidget {
    Q_OBJECT
public:
    ImagePreviewPage(int initialIndex, QList<FileItemPtr> items, QWidget* parent = nullptr);
    // Opens the preview over the window; the barrier does not close it.
    static OverlayRoute* open(QWidget* context, int initialIndex, QList<FileItemPtr> items);

    // "Zelto_" + the local date + "-" + the seconds + ".jpg".
    static QString suggestedSaveName(const QDateTime& now);

    ImageGalleryView* gallery() const { return _gallery; }
    QToolButton* saveAction() const { return _save; }
    QWidget* thumbnails() const { return _thumbnails; }
    int currentIndex() const { return _gallery->currentIndex(); }
    // The Save action; completes when it has ended.
    QCoro::Task<> saveCurrentImage();
    void openLoadLog(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onPageChanged();

    QList<FileItemPtr> _items;
    ImageGalleryView* _gallery;
    QToolButton* _save;
    QWidget* _thumbnails = nullptr;
};
