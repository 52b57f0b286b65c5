#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The logged-in user as the server describes it.
class User {
public:
    // Login platforms.
    static constexpr int kPlatformPhone = 2;
    static constexpr int kPlatformWeibo = 3;
    static constexpr int kPlatformQQ = 5;
    static constexpr int kPlatformEmail = 6;
    static constexpr int kPlatformWechat = 7;
    static constexpr int kPlatformApple = 10;

    QString id;
    std::optional<QString> name;
    std::optional<QString> avatar;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> headerimg;
    std::optional<qint64> time;  // registration, seconds since the epoch
    std::optional<int> platform;
    std::optional<QString> weixinid;
    std::optional<QString> appleid;

    // None for null and for a map without "id"; throws
    // json_utils::JsonReadError when a value has the wrong kind.
    static std::optional<User> fromJson(const nlohmann::ordered_json& map);
    // Every key, in the order id, name, avatar, phone, email, headerimg,
    // time, platform, weixinid, appleid.
    nlohmann::ordered_json toJson() const;

    // Whole days since registration, at least 1. A user without a
    // registration time gets the current second as one first.
    int dayCount();
    // The account to show for the login platform; "--" when there is none.
    QString getAccount() const;
};
