/*
 * Turns recurring tasks into bills: each running task is walked day by day from the day after its
 * last recorded one up to today, and the days its rule hits get a bill. Tasks and their last days
 * are two collections of one module, joined by the task id. answer books what is due before it
 * looks at the path, then changes the stored task and runs again where the reply needs new bills.
 * _runAll loops over the tasks, _runDue handles one, and runsOn decides on a day.
 */
#include "repeat_task_module.h"

#include "asset_ledger.h"
#include "bill_sources.h"
#include "json_fields.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

const QString kRepeatModule = QStringLiteral("repeat_task");
const QString kRepeatTasks = QStringLiteral("tasks");
// The last day each task was run up to, by task id.
const QString kRepeatRuns = QStringLiteral("runs");
// A bounded walk: at most this many days are looked at per task and request.
constexpr qint64 kRepeatMaxDays = 3660;

// Brings the rule's values to text so that runsOn can compare them whatever their JSON type: [1, "
// 15 ", true] gives "1" and "15". A missing or malformed list gives an empty one.
QStringList repeatValues(const nlohmann::ordered_json& repeat) {
    QStringList out;
    if (!repeat.is_object() || !repeat.contains("value") || !repeat["value"].is_array()) return out;
    for (const auto& v : repeat["value"]) {
        if (v.is_string()) out.append(QString::fromStdString(v.get<std::string>()).trimmed());
        else if (v.is_number_integer()) out.append(QString::number(v.get<qint64>()));
    }
    return out;
}

QDate repeatDay(const nlohmann::ordered_json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return {};
    return QDate::fromString(QString::fromStdString(object[key].get<std::string>()), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

RepeatTaskModule::RepeatTaskModule(ServerState& state, std::function<qint64()> clockMs, BookBill bookBill)
    : EndpointModule(state, {
                                {"repeat_task/submit", "uid v"},
                                {"repeat_task/toggle", "uid did"},
                                {"repeat_task/delete", "uid did"},
                                {"repeat_task/list", "uid page flts"},
                            }),
      _clockMs(std::move(clockMs)),
      _bookBill(std::move(bookBill)) {}

bool RepeatTaskModule::runsOn(const Json& repeat, const QDate& start, const QDate& day) {
    if (!repeat.is_object() || !repeat.contains("type") || !repeat["type"].is_string() || day < start) return false;
    const std::string kind = repeat["type"].get<std::string>();
    const QStringList values = repeatValues(repeat);
    if (kind == "day") return true;
    if (kind == "week") return values.contains(QString::number(day.dayOfWeek()));
    // The value 32 stands for the month's last day: it matches 30 April, where 31 would not. In a
    // 31-day month a list with both still matches the day once.
    if (kind == "month")
        return values.contains(QString::number(day.day())) ||
               (values.contains(QStringLiteral("32")) && day.day() == day.daysInMonth());
    if (kind == "year") {
        // Values are month-day pairs compared as numbers, so "02-05" and "2-5" both match 5
        // February, and "2-29" matches in leap years only.
        for (const QString& value : values) {
            const QStringList parts = value.split(QLatin1Char('-'));
            if (parts.size() == 2 && parts[0].toInt() == day.month() && parts[1].toInt() == day.day()) return true;
        }
        return false;
    }
    if (kind == "bystep") {
        bool ok = false;
        // Just the first value counts. With a step of 3 and a start on 1 March the rule hits 1, 4
        // and 7 March; an empty list leaves ok false.
        const int step = values.value(0).toInt(&ok);
        if (!ok || step < 1 || step > 150) return false;
        return start.daysTo(day) % step == 0;
    }
    return false;
}

RepeatTaskModule::Json RepeatTaskModule::_runDue(const QString& uid, Json& task) {
    Json bills = Json::array();
    // Paused (0) and finished (-1) tasks leave here, before the run record is touched, so their
    // last day stays as it was until a resume moves it.
    if (JsonFields::storedInt(task, "status", 1) != 1 || !task.contains("data") || !task["data"].is_object()) return bills;
    // data refers into task, and an ordered_json keeps its members in a vector: a key added to
    // task may move them, so task is changed only after the last use of data.
    const Json& data = task["data"];
    const QDate start = repeatDay(data, "start");
    if (!start.isValid()) return bills;
    const qint64 now = _clockMs ? _clockMs() : QDateTime::currentMSecsSinceEpoch();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    const QString id = QString::number(JsonFields::storedInt(task, "id", 0));
    Json run = findRecord(kRepeatModule, uid, kRepeatRuns, id);
    // The walk does not begin before the task's start: with a start on 1 March and a last day of 5
    // March it begins on 6 March, but a start moved to 20 March begins there.
    QDate from = start;
    if (run.is_object()) {
        const QDate last = repeatDay(run, "last");
        if (last.isValid()) from = std::max(start, last.addDays(1));
    }
    const Json end = data.contains("end") ? data["end"] : Json();
    // A count above 0 wins over an end date, which is then left invalid and ignored.
    const qint64 endCount = end.is_object() ? JsonFields::storedInt(end, "count", 0) : 0;
    const QDate endDate = endCount > 0 ? QDate() : repeatDay(end, "date");
    // Goes on from the stored number, so an end count covers the runs of earlier requests too:
    // with 2 of 3 booked, one more bill ends the task.
    qint64 count = JsonFields::storedInt(task, "count", 0);
    QTime at(0, 0);
    if (data.contains("time") && data["time"].is_string()) {
        const QStringList parts = QString::fromStdString(data["time"].get<std::string>()).split(QLatin1Char(':'));
        // A time out of range, such as "25:10", makes an invalid QTime and falls back to midnight.
        if (parts.size() == 2) at = QTime(parts[0].toInt(), parts[1].toInt());
        if (!at.isValid()) at = QTime(0, 0);
    }
    AssetLedger ledger(_state, uid);
    bool done = false;
    QDate day = from;
    for (qint64 walked = 0; day <= today && walked < kRepeatMaxDays; day = day.addDays(1), ++walked) {
        if (endDate.isValid() && day > endDate) {
            done = true;
            break;
        }
        if (!runsOn(data.contains("repeat") ? data["repeat"] : Json(), start, day)) continue;
        const qint64 madeAt = now / 1000;
        const bool transfer = task.value("type", 0) == 2 || task.value("type", 0) == 3;
        Json bill;
        bill["id"] = newId();
        bill["userid"] = uid.toStdString();
        bill["bookid"] = JsonFields::storedInt(data, "bookid", -1);
        bill["type"] = task.value("type", 0);
        bill["remark"] = data.contains("remark") && data["remark"].is_string() ? data["remark"] : Json("");
        bill["money"] = JsonFields::number(data, "money").value_or(0);
        bill["status"] = 1;
        bill["cateid"] = transfer ? Json() : data.value("cateid", Json());
        // The bill is dated to the day it fell due, while createtime and updatetime hold the
        // moment of booking, so runs caught up later land on their own days.
        bill["time"] = QDateTime(day, at).toSecsSinceEpoch();
        bill["createtime"] = madeAt;
        bill["updatetime"] = madeAt;
        // The task's fromid is the bill's one account or, for a transfer, its source: fromid 7 and
        // targetid 9 give a transfer assetid -1, fromid 7, targetid 9, and another type assetid 7
        // with -1 for the rest.
        bill["assetid"] = transfer ? -1 : JsonFields::storedInt(data, "fromid", -1);
        bill["fromid"] = transfer ? JsonFields::storedInt(data, "fromid", -1) : -1;
        bill["targetid"] = transfer ? JsonFields::storedInt(data, "targetid", -1) : -1;
        bill["packid"] = JsonFields::storedInt(task, "packid", -1);
        bill["platform"] = bill_sources::kRepeatTask;
        bill["images"] = data.contains("images") && data["images"].is_array() ? data["images"] : Json();
        // The fee or coupon, the tags and the flags, as on a bill entered by
        // hand (and as installment bills carry them).
        Json extra = Json{{"transfee", JsonFields::number(data, "fee").value_or(0)}};
        if (data.contains("tags") && data["tags"].is_array() && !data["tags"].empty()) extra["tags"] = data["tags"];
        const qint64 flag = JsonFields::storedInt(data, "billflag", 0);
        if (flag != 0) extra["flag"] = flag;
        bill["extra"] = extra;
        // The account the bill went through, as its description.
        const QString from = ledger.nameOf(JsonFields::storedInt(data, "fromid", -1));
        const QString to = transfer ? ledger.nameOf(JsonFields::storedInt(data, "targetid", -1)) : QString();
        if (transfer && !from.isEmpty() && !to.isEmpty()) bill["descinfo"] = (from + QStringLiteral("->") + to).toStdString();
        else if (!transfer && !from.isEmpty()) bill["descinfo"] = from.toStdString();
        // Its accounts move as the bill's push would move them.
        ledger.apply(ledger.movesOf(bill), 1);
        if (_bookBill) _bookBill(uid, bill);
        bills.push_back(bill);
        ++count;
        if (endCount > 0 && count >= endCount) {
            done = true;
            break;
        }
    }
    ledger.save();
    // When the end day is today, the loop runs out before it meets a later day, so the task is
    // closed here and not by tomorrow's first request.
    if (!done && endDate.isValid() && today >= endDate) done = true;
    // Stored even when no bill was made, so that these days are not walked again. A walk through
    // to 10 March leaves day on 11 March, hence the earlier of day and today.
    upsertRecord(kRepeatModule, uid, kRepeatRuns,
                 Json{{"id", id.toLongLong()}, {"last", std::min(day, today).toString(Qt::ISODate).toStdString()}});
    task["count"] = count;
    if (done) task["status"] = -1;
    if (!bills.empty() || done) upsertRecord(kRepeatModule, uid, kRepeatTasks, task);
    return bills;
}

// Runs the user's tasks even when onlyId is given; the id only picks whose bills are returned, and
// an empty one picks all.
RepeatTaskModule::Json RepeatTaskModule::_runAll(const QString& uid, const QString& onlyId) {
    Json made = Json::array();
    for (Json task : collection(kRepeatModule, uid, kRepeatTasks)) {
        const bool mine = QString::number(JsonFields::storedInt(task, "id", 0)) == onlyId;
        const Json bills = _runDue(uid, task);
        if (onlyId.isEmpty() || mine)
            for (const Json& bill : bills) made.push_back(bill);
    }
    return made;
}

ServerReply RepeatTaskModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString& module = kRepeatModule;
    const QString& name = kRepeatTasks;
    // Comes before any change, so that days already due are booked by the task's old rule before a
    // submit, pause or delete takes effect. These bills are not put in the reply.
    _runAll(uid);
    auto submitted = [](const Json& task, const Json& bills) { return Json{{"task", task}, {"bills", bills}}; };
    if (path == QLatin1String("repeat_task/list")) {
        const auto filters = jsonField(request, "flts");
        if (!filters || !filters->is_object() || !JsonFields::text(*filters, "sort"))
            return refuse(QStringLiteral("flts must hold the sort"));
        return ok(listData(collection(module, uid, name)));
    }
    const qint64 now = (_clockMs ? _clockMs() : QDateTime::currentMSecsSinceEpoch()) / 1000;
    if (path == QLatin1String("repeat_task/submit")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object() || !v->contains("type")) return refuse(QStringLiteral("v must be a task with a type"));
        Json task = *v;
        if (!task.contains("status") || !task["status"].is_number_integer()) task["status"] = 1;
        if (!task.contains("createtime") || task["createtime"].is_null()) task["createtime"] = now;
        if (!task.contains("count") || !task["count"].is_number_integer()) task["count"] = 0;
        task["updatetime"] = now;
        Json stored = upsertRecord(module, uid, name, task);
        // The bills of a task carry its pack id: a new task gets one.
        if (JsonFields::storedInt(stored, "packid", 0) <= 0) {
            // Must be stored before _runAll below, which reads the tasks from the collection and
            // copies packid into the bills.
            stored["packid"] = newId();
            stored = upsertRecord(module, uid, name, stored);
        }
        const QString id = QString::number(JsonFields::storedInt(stored, "id", 0));
        const Json bills = _runAll(uid, id);
        // The task is read again, as the runs may have raised its count or set its status to -1.
        return ok(submitted(findRecord(module, uid, name, id), bills));
    }
    const QString id = textField(request, "did");
    // Read after the _runAll above: toggle writes the whole record back, and a copy from before
    // would undo the new count.
    Json task = findRecord(module, uid, name, id);
    if (task.is_null()) return notFound(QStringLiteral("repeat task"));
    if (path == QLatin1String("repeat_task/delete")) {
        removeRecord(module, uid, name, id);
        removeRecord(module, uid, kRepeatRuns, id);
        return ok();
    }
    // Pausing and resuming move between running (1) and paused (0); a
    // finished or failed task is paused, as the client shows it.
    const bool resumed = JsonFields::storedInt(task, "status", 1) == 0;
    task["status"] = resumed ? 1 : 0;
    task["updatetime"] = now;
    upsertRecord(module, uid, name, task);
    // A resumed task runs only from today on: the paused days stay unbooked,
    // and a day already run is not run again.
    if (resumed) {
        // Resumed on 10 March, a task last walked on 3 March gets 9 March, so today is its first
        // candidate; one already walked on 10 March keeps that day and goes on tomorrow.
        QDate last = QDateTime::fromMSecsSinceEpoch(now * 1000).date().addDays(-1);
        const Json run = findRecord(module, uid, kRepeatRuns, id);
        if (run.is_object()) last = std::max(last, repeatDay(run, "last"));
        upsertRecord(module, uid, kRepeatRuns, Json{{"id", id.toLongLong()}, {"last", last.toString(Qt::ISODate).toStdString()}});
    }
    const Json bills = resumed ? _runAll(uid, id) : Json::array();
    return ok(submitted(findRecord(module, uid, name, id), bills));
}
