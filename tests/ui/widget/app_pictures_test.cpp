// The pictures of categories, assets and icon values: the glyph table
// against the icon package, every icon name of the server's default tree
// and icon catalogue, the round avatar's cases, network pictures from the
// server's storage, and the category cells of the entry page (pictures, not
// letters), with the screenshots of the grids and sheets that show them.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include "bean/asset.h"
#include "bean/bill.h"
#include "billentry/choose_category_presenter_impl.h"
#include "core/kv/expire_records.h"
#include "core/server_host_config.h"
#include "database/asset_dao.h"
#include "database/category_dao.h"
#include "database/category_icon_dao.h"
#include "imageupload/network_image_cache.h"
#include "support/test_signing.h"
#include "ui/base/decoration_widgets.h"
#include "ui/base/navigation.h"
#include "ui/bill/bill_preview_sheet.h"
#include "ui/bill/choose_category_page.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/category/category_item.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/circle_image.h"
#include "bean/user.h"
#include "ui/home/leftside/pc_left_side.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/widget/icon_list_page.h"
#include "ui/widget/icon_picker_widget.h"
#include "ui/widget/icon_widget.h"
#include "ui/widget/material_glyphs.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/network_pictures.h"
#include "ui/widget/server_picker_fixture.h"

namespace {

// The entry page never asks the server for its trees here.
class AppPicturesQuietRefresher : public ICategoryRefresher {
public:
    // Answering no every time keeps the trees stored by a test from being replaced while the entry
    // page is open.
    bool needRefresh(qint64, int) override { return false; }
    // The callback is dropped without being called, so code that started a refresh regardless
    // would wait for an answer that never comes.
    void refresh(qint64, int, Done) override {}
};

// Adds the helpers that fetch the server's own trees and icons, store them for the local user, put
// pictures into the server's storage and compare painted pixels.
class AppPicturesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that anything created there already gets the quiet
        // refresher. TearDown removes it after the base teardown for the same reason in reverse.
        ChooseCategoryPresenterImpl::setRefresherFactoryForTests([] { return std::make_shared<AppPicturesQuietRefresher>(); });
        ServerPickerFixture::SetUp();
        // Both caches are shared by the whole process. Without a reset before and after, a picture
        // fetched by one test would be found by the next, and counts of server requests would
        // depend on the order of the tests.
        NetworkPictures::resetForTests();
        NetworkImageCache::resetForTests();
    }
    void TearDown() override {
        NetworkPictures::resetForTests();
        NetworkImageCache::resetForTests();
        ServerPickerFixture::TearDown();
        ChooseCategoryPresenterImpl::setRefresherFactoryForTests({});
        // The screenshot test ends with the Chinese strings loaded; the tests after it expect
        // English ones, such as the category names.
        S::load(AppLocale(QStringLiteral("en")));
    }

    // A signed form post to the server; the reply's JSON.
    static Json post(const QString& path, const std::vector<std::pair<QString, QString>>& fields,
                     const QByteArray& language = "en") {
        // Keys and values are percent-encoded separately, so an '&' or '=' inside a value cannot
        // split a field. The fields bookid = -1 and t = 0 become "bookid=-1&t=0".
        QByteArray body;
        for (const auto& [key, value] : fields) {
            if (!body.isEmpty()) body += '&';
            body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        // The path must hold two parts divided by a slash, because the signature is made from
        // both: "category/listv2" is signed as "category" and "listv2". A path without a slash
        // would read past the end of the list.
        const QStringList parts = path.split(QLatin1Char('/'));
        auto headers = test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8());
        // The reply's language is chosen by this header, not by the locale loaded in the app.
        headers.append(qMakePair(QByteArray("Clang"), language));
        const TestServer::Reply reply = _server->call("POST", path, body, headers);
        // With exceptions switched off, a body that is not JSON gives a discarded value instead of
        // throwing here.
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }

    // The default tree of one type, flat: top-level categories and their subcategories.
    static QList<Json> defaultTree(int type, const QByteArray& language) {
        const Json reply = post(QStringLiteral("category/listv2"), {{"bookid", "-1"}, {"t", QString::number(type)}}, language);
        EXPECT_EQ(reply["ec"], 200) << reply.dump();
        QList<Json> out;
        for (const Json& top : reply["data"]["list"]) {
            out.append(top);
            // A category without a sublist adds only itself. value() returns a copy, which the
            // range-for keeps alive for the length of the loop.
            for (const Json& sub : top.value("sublist", Json::array())) out.append(sub);
        }
        return out;
    }

    static Json iconCatalogue(const QByteArray& language) {
        // The rows are of two kinds: those with a "group" field are headings, the rest are icons.
        // Whoever counts or resolves icons has to skip the headings.
        const Json reply = post(QStringLiteral("category/iconlist"), {}, language);
        EXPECT_EQ(reply["ec"], 200) << reply.dump();
        return reply["data"]["list"];
    }

    // The spending tree of the server for the logged-in user's local book,
    // with its pictures or without them.
    static void storeSpendingTree(const QByteArray& language, bool withIcons) {
        const Json reply = post(QStringLiteral("category/listv2"), {{"bookid", "-1"}, {"t", "0"}}, language);
        CategoryDao::List list;
        for (const Json& top : reply["data"]["list"]) {
            // An entry that cannot be read as a category gives no value and is left out; the check
            // on the list below catches the case where nothing could be read.
            std::optional<Category> c = Category::fromJson(top);
            if (!c) continue;
            // The tree is saved under "u1", so both levels get that id: the category here and its
            // subcategories in the loop further down.
            c->userid = QStringLiteral("u1");
            // Icons are cleared on both levels, so that no cell has a picture to draw and each
            // falls back to its letter.
            if (!withIcons) {
                c->icon.reset();
                if (c->subList)
                    for (Category& sub : *c->subList) sub.icon.reset();
            }
            if (c->subList)
                for (Category& sub : *c->subList) sub.userid = QStringLiteral("u1");
            list.append(std::make_shared<Category>(*c));
        }
        // A fatal assertion returns from this function only, and needs it to be void. The calling
        // test goes on with whatever tree was stored before.
        ASSERT_FALSE(list.isEmpty());
        CategoryDao().saveNewList(QStringLiteral("u1"), list, 0, true);
    }

    void storeIconCatalogue(const QByteArray& language) {
        CategoryIconDao::List rows;
        // Headings and icons go into one list in the server's order, and only headings get a group
        // name. The order has to be kept, since it is what ties an icon to the heading above it.
        for (const Json& entry : iconCatalogue(language)) {
            auto icon = std::make_shared<CategoryIcon>();
            if (entry.contains("group")) icon->groupName = QString::fromStdString(entry["group"].get<std::string>());
            icon->name = QString::fromStdString(entry.value("name", std::string()));
            icon->icon = QString::fromStdString(entry.value("icon", std::string()));
            rows.append(icon);
        }
        CategoryIconDao().saveAll(rows, true);
        // Records the language and the time of the catalogue under the icon page's own key, so the
        // stored rows count as fresh. The locale should be loaded before this call, as the
        // screenshot test does.
        functions::recordLanguage(IconListPage::kRefreshKey);
        KV::saveUserInt(IconListPage::kRefreshKey, _nowMs);
    }

    // Puts a picture into the server's storage; its address.
    static QString storePicture(const QString& key, const QImage& image) {
        // Storing takes two requests: the first gets an upload token, the second sends the PNG
        // bytes with that token in its Authorization header.
        const Json token = post(QStringLiteral("common/uploadtoken"), {{"uid", "u1"}, {"dt", "1"}});
        EXPECT_EQ(token["ec"], 200) << token.dump();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QByteArray auth = "UpToken " + QByteArray::fromStdString(token["data"]["v"].get<std::string>());
        const TestServer::Reply stored = _server->call(
            "POST", QStringLiteral("storage/upload?key=") + key, bytes,
            {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}});
        EXPECT_EQ(stored.status, 200) << stored.body.toStdString();
        // The base address must end in a slash, as "storage/" follows it directly. The key is
        // appended without encoding, so it has to be plain address text such as "icons/red.png".
        return _server->baseUrl() + QStringLiteral("storage/") + key;
    }

    static QImage render(const QSize& size, const std::function<void(QPainter&)>& paint) {
        // One format and a white, opaque ground for each picture, so two of them can be compared
        // with == and differ only in what was painted.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter);
        // Ended by hand because the painter would otherwise still be active on the image while it
        // is being returned.
        painter.end();
        return image;
    }

    // How many pixels of the image have exactly the colour.
    static int pixelsOf(const QImage& image, const QColor& color) {
        int count = 0;
        // Dropping the alpha leaves three channels to compare. The match is exact, so the blended
        // pixels along a smooth edge do not count.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                if (QColor(rgb.pixel(x, y)).rgb() == color.rgb()) ++count;
        return count;
    }

    void shotTo(const QString& name) {
        // Without the variable no picture is written, but the tests that call this still run all
        // their checks.
        if (!qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR")) return;
        const QString dir = qEnvironmentVariable("ZELTO_SCREENSHOT_DIR");
        QDir().mkpath(dir);
        flush();
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

TEST_F(AppPicturesTest, GlyphTableMatchesThePackagesCodePointsAndTheFont) {
    ASSERT_TRUE(MaterialGlyphs::fontLoaded());
    QHash<QString, char32_t> packaged;
    QFile map(QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    // Where the package is not installed the map stays empty and the comparison of code points is
    // skipped; the checks against the font still run.
    if (map.open(QIODevice::ReadOnly)) {
        // Matches a line such as "abc": e1f0, with an optional comma, and takes the name and the
        // hexadecimal digits, here abc and 0xe1f0. Other lines of the file are passed over.
        static const QRegularExpression entry(QStringLiteral("^\\s*\"([a-z0-9_]+)\":\\s*([0-9a-f]+),?\\s*$"));
        for (const QByteArray& line : map.readAll().split('\n')) {
            const QRegularExpressionMatch m = entry.match(QString::fromUtf8(line));
            if (m.hasMatch()) packaged.insert(m.captured(1), char32_t(m.captured(2).toUInt(nullptr, 16)));
        }
    }
    const QStringList names = MaterialGlyphs::names();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        if (!packaged.isEmpty()) {
            ASSERT_TRUE(packaged.contains(name)) << "not in the package's map";
            EXPECT_EQ(*MaterialGlyphs::codepoint(name), packaged.value(name));
        }
        // Each glyph is in the font and fills part of its box, not all of it.
        const QPainterPath outline = MaterialGlyphs::outline(name);
        ASSERT_FALSE(outline.isEmpty());
        // The outline is measured in a box of 24 by 24 units, with half a unit of slack on each
        // side for curves that overshoot. An area above 24 is about 4 % of the 576 available,
        // enough to rule out a stray dot.
        const QRectF bounds = outline.boundingRect();
        EXPECT_GE(bounds.left(), -0.5);
        EXPECT_GE(bounds.top(), -0.5);
        EXPECT_LE(bounds.right(), 24.5);
        EXPECT_LE(bounds.bottom(), 24.5);
        EXPECT_GT(bounds.width() * bounds.height(), 24.0);
    }
    EXPECT_FALSE(MaterialGlyphs::codepoint(QStringLiteral("no_such_glyph")));
    EXPECT_TRUE(MaterialGlyphs::outline(QStringLiteral("no_such_glyph")).isEmpty());
    // Every one of our names is drawn with a glyph of the table.
    for (const QString& name : AppIcons::names()) {
        SCOPED_TRACE(name.toStdString());
        // Fatal because the next line dereferences the result. A name leads to a glyph name, and
        // that to a code point, so the two tables have to change together.
        ASSERT_TRUE(AppIcons::glyphForName(name));
        EXPECT_TRUE(MaterialGlyphs::codepoint(*AppIcons::glyphForName(name)));
    }
}

TEST_F(AppPicturesTest, EveryIconOfTheDefaultTreeAndTheCatalogueHasAPicture) {
    for (const QByteArray& language : {QByteArray("en"), QByteArray("zh-Hans")}) {
        SCOPED_TRACE(language.toStdString());
        // Compared with the counter below: two top-level spending categories with one glyph would
        // leave the set smaller, say 11 glyphs for 12 categories. Subcategories and the other type
        // stay out, so they may share glyphs.
        QSet<QString> glyphsOfTopLevel;
        int topLevel = 0;
        for (int type : {0, 1}) {
            for (const Json& c : defaultTree(type, language)) {
                const QString icon = QString::fromStdString(c.value("icon", std::string()));
                SCOPED_TRACE(icon.toStdString());
                const AppIcons::Resolved resolved = AppIcons::resolve(icon);
                // Fatal, since the glyph name read below means something only for this kind.
                ASSERT_EQ(resolved.kind, AppIcons::Kind::Glyph);
                EXPECT_FALSE(AppIcons::glyphPixmap(resolved.glyph, 34, Qt::black).isNull());
                if (c["level"] == 1 && type == 0) {
                    ++topLevel;
                    glyphsOfTopLevel.insert(resolved.glyph);
                }
            }
        }
        // The spending categories are told apart by their pictures.
        EXPECT_EQ(glyphsOfTopLevel.size(), topLevel);
        int icons = 0;
        for (const Json& entry : iconCatalogue(language)) {
            if (entry.contains("group")) continue;
            const QString icon = QString::fromStdString(entry.value("icon", std::string()));
            SCOPED_TRACE(icon.toStdString());
            EXPECT_EQ(AppIcons::resolve(icon).kind, AppIcons::Kind::Glyph);
            EXPECT_TRUE(IconWidget::isPictureAddress(icon));
            ++icons;
        }
        // Keeps the loop from passing because the catalogue was empty or held nothing but
        // headings.
        EXPECT_GT(icons, 0);
    }
}

TEST_F(AppPicturesTest, IconValuesResolveToTheirKindOfPicture) {
    using Kind = AppIcons::Kind;
    const struct {
        // What decides is where a file name stands, not the name alone. "cateic_food.png" is found
        // in the table, also behind the server's resource address in rows like it, but on another
        // host the same name stays a network picture. A resource address whose name is not in the
        // table is fetched too.
        QString value;
        // None covers what can be neither drawn nor fetched: an asset path or bare name without an
        // entry, an emoji, and a local file address, which must not be opened just because a
        // stored icon names it.
        Kind kind;
        // Empty for the kinds that have no glyph; Qt treats a null and an empty string as equal,
        // so either passes the comparison.
        const char* glyph;
    } cases[] = {
        {QStringLiteral("assets/category/food.png"), Kind::Glyph, "restaurant"},
        {QStringLiteral("cateic_food.png"), Kind::Glyph, "restaurant"},  // names stored before the asset paths
        {ServerHostConfig::getResUrl(QStringLiteral("cateic_lvxing.png")), Kind::Glyph, "luggage"},
        {ServerHostConfig::getResUrl(QStringLiteral("cate_phone.png")), Kind::Glyph, "smartphone"},
        {ServerHostConfig::getResUrl(QStringLiteral("ic_asset_loan.svg")), Kind::Glyph, "request_quote"},
        // The option sheets' tiles: the book add sheet, the money dialog, a recurring bill's end.
        {ServerHostConfig::getResUrl(QStringLiteral("ic_book_new.svg")), Kind::Glyph, "library_add"},
        {ServerHostConfig::getResUrl(QStringLiteral("ic_book_copy2.svg")), Kind::Glyph, "content_copy"},
        {ServerHostConfig::getResUrl(QStringLiteral("ic_book_member2.svg")), Kind::Glyph, "group_add"},
        {ServerHostConfig::getResUrl(QStringLiteral("ic_fee.svg")), Kind::Glyph, "receipt_long"},
        {ServerHostConfig::getResUrl(QStringLiteral("ic_coupon.svg")), Kind::Glyph, "confirmation_number"},
        {ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_less.svg")), Kind::Glyph, "all_inclusive"},
        {ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_date.svg")), Kind::Glyph, "event"},
        {ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_count2.svg")), Kind::Glyph, "format_list_numbered"},
        {QStringLiteral("booktype_family.png"), Kind::Glyph, "family_restroom"},
        {QStringLiteral("assets/import/platform_sheet.png"), Kind::Glyph, "table_chart"},
        {ServerHostConfig::getResUrl(QStringLiteral("app/book_display_monthly.png")), Kind::Glyph, "calendar_view_month"},
        {QStringLiteral("assettype_21.png"), Kind::Glyph, "credit_card"},
        {QStringLiteral("bank_3.png"), Kind::Glyph, "account_balance"},
        {QStringLiteral("assets/icons/ic_category_more.png"), Kind::Glyph, "more_horiz"},
        {QStringLiteral("assets/icons/ic_checkbox_on.svg"), Kind::Asset, ""},
        {ServerHostConfig::getResUrl(QStringLiteral("unknown_picture.png")), Kind::Network, ""},
        {QStringLiteral("https://img.example.com/a/cateic_food.png"), Kind::Network, ""},
        {QStringLiteral("http://127.0.0.1:9/storage/x.png"), Kind::Network, ""},
        {QStringLiteral("assets/category/no_such_name.png"), Kind::None, ""},
        {QStringLiteral("tea.png"), Kind::None, ""},
        {QStringLiteral("🍵"), Kind::None, ""},
        {QString(), Kind::None, ""},
        {QStringLiteral("file:///etc/passwd"), Kind::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const AppIcons::Resolved resolved = AppIcons::resolve(c.value);
        EXPECT_EQ(resolved.kind, c.kind);
        EXPECT_EQ(resolved.glyph, QString::fromLatin1(c.glyph));
    }
    // An emoji and "tea.png" both resolve to None, yet only the emoji may be drawn as text. None
    // alone therefore does not tell a caller to print the value.
    EXPECT_TRUE(AppIcons::isTextIcon(QStringLiteral("🍵")));
    EXPECT_FALSE(AppIcons::isTextIcon(QStringLiteral("tea.png")));
    EXPECT_FALSE(AppIcons::isTextIcon(QString()));
    EXPECT_FALSE(AppIcons::isTextIcon(QStringLiteral("assets/category/food.png")));
}

TEST_F(AppPicturesTest, GlyphPicturesAreDrawnOncePerNameSizeAndColour) {
    AppIcons::clearCacheForTests();
    // The counter only grows, so the test works with differences from this value. Clearing the
    // cache first makes sure that the first request really draws.
    const int before = AppIcons::glyphRenderCountForTests();
    const QPixmap first = AppIcons::glyphPixmap(QStringLiteral("restaurant"), 20, QColor(0xEB595E));
    const QPixmap again = AppIcons::glyphPixmap(QStringLiteral("restaurant"), 20, QColor(0xEB595E));
    // Equal keys mean that both pixmaps share the same data, not merely that they look alike.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_EQ(AppIcons::glyphRenderCountForTests(), before + 1);
    // The glyph's own pixels, in its colour, and clear around them.
    const QImage image = first.toImage();
    ASSERT_EQ(image.size(), QSize(20, 20));
    int solid = 0;
    int clear = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const QColor p = image.pixelColor(x, y);
            // Only fully opaque pixels in the exact colour count as solid and only fully
            // transparent ones as clear; the half-covered edge falls into neither.
            if (p.alpha() == 255 && p.rgb() == QColor(0xEB595E).rgb()) ++solid;
            if (p.alpha() == 0) ++clear;
        }
    EXPECT_GT(solid, 20);
    EXPECT_GT(clear, 20);
    AppIcons::glyphPixmap(QStringLiteral("restaurant"), 20, Qt::white);
    AppIcons::glyphPixmap(QStringLiteral("restaurant"), 34, QColor(0xEB595E));
    // The ratio belongs to the cache key too. The draws are one for the first request, then one
    // each for the new colour, the new size and this ratio, which makes before + 4.
    const QPixmap sharp = AppIcons::glyphPixmap(QStringLiteral("restaurant"), 20, QColor(0xEB595E), 2.0);
    // size() is in device pixels: 20 logical pixels at a ratio of 2 make 40.
    EXPECT_EQ(sharp.size(), QSize(40, 40));
    EXPECT_EQ(AppIcons::glyphRenderCountForTests(), before + 4);
    EXPECT_TRUE(AppIcons::glyphPixmap(QStringLiteral("no_such_glyph"), 20, Qt::black).isNull());
}

TEST_F(AppPicturesTest, CircleImageShowsTheIconElseThePlaceholderElseThePicture) {
    using Case = base::CircleImageCase;
    const QString food = QStringLiteral("assets/category/food.png");
    // The rows fix the precedence: the icon wins when all three are given, the address comes ahead
    // of the placeholder, and the placeholder shows when there is neither icon nor address.
    const struct {
        QString address;
        base::CircleImageOptions options;
        Case shown;
    } cases[] = {
        {food, {.iconData = QStringLiteral("savings"), .placeHolder = QStringLiteral("F")}, Case::Icon},
        {QString(), {.iconData = QStringLiteral("savings"), .placeHolder = QString()}, Case::Icon},
        {QString(), {.iconData = std::nullopt, .placeHolder = QStringLiteral("F")}, Case::PlaceHolder},
        {food, {.iconData = std::nullopt, .placeHolder = QStringLiteral("F")}, Case::Picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " " + c.options.placeHolder.toStdString());
        // The free function and the widget are checked on the same row, so they cannot drift apart
        // in the order they follow.
        EXPECT_EQ(base::circleImageCase(c.address, c.options), c.shown);
        CircleImage widget(34, QColor(0xEEEEEE), c.address, QColor(0x3792FA), c.options);
        EXPECT_EQ(widget.shownCase(), c.shown);
    }
    // Paints without a widget, so that results can be compared pixel by pixel.
    auto circle = [](const QString& address, const base::CircleImageOptions& options) {
        return render(QSize(34, 34), [&](QPainter& p) {
            base::paintCircleImage(p, QRectF(0, 0, 34, 34), QColor(0xEEEEEE), address, QColor(0x3792FA), options, {});
        });
    };
    const base::CircleImageOptions letter{.iconData = std::nullopt, .placeHolder = QStringLiteral("F")};
    const QImage text = circle(QString(), letter);
    const QImage picture = circle(food, letter);
    // The icon wins over the picture; the picture is the glyph, not the letter.
    EXPECT_EQ(circle(food, {.iconData = QStringLiteral("savings"), .placeHolder = QString()}),
              circle(QString(), {.iconData = QStringLiteral("savings"), .placeHolder = QString()}));
    EXPECT_NE(picture, text);
    const QImage glyph = render(QSize(34, 34), [](QPainter& p) {
        // The comparison below is exact, so the hand-made circle needs the same smoothing, brush
        // and lack of outline as the painted one.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEEEEEE));
        p.drawEllipse(QRectF(0, 0, 34, 34));
        // 34 * 0.6 is 20.4, cut to 20 so that the glyph is drawn at a whole size. It then starts
        // at 17 - 10 = 7 on both axes, on whole pixels, and is copied without being scaled.
        const double inner = 34 * 0.6;
        const double side = std::floor(inner);
        p.drawPixmap(QPointF(17 - side / 2, 17 - side / 2), AppIcons::glyphPixmap(QStringLiteral("restaurant"), int(side), QColor(0x3792FA)));
    });
    EXPECT_EQ(picture, glyph);
    // A name without a picture, or a picture that cannot be had, shows the placeholder.
    EXPECT_EQ(circle(QStringLiteral("assets/category/no_such_name.png"), letter), text);
    EXPECT_EQ(circle(QStringLiteral("file:///etc/passwd"), letter), text);
    // The widget form of the text case.
    QWidget* avatar = base::buildCircleImage(40, QColor(0xEEEEEE), QStringLiteral("A"), Qt::black);
    // The cast is unchecked and relies on the builder returning a CircleImage behind its QWidget
    // pointer.
    EXPECT_EQ(static_cast<CircleImage*>(avatar)->shownCase(), Case::PlaceHolder);
    EXPECT_EQ(avatar->size(), QSize(40, 40));
    delete avatar;
}

TEST_F(AppPicturesTest, NetworkImageWrapperShowsAStoredPictureAndFallsBackOnAFailedFetch) {
    QImage red(48, 48, QImage::Format_RGB32);
    red.fill(QColor(0xDB2323));
    const QString stored = storePicture(QStringLiteral("icons/red.png"), red);
    // Nothing is ever stored under this key, so the fetch has to fail.
    const QString missing = _server->baseUrl() + QStringLiteral("storage/icons/missing.png");
    auto* page = new QWidget;
    auto* shown = new NetworkImageWrapper(stored, QSize(32, 32), page);
    auto* failed = new NetworkImageWrapper(missing, QSize(32, 32), page);
    auto* drawing = new NetworkImageWrapper(_server->baseUrl() + QStringLiteral("storage/a.svg"), QSize(32, 32), page);
    auto* asset = new NetworkImageWrapper(QStringLiteral("assets/category/food.png"), QSize(32, 32), page);
    // Moved beside the first so that neither covers the other: it spans 40 to 72 on a page 100
    // wide.
    failed->move(40, 0);
    EXPECT_EQ(shown->source(), NetworkImageWrapper::Source::NetworkPicture);
    EXPECT_EQ(drawing->source(), NetworkImageWrapper::Source::NetworkDrawing);
    EXPECT_EQ(asset->source(), NetworkImageWrapper::Source::Asset);
    // The source is known from the address alone, before any painting. These two have served their
    // purpose and are hidden so they take no part in the fetching below.
    drawing->hide();
    asset->hide();
    page->resize(100, 40);
    nav()->push(page);
    flush();
    ASSERT_TRUE(waitFor([&] {
        // Both are painted again in each round, so a picture that has arrived is taken up. It also
        // gives the failed one many chances to ask again, which makes the single request counted
        // below telling.
        shown->repaint();
        failed->repaint();
        return shown->state() == NetworkImageWrapper::State::Shown && failed->state() == NetworkImageWrapper::State::Failed;
    }));
    const QImage picture = shown->grab().toImage();
    // A flat colour survives both the PNG and the scaling from 48 to 32 unchanged, so the middle
    // pixel can be compared exactly.
    EXPECT_EQ(QColor(picture.pixel(16, 16)), QColor(0xDB2323));
    // The failed one keeps its neutral stand-in and is not asked for again.
    const QImage standIn = failed->grab().toImage();
    EXPECT_NE(QColor(standIn.pixel(16, 16)), QColor(0xDB2323));
    int asked = 0;
    for (const Json& request : _server->requests())
        if (request.value("path", std::string()) == "storage/icons/missing.png") ++asked;
    EXPECT_EQ(asked, 1);
    // The same picture elsewhere comes from memory, at once.
    NetworkImageWrapper again(stored, QSize(32, 32));
    again.resize(32, 32);
    EXPECT_EQ(QColor(again.grab().toImage().pixel(16, 16)), QColor(0xDB2323));
    EXPECT_EQ(again.state(), NetworkImageWrapper::State::Shown);
}

TEST_F(AppPicturesTest, TheSideBarShowsTheUsersAvatarPicture) {
    QImage red(96, 96, QImage::Format_RGB32);
    red.fill(QColor(0xDB2323));
    User user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("Mia");
    user.avatar = storePicture(QStringLiteral("avatar/mia.png"), red);
    auto* page = new QWidget;
    auto* avatar = new LeftSideAvatar(user, 44, page);
    page->resize(60, 60);
    nav()->push(page);
    flush();
    // Each try paints the avatar anew and looks at the middle of its 44 pixels; before the picture
    // has arrived that pixel has another colour.
    ASSERT_TRUE(waitFor([&] {
        return QColor(avatar->grab().toImage().pixel(22, 22)) == QColor(0xDB2323);
    }));
    // Without a picture the initial stands in.
    user.avatar.reset();
    LeftSideAvatar letter(user, 44);
    // Read at once, without waiting, as there is no address to fetch from.
    EXPECT_NE(QColor(letter.grab().toImage().pixel(22, 22)), QColor(0xDB2323));
}

TEST_F(AppPicturesTest, TheAvatarControlShowsThePictureItselfFillingItsCircle) {
    // The sign-up form and the account page: the picture in its own
    // colours, out to the circle's edge, not a tinted figure in its middle.
    QImage red(96, 96, QImage::Format_RGB32);
    red.fill(QColor(0xDB2323));
    AvatarChangeWidget::Options options;
    options.avatar = storePicture(QStringLiteral("avatar/randv1_7.png"), red);
    auto* page = new QWidget;
    page->resize(300, 200);
    auto* avatar = new AvatarChangeWidget(std::move(options), page);
    avatar->resize(300, 140);
    nav()->push(page);
    flush();
    // Asked for after the control has its size and the page is laid out, because the sample points
    // below are taken from it.
    const QRectF circle = avatar->avatarCircle();
    ASSERT_TRUE(waitFor([&] {
        const QImage shot = avatar->grab().toImage();
        // Two points are needed: the centre, and one four pixels below the top of the circle. A
        // picture shrunk into the middle would pass the first and fail the second.
        return QColor(shot.pixel(circle.center().toPoint())) == QColor(0xDB2323) &&
               QColor(shot.pixel(QPoint(int(circle.center().x()), int(circle.top()) + 4))) == QColor(0xDB2323);
    }));
    // Outside the circle the page shows through.
    EXPECT_NE(QColor(avatar->grab().toImage().pixel(circle.topLeft().toPoint() + QPoint(1, 1))), QColor(0xDB2323));
}

TEST_F(AppPicturesTest, CategoryCellsShowPicturesNotLetters) {
    // Two categories of one first letter: with pictures they differ, as
    // letters they would look the same.
    auto circles = [this](bool withIcons) {
        // The tree has to be stored before the page opens, since the page shows what is in the
        // database.
        storeSpendingTree("en", withIcons);
        SubmitBillPage* page = SubmitBillPage::open(window.get());
        flush();
        ChooseCategoryGridView* grid = page->categoryPage(0)->grid();
        const QImage image = grid->grab().toImage();
        QHash<QString, QImage> out;
        for (const CategoryGridCell& cell : grid->cells()) {
            // Cuts out only the 36 by 36 circle, centred in the cell and starting 4 below its top,
            // so the differing names underneath do not enter the comparison. The numbers follow
            // the cell's layout and must change with it.
            const QRect circle(cell.rect.center().x() - 18, cell.rect.top() + 4, 36, 36);
            out.insert(cell.category.name.value_or(QString()), image.copy(circle));
        }
        // Closes the entry page before the next run stores another tree and opens a new one.
        nav()->pop();
        flush();
        return out;
    };
    const QHash<QString, QImage> pictures = circles(true);
    const QHash<QString, QImage> letters = circles(false);
    // Looking up a missing name in a constant hash quietly gives a null image, so the names are
    // confirmed before any images are compared.
    ASSERT_TRUE(pictures.contains(QStringLiteral("Housing")) && pictures.contains(QStringLiteral("Health")));
    EXPECT_EQ(letters[QStringLiteral("Housing")], letters[QStringLiteral("Health")]);
    EXPECT_NE(pictures[QStringLiteral("Housing")], pictures[QStringLiteral("Health")]);
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_NE(it.value(), letters.value(it.key()));
        // The glyph is drawn in the icon colour of a category (white on the chosen one).
        EXPECT_GT(pixelsOf(it.value(), category_item::getCategoryIconColor(false)) +
                      pixelsOf(it.value(), category_item::getCategoryIconColor(true)),
                  10);
    }
}

TEST_F(AppPicturesTest, Screenshots) {
    Asset cash(QStringLiteral("u1"));
    cash.assetId = 1;
    cash.name = QStringLiteral("Wallet");
    cash.icon = QStringLiteral("assettype_11.png");
    AssetDao().insertOrReplace(cash);
    Asset card(QStringLiteral("u1"));
    card.assetId = 2;
    card.name = QStringLiteral("Credit card");
    card.icon = QStringLiteral("assettype_21.png");
    AssetDao().insertOrReplace(card);
    Bill transfer;
    transfer.id = 90;
    transfer.userid = QStringLiteral("u1");
    transfer.type = Bill::kTypeTransfer;
    transfer.money = 120;
    transfer.time = 1749981600;
    transfer.fromid = 1;
    // Source and target name the two assets saved above; the sheet of assets opened further down
    // must show one row for each.
    transfer.targetid = 2;
    transfer.status = Bill::kStatusSynced;
    for (const auto& [locale, language] : {std::pair{"en", QByteArray("en")}, std::pair{"zh", QByteArray("zh-Hans")}}) {
        if (QByteArray(locale) == "zh") S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
        else S::load(AppLocale(QStringLiteral("en")));
        storeSpendingTree(language, true);
        storeIconCatalogue(language);
        // Every look is run in both languages with the same stored data. Each round opens its own
        // window, and closes what it opened so that the next starts from the root page.
        for (const ShellLook& look : kShellLooks) {
            SCOPED_TRACE(look.name);
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(look.name), QLatin1String(locale));
            openWindow(look.size);
            setDark(look.dark);
            SubmitBillPage* entry = SubmitBillPage::open(window.get());
            flush();
            ASSERT_FALSE(entry->categoryPage(0)->grid()->cells().isEmpty());
            shotTo(QStringLiteral("pictures_entry_") + suffix);
            nav()->pop();
            flush();

            openSheet(window.get(), [](QWidget*) { return new IconPickerWidget(QStringLiteral("assets/category/food.png"), QColor(0x3792FA), {}); },
                      {.isFullHeight = true});
            flush();
            auto* list = topRoute()->findChild<IconListPage*>();
            ASSERT_NE(list, nullptr);
            // The groups are not there as soon as the sheet opens, and one can be selected only
            // after they have arrived.
            ASSERT_TRUE(waitFor([&] { return !list->groups().isEmpty(); }));
            list->selectGroup(1);
            shotTo(QStringLiteral("pictures_icons_") + suffix);
            topRoute()->close();
            flush();

            // A blank page under the preview, so that the sheet is shown over nothing else. It is
            // popped last.
            nav()->push(new QWidget);
            openBillPreview(window.get(), transfer);
            flush();
            auto* preview = window->findChild<BillPreviewSheet*>();
            ASSERT_NE(preview, nullptr);
            shotTo(QStringLiteral("pictures_preview_") + suffix);
            preview->gotoAssets();
            flush();
            ASSERT_NE(topRoute(), nullptr);
            const QList<NetworkImageWrapper*> rows = topRoute()->findChildren<NetworkImageWrapper*>();
            // A transfer touches two assets, so two pictures are expected. The count is fatal
            // because a wrong sheet would make the loop below meaningless.
            ASSERT_EQ(rows.size(), 2);
            for (NetworkImageWrapper* row : rows) {
                row->repaint();
                // One paint is enough and nothing is awaited: these icon values are drawn locally,
                // not fetched.
                EXPECT_EQ(row->state(), NetworkImageWrapper::State::Shown);
            }
            shotTo(QStringLiteral("pictures_assets_") + suffix);
            topRoute()->close();
            flush();
            // Closing goes from the top down: the sheet of assets first, then the preview beneath
            // it, then the blank page, with a flush after each so that the next is on top when its
            // turn comes.
            OverlayRoute::closeRouteOf(preview);
            flush();
            nav()->pop();
            flush();
        }
    }
}

}  // namespace
