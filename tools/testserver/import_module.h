#pragma once

#include "endpoint_module.h"

// The import module. The server keeps the uploaded file's key and makes an
// empty pack for it: this server parses no file.
//   import/submitfile     "uid", "bookid", "v" file key, "pt" platform,
//                         "filename", optional "assetid" -> {"pack"}; an
//                         unknown platform is refused as {"code": 8001}
//   import/confirmresult  "uid", "v" 1 keep / 0 discard, "did" pack ->
//                         {"cates": []}
//   import/packs          "uid" -> {"list": the kept packs}
//   import/deletepack     "uid", "did"
//   import/platforms      "uid" -> {"list"}
class ImportModule final : public EndpointModule {
public:
    explicit ImportModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
