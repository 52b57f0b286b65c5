#pragma once

#include <QList>
#include <QString>

// The navigation keys of the home and the entries of its column and drawer.
namespace left_side {

inline const QString kBills = QStringLiteral("bills");
inline const QString kStats = QStringLiteral("stats");
inline const QString kAssets = QStringLiteral("assets");
inline const QString kBaoxiao = QStringLiteral("baoxiao");
inline const QString kBudgets = QStringLiteral("budgets");
inline const QString kSearch = QStringLiteral("search");
inline const QString kCards = QStringLiteral("cards");
inline const QString kFeedback = QStringLiteral("feedback");
inline const QString kSettings = QStringLiteral("settings");
inline const QString kInstallRepeat = QStringLiteral("install_repeat");
inline const QString kSavingPlan = QStringLiteral("saving_plan");

struct Entry {
    QString key;
    QString title;
    QString icon;
};

// The column beside the page (desktop and tablet): home, assets (switch on),
// budgets, reimbursement (logged in, switch on), search (tablet), cards,
// recurring and savings (logged in), settings.
QList<Entry> pcEntries(bool loggedIn, bool assetOn, bool baoxiaoOn, bool tablet);
// The phone drawer: budgets, reimbursement (logged in, switch on), search,
// cards, recurring and savings (logged in), feedback, settings.
QList<Entry> mobileEntries(bool loggedIn, bool baoxiaoOn);
// The icon of a key.
QString iconOf(const QString& key);

}  // namespace left_side
