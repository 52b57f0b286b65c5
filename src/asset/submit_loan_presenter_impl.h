#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/book.h"

class SubmitLoanView {
public:
    virtual ~SubmitLoanView() = default;
    virtual void onSubmit(bool success) = 0;
};

// Creates a debt or a loan on the server, or changes the name, dates and
// counting switch of one; stores what the server answers, with the opening
// bill, and moves the chosen account by it.
class SubmitLoanPresenterImpl {
public:
    explicit SubmitLoanPresenterImpl(SubmitLoanView* view) : _view(view) {}
    ~SubmitLoanPresenterImpl() { *_alive = false; }
    void detachView() { _view = nullptr; }

    // A new debt (51) or loan (52): the money negated for a debt, in the
    // asset and in its loan data.
    static Asset buildNewAsset(const QString& userId, const QString& name, int stype, double amount);
    // The range of the date pickers, from today: both start on 1 January
    // eight years back; the loan date ends on the first of next month, the
    // repayment date on the first of this month five years on.
    struct DateRange {
        QDate first;
        QDate last;
    };
    static DateRange startDateRange(const QDate& today);
    static DateRange endDateRange(const QDate& today);
    // The dates and the switch, into the asset.
    static void applyDatesAndCount(Asset& asset, const QDate& start, const std::optional<QDate>& end, bool incount);
    // "bookid" always; for a create also "remark" (when not empty),
    // "accountId" (when chosen) and "images" (JSON text, "null" for none).
    static nlohmann::ordered_json buildExtra(bool create, qint64 bookId, const QString& remark,
                                             const std::optional<Asset>& account,
                                             const std::optional<QStringList>& images);

    // True when the server took it.
    QCoro::Task<bool> submit(Book book, Asset asset, nlohmann::ordered_json extra, std::optional<Asset> account);

private:
    SubmitLoanView* _view;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
