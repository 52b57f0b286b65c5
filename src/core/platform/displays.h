#pragma once

#include <QList>
#include <QSizeF>
#include <optional>

// One display as the window placement sees it, in logical pixels.
struct DisplayInfo {
    QSizeF size;
    std::optional<QSizeF> workArea;  // without task bars; none when not reported
    double scaleFactor = 1.0;
};

// The displays the system reports, in its order.
class Displays {
public:
    virtual ~Displays() = default;
    virtual QList<DisplayInfo> displays() const = 0;

    static Displays& current();
    // Not owned; nullptr restores the system's displays.
    static void install(Displays* displays);
};

class FakeDisplays : public Displays {
public:
    explicit FakeDisplays(QList<DisplayInfo> displays = {}) : _displays(std::move(displays)) {}
    QList<DisplayInfo> displays() const override { return _displays; }
    void setDisplays(QList<DisplayInfo> displays) { _displays = std::move(displays); }

private:
    QList<DisplayInfo> _displays;
};
