#pragma once

#include <QString>

// The two avatar address rules: a random picture of the resource host and
// a picture the user uploaded to the object storage.
class RandomAvatarGenerator {
public:
    static constexpr int kCount = 748;
    // The image host's style that delivers an avatar as WebP.
    static constexpr const char* kAvatarStyle = "avatar_webp";

    // The resource host, "avatar/randv1_", N (1 to 748) and ".png".
    static QString getRandomImageKey();
    static QString randomImageKey(int n);
    // The image host, the key, "!" and the style.
    static QString assembleUploadUserAvatar(const QString& key);
};
