/*
 * Serves a few small pictures under "app/": two PNG drawings of a laptop with a phone, painted
 * pixel by pixel, and several fixed SVG icons. handle tries the PNG names first, then asks the two
 * SVG methods in turn, each of which returns empty bytes for a name it does not know. The PNG path
 * paints a list of rounded boxes over a background and gives the finished pixels to the encoder.
 */
#include "app_picture_module.h"

#include <algorithm>
#include <cmath>

#include "png_encoder.h"

namespace {

// Channels run from 0 to 255 but stay doubles, so blending several layers rounds only once, at the
// end.
struct PictureRgb {
    double r, g, b;
};

// A rounded box by its centre, half size and corner radius.
struct PictureBox {
    double cx, cy, hw, hh, radius;
    // How much of the pixel centred at (x, y) the box covers, 0..1: the
    // signed distance to its edge, smoothed over one pixel.
    double cover(double x, double y) const {
        // Measured from the box shrunk by the radius. For the lid {104, 72, 68, 46, 8} at (172,
        // 72), on its right edge, qx is 68 - 60 = 8 and qy is 0 - 38 = -38.
        const double qx = std::abs(x - cx) - (hw - radius);
        const double qy = std::abs(y - cy) - (hh - radius);
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        // The middle term counts only inside the shrunk box, where both values are negative. In
        // the lid example this gives 8 + 0 - 8 = 0, exactly on the edge.
        const double distance = outside + std::min(std::max(qx, qy), 0.0) - radius;
        // Half a pixel inside the edge gives 1, the edge itself 0.5 and half a pixel outside 0.
        return std::clamp(0.5 - distance, 0.0, 1.0);
    }
};

struct PictureLayer {
    PictureBox box;
    PictureRgb colour;
};

}  // namespace

QStringList AppPictureModule::paths() const { return {QStringLiteral("app/")}; }

ServerReply AppPictureModule::handle(const ServerRequest& request) {
    // Other methods get the same 404 as an unknown name.
    if (request.method != QLatin1String("GET")) return ServerReply::raw(404, QByteArrayLiteral("no such picture"));
    if (request.path == QLatin1String("app/ios_crossplatform_light.png"))
        return ServerReply::raw(200, crossPlatformPicture(false), QByteArrayLiteral("image/png"));
    if (request.path == QLatin1String("app/ios_crossplatform2.png"))
        return ServerReply::raw(200, crossPlatformPicture(true), QByteArrayLiteral("image/png"));
    // Empty bytes mean "not one of mine", so a new icon method can be added to this chain in the
    // same way.
    QByteArray drawing = bookPermissionPicture(request.path);
    if (drawing.isEmpty()) drawing = importDonePicture(request.path);
    if (!drawing.isEmpty()) return ServerReply::raw(200, drawing, QByteArrayLiteral("image/svg+xml"));
    return ServerReply::raw(404, QByteArrayLiteral("no such picture"));
}

QByteArray AppPictureModule::bookPermissionPicture(const QString& path) {
    // A person with a crown, a person, and an exclamation mark, each on a
    // tinted round tile.
    static const char* const kHead =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)";
    // SVG paints in the order written, so the tile comes first and the crown last, over the top of
    // the head. kHead opens the svg element and each drawing has to close it.
    if (path == QLatin1String("app/ic_book_owner.svg"))
        return QByteArray(kHead) +
               R"(<circle cx="32" cy="32" r="32" fill="#E3ECFD"/><circle cx="32" cy="28" r="9" fill="#326BEB"/>)"
               R"(<path d="M15 50c2-9 9-13 17-13s15 4 17 13z" fill="#326BEB"/>)"
               R"(<path d="M22 17l5 4 5-7 5 7 5-4-2 9H24z" fill="#F5B301"/></svg>)";
    if (path == QLatin1String("app/ic_book_member2.svg"))
        return QByteArray(kHead) +
               R"(<circle cx="32" cy="32" r="32" fill="#E1F5F3"/><circle cx="32" cy="25" r="9" fill="#12AA9C"/>)"
               R"(<path d="M15 49c2-9 9-13 17-13s15 4 17 13z" fill="#12AA9C"/></svg>)";
    if (path == QLatin1String("app/ic_book_permission_notice.svg"))
        return QByteArray(kHead) +
               R"(<circle cx="32" cy="32" r="32" fill="#FDEEE3"/><rect x="29" y="14" width="6" height="24" rx="3" fill="#F07C21"/>)"
               R"(<circle cx="32" cy="47" r="4" fill="#F07C21"/></svg>)";
    return {};
}

QByteArray AppPictureModule::importDonePicture(const QString& path) {
    static const char* const kHead =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)";
    if (path == QLatin1String("app/ic_import_success.svg"))
        return QByteArray(kHead) +
               R"(<circle cx="32" cy="32" r="32" fill="#E1F5EA"/>)"
               R"(<path d="M16 28l10 10 20-20" fill="none" stroke="#1BA45B" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
    // The third bar is shorter than the two above, 18 against 28, like the last line of a
    // paragraph.
    if (path == QLatin1String("app/ic_import_mana.svg"))
        return QByteArray(kHead) +
               R"(<circle cx="32" cy="32" r="32" fill="#E3ECFD"/>)"
               R"(<rect x="18" y="20" width="28" height="5" rx="2.5" fill="#326BEB"/>)"
               R"(<rect x="18" y="30" width="28" height="5" rx="2.5" fill="#326BEB"/>)"
               R"(<rect x="18" y="40" width="18" height="5" rx="2.5" fill="#326BEB"/></svg>)";
    return {};
}

// Light and dark share the geometry and differ only in these four colours.
QByteArray AppPictureModule::crossPlatformPicture(bool dark) {
    const PictureRgb background = dark ? PictureRgb{38, 44, 56} : PictureRgb{234, 242, 254};
    const PictureRgb frame = dark ? PictureRgb{86, 160, 250} : PictureRgb{55, 146, 250};
    const PictureRgb screen = dark ? PictureRgb{24, 28, 36} : PictureRgb{255, 255, 255};
    const PictureRgb line = dark ? PictureRgb{62, 84, 116} : PictureRgb{198, 222, 253};
    // Later layers cover earlier ones, so each screen follows its frame and the phone follows the
    // laptop. The phone's frame starts at x 210 - 24 = 186 and the laptop's base ends at 104 + 86
    // = 190, so the phone hides the base's end.
    const PictureLayer layers[] = {
        // The laptop: lid, screen, three lines of text, base.
        {{104, 72, 68, 46, 8}, frame},
        {{104, 70, 60, 38, 3}, screen},
        {{88, 50, 32, 4, 2}, line},
        {{104, 66, 48, 4, 2}, line},
        {{80, 82, 24, 4, 2}, line},
        {{104, 124, 86, 6, 4}, frame},
        // The phone in front of it.
        {{210, 104, 24, 42, 7}, frame},
        {{210, 102, 19, 34, 3}, screen},
        {{210, 84, 11, 3, 1.5}, line},
        {{206, 96, 7, 3, 1.5}, line},
    };
    QByteArray rgba;
    rgba.reserve(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            PictureRgb c = background;
            for (const PictureLayer& layer : layers) {
                // The half shifts from the pixel's corner to its centre, where cover expects to
                // measure.
                const double a = layer.box.cover(x + 0.5, y + 0.5);
                if (a <= 0) continue;
                // Moves the colour towards the layer by its cover: red 234 under a frame of 55 at
                // 0.5 becomes 144.5. As the cover stays within 0 to 1, the result stays between
                // the two colours and fits a byte.
                c = {c.r + (layer.colour.r - c.r) * a, c.g + (layer.colour.g - c.g) * a,
                     c.b + (layer.colour.b - c.b) * a};
            }
            rgba.append(char(std::lround(c.r))).append(char(std::lround(c.g))).append(char(std::lround(c.b)));
            // Every pixel is opaque, because the background fills the whole picture.
            rgba.append(char(255));
        }
    }
    return encodeRgbaPng(kWidth, kHeight, rgba);
}
