#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace base {

// What a round avatar holds besides its picture address.
struct CircleImageOptions {
    // A Material glyph name; shown in place of any picture.
    std::optional<QString> iconData;
    // The text shown without icon and picture (and while a picture cannot
    // be shown: loading, failed, or a name without a picture).
    QString placeHolder;
};

// Which of its cases a round avatar draws.
enum class CircleImageCase { Icon, PlaceHolder, Picture };
CircleImageCase circleImageCase(const QString& address, const CircleImageOptions& options);

// Paints a round avatar into the square box: the circle in the background
// colour, holding at 0.6 of its size the icon, the placeholder text
// (weight 800) or the picture, each in the tint colour. A network picture
// not loaded yet shows the placeholder and calls `onLoaded` once it came.
void paintCircleImage(QPainter& painter, const QRectF& box, const QColor& background, const QString& address,
                      const QColor& tint, const CircleImageOptions& options, const std::function<void()>& onLoaded);

}  // namespace base

// The widget of a round avatar (buildCircleImage); its picture repaints
// only itself.
class CircleImage : public QWidget {
    Q_OBJECT
public:
    CircleImage(int size, const QColor& background, const QString& address, const QColor& tint,
                const base::CircleImageOptions& options, QWidget* parent = nullptr);
    base::CircleImageCase shownCase() const { return base::circleImageCase(_address, _options); }
    QString address() const { return _address; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _background;
    QString _address;
    QColor _tint;
    base::CircleImageOptions _options;
};
