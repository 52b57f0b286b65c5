#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Where the bill views get their image pictures and how they open the
// full-window preview. The default stands in with a drawn placeholder
// picture and a placeholder page; install() puts the application's image
// cache and preview in place.
class BillImageSource {
public:
    virtual ~BillImageSource() = default;

    // The picture of the address, cropped to cover `size` (device pixels);
    // a null pixmap while it loads, and then `onLoaded` runs once.
    virtual QPixmap thumbnail(const QString& url, const QSize& size, std::function<void()> onLoaded);
    // The full-window preview of the images (full-size addresses) from `index`.
    virtual void openPreview(QWidget* context, const QStringList& urls, int index);

    static BillImageSource& current();
    // Not owned; nullptr restores the stand-in.
    static void install(BillImageSource* source);

    // The address of an image key on the image host setting: the small
    // (thumbnail) or full-size form; none for no key. Full addresses stay.
    static std::optional<QString> imageUrl(const std::optional<QString>& key, bool smallImage);
    // The stand-in picture: a tinted square with a small landscape glyph.
    static QPixmap placeholderPicture(const QSize& size);
};
