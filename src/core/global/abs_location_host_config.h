#pragma once

#include <QString>

// One set of API hosts: the host in use, the host delivered by the remote
// configuration and the user's own choice.
class AbsLocationHostConfig {
public:
    virtual ~AbsLocationHostConfig() = default;

    // The user's choice when there is one, else the configuration host.
    virtual QString getCurrentHost() = 0;
    virtual QString getConfigHost() = 0;
    // The user's choice, empty when none.
    virtual QString getSelectHost() = 0;
    // Both return false, and change nothing, for a host that is refused.
    virtual bool saveConfigHost(const QString& url) = 0;
    virtual bool saveSelectHost(const QString& url) = 0;
};
