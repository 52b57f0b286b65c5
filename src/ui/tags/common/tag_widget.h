#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/tag.h"
#include "ui/widget/zt_tap_surface.h"

class QPainter;
struct ThemeData;

// How a tag chip looks: the size's inset, corner and font, the style's
// colours. Shared by the chip widget and the views that paint chips.
namespace tag_chip {

enum Size { kSmall = 1, kNormal = 2, kLarge = 3 };
enum Style { kGreyTint = 1, kColorTint = 2, kSolid = 3, kOutlined = 4 };

struct Metrics {
    int insetH = 6;
    int insetV = 2;
    int radius = 4;
    int fontPx = 13;
};
struct Look {
    QColor text;
    QColor background;  // transparent for none
    std::optional<QColor> border;
};

// Sizes other than 1 and 3 are drawn as 2.
Metrics metricsFor(int size);
// The colours of a style for the tag's colour (none: the theme's); styles
// other than 1 to 4 draw no background, no border and the default text.
Look lookFor(int style, const std::optional<QColor>& tagColor, const ThemeData& theme);
QFont fontFor(const Metrics& metrics, const QFont& base);
// The chip's size for the name, at most maxWidth wide (0: no limit).
QSize chipSize(const QString& name, const Metrics& metrics, const QFont& base, int maxWidth = 0);
// The same with the metrics of fontFor(metrics, base), for many chips.
QSize chipSize(const QString& name, const Metrics& metrics, const QFontMetrics& chipFont, int maxWidth = 0);
// The names' widths in one chip font, kept for the program's life: a
// picker of a thousand tags measures each name once, not at every opening.
class ChipWidths {
public:
    explicit ChipWidths(const QFont& chipFont);
    int advance(const QString& name);
    int height() const { return _metrics.height(); }

private:
    QFontMetrics _metrics;
    QHash<QString, int>* _known;
};
// The same with the widths kept by `widths`.
QSize chipSize(const QString& name, const Metrics& metrics, ChipWidths& widths, int maxWidth = 0);
// Paints the chip in rect: the background, the border and the name on one
// line, cut with an ellipsis. `shade` darkens or lightens for hover and
// press (0: none); `focus` draws the keyboard ring.
void paint(QPainter* painter, const QRectF& rect, const QString& name, const Look& look, const Metrics& metrics,
           const QFont& base, double shade = 0, bool focus = false);

}  // namespace tag_chip

// One tag as a chip: its name on one line in the style's colours, the
// size's inset, corner and font. With a tap action it reacts to the
// pointer, Enter and Space; the margin goes around it.
class TagWidget : public ZTTapSurface {
    Q_OBJECT
public:
    TagWidget(const Tag& tag, int size = tag_chip::kNormal, int style = tag_chip::kColorTint, QWidget* parent = nullptr);

    void setOnTap(std::function<void(const Tag&)> onTap);
    void setMargin(const QMargins& margin);
    const Tag& tag() const { return _tag; }
    int chipSize() const { return _size; }
    int chipStyle() const { return _style; }
    tag_chip::Look look() const;
    tag_chip::Metrics metrics() const { return tag_chip::metricsFor(_size); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tag _tag;
    int _size;
    int _style;
    QMargins _margin;
    std::function<void(const Tag&)> _onTapTag;
};

// The tags under a bill: small colour-tint chips in a row only as wide as
// they are, 2 apart; chips shrink (ellipsis) when the row is short. No
// tags: no size at all.
class TagsLayoutTiny : public QWidget {
    Q_OBJECT
public:
    explicit TagsLayoutTiny(const std::optional<QList<Tag>>& tags, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint().isEmpty() ? QSize(0, 0) : QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Tag> _tags;
};
