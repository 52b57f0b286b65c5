/*
 * Paints the year card by hand and provides the entry that opens its page. The card's layout is
 * computed twice, in heightForWidth() for the size and in paintEvent() for the drawing, so a
 * changed gap, header height or tile ratio must go into both. _small() chooses the narrow measures
 * for both. A new config can change the number of tile rows and so makes the card measure itself
 * again, while a new theme only repaints it. The entry keeps its own params, stays hidden below
 * year 1 and passes them to ShareCardPage on a tap.
 */
#include "ui/share/yearcard/year_card_widget.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "account/account_manager.h"
#include "bean/user.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "imageupload/network_image_cache.h"
#include "ui/share/share_card_page.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/network_pictures.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

constexpr int kCardGap = 12;
constexpr int kFooterHeight = 56;

// Our pictures of the tiles, drawn from the icon font.
QString yearCardGlyph(const QString& icon) {
    static const QHash<QString, QString> glyphs = {
        {QStringLiteral("assets/share/year_card_spend.png"), QStringLiteral("shopping_cart")},
        {QStringLiteral("assets/share/year_card_income.png"), QStringLiteral("savings")},
        {QStringLiteral("assets/share/year_card_max_category3.png"), QStringLiteral("emoji_events")},
        {QStringLiteral("assets/share/year_card_min_category2.png"), QStringLiteral("category")},
        {QStringLiteral("assets/share/year_card_max_spend.png"), QStringLiteral("trending_up")},
        {QStringLiteral("assets/share/year_card_min_spend.png"), QStringLiteral("money_off")},
        {QStringLiteral("assets/share/year_card_count.png"), QStringLiteral("request_quote")},
        {QStringLiteral("assets/share/year_card_record2.png"), QStringLiteral("date_range")},
        {QStringLiteral("assets/share/year_card_type_rich.png"), QStringLiteral("account_balance_wallet")},
        {QStringLiteral("assets/share/year_card_type_poor.png"), QStringLiteral("volunteer_activism")},
        {QStringLiteral("assets/share/year_card_type_zero.png"), QStringLiteral("pie_chart")},
    };
    // An icon path that is not in the table gets a star, so a new tile still shows a picture.
    return glyphs.value(icon, QStringLiteral("star"));
}

// A five-pointed star of the height, centred at the point.
QPainterPath yearCardStar(const QPointF& centre, double height) {
    QPainterPath path;
    const double outer = height / 2;
    const double inner = outer * 0.45;
    // Ten points alternate between the outer and the inner radius, 36 degrees apart. The first
    // angle is -90 degrees, which is straight up because y grows downwards. For a height of 12 the
    // radii are 6 and 2.7, and the first point lies 6 above the centre.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0) path.moveTo(p);
        else path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// The letter for the avatar without a picture: " anna" gives "A". No user, no name or a name of
// blanks only gives "Z".
QString yearCardInitial() {
    const std::optional<User>& user = AccountManager::instance().user();
    const QString name = user && user->name ? user->name->trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Z") : name.left(1).toUpper();
}

}  // namespace

YearCardWidget::YearCardWidget(const YearCardConfig& config, const YearCardTheme& theme, QWidget* parent)
    : QWidget(parent), _config(config), _theme(theme) {
    setObjectName(QStringLiteral("YearCardWidget"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the layouts to ask heightForWidth(), since the tiles grow in height with the card's
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void YearCardWidget::setConfig(const YearCardConfig& config) {
    _config = config;
    // The minimum height must follow the number of tiles: a card kept at its old height would have
    // its footer, which is placed from the bottom edge, drawn over added rows.
    setMinimumHeight(heightForWidth(width()));
    updateGeometry();
    update();
}

void YearCardWidget::setTheme(const YearCardTheme& theme) {
    _theme = theme;
    update();
}

// Judged by the width of the whole window, not the card's, so a card limited to 400 in a wide
// window keeps the regular measures.
bool YearCardWidget::_small() const {
    const QWidget* w = window();
    return w && w->width() <= 375;
}

QString YearCardWidget::registrationLine() const {
    const S& s = S::current();
    // The date and the day count stand apart from the words around them:
    // the Chinese pieces carry no blanks ("从 2021-03-05 开始，我已经使用Zelto
    // 1200 天啦！"); the English ones carry their own, and no blank goes
    // before a comma.
    const QStringList pieces{s.share_card_reg_start_prefix(), date_utils::time2Date(_config.registrationTime),
                             s.share_card_reg_start_prefix2(), QString::number(_config.dayCount),
                             s.share_card_reg_start_suffix()};
    QString line;
    for (const QString& piece : pieces) {
        // Skipping empty pieces also makes the piece.front() calls below valid.
        if (piece.isEmpty()) continue;
        // A blank goes in only where neither side brings one: a Chinese prefix and the date get
        // one between them, while an English prefix that ends in a blank gets no second. The
        // isEmpty() test must come first, as back() needs a character.
        const bool apart = !line.isEmpty() && !line.back().isSpace() && !piece.front().isSpace() &&
                           piece.front() != QLatin1Char(',');
        if (apart) line += QLatin1Char(' ');
        line += piece;
    }
    return line;
}

// Adds up header, tile rows, gaps and footer. At width 400 with 8 items and regular measures:
// inner is 352, a tile is 170 wide and ceil(170 / 2.6) = 66 high, so 128 + 4 * 66 + 3 * 12 + 24 +
// 56 = 508. Without items the rows and gaps count as 0, which leaves 208.
int YearCardWidget::heightForWidth(int width) const {
    const int side = _small() ? 16 : 24;
    const int inner = std::max(100, width - 2 * side);
    const int header = 24 + 28 + 8 + 48 + 20;
    const int items = int(_config.getItems().size());
    // Rounds up, so an odd last item gets a row of its own: 7 items take 4 rows.
    const int rows = (items + 1) / 2;
    const double tileWidth = (inner - kCardGap) / 2.0;
    const int tileHeight = int(std::ceil(tileWidth / (_small() ? 3.0 : 2.6)));
    return header + rows * tileHeight + std::max(0, rows - 1) * kCardGap + 24 + kFooterHeight;
}

void YearCardWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Another width means another tile height, so the minimum is set again to keep a layout from
    // squeezing the card below its content.
    setMinimumHeight(heightForWidth(width()));
}

void YearCardWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool small = _small();
    const int side = small ? 16 : 24;
    const QRectF all(rect());
    QPainterPath frame;
    frame.addRoundedRect(all, 16, 16);
    // Clips all that follows to the rounded frame; the footer is a plain rectangle and gets its
    // round lower corners from this.
    p.setClipPath(frame);
    // White goes under the theme's colour, so a translucent bgColor blends with white and not with
    // the page behind the card.
    p.fillRect(all, Qt::white);
    p.fillRect(all, _theme.bgColor);

    // Header: the title with its stars, the registration line, the avatar.
    const int avatar = small ? 56 : 64;
    // Where the header text must end to stay 12 clear of the avatar. At width 400 with regular
    // measures: 400 - 24 - 64 - 12 = 300.
    const double textRight = all.width() - side - avatar - 12;
    QFont font = p.font();
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(_theme.mainColor);
    const QString title = QString::number(_config.year) + QLatin1Char(' ') + S::current().share_card_title_year();
    const QRectF titleBox(side, 24, textRight - side, 28);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    // The stars are placed from the measured end of the title, so they move along with a longer
    // translation.
    const double titleEnd = side + QFontMetricsF(font).horizontalAdvance(title) + 8;
    p.setPen(Qt::NoPen);
    p.setBrush(_theme.mainColor);
    p.drawPath(yearCardStar(QPointF(titleEnd + 6, 30), 12));
    p.drawPath(yearCardStar(QPointF(titleEnd + 30, 40), 32));
    // Only the size changes, so the registration line stays bold like the title.
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(_theme.mainColor);
    const QRectF regBox(side, 60, textRight - side, 48);
    p.drawText(regBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, registrationLine());

    // The avatar in two white rings.
    const QPointF centre(all.width() - side - avatar / 2.0, 24 + avatar / 2.0);
    QColor ring = Qt::white;
    ring.setAlphaF(0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(centre, avatar / 2.0, avatar / 2.0);
    // Drawn over the larger ring, so the whites add up: 1 - 0.8 * 0.6 gives about 0.52 in the
    // inner ring. With an avatar of 64 the radii are 32, 26 and, for the solid face, 20.
    ring.setAlphaF(0.4);
    p.setBrush(ring);
    p.drawEllipse(centre, avatar / 2.0 - 6, avatar / 2.0 - 6);
    p.setBrush(Qt::white);
    const double face = avatar / 2.0 - 12;
    p.drawEllipse(centre, face, face);
    const QRectF faceBox(centre.x() - face, centre.y() - face, 2 * face, 2 * face);
    // The user's picture through the picture cache; the initial while it
    // loads, when it fails, or without one.
    const std::optional<User>& user = AccountManager::instance().user();
    const QString address = user && user->avatar ? *user->avatar : QString();
    QPixmap picture;
    if (NetworkImageCache::isLoadable(address)) {
        const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        QPointer<YearCardWidget> self(this);
        // Asks for the picture in device pixels: a face of 40 at ratio 2 needs 80 by 80. The
        // callback can come after the card is gone, hence the QPointer; it only asks for a
        // repaint, which then fetches the picture again.
        picture = NetworkPictures::instance().picture(address, (faceBox.size() * ratio).toSize(), std::nullopt, [self] {
            if (self) self->update();
        });
        picture.setDevicePixelRatio(ratio);
    }
    if (!picture.isNull()) {
        p.save();
        QPainterPath round;
        round.addEllipse(faceBox);
        // IntersectClip narrows the card's clip to the circle instead of replacing it, and
        // restore() brings the frame's clip back for the tiles.
        p.setClipPath(round, Qt::IntersectClip);
        p.drawPixmap(faceBox, picture, QRectF(picture.rect()));
        p.restore();
    } else {
        font.setPixelSize(int(face));
        p.setFont(font);
        // A white main colour (the red theme) would vanish on the white face.
        p.setPen(_theme.mainColor.lightness() > 200 ? QColor(_theme.bgColor.rgb()) : _theme.mainColor);
        p.drawText(faceBox, Qt::AlignCenter, yearCardInitial());
    }

    // The tiles.
    const QList<CardDataItem> items = _config.getItems();
    const double inner = all.width() - 2 * side;
    const double tileWidth = (inner - kCardGap) / 2.0;
    const double tileHeight = std::ceil(tileWidth / (small ? 3.0 : 2.6));
    // The same sum as `header` in heightForWidth(): 128, where the first row of tiles starts.
    const double top = 24 + 28 + 8 + 48 + 20;
    // A theme without a tile colour gets half transparent white, which lets its background show
    // through.
    QColor tileBg = _theme.dataItemBgColor.value_or(QColor(255, 255, 255, 128));
    for (int i = 0; i < items.size(); ++i) {
        const CardDataItem& item = items.at(i);
        // The remainder of i chooses the column and the quotient the row. At width 400 with
        // regular measures, i = 5 is column 1, row 2: left 24 + 182 = 206, top 128 + 2 * 78 = 284.
        const QRectF tile(side + (i % 2) * (tileWidth + kCardGap), top + (i / 2) * (tileHeight + kCardGap), tileWidth,
                          tileHeight);
        QPainterPath path;
        path.addRoundedRect(tile, 12, 12);
        p.fillPath(path, tileBg);
        const double iconSize = 24;
        const QRectF iconBox(tile.left() + 12, tile.center().y() - iconSize / 2, iconSize, iconSize);
        p.drawPixmap(iconBox.topLeft(), AppIcons::glyphPixmap(yearCardGlyph(item.icon), int(iconSize), _theme.mainColor,
                                                              devicePixelRatioF()));
        const double textLeft = iconBox.right() + 10;
        // What remains beside the icon: in a tile of 170 the text starts 46 from the left and ends
        // 10 before the right, so 114. Longer texts are cut with an ellipsis to this width.
        const double textWidth = tile.right() - 10 - textLeft;
        // Value and label work on copies, so their sizes and weights do not carry over to the next
        // tile or the footer.
        QFont value = font;
        value.setPixelSize(16);
        value.setBold(true);
        p.setFont(value);
        p.setPen(_theme.textColor.value_or(_theme.mainColor));
        // The value takes the 22 pixels down to 1 below the tile's middle and the label the next
        // 20, so the pair of 42 is centred in the tile.
        p.drawText(QRectF(textLeft, tile.center().y() - 21, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(value).elidedText(item.value, Qt::ElideRight, textWidth));
        QFont label = font;
        label.setPixelSize(13);
        label.setBold(false);
        p.setFont(label);
        p.setPen(_theme.secondaryTextColor);
        p.drawText(QRectF(textLeft, tile.center().y() + 1, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(label).elidedText(item.label, Qt::ElideRight, textWidth));
    }

    // The footer.
    const QRectF footer(0, all.height() - kFooterHeight, all.width(), kFooterHeight);
    p.fillRect(footer, _theme.footerBgColor.value_or(_theme.mainColor));
    const QColor onFooter = base::theme().colorScheme.onSecondary;
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(onFooter);
    // Name and slogan share one box, inset by the side margin, and are aligned to its opposite
    // edges.
    p.drawText(footer.adjusted(side, 0, -side, 0), Qt::AlignLeft | Qt::AlignVCenter, S::current().app_name());
    font.setPixelSize(13);
    font.setBold(false);
    p.setFont(font);
    p.drawText(footer.adjusted(side, 0, -side, 0), Qt::AlignRight | Qt::AlignVCenter, S::current().app_slogan());
}

// ---- ShareCardEntryWidget ----

ShareCardEntryWidget::ShareCardEntryWidget(QWidget* parent) : ZTTapSurface(parent) {
    setObjectName(QStringLiteral("ShareCardEntryWidget"));
    setBackground([] { return base::theme().cardColor; });
    setCorners(CornerRadii{8, 8, 8, 8});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    _label = new QLabel(this);
    _label->setAlignment(Qt::AlignCenter);
    _label->setTextFormat(Qt::RichText);
    // A rich text label keeps the release of a click for its links; the
    // whole entry is the link here.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_label);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(15);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    setOnTap([this] {
        // Guards against opening a card before setParams() has given the entry a year.
        if (_params.year > 0) ShareCardPage::open(this, _params);
    });
    base::followTheme(this, [this, shadow] {
        shadow->setColor(base::isDarkTheme() ? QColor(0x42, 0x42, 0x42) : QColor(0xE0, 0xE0, 0xE0));
        // The label's colour is written into its HTML as a hex value, so a theme change has to
        // build the text again.
        setParams(_params.year, _params);
    });
    // The entry starts hidden and appears once setParams() brings a year of 1 or more.
    hide();
}

void ShareCardEntryWidget::setParams(int visibleYear, const ShareCardParams& params) {
    _params = params;
    // visibleYear replaces the year inside params, so the tap opens the card of the year that the
    // label names.
    _params.year = visibleYear;
    setVisible(visibleYear >= 1);
    // Below 1 the entry is hidden and its old text is left alone, as nobody sees it.
    if (visibleYear < 1) return;
    const QString colour = base::theme().colorScheme.secondary.name();
    // The label reads rich text, so the translation is escaped to keep a character such as & or <
    // from being taken as markup. %1 occurs twice, and the first arg() fills both places.
    _label->setText(QStringLiteral("<span style='color:%1;font-size:18px;font-weight:bold'>🎉 %2</span>"
                                   "<span style='color:%1'> %3</span>")
                        .arg(colour)
                        .arg(visibleYear)
                        .arg(S::current().share_card_year_entry().toHtmlEscaped()));
    setAccessibleName(text());
}

// The same words as the label but without markup, fit for the accessible name.
QString ShareCardEntryWidget::text() const {
    return QStringLiteral("🎉 %1 %2").arg(_params.year).arg(S::current().share_card_year_entry());
}
