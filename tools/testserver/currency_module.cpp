#include "currency_module.h"

#include "default_categories.h"

CurrencyModule::CurrencyModule(ServerState& state) : EndpointModule(state, {{"currency/listv2", "uid"}}) {}

ServerReply CurrencyModule::answer(const QString&, const ServerRequest& request) {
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
    };
    const bool chinese = DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang")));
    Json list = Json::array();
    for (const CurrencyRow& row : kRows)
        list.push_back({{"name", chinese ? row.chinese : row.name},
                        {"sign", row.sign},
                        {"symbol", row.symbol},
                        {"baseprice", row.rate},
                        {"iscommon", row.common},
                        {"logo", nullptr},
                        {"pricetime", 0},
                        {"type", 0}});
    return ok(listData(list));
}
