/*
 * Turns icon values into pictures in two steps. resolve() classifies a value without drawing or
 * loading it, and paint() draws the result into a box. Names found in the glyph table become font
 * outlines, which glyphPixmap() renders and keeps in one cache shared by the whole program; other
 * assets and network pictures are left to their own helpers. The cache has no lock and holds
 * QPixmaps, so the drawing calls belong on the GUI thread.
 */
#include "ui/widget/app_icons.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QUrl>
#include <cmath>

#include "core/server_host_config.h"
#include "ui/widget/material_glyphs.h"
#include "ui/widget/network_pictures.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Our picture names and the glyphs they are drawn with.
const QHash<QString, QString>& appIconsGlyphTable() {
    // Built once, on the first call, and not changed afterwards. The keys are bare stems: no
    // folder, no extension and no "cateic_" prefix, since the lookup strips those first. Several
    // names may share one glyph, but a key must appear once.
    static const QHash<QString, QString> table = {
        // The default category tree, spending.
        {QStringLiteral("food"), QStringLiteral("restaurant")},
        {QStringLiteral("breakfast"), QStringLiteral("breakfast_dining")},
        {QStringLiteral("lunch"), QStringLiteral("lunch_dining")},
        {QStringLiteral("dinner"), QStringLiteral("dinner_dining")},
        {QStringLiteral("snacks"), QStringLiteral("cookie")},
        {QStringLiteral("drinks"), QStringLiteral("local_cafe")},
        {QStringLiteral("shopping"), QStringLiteral("shopping_cart")},
        {QStringLiteral("clothes"), QStringLiteral("checkroom")},
        {QStringLiteral("daily"), QStringLiteral("shopping_basket")},
        {QStringLiteral("digital"), QStringLiteral("devices")},
        {QStringLiteral("home"), QStringLiteral("chair")},
        {QStringLiteral("transport"), QStringLiteral("commute")},
        {QStringLiteral("bus"), QStringLiteral("directions_bus")},
        {QStringLiteral("taxi"), QStringLiteral("local_taxi")},
        {QStringLiteral("fuel"), QStringLiteral("local_gas_station")},
        {QStringLiteral("parking"), QStringLiteral("local_parking")},
        {QStringLiteral("housing"), QStringLiteral("house")},
        {QStringLiteral("rent"), QStringLiteral("key")},
        {QStringLiteral("utilities"), QStringLiteral("bolt")},
        {QStringLiteral("property"), QStringLiteral("apartment")},
        {QStringLiteral("repair"), QStringLiteral("handyman")},
        {QStringLiteral("phone"), QStringLiteral("phone")},
        {QStringLiteral("mobile"), QStringLiteral("smartphone")},
        {QStringLiteral("internet"), QStringLiteral("wifi")},
        {QStringLiteral("fun"), QStringLiteral("theater_comedy")},
        {QStringLiteral("movie"), QStringLiteral("movie")},
        {QStringLiteral("game"), QStringLiteral("sports_esports")},
        {QStringLiteral("travel"), QStringLiteral("flight")},
        {QStringLiteral("sports"), QStringLiteral("fitness_center")},
        {QStringLiteral("health"), QStringLiteral("local_hospital")},
        {QStringLiteral("medicine"), QStringLiteral("medication")},
        {QStringLiteral("doctor"), QStringLiteral("medical_services")},
        {QStringLiteral("study"), QStringLiteral("school")},
        {QStringLiteral("books"), QStringLiteral("menu_book")},
        {QStringLiteral("course"), QStringLiteral("cast_for_education")},
        {QStringLiteral("gift"), QStringLiteral("card_giftcard")},
        {QStringLiteral("present"), QStringLiteral("redeem")},
        {QStringLiteral("redpacket"), QStringLiteral("mail")},
        {QStringLiteral("other"), QStringLiteral("category")},
        // The default category tree, income.
        {QStringLiteral("salary"), QStringLiteral("account_balance_wallet")},
        {QStringLiteral("wage"), QStringLiteral("payments")},
        {QStringLiteral("bonus"), QStringLiteral("emoji_events")},
        {QStringLiteral("invest"), QStringLiteral("trending_up")},
        {QStringLiteral("interest"), QStringLiteral("percent")},
        {QStringLiteral("dividend"), QStringLiteral("pie_chart")},
        {QStringLiteral("parttime"), QStringLiteral("work")},
        {QStringLiteral("giftin"), QStringLiteral("volunteer_activism")},
        {QStringLiteral("redpacketin"), QStringLiteral("mail")},
        // The budget page's sample categories.
        {QStringLiteral("yinshi"), QStringLiteral("restaurant")},
        {QStringLiteral("gouwu"), QStringLiteral("shopping_cart")},
        {QStringLiteral("jiaotong"), QStringLiteral("commute")},
        {QStringLiteral("lvxing"), QStringLiteral("luggage")},
        {QStringLiteral("ic_cate2_ditie2"), QStringLiteral("directions_subway")},
        {QStringLiteral("ic_cate2_gongjiao"), QStringLiteral("directions_bus")},
        {QStringLiteral("ic_cate2_dache"), QStringLiteral("local_taxi")},
        // Shared pictures: the default icon tile, the sub-category badge.
        {QStringLiteral("cate_phone"), QStringLiteral("smartphone")},
        {QStringLiteral("ic_category_more"), QStringLiteral("more_horiz")},
        // The statistics' rows of what no category holds.
        {QStringLiteral("cate_special_interest"), QStringLiteral("percent")},
        {QStringLiteral("cate_special_none"), QStringLiteral("help_outline")},
        // Asset kinds, debts and loans.
        {QStringLiteral("assettype_11"), QStringLiteral("payments")},
        {QStringLiteral("assettype_12"), QStringLiteral("account_balance")},
        {QStringLiteral("assettype_13"), QStringLiteral("account_balance_wallet")},
        {QStringLiteral("assettype_21"), QStringLiteral("credit_card")},
        {QStringLiteral("assettype_22"), QStringLiteral("credit_score")},
        {QStringLiteral("assettype_31"), QStringLiteral("directions_subway")},
        {QStringLiteral("assettype_32"), QStringLiteral("restaurant_menu")},
        {QStringLiteral("assettype_41"), QStringLiteral("show_chart")},
        {QStringLiteral("assettype_42"), QStringLiteral("savings")},
        {QStringLiteral("assettype_46"), QStringLiteral("currency_bitcoin")},
        {QStringLiteral("assettype_51"), QStringLiteral("money_off")},
        {QStringLiteral("assettype_52"), QStringLiteral("request_quote")},
        {QStringLiteral("ic_asset_debt"), QStringLiteral("money_off")},
        {QStringLiteral("ic_asset_loan"), QStringLiteral("request_quote")},
        // The book add sheet's three ways to a new book.
        {QStringLiteral("ic_book_new"), QStringLiteral("library_add")},
        {QStringLiteral("ic_book_copy2"), QStringLiteral("content_copy")},
        {QStringLiteral("ic_book_member2"), QStringLiteral("group_add")},
        // The money dialog's fee and coupon options.
        {QStringLiteral("ic_fee"), QStringLiteral("receipt_long")},
        {QStringLiteral("ic_coupon"), QStringLiteral("confirmation_number")},
        // A recurring bill's three kinds of end.
        {QStringLiteral("repeattask_end_less"), QStringLiteral("all_inclusive")},
        {QStringLiteral("repeattask_end_date"), QStringLiteral("event")},
        {QStringLiteral("repeattask_end_count2"), QStringLiteral("format_list_numbered")},
        // The local server's book types and the display-mode sheet.
        {QStringLiteral("booktype_daily"), QStringLiteral("today")},
        {QStringLiteral("booktype_travel"), QStringLiteral("flight")},
        {QStringLiteral("booktype_business"), QStringLiteral("business_center")},
        {QStringLiteral("booktype_family"), QStringLiteral("family_restroom")},
        {QStringLiteral("book_display_monthly"), QStringLiteral("calendar_view_month")},
        {QStringLiteral("book_display_annual"), QStringLiteral("date_range")},
        {QStringLiteral("book_display_all"), QStringLiteral("all_inclusive")},
        // The import sheet's platforms: our own export, a spreadsheet, two statements.
        {QStringLiteral("platform_own"), QStringLiteral("receipt_long")},
        {QStringLiteral("platform_sheet"), QStringLiteral("table_chart")},
        {QStringLiteral("platform_66"), QStringLiteral("account_balance_wallet")},
        {QStringLiteral("platform_102"), QStringLiteral("payments")},
    };
    return table;
}

// The picture name of a file name: without folder and extension.
QString appIconsStem(const QString& fileName) {
    // "assets/category/food.png" has its last slash at 15, which leaves "food.png"; the dot at 4
    // then cuts it to "food". Without a slash the whole text is the file name.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    QString stem = slash >= 0 ? fileName.mid(slash + 1) : fileName;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is part of the name, so a name such as ".png" is kept rather than cut to
    // nothing. Just the last extension goes: "a.b.png" gives "a.b".
    if (dot > 0) stem.truncate(dot);
    return stem;
}

struct AppIconsGlyphCache {
    // The limit is 8,388,608 bytes, counted by the cost given at insertion. A picture of 40 by 40
    // device pixels costs 6,400, so about 1,300 of them fit before QCache drops the least recently
    // used.
    QCache<QString, QPixmap> pixmaps{8 * 1024 * 1024};  // cost: bytes
    // Counts renderings, not cached entries, so it does not go down when pictures are evicted or
    // cleared.
    int rendered = 0;
};

AppIconsGlyphCache& appIconsGlyphCache() {
    static AppIconsGlyphCache cache;
    return cache;
}

}  // namespace

// Looks the name up as it stands first, then without the category prefix, and tries the bank rule
// last. An exact table entry therefore wins over both prefix rules. The match is case-sensitive.
std::optional<QString> AppIcons::glyphForName(const QString& name) {
    const QHash<QString, QString>& table = appIconsGlyphTable();
    if (const auto it = table.constFind(name); it != table.constEnd()) return *it;
    // The prefix is seven characters long, so "cateic_food" is looked up as "food" and gives
    // "restaurant". An unknown rest falls through to the checks below.
    if (name.startsWith(QLatin1String("cateic_"))) {
        if (const auto it = table.constFind(name.mid(7)); it != table.constEnd()) return *it;
    }
    // Banks of the bank list: one picture for every bank.
    if (name.startsWith(QLatin1String("bank_"))) return QStringLiteral("account_balance");
    return std::nullopt;
}

// The order is that of the hash and may differ between runs, so sort the list where order matters.
// Bank names are matched by prefix and are not in it.
QStringList AppIcons::names() { return appIconsGlyphTable().keys(); }

// Tries the forms from the most specific to the loosest: asset path, web address, bare file name.
// Whatever fits none of them keeps the default kind, None. Surrounding spaces are ignored, and the
// address stored is the trimmed text.
AppIcons::Resolved AppIcons::resolve(const QString& value) {
    Resolved out;
    const QString text = value.trimmed();
    if (text.isEmpty()) return out;
    // Writes to the result on a hit alone, so after a miss it is still None and callers may ignore
    // the returned flag.
    auto glyph = [&out](const QString& name) {
        if (const std::optional<QString> g = glyphForName(name)) {
            out.kind = Kind::Glyph;
            out.glyph = *g;
            return true;
        }
        return false;
    };
    if (text.startsWith(QLatin1String("assets/"))) {
        // A real asset wins over a glyph of the same stem; the glyph is the fallback for a path
        // with no asset picture behind it.
        if (base::hasAssetPicture(text)) {
            out.kind = Kind::Asset;
            out.address = text;
            return out;
        }
        glyph(appIconsStem(text));
        return out;
    }
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) {
        // Our own pictures on the resource host are drawn here.
        const QString resources = ServerHostConfig::getResUrl(QString());
        // The empty check matters because every text starts with an empty one, which would send
        // all web addresses to the glyph lookup. Taking the URL's path drops a query, so
        // "cate_phone.png?v=2" still gives the stem "cate_phone". The lookup stands last since it
        // fills the result; a name it doesn't know goes on to be a network picture.
        if (!resources.isEmpty() && text.startsWith(resources) && glyph(appIconsStem(QUrl(text).path()))) return out;
        out.kind = Kind::Network;
        out.address = text;
        return out;
    }
    // A bare resource name ("cateic_food.png"); a text without a file
    // extension is an emoji or a word, no picture.
    if (!text.contains(QLatin1Char('/')) && text.contains(QLatin1Char('.'))) glyph(appIconsStem(text));
    return out;
}

bool AppIcons::isTextIcon(const QString& value) {
    const QString text = value.trimmed();
    // The extension decides, not the table: "food" counts as text here, although glyphForName()
    // knows it, while "food.png" does not.
    return !text.isEmpty() && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('.')) && !resolve(text).isPicture();
}

// Returns the cached picture when glyph, logical size, colour with alpha, and ratio all match, and
// otherwise renders and stores it. A size of zero or less gives a null pixmap.
QPixmap AppIcons::glyphPixmap(const QString& glyph, int size, const QColor& color, qreal devicePixelRatio) {
    if (size <= 0) return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The ratio is part of the key because size 20 at ratio 1 and size 10 at ratio 2 have equally
    // many device pixels but must be drawn at different logical sizes.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(glyph).arg(size).arg(color.rgba(), 8, 16).arg(ratio);
    AppIconsGlyphCache& cache = appIconsGlyphCache();
    if (const QPixmap* cached = cache.pixmaps.object(key)) return *cached;
    const QPainterPath outline = MaterialGlyphs::outline(glyph);
    // Unknown glyphs are not cached or counted, so each request for one asks for the outline
    // again.
    if (outline.isEmpty()) return {};
    const int side = qRound(size * ratio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is converted; a painter must not outlive its
        // work on the image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Outlines are scaled from a 24 unit square: size 24 at ratio 1.5 gives a side of 36 and a
        // scale of 1.5.
        painter.scale(side / 24.0, side / 24.0);
        painter.fillPath(outline, color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    ++cache.rendered;
    // The cache owns the heap copy and deletes it at once if its cost exceeds the whole limit, as
    // 1500 by 1500 pixels (9,000,000 bytes) would. That is why the local pixmap is returned and
    // not the stored pointer. The side is widened before multiplying to avoid int overflow.
    cache.pixmaps.insert(key, new QPixmap(pixmap), std::max<qsizetype>(1, qsizetype(side) * side * 4));
    return pixmap;
}

bool AppIcons::paint(QPainter& painter, const QRectF& box, const Resolved& icon, const std::optional<QColor>& tint,
                     const QColor& fallbackColor, const std::function<void()>& onLoaded) {
    if (box.isEmpty()) return false;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    switch (icon.kind) {
    case Kind::None:
        return false;
    case Kind::Glyph: {
        // The largest whole square inside the box: 21.6 by 18.9 gives 18, which is then centred. A
        // box under one pixel gives 0, so nothing is drawn.
        const int side = int(std::floor(std::min(box.width(), box.height())));
        const QPixmap pixmap = glyphPixmap(icon.glyph, side, tint.value_or(fallbackColor), ratio);
        if (pixmap.isNull()) return false;
        const QRectF target(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side);
        painter.drawPixmap(target.topLeft(), pixmap);
        return true;
    }
    case Kind::Asset: {
        const QSize size = box.size().toSize();
        QPixmap pixmap = base::assetPicture(icon.address, size * ratio, tint);
        pixmap.setDevicePixelRatio(ratio);
        painter.drawPixmap(box.topLeft(), pixmap);
        return true;
    }
    case Kind::Network: {
        // Scaled before rounding, so a width of 10.4 at ratio 2 asks for 21 device pixels.
        const QSize size = (box.size() * ratio).toSize();
        QPixmap pixmap = NetworkPictures::instance().picture(icon.address, size, tint, onLoaded);
        // Nothing is drawn without a picture; the false result lets the caller show something else
        // until onLoaded runs.
        if (pixmap.isNull()) return false;
        pixmap.setDevicePixelRatio(ratio);
        painter.drawPixmap(box.topLeft(), pixmap);
        return true;
    }
    }
    return false;
}

// The render count is left alone, so tests should compare its value before and after a step.
void AppIcons::clearCacheForTests() { appIconsGlyphCache().pixmaps.clear(); }

int AppIcons::glyphRenderCountForTests() { return appIconsGlyphCache().rendered; }
