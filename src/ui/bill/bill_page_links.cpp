/*
 * Opens the pages that the bill rows, the preview and the bill actions lead to. Callers go through
 * current(), which gives the installed object or, without one, a shared instance of this class,
 * whose own methods open the application's pages. Some methods first build the small object that
 * the target page wants from loose ids and names.
 */
#include "ui/bill/bill_page_links.h"

#include "bean/book_member.h"
#include "bean/tag.h"
#include "ui/statistics/category/single_stat_page.h"

#include "ui/bill/submit_bill_page.h"

#include "bean/bill.h"
#include "core/functions/functions.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/debtloan/append/append_debt_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/bill/bill_list_by_import_pack.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/bill/baoxiao/baoxiao_pack_detail_page.h"
#include "ui/refund/refund_submit_page.h"

namespace {

// A borrowed pointer: whoever installs an object must install nullptr before destroying it, or
// current() would return a dangling reference.
BillPageLinks* installedBillPageLinks = nullptr;

}  // namespace

BillPageLinks& BillPageLinks::current() {
    static BillPageLinks placeholders;
    return installedBillPageLinks ? *installedBillPageLinks : placeholders;
}

void BillPageLinks::install(BillPageLinks* links) { installedBillPageLinks = links; }

void BillPageLinks::openSubmitBill(QWidget* context, const Bill& bill, bool isCopy) {
    SubmitBillArgs args;
    args.editBill = bill;
    args.isCopy = isCopy;
    SubmitBillPage::open(context, std::move(args));
}

void BillPageLinks::openAppendDebt(QWidget* context, const Bill& bill) {
    if (context) AppendDebtPage::showEdit(context, bill);
}

void BillPageLinks::openNewRefund(QWidget* context, const Bill& source) { RefundSubmitPage::newRefund(context, source); }

void BillPageLinks::openEditRefund(QWidget* context, const Bill& refund) { RefundSubmitPage::editRefund(context, refund); }

void BillPageLinks::openBaoxiaoPack(QWidget* context, const Bill& pack) {
    if (context) gotoPage(context, new BaoxiaoPackDetailPage(pack));
}

void BillPageLinks::openBaoxiaoManage(QWidget* context, int tab) {
    if (context) gotoPage(context, new BxManagePage(tab));
}

void BillPageLinks::openCategoryStat(QWidget* context, const Bill& bill) {
    // The category is dereferenced below, so a bill without one opens nothing.
    if (!context || !bill.category) return;
    SingleStatPage::start(context, *bill.category);
}

void BillPageLinks::openMemberStat(QWidget* context, qint64 bookId, const QString& userName, const QString& userId) {
    if (!context) return;
    SingleStatPage::startBookMember(context, BookMember(bookId, userName, userId));
}

void BillPageLinks::openTagStat(QWidget* context, const QString& tagId, const QString& tagName) {
    if (!context) return;
    // The caller knows just the id and the name; the other fields of the tag keep their defaults.
    Tag tag;
    tag.id = tagId;
    tag.name = tagName;
    SingleStatPage::startTag(context, tag);
}

void BillPageLinks::openRepeatTasks(QWidget* context, int tab) {
    if (context) app_pages::openRepeat(context, tab);
}

void BillPageLinks::openAssetDetails(QWidget* context, qint64 assetId, const QString& name) {
    if (!context) return;
    // The asset is read by its id at each call, as the caller may hold an old name or the id of an
    // asset that no longer exists. In that case a toast takes the place of the page, led by the
    // name if one was given: "Cash" gives "Cash: " and the no-data text.
    const auto asset = AssetDao().findById(assetId);
    if (!asset) {
        functions::toast(name.isEmpty() ? S::current().common_no_data() : name + QStringLiteral(": ") + S::current().common_no_data());
        return;
    }
    AssetHelper::gotoDetails(context, *asset);
}

void BillPageLinks::openImportPack(QWidget* context, qint64 packId) {
    if (context) gotoPage(context, new BillListByImportPack(packId));
}
