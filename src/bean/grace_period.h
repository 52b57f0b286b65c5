#pragma once

#include <QDate>
#include <QList>

#include "bean/asset.h"

// The interest-free period of one credit card, as the grace-period list
// shows it.
class GracePeriod {
public:
    Asset asset;
    int current = 0;  // days free of interest for a purchase made today
    int max = 0;      // the longest interest-free days of the card
    bool show = true;  // false when the card is switched off

    GracePeriod(Asset card, int current, int max, bool show)
        : asset(std::move(card)), current(current), max(max), show(show) {}

    // Days, both ends counted, from today (local date) to the repayment day
    // of the statement a purchase made today falls into. The credit data
    // must carry a statement day and a payment day.
    static int calculateCurrentGracePeriod(const CreditInfo& credit);
    // Days, both ends counted, from the first day that closes with next
    // month's statement to that statement's repayment day.
    static int calculateMaxGracePeriod(const CreditInfo& credit);
    // Most current interest-free days first.
    static void sort(QList<GracePeriod>& list);

    // The same computations for a given day, for callers (and tests) that
    // hold the date.
    static int currentGracePeriodOn(const CreditInfo& credit, const QDate& today);
    static int maxGracePeriodOn(const CreditInfo& credit, const QDate& today);
    // The repayment day of the statement closing in the month `monthOffset`
    // months after the month of `today`.
    static QDate repaymentDay(const CreditInfo& credit, const QDate& today, int monthOffset);
    static QDate statementDay(const CreditInfo& credit, const QDate& today, int monthOffset);
};
