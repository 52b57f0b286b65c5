#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"
#include "core/network/parser/abs_parser.h"

// A tag of bills.
class Tag : public IBean {
public:
    static constexpr int kStatusNormal = 1;
    static constexpr int kStatusArchived = 2;

    QString id;
    std::optional<QString> groupid;
    QString name;
    int sort = 0;
    std::optional<qint64> bookId;
    QString userid;
    std::optional<QString> color;  // hexadecimal RRGGBB or AARRGGBB
    qint64 createtime = 0;
    qint64 updatetime = 0;
    int status = kStatusNormal;

    // None for null, for a map without "id" or "name", and for a "groupid"
    // that is neither null nor a text; throws json_utils::JsonReadError on
    // other values of the wrong kind.
    static std::optional<Tag> fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const override;

    // The parsed colour, kept after the first parse; none without a colour
    // text or for one that is not hexadecimal.
    std::optional<QColor> getTagColor();
    // Parses a colour text as a 32-bit ARGB value. A 6-digit text is opaque:
    // it becomes "FF" + text, and that form replaces the tag's colour text.
    std::optional<QColor> parseColor(const std::optional<QString>& text);

    bool operator==(const Tag& other) const { return id == other.id; }

private:
    std::optional<QColor> _cachedColor;
};

size_t qHash(const Tag& tag, size_t seed = 0);

// The tag of a reply's data.
class TagParser : public AbsParser<Tag> {
public:
    std::optional<Tag> parseFromJson(const nlohmann::ordered_json& data) override;
};
