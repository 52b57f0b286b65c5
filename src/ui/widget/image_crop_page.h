#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ImageCropView;
class QStackedLayout;
class QToolButton;
class QPushButton;
class ZTActivityIndicator;

// Cuts a picture to a fixed aspect ratio before it is uploaded. Save writes
// the framed part as a JPEG file in a private folder of the temporary
// location and closes the page with its path; Cancel closes it with none.
class ImageCropPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kCropGuardMs = 500;

    ImageCropPage(const QString& path, int width, int height,
                  std::function<void(const std::optional<QString>&)> onResult, QWidget* parent = nullptr);

    // Pushes the page; the result goes to the callback when it closes.
    static ImageCropPage* start(QWidget* context, const QString& path, int width, int height,
                                std::function<void(const std::optional<QString>&)> onResult);

    // The folder the crops are written to (privateCropFolder makes it).
    static QString cropFolder();
    // The crop folder, made when missing and kept private to the user; none
    // (with the reason) when it is someone else's or cannot be made so.
    static std::optional<QString> privateCropFolder(QString* error);
    // Writes the PNG bytes as JPEG data to a new file "tmp_crop_<ms>.jpg" of
    // the crop folder; none (with the reason) when any step fails. An
    // existing file is never overwritten.
    static std::optional<QString> writeCropFile(const QByteArray& png, qint64 nowMs, QString* error);

    bool isBusy() const { return _busy; }
    bool isLoaded() const { return !_imageData.isEmpty(); }
    ImageCropView* cropView() const { return _view; }
    QToolButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    double aspectRatio() const { return double(_width) / _height; }
    // As a tap on Save.
    void startCrop();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _loadImageData();
    void _onSaveImage(const QByteArray& cropped);
    void _finish(const std::optional<QString>& result);
    void _refreshActions();

    QString _path;
    int _width;
    int _height;
    std::function<void(const std::optional<QString>&)> _onResult;
    QByteArray _imageData;
    QByteArray _cropped;
    std::optional<qint64> _lastCropStartMs;
    bool _firstZoom = true;
    bool _busy = false;
    bool _started = false;
    bool _finished = false;
    QPushButton* _cancel;
    QToolButton* _save = nullptr;
    QWidget* _busyAction = nullptr;
    QWidget* _actions;
    QStackedLayout* _body;
    ImageCropView* _view = nullptr;
};
