#pragma once

#include <QByteArray>

#include "module.h"

// The application's pictures on the resource host: GET
// "app/ios_crossplatform_light.png" and "app/ios_crossplatform2.png" (the
// dark one) answer a drawing of a laptop and a phone, the settings page's
// cross-platform card; "app/ic_book_owner.svg", "app/ic_book_member2.svg"
// and "app/ic_book_permission_notice.svg" answer the three drawings of the
// book permission sheet (creator, member, a note). Anything else is 404.
class AppPictureModule final : public Module {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 168;

    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

    // The cross-platform picture, PNG bytes.
    static QByteArray crossPlatformPicture(bool dark);
    // The permission sheet's drawing of the path's name; empty for another.
    static QByteArray bookPermissionPicture(const QString& path);
    // The import's done sheet: a tick (imported and synced) and a list
    // (the imports can be managed).
    static QByteArray importDonePicture(const QString& path);
};
