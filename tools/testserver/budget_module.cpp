#include "budget_module.h"

#include "json_fields.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

namespace {

// Budgets of the default book (-1) belong to the user; those of a shared
// book to the book, so every member sees the same ones.
constexpr qint64 kBudgetDefaultBook = -1;

// The members of a book as the book module keeps them.
bool budgetBookHasMember(const ServerState& state, qint64 book, const QString& uid) {
    const nlohmann::ordered_json members =
        state.value(QStringLiteral("book"), QString(), QStringLiteral("members/%1").arg(book), nlohmann::ordered_json::array());
    if (!members.is_array()) return false;
    for (const auto& m : members)
        if (m.is_string() && QString::fromStdString(m.get<std::string>()) == uid) return true;
    return false;
}

ServerBudgetPeriod budgetPeriodOf(const nlohmann::ordered_json& filters) {
    if (filters.size() != 1) return {};
    if (filters.contains("month") && filters["month"].is_string())
        return {1, QString::fromStdString(filters["month"].get<std::string>())};
    if (filters.contains("year") && filters["year"].is_string())
        return {2, QString::fromStdString(filters["year"].get<std::string>())};
    return {};
}

// "year,month" as a number that orders months; none for another text.
std::optional<int> budgetMonthNumber(const QString& info) {
    const QStringList parts = info.split(QLatin1Char(','));
    if (parts.size() != 2) return std::nullopt;
    bool yearOk = false, monthOk = false;
    const int year = parts[0].trimmed().toInt(&yearOk);
    const int month = parts[1].trimmed().toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12 || year < 1 || year > 9999) return std::nullopt;
    return year * 12 + (month - 1);
}

}  // namespace

BudgetModule::BudgetModule(ServerState& state)
    : EndpointModule(state, {{"budget/list", "uid bookid flts"}, {"budget/submitv2", "uid bookid flts changelist"}}) {}

ServerReply BudgetModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const auto filters = jsonField(request, "flts");
    if (!filters || !filters->is_object()) return refuse(QStringLiteral("flts must be a JSON object"));
    const auto bookField = intField(request, "bookid");
    if (!bookField) return refuse(QStringLiteral("bookid must be an integer"));
    const qint64 book = *bookField;
    const bool shared = book != kBudgetDefaultBook;
    if (shared && !budgetBookHasMember(_state, book, uid)) return notFound(QStringLiteral("book"));
    const QString owner = shared ? QString() : uid;
    const QString name = QStringLiteral("book/%1/%2").arg(book).arg(QString::fromStdString(filters->dump()));
    const QString module = QStringLiteral("budget");
    if (path == QLatin1String("budget/list")) {
        if (_state.find(module, owner, name)) return ok(listData(collection(module, owner, name)));
        return ok(listData(carriedOver(owner, book, budgetPeriodOf(*filters))));
    }

    const ServerBudgetPeriod period = budgetPeriodOf(*filters);
    if (period.type == 0) return refuse(QStringLiteral("flts must name one month or one year"));
    const auto changes = jsonField(request, "changelist");
    if (!changes || !changes->is_array()) return refuse(QStringLiteral("changelist must be a list"));

    // The change list is the period's whole set: budgets left out of it are
    // gone, and so is one whose limit is not above 0. Everything is checked
    // before anything is kept.
    const Json stored = collection(module, owner, name);
    Json next = Json::array();
    bool hasTotal = false;
    QList<qint64> categories;
    for (const Json& entry : *changes) {
        if (!entry.is_object()) return refuse(QStringLiteral("a budget must be an object"));
        JsonFields::check(entry, {{"money", "n"}, {"flag", "i"}, {"cateid", "i"}, {"type", "i"}, {"typeinfo", "s"},
                                  {"createtime", "i"}},
                          QStringLiteral("budget"));
        const double money = JsonFields::number(entry, "money").value_or(0.0);
        if (!(money <= 1e12)) return refuse(QStringLiteral("a budget's money is too large"));
        const qint64 flag = JsonFields::integer(entry, "flag").value_or(0);
        if (flag != 1 && flag != 2) return refuse(QStringLiteral("a budget's flag must be 1 or 2"));
        const auto cateid = JsonFields::integer(entry, "cateid");
        if (flag == 2 && !cateid) return refuse(QStringLiteral("a category budget needs its cateid"));
        if (JsonFields::integer(entry, "type").value_or(period.type) != period.type ||
            JsonFields::text(entry, "typeinfo").value_or(period.info) != period.info)
            return refuse(QStringLiteral("a budget must be of the period of flts"));
        if (flag == 1 ? hasTotal : categories.contains(*cateid))
            return refuse(QStringLiteral("a period holds one budget per category and one total"));
        if (flag == 1) hasTotal = true;
        else categories.append(*cateid);
        if (money <= 0) continue;

        Json budget = Json::object();
        std::optional<qint64> id;
        if (entry.contains("budgetid") && !entry["budgetid"].is_null()) {
            id = readJsonId(entry["budgetid"]);
            if (!id) return refuse(QStringLiteral("budgetid must be an id"));
        }
        // An id the period does not hold (another member removed it) is a
        // new budget.
        const int old = id ? indexById(stored, *id, "budgetid") : -1;
        budget["budgetid"] = old >= 0 ? *id : newId();
        budget["userid"] = uid.toStdString();
        budget["bookid"] = book;
        budget["type"] = period.type;
        budget["typeinfo"] = period.info.toStdString();
        budget["flag"] = flag;
        budget["cateid"] = cateid ? Json(*cateid) : Json();
        budget["money"] = money;
        const Json createtime = old >= 0 ? stored[size_t(old)].value("createtime", Json()) : Json();
        budget["createtime"] = createtime.is_number_integer() ? createtime : Json(QDateTime::currentSecsSinceEpoch());
        next.push_back(std::move(budget));
    }
    setCollection(module, owner, name, next);
    return ok(listData(next));
}

BudgetModule::Json BudgetModule::carriedOver(const QString& owner, qint64 book, const ServerBudgetPeriod& period) {
    // A month without budgets of its own has those of the latest earlier
    // month that has any stored (even none: a cleared month stays cleared),
    // as copies of its own: new ids, this month's period. They are not
    // kept; the month keeps what is saved for it.
    if (period.type != 1) return Json::array();
    const std::optional<int> wanted = budgetMonthNumber(period.info);
    if (!wanted) return Json::array();
    const QString prefix = QStringLiteral("book/%1/").arg(book);
    std::optional<int> best;
    const Json* source = nullptr;
    // Only the book's own budgets: shared books keep theirs beside every
    // other shared book's.
    const ServerState::Rows budgets = _state.rows(QStringLiteral("budget"), owner, prefix);
    for (const auto& [key, list] : budgets) {
        if (!list.is_array()) continue;
        const Json filters = Json::parse(key.mid(prefix.size()).toStdString(), nullptr, false);
        if (!filters.is_object()) continue;
        const ServerBudgetPeriod stored = budgetPeriodOf(filters);
        if (stored.type != 1) continue;
        const std::optional<int> month = budgetMonthNumber(stored.info);
        if (!month || *month >= *wanted || (best && *month <= *best)) continue;
        best = month;
        source = &list;
    }
    Json copies = Json::array();
    if (!source) return copies;
    for (const Json& budget : *source) {
        Json copy = budget;
        copy["budgetid"] = newId();
        copy["typeinfo"] = period.info.toStdString();
        copies.push_back(std::move(copy));
    }
    return copies;
}
