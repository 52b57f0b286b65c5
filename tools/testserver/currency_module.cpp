/*
 * Lists currencies with their prices and lets tests change them. The built-in table is constant;
 * changes live apart in the server state as an object from symbol to new price or null. The list
 * endpoint lays these changes over the table at each request, then appends currencies that the
 * table does not have. Changes belong to no user, so each user sees the same prices.
 */
#include "currency_module.h"

#include <algorithm>

#include "currency_logo_module.h"
#include "default_categories.h"

namespace {

// Price changes by code: a number, or null for a dropped currency.
const QString kCurrencyModuleName = QStringLiteral("currency");
const QString kCurrencyModulePrices = QStringLiteral("prices");

}  // namespace

CurrencyModule::CurrencyModule(ServerState& state)
    : EndpointModule(state, {{"currency/listv2", "uid"}, {"currency/setprice", "symbol", "uid baseprice"}}) {}

ServerReply CurrencyModule::answer(const QString& path, const ServerRequest& request) {
    // Both endpoints start from the stored changes. Anything but an object, such as the null of a
    // first run, is replaced by an empty one, because symbols are used as keys below.
    Json changes = _state.value(kCurrencyModuleName, QString(), kCurrencyModulePrices);
    if (!changes.is_object()) changes = Json::object();
    if (path == QLatin1String("currency/setprice")) {
        // Spaces around the symbol are cut but its case is kept, so "usd" would be added as a
        // currency of its own beside "USD".
        const std::string symbol = textField(request, "symbol").trimmed().toStdString();
        if (symbol.empty()) return refuse(QStringLiteral("symbol must not be empty"));
        const auto price = request.field(QStringLiteral("baseprice"));
        // A missing or blank price stores null instead of erasing the key. Erasing it would bring
        // a built-in currency back at its table price, while null hides it until a new price is
        // set.
        if (!price || price->trimmed().isEmpty()) {
            changes[symbol] = nullptr;
        } else {
            bool ok = false;
            // A bad number returns before the put, so the stored changes stay as they were.
            const double value = price->toDouble(&ok);
            if (!ok) return refuse(QStringLiteral("baseprice must be a number"));
            changes[symbol] = value;
        }
        _state.put(kCurrencyModuleName, QString(), kCurrencyModulePrices, changes);
        return ok();
    }
    // One built-in currency; rate is the yuan paid for one unit, so the yuan itself has 1, and
    // common is sent as "iscommon".
    struct CurrencyRow {
        const char* name;
        const char* chinese;
        const char* sign;
        const char* symbol;
        double rate;
        int common;
    };
    static const CurrencyRow kRows[] = {
        {"Chinese yuan", "人民币", "¥", "CNY", 1, 1},      {"US dollar", "美元", "$", "USD", 7.1, 1},
        {"Euro", "欧元", "€", "EUR", 7.8, 1},              {"Hong Kong dollar", "港币", "HK$", "HKD", 0.91, 1},
        {"New Taiwan dollar", "新台币", "NT$", "TWD", 0.22, 0}, {"Japanese yen", "日元", "¥", "JPY", 0.048, 1},
        {"Pound sterling", "英镑", "£", "GBP", 9.0, 0},    {"Korean won", "韩元", "₩", "KRW", 0.0052, 0},
        {"Singapore dollar", "新加坡元", "S$", "SGD", 5.3, 0}, {"Australian dollar", "澳元", "A$", "AUD", 4.7, 0},
        {"Canadian dollar", "加元", "C$", "CAD", 5.2, 0},  {"Macanese pataca", "澳门元", "MOP$", "MOP", 0.88, 0},
        {"Swiss franc", "瑞士法郎", "CHF", "CHF", 8.1, 0}, {"Thai baht", "泰铢", "฿", "THB", 0.2, 0},
        {"New Zealand dollar", "新西兰元", "NZ$", "NZD", 4.3, 0}, {"Russian ruble", "俄罗斯卢布", "₽", "RUB", 0.078, 0},
    };
    const bool chinese = DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang")));
    // The known currencies' logos are tiles of this server's resource host.
    const QString host = request.header(QStringLiteral("Host"));
    Json list = Json::array();
    // Appends one currency after applying its stored change: null leaves it out, a number replaces
    // the rate. With USD set to 7.3, its row shows 7.3 instead of 7.1.
    const auto add = [&](const char* name, const char* sign, const std::string& symbol, double rate, int common,
                         bool withLogo) {
        // The logo stays null for added currencies and when the request has no Host header, as no
        // full address can be formed then.
        Json logo = nullptr;
        if (withLogo && !host.isEmpty())
            logo = (QStringLiteral("http://") + host + QLatin1Char('/') +
                    CurrencyLogoModule::pathOf(QString::fromStdString(symbol)))
                       .toStdString();
        const auto change = changes.find(symbol);
        if (change != changes.end()) {
            if (change->is_null()) return;
            rate = change->get<double>();
        }
        list.push_back({{"name", name},
                        {"sign", sign},
                        {"symbol", symbol},
                        {"baseprice", rate},
                        {"iscommon", common},
                        {"logo", logo},
                        {"pricetime", 0},
                        {"type", 1}});
    };
    for (const CurrencyRow& row : kRows)
        add(chinese ? row.chinese : row.name, row.sign, row.symbol, row.rate, row.common, true);
    // Currencies a test added.
    for (const auto& [symbol, price] : changes.items()) {
        // A dropped currency has no number to read, so it must be skipped before the price is
        // fetched below.
        if (price.is_null()) continue;
        // Table currencies were listed by the loop above, with their changes applied; without this
        // test a repriced one would appear twice. The capture copies the name through an
        // initializer because C++17 lambdas cannot capture structured bindings directly.
        const bool known = std::any_of(std::begin(kRows), std::end(kRows),
                                       [&symbol = symbol](const CurrencyRow& row) { return symbol == row.symbol; });
        // An added currency has no name or sign of its own, so its symbol serves for both.
        if (!known) add(symbol.c_str(), symbol.c_str(), symbol, price.get<double>(), 0, false);
    }
    return ok(listData(list));
}
