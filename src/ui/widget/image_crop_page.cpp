/*
 * Lets the user crop a picture on a black page and gives the caller the path of a JPEG, or nothing
 * on cancel. The first show schedules the reading of the file, which puts the crop view between
 * the loading layer and the hint. Saving goes from startCrop through the view to _onSaveImage,
 * which writes the file and ends in _finish. _busy covers the time between start and result, and
 * _refreshActions must follow each change of it so that the bar matches.
 */
#include "ui/widget/image_crop_page.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <unistd.h>

#include "core/functions/crash_upload_sink.h"
#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/image_crop_view.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

// Sizes below 1 are raised to 1, so a request of 0 by 300 becomes 1 by 300 and neither side can be
// zero in a ratio.
ImageCropPage::ImageCropPage(const QString& path, int width, int height,
                             std::function<void(const std::optional<QString>&)> onResult, QWidget* parent)
    : QWidget(parent), _path(path), _width(std::max(1, width)), _height(std::max(1, height)), _onResult(std::move(onResult)) {
    setObjectName(QStringLiteral("ImageCropPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _cancel = new QPushButton(S::current().common_cancel());
    _cancel->setObjectName(QStringLiteral("ImageCropCancel"));
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                          " font-size: 15px; font-weight: 400; padding: 8px 12px; }"
                                          "QPushButton:focus { text-decoration: underline; }"));
    connect(_cancel, &QPushButton::clicked, this, [this] { _finish(std::nullopt); });
    // An empty holder goes into the bar once; _refreshActions later swaps what is inside it
    // without rebuilding the bar.
    _actions = new QWidget();
    auto* actionRow = new QHBoxLayout(_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ZTAppBar::build({.title = QString(),
                                       .leading = _cancel,
                                       .automaticallyImplyLeading = false,
                                       .actions = {_actions},
                                       .backgroundColor = QColor(Qt::black),
                                       .iconColor = QColor(Qt::white),
                                       .withDivider = false,
                                       .centerTitle = false,
                                       .tapScrollToTop = false},
                                      this));
    auto* bodyHolder = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(bodyHolder);
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    auto* stack = new QWidget(bodyHolder);
    _body = new QStackedLayout(stack);
    // All layers are visible together in this mode, so what lies on top depends on the stacking
    // order. At first, index 0 is the loading layer and index 1 the hint.
    _body->setStackingMode(QStackedLayout::StackAll);
    auto* loading = new QWidget(stack);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ZTActivityIndicator(Qt::white, 10, loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);
    auto* hintLayer = new QWidget(stack);
    // The hint covers the whole area, so without this it would catch the mouse input meant for the
    // picture under it.
    hintLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* hintColumn = new QVBoxLayout(hintLayer);
    hintColumn->setContentsMargins(0, 0, 0, 32);
    hintColumn->addStretch(1);
    auto* hint = new QLabel(S::current().crop_image_tips_pc(), hintLayer);
    base::styleLabel(hint, 12, 0, Qt::white);
    hintColumn->addWidget(hint, 0, Qt::AlignHCenter);
    _body->addWidget(hintLayer);
    bodyColumn->addWidget(stack);
    column->addWidget(bodyHolder, 1);
    _refreshActions();
}

// The page is made without a parent and handed to gotoPage. It is popped in _finish, so the
// returned pointer should not be relied on after the result has come.
ImageCropPage* ImageCropPage::start(QWidget* context, const QString& path, int width, int height,
                                    std::function<void(const std::optional<QString>&)> onResult) {
    auto* page = new ImageCropPage(path, width, height, std::move(onResult));
    gotoPage(context, page);
    return page;
}

void ImageCropPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ImageCropPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; without the flag a second crop view
    // would be put over the first.
    if (_started) return;
    _started = true;
    // The picture is read once the first frame is up.
    QPointer<ImageCropPage> guard(this);
    QTimer::singleShot(0, this, [guard] {
        if (guard) guard->_loadImageData();
    });
}

void ImageCropPage::_loadImageData() {
    QFile file(_path);
    if (file.open(QIODevice::ReadOnly)) _imageData = file.readAll();
    else qWarning() << "ImageCropPage: cannot read" << _path << file.errorString();
    // An unreadable file and an empty one both end here with _view unset, and startCrop does
    // nothing in that state.
    if (_imageData.isEmpty()) return;
    _view = new ImageCropView(_imageData,
                              {.aspectRatio = aspectRatio(),
                               .onCropped = [this](const QByteArray& png) { _onSaveImage(png); },
                               .willZoom =
                                   [this] {
                                       // The first zoom step after opening is refused.
                                       if (!_firstZoom) return true;
                                       _firstZoom = false;
                                       return false;
                                   }},
                              _body->parentWidget());
    // Going in at index 1 pushes the hint from 1 to 2, which the index used below depends on.
    _body->insertWidget(1, _view);
    // Making the view current also raises it above the other layers, so the hint has to be raised
    // again afterwards. The loading layer must be hidden by hand, as this stacking mode does not
    // hide layers that are not current.
    _body->setCurrentWidget(_view);
    _body->widget(0)->hide();
    // The hint stays over the picture.
    _body->widget(2)->raise();
    _view->setFocus();
    _refreshActions();
}

// Clears the holder and then puts in at most one item: the spinner while busy, else the save
// button once a picture is loaded.
void ImageCropPage::_refreshActions() {
    auto* row = static_cast<QHBoxLayout*>(_actions->layout());
    if (_save) {
        row->removeWidget(_save);
        // Deletion is deferred because this can run inside the button's own tap, through
        // startCrop; deleting it at once would destroy the button while it is still handling the
        // click.
        _save->deleteLater();
        _save = nullptr;
    }
    if (_busyAction) {
        row->removeWidget(_busyAction);
        _busyAction->deleteLater();
        _busyAction = nullptr;
    }
    if (_busy) {
        _busyAction = new ZTActivityIndicator(Qt::white, 10, _actions);
        row->addWidget(_busyAction);
    } else if (isLoaded()) {
        _save = ZTAppBar::buildSimpleBarAction([this] { startCrop(); },
                                               {.icon = base::Glyph::CheckCircle, .iconColor = QColor(Qt::white),
                                                .tooltips = S::current().common_save()});
        _save->setObjectName(QStringLiteral("ImageCropSave"));
        row->addWidget(_save);
    }
}

// Ignores taps while a crop is running and also those too close to the last start; a gap of
// exactly kCropGuardMs is still too close. A failed crop clears _busy but not the start time, so a
// retry has to wait out the gap as well.
void ImageCropPage::startCrop() {
    if (!_view || _busy) return;
    const qint64 now = zelto::clock::nowMs();
    if (_lastCropStartMs && now - *_lastCropStartMs <= kCropGuardMs) return;
    _lastCropStartMs = now;
    // Set before crop() is called, because _onSaveImage clears it. If the view answered within the
    // call, setting it afterwards would leave the page busy for good.
    _busy = true;
    _refreshActions();
    _view->crop();
}

QString ImageCropPage::cropFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("zelto-crop"));
}

// Returns the folder after making it or checking the existing one, with access for the owner
// alone. On failure it returns nothing and puts the reason in error, which may be null.
std::optional<QString> ImageCropPage::privateCropFolder(QString* error) {
    auto fail = [error](const QString& why) -> std::optional<QString> {
        if (error) *error = why;
        return std::nullopt;
    };
    const QString folder = cropFolder();
    const QFileInfo info(folder);
    const QFile::Permissions privateOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // exists() follows links, so a link to nowhere counts as missing here; mkdir then fails
    // because the name is taken.
    if (!info.exists()) {
        if (!QDir().mkdir(folder, privateOnly)) return fail(QStringLiteral("cannot make ") + folder);
    } else if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()) {
        // Someone else's folder, or a link planted in its place.
        return fail(folder + QStringLiteral(" is not a private folder"));
    }
    // Applied to an existing folder too, which may have been left with wider permissions.
    if (!QFile::setPermissions(folder, privateOnly)) return fail(QStringLiteral("cannot make ") + folder + QStringLiteral(" private"));
    return folder;
}

// Turns the PNG bytes into a JPEG named after the time, so nowMs 5000 gives tmp_crop_5000.jpg. The
// picture is decoded first, so bad bytes fail before any folder or file is made.
std::optional<QString> ImageCropPage::writeCropFile(const QByteArray& png, qint64 nowMs, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<QString> {
        if (error) *error = why;
        return std::nullopt;
    };
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull()) return fail(QStringLiteral("the cropped picture cannot be read"));
    const std::optional<QString> folder = privateCropFolder(error);
    // The reason is already in error, filled in by privateCropFolder.
    if (!folder) return std::nullopt;
    const QString path = QDir(*folder).filePath(QStringLiteral("tmp_crop_%1.jpg").arg(nowMs));
    QFile file(path);
    // NewOnly refuses a name that exists, so a second crop in the same millisecond fails instead
    // of overwriting the first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return fail(path + QStringLiteral(": ") + file.errorString());
    QImageWriter writer(&file, "JPEG");
    writer.setQuality(92);
    // JPEG has no transparency: transparent parts become white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the writer reads the image.
    QPainter(&flat).drawImage(0, 0, image);
    // A failed write can leave part of a file behind, so it is closed and removed before the error
    // is returned.
    if (!writer.write(flat)) {
        const QString why = writer.errorString();
        file.close();
        file.remove();
        return fail(path + QStringLiteral(": ") + why);
    }
    file.close();
    return path;
}

// Empty bytes mean that the crop itself failed. After any failure the page stays open with _busy
// cleared, so the save button comes back and the user can try again.
void ImageCropPage::_onSaveImage(const QByteArray& cropped) {
    _cropped = cropped;
    std::optional<QString> written;
    if (_cropped.isEmpty()) {
        functions::toast(S::current().image_crop_failed());
    } else {
        QString error;
        written = writeCropFile(_cropped, zelto::clock::nowMs(), &error);
        if (!written) {
            qWarning() << "ImageCropPage:" << error;
            CrashUploadSink::upload(QStringLiteral("CropImage Error:") + error);
            functions::toast(S::current().image_crop_failed());
        }
    }
    if (written) {
        qDebug() << "ImageCropPage: saved" << *written;
        _finish(written);
        return;
    }
    _busy = false;
    _refreshActions();
}

// The first result wins: the flag is set before the page is popped, so a later cancel or save
// cannot report twice. The callback is copied to a local because popping may end the page's life,
// and the call after it must not read a member.
void ImageCropPage::_finish(const std::optional<QString>& result) {
    if (_finished) return;
    _finished = true;
    auto callback = _onResult;
    popRoute(this);
    if (callback) callback(result);
}
