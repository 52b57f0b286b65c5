/*
 * Builds avatar addresses by joining strings, without fetching or checking the picture.
 */
#include "account/random_avatar_generator.h"

#include "core/server_host_config.h"
#include "core/storage_host_config.h"
#include "utils/clock.h"

// The added 1 shifts a draw counted from 0 to names counted from 1: 747 gives "randv1_748.png".
QString RandomAvatarGenerator::getRandomImageKey() { return randomImageKey(int(zelto::random::below(kCount)) + 1); }

QString RandomAvatarGenerator::randomImageKey(int n) {
    return ServerHostConfig::getResUrl(QStringLiteral("avatar/randv1_%1.png").arg(n));
}

QString RandomAvatarGenerator::assembleUploadUserAvatar(const QString& key) {
    return StorageHostConfig::imageHost() + key + QLatin1Char('!') + QString::fromLatin1(kAvatarStyle);
}
