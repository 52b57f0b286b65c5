#pragma once

#include <QString>
#include <QtGlobal>

class Bill;
class QWidget;

// The pages that the bill rows, the bill preview and the bill actions open
// in other parts of the application. The default opens a placeholder page
// naming the target and its arguments; install() points every link at the
// real pages once they exist (the bill entry page, the refund pages, the
// statistics pages, ...).
class BillPageLinks {
public:
    virtual ~BillPageLinks() = default;

    // The bill entry page for an existing bill: edit it, or (isCopy) start a
    // new bill from it.
    virtual void openSubmitBill(QWidget* context, const Bill& bill, bool isCopy);
    // The page that edits a debt or loan (types 6 and 7).
    virtual void openAppendDebt(QWidget* context, const Bill& bill);
    // The refund page: a new refund of a source bill, or an existing refund.
    virtual void openNewRefund(QWidget* context, const Bill& source);
    virtual void openEditRefund(QWidget* context, const Bill& refund);
    // The detail page of a combined reimbursement (type 22).
    virtual void openBaoxiaoPack(QWidget* context, const Bill& pack);
    // The reimbursement page on its first tab (pending), or with `tab` 1 on
    // the reimbursed bills.
    virtual void openBaoxiaoManage(QWidget* context, int tab = 0);
    // The statistics of one category, one member of a book, one tag.
    virtual void openCategoryStat(QWidget* context, const Bill& bill);
    virtual void openMemberStat(QWidget* context, qint64 bookId, const QString& userName, const QString& userId);
    virtual void openTagStat(QWidget* context, const QString& tagId, const QString& tagName);
    // Installments (tab 0) or recurring bills (tab 1).
    virtual void openRepeatTasks(QWidget* context, int tab);
    // An asset's detail page.
    virtual void openAssetDetails(QWidget* context, qint64 assetId, const QString& name);
    // The bills of one import pack.
    virtual void openImportPack(QWidget* context, qint64 packId);

    // The links in force (the placeholder links unless others are installed).
    static BillPageLinks& current();
    // Not owned; nullptr restores the placeholder links.
    static void install(BillPageLinks* links);
};
