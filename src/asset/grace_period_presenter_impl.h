#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/grace_period.h"

// The interest-free periods of the user's cards as the entry and the list
// page show them, the cards switched off there, and the feature switch.
class GracePeriodPresenterImpl {
public:
    // None while the feature is off.
    static std::optional<QList<GracePeriod>> load();
    // The first card that is shown: today's best card.
    static const GracePeriod* bestCard(const QList<GracePeriod>& list);
    // "Statement 05 Repayment 25" for the card's days in the month of today.
    static QString getStateDate(const CreditInfo& credit, const QDate& today);
    // "23 days/52 days".
    static QString daysText(const GracePeriod& row);
    // The rows not shown become the switched-off cards (the table is
    // replaced in one transaction); then "grace_period.refresh". False
    // when the write failed (nothing changed).
    static bool saveConfigs(const QList<GracePeriod>& list);
    // Switches the feature off on the server and, only when it agreed,
    // locally; then "grace_period.refresh". False when the server refused.
    static QCoro::Task<bool> switchOff();
};
