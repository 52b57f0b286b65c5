#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "bean/bill.h"
#include "core/eventbus/base_state.h"

class BillListView;
class QLabel;
class QVBoxLayout;

// Opens the preview of a bill as a sheet (a dialog on desktop widths).
void openBillPreview(QWidget* context, const Bill& bill, bool showRelatedBills = true, bool editable = true);

// The detail view of one bill: the header actions (copy, refund, edit,
// delete), every stored fact of the bill in one card, and, opened from a
// row, the source bill of a refund or reimbursement and the reimbursement
// and refund bills recorded for it. It closes itself when a related bill is
// deleted elsewhere.
class BillPreviewSheet : public QWidget, public BaseState {
    Q_OBJECT
public:
    BillPreviewSheet(const Bill& bill, bool showRelatedBills, bool editable, QWidget* parent = nullptr);
    ~BillPreviewSheet() override;

    const Bill& bill() const { return _bill; }
    // The texts of the header's action buttons, in order.
    QStringList actionTexts() const { return _actionTexts; }
    // The label of every row of the card with its values joined by "\n".
    QList<QPair<QString, QString>> rowTexts() const { return _rowTexts; }
    bool hasImageFade() const { return _imageFade; }
    QWidget* sourceSection() const { return _sourceSection; }
    QWidget* bindSection() const { return _bindSection; }
    QLabel* upgradeNotice() const { return _upgrade; }

    // The header actions and the row taps.
    void copyBill();
    void refundBill();
    void editBill();
    void deleteBill();
    void gotoAssets();
    void copyRemark();
    void openImage(int index);

    // The asset ids the asset row leads to, by bill type.
    static QList<qint64> assetIdsOf(const Bill& bill);
    // The sheet's title by bill type.
    static QString titleOf(const Bill& bill);

    std::optional<EventMap> initEventBus() override;
    QSize sizeHint() const override;
    // The sheet scrolls its body: its height comes from sizeHint.
    bool hasHeightForWidth() const override { return false; }

private:
    void close();
    QWidget* buildHeader(bool editable);
    QWidget* buildCard();
    void addRow(QVBoxLayout* card, const QString& label, const QList<QWidget*>& values, const QStringList& texts,
                std::function<void()> onTap, bool arrow = true);

    Bill _bill;
    QWidget* _header = nullptr;
    QWidget* _body = nullptr;
    QStringList _actionTexts;
    QList<QPair<QString, QString>> _rowTexts;
    bool _imageFade = false;
    QWidget* _sourceSection = nullptr;
    QWidget* _bindSection = nullptr;
    QLabel* _upgrade = nullptr;
    bool _closing = false;
};

// The source bill of a refund or reimbursement received: the bill as a row,
// or "Original bill not found". A tap opens the source's own preview.
class BillPreviewSourceBillsLayout : public QWidget {
    Q_OBJECT
public:
    explicit BillPreviewSourceBillsLayout(const Bill& bill, QWidget* parent = nullptr);
    // The bill the section loads: none when there is no source id or bill.
    static std::optional<Bill> loadSource(const Bill& bill);
    BillListView* list() const { return _list; }
    QLabel* message() const { return _message; }

private:
    BillListView* _list = nullptr;
    QLabel* _message = nullptr;
};

// The reimbursement bills, then the refund bills recorded for a bill, one
// row each; a bill reimbursed the legacy way gets the upgrade button instead
// of its reimbursement rows.
class BillPreviewBindBillsLayout : public QWidget {
    Q_OBJECT
public:
    explicit BillPreviewBindBillsLayout(const Bill& bill, QWidget* parent = nullptr);
    // The related bills that still exist, reimbursements first; none when
    // the load failed.
    static std::optional<QList<Bill>> loadBound(const Bill& bill);
    BillListView* list() const { return _list; }
    QWidget* upgradeButton() const { return _upgradeButton; }
    QLabel* message() const { return _message; }

private:
    BillListView* _list = nullptr;
    QWidget* _upgradeButton = nullptr;
    QLabel* _message = nullptr;
};
