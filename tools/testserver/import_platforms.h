#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What a column of an import file holds.
enum class ImportField {
    Time,
    Type,
    Money,
    Category,
    SubCategory,
    Account,
    TargetAccount,
    Remark,
    Counterparty,  // a payment statement's other party, put before the remark
    Goods,         // a payment statement's goods, put before the remark
    Reimbursed,
    Fee,
    Coupon,
    Flags,
    Tags,
    State,     // a payment statement's transaction state
    Merchant,  // a payment statement's merchant order number, a refund's and its purchase's alike
    Number,  // a payment statement's own number of the transaction (kept last)
};

// One source of import files and how its files name their columns. A
// file's header row is the first of its first rows that holds every
// required column; the rows above it (a payment statement's preamble) are
// passed over.
struct ImportPlatformDef {
    struct Column {
        ImportField field;
        QStringList names;  // the header texts it goes by, any of them
    };

    int id = 0;
    QString name;
    QString icon;
    std::vector<Column> columns;
    std::vector<ImportField> required;
    // The statement's name of the user's own balance on the platform, where
    // a withdrawal comes from and a top-up goes.
    QString purse;
    // A payment statement: its type column says spending, income or
    // neither; a row of neither is read by what it says it is (a refund,
    // a repayment, a move between the user's own accounts), failed and
    // closed ones are left out, and its bills may be linked to an account
    // of the user.
    bool statement = false;

    // How many rows above the header the search looks at.
    static constexpr int kHeaderSearchRows = 40;
};

class ImportPlatforms {
public:
    // Our own export, a spreadsheet of another bookkeeping program, and the
    // two payment platforms whose statements can be linked to an account.
    static constexpr int kOwnExport = 1;
    static constexpr int kSpreadsheet = 2;
    static constexpr int kPaymentA = 66;
    static constexpr int kPaymentB = 102;

    static const std::vector<ImportPlatformDef>& all();
    static const ImportPlatformDef* find(qint64 id);

    // The column titles of our own export, in their order.
    static const QStringList& ownExportTitles();
};
