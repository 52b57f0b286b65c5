/*
 * Turns a tag's name, size and style into a chip's geometry and colours, and paints it. The sizing
 * functions and the painter derive from the same metrics and chip font, so a chip given its
 * computed size shows its name uncut. The two widgets hold their own copies of the tags and look
 * up colours at paint time, so a theme change needs just a repaint. Measured text widths are the
 * one shared state: a static table, by font and then by name, that outlives the objects reading
 * it.
 */
#include "ui/tags/common/tag_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace tag_chip {

// Values go in field order: horizontal inset, vertical inset, corner radius, font pixels. The
// default branch repeats the defaults of Metrics itself.
Metrics metricsFor(int size) {
    switch (size) {
    case kSmall: return {2, 1, 2, 10};
    case kLarge: return {10, 4, 6, 14};
    default: return {6, 2, 4, 13};
    }
}

// A tag without a colour takes the theme's secondary. That decides the solid style's text too:
// white on a tag's own colour, but onSecondary when the fill is the theme's secondary.
Look lookFor(int style, const std::optional<QColor>& tagColor, const ThemeData& theme) {
    const QColor secondary = theme.colorScheme.secondary;
    const QColor c = tagColor.value_or(secondary);
    switch (style) {
    case kGreyTint: return {c, base::withOpacity(theme.hintColor, 0.12), std::nullopt};
    case kColorTint: return {c, base::withOpacity(c, 0.15), std::nullopt};
    case kSolid: return {tagColor ? QColor(Qt::white) : theme.colorScheme.onSecondary, c, std::nullopt};
    case kOutlined: return {c, QColor(Qt::transparent), base::withOpacity(c, 0.60)};
    default: return {theme.textMain, QColor(Qt::transparent), std::nullopt};
    }
}

QFont fontFor(const Metrics& metrics, const QFont& base) {
    QFont font(base);
    font.setPixelSize(metrics.fontPx);
    return font;
}

QSize chipSize(const QString& name, const Metrics& metrics, const QFont& base, int maxWidth) {
    return chipSize(name, metrics, QFontMetrics(fontFor(metrics, base)), maxWidth);
}

QSize chipSize(const QString& name, const Metrics& metrics, const QFontMetrics& chipFont, int maxWidth) {
    // The extra 2 is slack beyond what paint() takes off for the insets. A 40 px name at normal
    // size gives 40 + 12 + 2 = 54, leaving 42 for the text, so rounding does not bring on the
    // ellipsis.
    int w = chipFont.horizontalAdvance(name) + 2 * metrics.insetH + 2;
    if (maxWidth > 0) w = std::min(w, maxWidth);
    return {w, chipFont.height() + 2 * metrics.insetV};
}

ChipWidths::ChipWidths(const QFont& chipFont) : _metrics(chipFont) {
    // Fonts are few (a size or two in the theme's family); a font with very
    // many names measured starts again rather than grow without end.
    static QHash<QString, QHash<QString, int>> widthsByFont;
    constexpr qsizetype kMaxNames = 20000;
    _known = &widthsByFont[chipFont.key()];
    // The limit is tested on construction alone, so one object may take the table past it;
    // clearing costs no more than measuring again.
    if (_known->size() > kMaxNames) _known->clear();
}

// A hit is told by the iterator, not by the value, so a stored width of 0 counts as known.
int ChipWidths::advance(const QString& name) {
    const auto found = _known->constFind(name);
    if (found != _known->constEnd()) return *found;
    const int width = _metrics.horizontalAdvance(name);
    _known->insert(name, width);
    return width;
}

// `widths` must have been built with fontFor(metrics, base), or the size will not match the font
// paint() uses.
QSize chipSize(const QString& name, const Metrics& metrics, ChipWidths& widths, int maxWidth) {
    int w = widths.advance(name) + 2 * metrics.insetH + 2;
    if (maxWidth > 0) w = std::min(w, maxWidth);
    return {w, widths.height() + 2 * metrics.insetV};
}

void paint(QPainter* painter, const QRectF& rect, const QString& name, const Look& look, const Metrics& metrics,
           const QFont& base, double shade, bool focus) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side, so that the 1 px border, centred on the path, stays inside
    // rect.
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), metrics.radius, metrics.radius);
    if (look.background.alpha() > 0) painter->fillPath(shape, look.background);
    // Laid over the background but under the border and name, which keep their colours. A shade of
    // 0.10 is black at alpha 25; a negative shade lays white instead.
    if (shade != 0) painter->fillPath(shape, shade > 0 ? QColor(0, 0, 0, int(255 * shade)) : QColor(255, 255, 255, int(-255 * shade)));
    if (look.border) painter->strokePath(shape, QPen(*look.border, 1));
    if (focus) {
        QPainterPath ring;
        ring.addRoundedRect(rect.adjusted(-1.5, -1.5, 1.5, 1.5), metrics.radius + 2, metrics.radius + 2);
        painter->strokePath(ring, QPen(base::theme().colorScheme.secondary, 1.5));
    }
    const QFont font = fontFor(metrics, base);
    painter->setFont(font);
    painter->setPen(look.text);
    const QRectF text = rect.adjusted(metrics.insetH, 0, -metrics.insetH, 0);
    // A chip narrower than its two insets has a negative text width, hence the floor of 0 for
    // eliding.
    painter->drawText(text, Qt::AlignCenter,
                      QFontMetrics(font).elidedText(name, Qt::ElideRight, int(std::max(0.0, text.width()))));
    painter->restore();
}

}  // namespace tag_chip

// --- TagWidget ---------------------------------------------------------------

TagWidget::TagWidget(const Tag& tag, int size, int style, QWidget* parent)
    : ZTTapSurface(parent), _tag(tag), _size(size), _style(style) {
    setObjectName(QStringLiteral("TagWidget"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setToolTip(_tag.name);
    base::followTheme(this, [this] { update(); });
}

void TagWidget::setOnTap(std::function<void(const Tag&)> onTap) {
    _onTapTag = std::move(onTap);
    if (!_onTapTag) {
        ZTTapSurface::setOnTap({});
        return;
    }
    // The base class's action takes no argument, so this wrapper supplies the tag.
    ZTTapSurface::setOnTap([this] {
        // Copies: the action may close what holds this chip.
        const Tag tag = _tag;
        const std::function<void(const Tag&)> action = _onTapTag;
        action(tag);
    });
    setFocusPolicy(Qt::StrongFocus);
}

void TagWidget::setMargin(const QMargins& margin) {
    _margin = margin;
    // The margin is part of sizeHint(), so the layout has to ask again.
    updateGeometry();
}

tag_chip::Look TagWidget::look() const {
    Tag tag = _tag;
    return tag_chip::lookFor(_style, tag.getTagColor(), base::theme());
}

QSize TagWidget::sizeHint() const {
    return tag_chip::chipSize(_tag.name, metrics(), font()) + QSize(_margin.left() + _margin.right(), _margin.top() + _margin.bottom());
}

QSize TagWidget::minimumSizeHint() const {
    const QSize full = sizeHint();
    // Room for 24 px of text beside the insets and margin: 12 + 24 = 36 at normal size without a
    // margin. A shorter chip keeps its full width as the minimum.
    return {std::min(full.width(), 2 * metrics().insetH + 24 + _margin.left() + _margin.right()), full.height()};
}

void TagWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Pressed wins over hovered, and a chip without an action shows neither.
    const double shade = !tappable() ? 0 : pressed() ? 0.10 : hovered() ? 0.05 : 0;
    tag_chip::paint(&painter, QRectF(rect().marginsRemoved(_margin)), _tag.name, look(), metrics(), font(), shade,
                    hasFocus() && tappable());
}

// --- TagsLayoutTiny ----------------------------------------------------------

TagsLayoutTiny::TagsLayoutTiny(const std::optional<QList<Tag>>& tags, QWidget* parent)
    : QWidget(parent), _tags(tags.value_or(QList<Tag>())) {
    setObjectName(QStringLiteral("TagsLayoutTiny"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    base::followTheme(this, [this] { update(); });
}

QSize TagsLayoutTiny::sizeHint() const {
    if (_tags.isEmpty()) return {0, 0};
    const tag_chip::Metrics m = tag_chip::metricsFor(tag_chip::kSmall);
    int w = 0, h = 0;
    for (const Tag& tag : _tags) {
        const QSize chip = tag_chip::chipSize(tag.name, m, font());
        // The gap is added after the last chip as well: chips of 30 and 40 make 74. paintEvent()
        // advances the same way, so its scale fits this sum.
        w += chip.width() + 2;
        h = std::max(h, chip.height());
    }
    return {w, h};
}

void TagsLayoutTiny::paintEvent(QPaintEvent*) {
    if (_tags.isEmpty()) return;
    QPainter painter(this);
    const tag_chip::Metrics m = tag_chip::metricsFor(tag_chip::kSmall);
    const int full = sizeHint().width();
    // Every chip gives up the same share when the row is short.
    const double scale = full > width() && full > 0 ? double(width()) / full : 1.0;
    double x = 0;
    for (Tag tag : _tags) {
        const QSize chip = tag_chip::chipSize(tag.name, m, font());
        const double w = std::max(0.0, chip.width() * scale);
        tag_chip::paint(&painter, QRectF(x, 0, w, chip.height()), tag.name,
                        tag_chip::lookFor(tag_chip::kColorTint, tag.getTagColor(), base::theme()), m, font());
        x += w + 2 * scale;
    }
}
