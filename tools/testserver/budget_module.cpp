#include "budget_module.h"

#include "json_fields.h"

#include <QDateTime>

BudgetModule::BudgetModule(ServerState& state)
    : EndpointModule(state, {{"budget/list", "uid bookid flts"}, {"budget/submitv2", "uid bookid flts changelist"}}) {}

ServerReply BudgetModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const auto filters = jsonField(request, "flts");
    if (!filters || !filters->is_object()) return refuse(QStringLiteral("flts must be a JSON object"));
    const qint64 book = intField(request, "bookid").value_or(-1);
    const QString name = QStringLiteral("book/%1/%2").arg(book).arg(QString::fromStdString(filters->dump()));
    const QString module = QStringLiteral("budget");
    if (path == QLatin1String("budget/list")) return ok(listData(collection(module, uid, name)));

    const auto changes = jsonField(request, "changelist");
    if (!changes || !changes->is_array()) return refuse(QStringLiteral("changelist must be a list"));
    for (Json budget : *changes) {
        if (!budget.is_object()) return refuse(QStringLiteral("a budget must be an object"));
        if (JsonFields::number(budget, "money").value_or(0.0) < 0) {
            if (budget.contains("budgetid")) {
                const auto id = readJsonId(budget["budgetid"]);
                if (id) removeRecord(module, uid, name, QString::number(*id), "budgetid");
            }
            continue;
        }
        budget["bookid"] = book;
        if (!budget.contains("createtime") || budget["createtime"].is_null())
            budget["createtime"] = QDateTime::currentSecsSinceEpoch();
        upsertRecord(module, uid, name, budget, "budgetid");
    }
    return ok(listData(collection(module, uid, name)));
}
