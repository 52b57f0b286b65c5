#pragma once

#include "ui/widget/zt_tap_surface.h"

class QLabel;

// The cross-platform card at the top of the settings list: the picture of
// the theme, the title over its hint, and a chevron. A tap opens the
// cross-platform page, or, in the desktop settings layout, shows it in the
// right-hand pane.
class CrossPlatformWidget : public ZTTapSurface {
    Q_OBJECT
public:
    explicit CrossPlatformWidget(bool isPC, QWidget* parent = nullptr);
    void open();

private:
    bool _isPC;
};
