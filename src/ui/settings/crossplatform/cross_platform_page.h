#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/eventbus/base_state.h"

class QVBoxLayout;

// One platform the application runs on.
struct CrossPlatformItem {
    QString icon;  // file name under "app/" on the resource host
    QString name;
    std::optional<QString> desc;
    QString link;  // a web address, or a text shown in its place

    QString getIcon() const;
    // Whether the link is an http(s) address that opens in the browser.
    bool isWebLink() const;
};

// The two feature cards at the head of the cross-platform page: side by
// side on tablet and desktop widths, scrolling sideways on phones.
class CrossPlatformHeader : public QWidget {
    Q_OBJECT
public:
    explicit CrossPlatformHeader(QWidget* parent = nullptr);
};

// On which other devices the application runs: the header cards, the
// logged-in devices while logged in, and one row per platform; a row opens
// its web page in the browser, or shows its text for 3 seconds.
class CrossPlatformPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit CrossPlatformPage(QWidget* parent = nullptr);
    ~CrossPlatformPage() override;
    std::optional<EventMap> initEventBus() override;

    static QList<CrossPlatformItem> _getPlatforms();
    // Runs the row of a platform as a tap does.
    static void openPlatform(const CrossPlatformItem& item);
    // The object names of the rows in order ("CrossPlatformLoginRecord",
    // "CrossPlatformGroupTitle", "CrossPlatformRow_<n>").
    QStringList rowNames() const;

private:
    void rebuild();
    QWidget* _buildPlatform(const CrossPlatformItem& item, int index, QWidget* parent);

    QVBoxLayout* _column = nullptr;
    QWidget* _body = nullptr;
};
