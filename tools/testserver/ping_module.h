#pragma once

#include "module.h"

// "common/ping": answers success with the request's form fields as data,
// {"fields": {...}}, so tests can see what arrived.
class PingModule final : public Module {
public:
    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
};
