#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>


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

// A picture of an address as a square of `size` with rounded corners,
// drawn through the installed image source and repainted when it arrives.
class CommonImageWidget : public QWidget {
    Q_OBJECT
public:
    CommonImageWidget(const QString& url, int size, int radius, int marginRight = 0, QWidget* parent = nullptr);
    QString url() const { return _url; }
    void setOnTap(std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString _url;
    int _size;
    int _radius;
    std::function<void()> _onTap;
};

// The thumbnail of a bill image: the small-size address of the key; with
// onTap it is tappable and reports the image's index.
CommonImageWidget* buildBillImageItem(const QString& key, int size, int radius, int index, int marginRight = 2,
                                      std::function<void(int index)> onTap = {});
