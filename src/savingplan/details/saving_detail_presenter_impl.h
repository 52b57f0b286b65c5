#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <memory>

#include "savingplan/details/saving_detail_contract.h"

// Loads a plan and its deposits from the local tables, merges them with the
// schedule, cancels deposits and deletes the plan through the server, and
// congratulates once per plan and level after a deposit. The view belongs
// to the page that owns the presenter; nothing reaches it once the
// presenter is gone.
class SavingDetailPresenterImpl final : public SavingDetailPresenter {
public:
    explicit SavingDetailPresenterImpl(SavingDetailView* view);
    ~SavingDetailPresenterImpl() override;
    SavingDetailPresenterImpl(const SavingDetailPresenterImpl&) = delete;
    SavingDetailPresenterImpl& operator=(const SavingDetailPresenterImpl&) = delete;

    // Reads the plan again (loadPlan) and its deposits, sets its saved
    // amount and hands both to the view. With depositRefresh, shows the
    // level alert 500 ms later unless it was shown for that plan and level
    // (or the plan has no total). A database failure ends it silently.
    QCoro::Task<> loadData(SavingPlan plan, bool depositRefresh, bool loadPlan) override;
    // "saving/canceldeposit"; on success the deposit and its bill leave the
    // tables in one transaction, then the bill events, the home counter and
    // the view's refresh follow. True on success.
    QCoro::Task<bool> cancelDeposit(SavingTransaction deposit) override;
    // "saving/delete"; on success the plan, its deposits and (deleteBills)
    // their bills leave the tables in one transaction, then the bill events.
    QCoro::Task<bool> deletePlan(QString planId, bool deleteBills) override;

    // The made deposits with every scheduled one that no deposit of the same
    // day and the same amount covers, by time.
    static QList<SavingTransaction> getAllScheduledTransactions(const SavingPlan& plan,
                                                                const QList<SavingTransaction>& made);
    // "yyyyMMdd_<money>" of a deposit.
    static QString mergeKey(const SavingTransaction& deposit);
    // "SavingPlanDepositAlert2_" + plan id + level.
    static QString alertKey(const QString& planId, int level);

    static void setAlertDelayForTests(std::chrono::milliseconds delay);

private:
    QCoro::Task<> _showAlertLater(QString planId, int level, QString text);

    SavingDetailView* _view;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
