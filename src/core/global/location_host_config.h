#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/global/abs_location_host_config.h"

// A host set kept in the preference store (system keys, plain text) under
// keys made from the set's location: location + "select_api_host" for the
// user's choice, "configkit_" + location + "_api_host" for the host of the
// remote configuration. Values read from the store get a trailing "/";
// values saved are stored and used as given. A stored host that the host
// policy refuses is logged and read as absent.
class LocationHostConfig final : public AbsLocationHostConfig {
public:
    LocationHostConfig(QString location, QString defaultHost, QStringList hosts);

    QString getCurrentHost() override;
    QString getConfigHost() override;
    QString getSelectHost() override;
    bool saveConfigHost(const QString& url) override;
    // The empty text clears the choice.
    bool saveSelectHost(const QString& url) override;

    // The empty text for the mainland set, "overseas" for the overseas set.
    const QString& location() const { return _location; }
    const QString& defaultHost() const { return _defaultHost; }
    // The hosts the user can choose from.
    const QStringList& hosts() const { return _hosts; }

    QString selectHostKey() const;
    QString configHostKey() const;

private:
    QString _location;
    std::optional<QString> _configHost;
    std::optional<QString> _selectHost;
    QString _defaultHost;
    QStringList _hosts;
};
