#pragma once

#include "endpoint_module.h"

// The currency module: a table of currencies with their prices in Chinese
// yuan. Tests change the table through currency/setprice; the changes are
// kept in the server's state (and so in its --data file).
//   currency/listv2    "uid" -> {"list"}
//   currency/setprice  "symbol", optional "baseprice": the currency's price
//                      becomes baseprice (a currency not in the table is
//                      added); without baseprice the currency is dropped
//                      from the list
class CurrencyModule final : public EndpointModule {
public:
    explicit CurrencyModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
