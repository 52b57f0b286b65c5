#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A round avatar of radius 40 holding the network picture at an address,
// fetched through the image cache and decoded at the size it is shown (80
// logical pixels times the device pixel ratio), cropped to fill the circle.
// Until the picture is there (or when it cannot be had) the circle shows
// the hint colour faintly.
class AvatarLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 40;

    explicit AvatarLayout(const QString& url, QWidget* parent = nullptr);

    QString url() const { return _url; }
    // The decoded picture, null until it has arrived.
    QImage picture() const { return _picture; }
    // The size, in device pixels, the picture is decoded at.
    static QSize decodeSize(double devicePixelRatio);

    QSize sizeHint() const override { return {2 * kRadius, 2 * kRadius}; }

Q_SIGNALS:
    void pictureLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _load();

    QString _url;
    QImage _picture;
};

namespace base {

// The avatar of account pages (see AvatarLayout).
AvatarLayout* buildAvatarLayout(const QString& url, QWidget* parent = nullptr);

}  // namespace base
