#pragma once

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

// The usage-event hook: builds the event's parameters over a default set
// and drops them. Nothing is stored, shown or sent.
QCoro::Task<> logEvent(QString name, QMap<QString, QString> parameters = {});

// The parameters logEvent builds: the defaults, then every given entry
// whose key and value are both non-empty.
QMap<QString, QString> logEventParameters(const QMap<QString, QString>& parameters);
