#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/category.h"
#include "bean/installment.h"
#include "bean/tag.h"

// The add wizard's rules as pure functions, and its save. The wizard owns
// one Installment that the steps write into.
class InstallmentSubmitPresenterImpl {
public:
    // Step 1: the name (trimmed) and the credit card; the refusal text, or
    // none after writing them into the plan.
    static std::optional<QString> applyStep1(Installment& plan, const QString& name, const std::optional<Asset>& card);
    // Step 2 writes the bill template (the caller checked the category and
    // the images): the remark as typed, the flag, the tags (ids only when
    // some are chosen) and the images (only when some have a key).
    static void applyStep2(Installment& plan, const Category& category, const QString& remark, int billFlag,
                           const QList<Tag>& tags, const QStringList& imageKeys);
    // The remark step 2 starts with: the plan's remark, else its name.
    static QString startRemark(const Installment& plan);

    // Step 3's inputs as typed.
    struct Amounts {
        std::optional<QDateTime> start;
        QString principal;
        QString periods;
        QString interest;
    };
    static double readAmount(const QString& text);
    static int readCount(const QString& text);
    // The checks in order, writing the inputs into the plan as they pass;
    // the first refusal's text, or none.
    static std::optional<QString> preCheck(Installment& plan, const Amounts& amounts, const QDate& today);
    // The periods already run for the start (never more than the periods).
    static int executedCount(const std::optional<QDateTime>& start, const QDate& today, int periods = 0);

    // The tip lines under the principal and the interest; empty for none.
    static QString moneyTips(const Installment& plan, const Amounts& amounts);
    static QString feeTips(const Installment& plan, const Amounts& amounts);
    static QString feeTypeLabel(const std::optional<QString>& code);
    static QString leftTypeLabel(const std::optional<QString>& code);
    // The codes in picker order, with the remainder rules' explanations.
    static QStringList feeTypeCodes();
    static QStringList leftTypeCodes();
    static QString leftTypeTips(const QString& code);

    // The debt switches as they are saved: incount 1 or 0, and the fee
    // counted only while the plan counts.
    static void applyDebt(Installment& plan, bool inDebt, bool feeInDebt);

    // "installment/submit" with the plan; on success the plan and its bills
    // are stored in one transaction and the events go out after it.
    static QCoro::Task<bool> save(Installment plan);
};
