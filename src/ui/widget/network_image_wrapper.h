#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// A picture slot of a fixed size for a picture address, drawn with cover
// fit: an application picture ("assets/...", or one of our picture names)
// at once; an SVG drawing or a picture at a web address through the image
// cache, with a neutral stand-in in the hint colour while it loads and
// when it cannot be had.
class NetworkImageWrapper : public QWidget {
    Q_OBJECT
public:
    // What the slot shows for its address.
    enum class Source { Asset, NetworkDrawing, NetworkPicture, None };
    // Whether the slot shows its picture, waits for it, or has none.
    enum class State { Shown, Loading, Failed };

    NetworkImageWrapper(const QString& address, const QSize& size, QWidget* parent = nullptr);
    QString address() const { return _address; }
    QSize sizeHint() const override { return _size; }
    Source source() const;
    // As of the last paint.
    State state() const { return _state; }

Q_SIGNALS:
    // The network picture came (or failed) and the slot repainted.
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _address;
    QSize _size;
    State _state = State::Loading;
};
