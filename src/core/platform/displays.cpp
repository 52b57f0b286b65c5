/*
 * Describes the connected displays from Qt's screens unless another source is installed. The list
 * is read afresh on each call, so it follows screens that come and go.
 */
#include "core/platform/displays.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class ScreenDisplays final : public Displays {
public:
    QList<DisplayInfo> displays() const override {
        QList<DisplayInfo> out;
        for (const QScreen* screen : QGuiApplication::screens()) {
            DisplayInfo info;
            info.size = screen->size();
            // An empty available area leaves workArea unset, so a caller can tell "not reported"
            // from a real size.
            if (!screen->availableGeometry().isEmpty()) info.workArea = QSizeF(screen->availableGeometry().size());
            info.scaleFactor = screen->devicePixelRatio();
            out.append(info);
        }
        return out;
    }
};

Displays*& installedDisplays() {
    static Displays* displays = nullptr;
    return displays;
}

}  // namespace

Displays& Displays::current() {
    if (Displays* installed = installedDisplays()) return *installed;
    static ScreenDisplays screens;
    return screens;
}

void Displays::install(Displays* displays) { installedDisplays() = displays; }
