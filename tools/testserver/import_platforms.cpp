/*
 * Builds the fixed table of import sources, each with its id, icon, known header texts per field,
 * and the fields its header row must hold. The table is built on the first call of all() and then
 * stays unchanged for the life of the process; find() searches that same table. The own export's
 * columns are taken by position from ownExportTitles(), so the title list and the positions have
 * to change together.
 */
#include "import_platforms.h"

namespace {

using F = ImportField;

// The literals are decoded as UTF-8, so the Chinese titles need this source to be compiled with
// UTF-8 as its narrow character set.
QStringList importNames(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names) out.append(QString::fromUtf8(name));
    return out;
}

// Runs inside the initialisation of the static in all(), so it must not call all() or find():
// entering that initialisation again is undefined behaviour. ownExportTitles() has a static of its
// own and may be called.
std::vector<ImportPlatformDef> buildImportPlatforms() {
    std::vector<ImportPlatformDef> out;

    // Our own export: its 18 titles, as the exporter writes them.
    ImportPlatformDef own;
    own.id = ImportPlatforms::kOwnExport;
    own.name = QStringLiteral("Zelto");
    own.icon = QStringLiteral("assets/import/platform_own.png");
    const QStringList& titles = ImportPlatforms::ownExportTitles();
    const F ownFields[] = {F::Time, F::Category, F::SubCategory, F::Type, F::Money, F::Account, F::TargetAccount,
                           F::Remark, F::Reimbursed, F::Fee, F::Coupon, F::Flags, F::Tags};
    // Positions in the title list, paired by index with ownFields, so both arrays need the same
    // length and order. The sixth entry pairs Account with 7 (账户1), as 6 (币种) is passed over; 13,
    // 16 and 17 are not read either.
    const int ownColumns[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15};
    for (size_t i = 0; i < std::size(ownFields); ++i) own.columns.push_back({ownFields[i], {titles.at(ownColumns[i])}});
    // Title 0 (ID) is added after the loop, which puts Number last although its title comes first.
    own.columns.push_back({F::Number, {titles.at(0)}});
    own.required = {F::Time, F::Type, F::Money};
    out.push_back(std::move(own));

    // A spreadsheet of another bookkeeping program: the usual names of its
    // columns, in Chinese and in English.
    ImportPlatformDef sheet;
    sheet.id = ImportPlatforms::kSpreadsheet;
    sheet.name = QStringLiteral("Other bookkeeping app");
    sheet.icon = QStringLiteral("assets/import/platform_sheet.png");
    sheet.columns = {
        {F::Time, importNames({"时间", "日期", "记账时间", "交易时间", "日期时间", "Date", "Time", "Date time"})},
        {F::Type, importNames({"类型", "收支类型", "收支", "记账类型", "Type"})},
        {F::Money, importNames({"金额", "金额(元)", "金额（元）", "Amount", "Money"})},
        {F::Category, importNames({"分类", "类别", "一级分类", "Category"})},
        {F::SubCategory, importNames({"二级分类", "子分类", "子类别", "Subcategory", "Sub category"})},
        {F::Account, importNames({"账户", "账户1", "支出账户", "Account"})},
        {F::TargetAccount, importNames({"账户2", "转入账户", "Target account", "To account"})},
        {F::Remark, importNames({"备注", "说明", "Remark", "Note", "Notes", "Memo"})},
        {F::Tags, importNames({"标签", "Tags", "Tag"})},
    };
    // Type is not required here, unlike in the other three sources, so a sheet with only a time
    // and an amount column still has a header row.
    sheet.required = {F::Time, F::Money};
    out.push_back(std::move(sheet));

    // The two payment platforms' statements: a preamble, then the header.
    ImportPlatformDef a;
    a.id = ImportPlatforms::kPaymentA;
    a.name = QStringLiteral("Alipay");
    a.icon = QStringLiteral("assets/import/platform_66.png");
    a.statement = true;
    a.columns = {
        {F::Time, importNames({"交易时间", "交易创建时间", "付款时间"})},
        {F::Category, importNames({"交易分类"})},
        {F::Counterparty, importNames({"交易对方"})},
        {F::Goods, importNames({"商品说明", "商品名称"})},
        {F::Type, importNames({"收/支"})},
        {F::Money, importNames({"金额", "金额（元）", "金额(元)"})},
        {F::Account, importNames({"收/付款方式", "支付方式"})},
        {F::State, importNames({"交易状态"})},
        {F::Remark, importNames({"备注"})},
        {F::Number, importNames({"交易订单号", "交易号"})},
        {F::Merchant, importNames({"商家订单号"})},
    };
    a.purse = QStringLiteral("余额");
    a.required = {F::Time, F::Type, F::Money};
    out.push_back(std::move(a));

    ImportPlatformDef b;
    b.id = ImportPlatforms::kPaymentB;
    b.name = QStringLiteral("WeChat Pay");
    b.icon = QStringLiteral("assets/import/platform_102.png");
    b.statement = true;
    b.columns = {
        {F::Time, importNames({"交易时间"})},
        {F::Category, importNames({"交易类型"})},
        {F::Counterparty, importNames({"交易对方"})},
        {F::Goods, importNames({"商品"})},
        {F::Type, importNames({"收/支"})},
        {F::Money, importNames({"金额(元)", "金额（元）", "金额"})},
        {F::Account, importNames({"支付方式"})},
        {F::State, importNames({"当前状态"})},
        {F::Remark, importNames({"备注"})},
        {F::Number, importNames({"交易单号"})},
        {F::Merchant, importNames({"商户单号"})},
    };
    b.purse = QStringLiteral("零钱");
    // State is mapped but not required, so a header without 当前状态 is still accepted.
    b.required = {F::Time, F::Type, F::Money};
    out.push_back(std::move(b));
    return out;
}

}  // namespace

const QStringList& ImportPlatforms::ownExportTitles() {
    static const QStringList titles = importNames({"ID", "时间", "分类", "二级分类", "类型", "金额", "币种", "账户1",
                                                   "账户2", "备注", "已报销", "手续费", "优惠券", "记账者", "账单标记",
                                                   "标签", "账单图片", "关联账单"});
    return titles;
}

const std::vector<ImportPlatformDef>& ImportPlatforms::all() {
    static const std::vector<ImportPlatformDef> platforms = buildImportPlatforms();
    return platforms;
}

// Returns null for an unknown id; a found pointer stays valid, as the table is never changed. The
// id is compared in 64 bits, so 4294967298 does not wrap round to 2 and match the spreadsheet.
const ImportPlatformDef* ImportPlatforms::find(qint64 id) {
    for (const ImportPlatformDef& platform : all())
        if (platform.id == id) return &platform;
    return nullptr;
}
