#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

// The book covers and member avatars the book lists paint: fetched through
// the network image cache, decoded away from the UI thread at the size they
// are drawn (device pixels), scaled to cover that size and kept in the
// cache's memory. Painting asks for a picture; while it is not there, a
// load starts once and imageReady tells the lists to paint again.
class BookCoverImages : public QObject {
    Q_OBJECT
public:
    static BookCoverImages& instance();

    // The picture, or none while it loads or when it cannot be had.
    std::optional<QImage> image(const QString& address, const QSize& pixelSize);
    // Whether the address failed at that size (no further tries).
    bool failed(const QString& address, const QSize& pixelSize) const;

    // Decodes a picture file scaled to cover the size and cropped to it, by
    // the bill pictures' rules (image_codec::decodeFile: the formats read,
    // the limits checked before decoding, memory that follows the size);
    // a null image when it cannot be read. Covers and avatars of a shared
    // book come from its other members.
    static QImage decodeCovering(const QString& path, const QSize& pixelSize);

Q_SIGNALS:
    void imageReady(const QString& address);

private:
    BookCoverImages() = default;
    QCoro::Task<> load(QString address, QSize pixelSize, QString key);

    QSet<QString> _loading;
    QSet<QString> _failed;
};
