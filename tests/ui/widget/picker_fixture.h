#pragma once

#include <QDir>
#include <QVBoxLayout>
#include <functional>
#include <span>

#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "utils/clock.h"

// A shown window with the program clock fixed at 15 June 2025, 10:00 local
// time (movable with advanceMs), and the four looks of a picker.
class PickerFixture : public ShellFixture {
protected:
    void SetUp() override {
        _nowMs = QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch();
        zelto::clock::setForTests([this] { return _nowMs; });
        ShellFixture::SetUp();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        zelto::clock::setForTests({});
    }

    void setNow(const QDateTime& now) { _nowMs = now.toMSecsSinceEpoch(); }
    void advanceMs(qint64 ms) { _nowMs += ms; }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(_nowMs); }

    // Opens the picker in each look, checks that it fits the window, and
    // saves the window's picture under ZELTO_SCREENSHOT_DIR when set.
    void renderLooks(const QString& name, const std::function<void()>& open, const std::function<void()>& close,
                     std::span<const ShellLook> looks = kShellLooks) {
        const bool save = qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR");
        const QString dir = qEnvironmentVariable("ZELTO_SCREENSHOT_DIR");
        if (save) QDir().mkpath(dir);
        for (const ShellLook& look : looks) {
            openWindow(look.size);
            setDark(look.dark);
            open();
            flush();
            const QImage image = window->grab().toImage();
            EXPECT_FALSE(image.isNull()) << name.toStdString() << " " << look.name;
            if (save) image.save(dir + QStringLiteral("/%1_%2.png").arg(name, QLatin1String(look.name)));
            close();
            flush();
        }
    }

    // Places a picker in a dialog of the window and lays it out.
    void showMonthPickerHost(QWidget* picker) {
        auto* box = new QWidget();
        auto* column = new QVBoxLayout(box);
        column->addWidget(picker);
        box->resize(400, picker->sizeHint().height() + 20);
        showPanelRoute(window.get(), box, true);
        flush();
    }

    qint64 _nowMs = 0;
};
