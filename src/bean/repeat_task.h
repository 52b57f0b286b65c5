#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "bean/category.h"
#include "bean/i_bean.h"
#include "bean/tag.h"
#include "core/network/parser/abs_list_parser.h"

// The schedule of a repeat task: a kind and its values.
//   "day": none; "week": weekdays "1" (Monday) .. "7"; "month": days "1" ..
//   "31", "32" the last day; "year": "month-day" texts; "bystep": one number
//   of days between runs.
class RepeatConfig {
public:
    static inline const QString kDay = QStringLiteral("day");
    static inline const QString kWeek = QStringLiteral("week");
    static inline const QString kMonth = QStringLiteral("month");
    static inline const QString kYear = QStringLiteral("year");
    static inline const QString kByStep = QStringLiteral("bystep");

    QString type;
    QStringList value;

    // Throws json_utils::JsonReadError when "type" is not a text or "value"
    // neither a list nor null. Values are kept as texts (15 becomes "15").
    static RepeatConfig fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;
};

// When a repeat task stops: after `count` runs when above 0, else on `date`.
class RepeatEnd {
public:
    std::optional<QString> date;  // yyyy-MM-dd
    int count = 0;

    static std::optional<RepeatEnd> fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool byDate() const;
};

// The bill template and schedule of a repeat task.
class RepeatTaskData {
public:
    std::optional<QString> start;  // yyyy-MM-dd
    std::optional<RepeatEnd> end;  // none: never ends
    RepeatConfig repeat;
    std::optional<qint64> cateid;
    std::optional<qint64> fromid;
    std::optional<qint64> targetid;
    std::optional<QString> remark;
    std::optional<QStringList> images;
    std::optional<qint64> bookid;  // -1: the local default book
    double money = 0;
    double fee = 0;
    std::optional<QString> time;  // HH:mm
    std::optional<Category> category;
    int billflag = 0;
    std::optional<QStringList> tags;

    // Loaded for display from `tags`; never written.
    QList<Tag> tagList;

    // None for null; throws json_utils::JsonReadError on a value of the wrong
    // kind and on a missing "repeat".
    static std::optional<RepeatTaskData> fromJson(const nlohmann::ordered_json& map);
    // Every key, none values as null; "end", "repeat" and "category" nested.
    nlohmann::ordered_json toJson() const;
};

// A recurring bill that the server books on a schedule.
class RepeatTask : public IBean {
public:
    static constexpr int kStatusPaused = 0;
    static constexpr int kStatusRunning = 1;
    static constexpr int kStatusDone = -1;
    static constexpr int kStatusError = -3;

    std::optional<qint64> taskId;
    std::optional<QString> userId;
    std::optional<qint64> createInSec;
    std::optional<qint64> updateInSec;
    int type = 0;  // bill type of the bills it makes
    std::optional<int> count;
    std::optional<int> status;
    std::optional<qint64> packId;
    std::optional<RepeatTaskData> data;

    RepeatTask() = default;

    // None for null; throws json_utils::JsonReadError on a value of the wrong
    // kind and on a missing "type".
    static std::optional<RepeatTask> fromJson(const nlohmann::ordered_json& map);
    // "data" as a nested map.
    nlohmann::ordered_json toJson() const override;
    // "data" as JSON text ("null" without data).
    nlohmann::ordered_json toDbJson() const override;

private:
    nlohmann::ordered_json _toJson(bool dataAsText) const;
};

class RepeatTaskListParser : public AbsListParser<RepeatTask> {
public:
    std::optional<RepeatTask> parseItem(const nlohmann::ordered_json& item) override;
};
