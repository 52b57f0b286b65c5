#pragma once

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "stat/year_card_config.h"

class QLabel;
class QScrollArea;
class QToolButton;
class YearCardWidget;
class ZTActivityIndicator;

// Hands a picture to the system. The desktop has no share sheet: the
// picture goes to the clipboard. Tests install their own.
class ImageSharer {
public:
    virtual ~ImageSharer() = default;
    // False when sharing is not available.
    virtual bool share(const QString& path, const QImage& image, const QString& mimeType, const QString& subject) = 0;
    static ImageSharer& current();
    // Not owned; nullptr restores the clipboard.
    static void install(ImageSharer* sharer);
};

// The year card with its Data, Theme, Share and Save actions.
class ShareCardPage : public QWidget {
    Q_OBJECT
public:
    explicit ShareCardPage(const ShareCardParams& params, QWidget* parent = nullptr);
    static void open(QWidget* context, const ShareCardParams& params);

    // The card, none when it could not be computed (an error text shows).
    YearCardWidget* card() const { return _card; }
    int themeIndex() const { return _themeIndex; }
    bool busy() const { return _busy; }
    QToolButton* button(const QString& name) const;

    void _toggleData();
    void _toggleStyle();
    QCoro::Task<> _onShare();
    QCoro::Task<> _onSave();
    // Draws the card and writes it as PNG to the path, creating its folder;
    // the path, or none (with the failure toast) when it could not be made.
    QCoro::Task<std::optional<QString>> _capturePNG(QString path);

private:
    void _setBusy(bool busy);

    ShareCardParams _params;
    std::optional<YearCardConfig> _config;
    int _themeIndex = 0;
    bool _busy = false;
    YearCardWidget* _card = nullptr;
    ZTActivityIndicator* _spinner = nullptr;
    QWidget* _bottomBar = nullptr;
    std::unique_ptr<QTemporaryDir> _temp;
};
