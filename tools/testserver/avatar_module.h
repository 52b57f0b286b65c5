#pragma once

#include <QByteArray>

#include "module.h"

// The random avatars of the resource host: GET "avatar/randv1_<N>.png" for N
// from 1 to kCount answers a small PNG picture drawn from N (a face on a
// coloured disc), the same picture for the same N. Anything else is 404.
class AvatarModule final : public Module {
public:
    static constexpr int kCount = 748;
    static constexpr int kSize = 160;

    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

    // The picture of number n (1..kCount), PNG bytes.
    static QByteArray picture(int n);
};
