#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "billentry/submit_bill_presenter_impl.h"
#include "ui/base/navigator.h"

class AbsBillChip;
class AddBillActionChip;
class CalculatePanel;
class ChooseCategoryPage;
class CouponChipWidget;
class EntryRemarkEdit;
class FeeChipWidget;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;
class EntryImagePanel;
class SubmitBaoXaioWidget;
class SubmitBillAssetWidget;
class SubmitBillBookWidget;
class SubmitBillTabWidget;
class SubmitRemarkAndMoneyWidget;
class SubmitTransFeeLayout;
class TransferPage;

// The bill entry page: type tabs in the app bar, the type pages (category
// grids, the transfer page), the remark-and-money row, the chips row and the
// keypad. Every key the remark does not take goes to the keypad, so a bill
// is recorded by keyboard alone: digits, Enter to save, the arrow keys to
// walk the categories, Tab through the chips.
class SubmitBillPage : public QWidget, public SubmitBillContract::View, public BackGuard {
    Q_OBJECT
public:
    // Builds the page from the arguments and pushes it; returns at once.
    static SubmitBillPage* open(QWidget* context, SubmitBillArgs args = {});

    explicit SubmitBillPage(SubmitBillArgs args, QWidget* parent = nullptr);
    ~SubmitBillPage() override;

    SubmitBillPresenterImpl& presenter() { return *_presenter; }
    CalculatePanel* calculator() const { return _calculator; }
    EntryRemarkEdit* remarkInput() const { return _remark; }
    SubmitRemarkAndMoneyWidget* remarkAndMoney() const { return _remarkRow; }
    SubmitTransFeeLayout* transFeeLayout() const { return _feeLayout; }
    QStackedWidget* pages() const { return _pages; }
    ChooseCategoryPage* categoryPage(int index) const;
    TransferPage* transferPage() const { return _transferPage; }
    SubmitBillTabWidget* tabs() const { return _tabs; }
    QScrollArea* chipsRow() const { return _chipsScroll; }
    AbsBillChip* chip(const QString& name) const;
    QLabel* moneyLabel() const { return _money; }
    void showPage(int index);
    // Whether the amount differs from the one the page opened with.
    bool hasTypedAmount() const;
    // The back keys leave at once unless an amount was typed: then a dialog
    // asks first.
    bool onBackRequested() override;

    // SubmitBillContract::View
    void onTabsReady() override;
    void refreshForm() override;
    void closePage() override;
    void showTransfeeLayout(bool show) override;
    void scrollChipIntoView(BillEntryChip chip, bool grows) override;
    void openAssetSheet(int billType, const QString& title) override;
    void openCurrencyConvert(const std::optional<QString>& assetCurrency) override;
    IBillImagePanel* imagePanel() override;
    void hideSoftKeyboard() override;

    void _showDatePicker();
    void _openBillFlagDialog();
    // The currency chip's values callback.
    void _onCurrencyValues(const CurrencyValues& values);
    void _onClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _build();
    QWidget* _buildAppBar();
    QWidget* _buildMoneyWrapperLayout();
    QWidget* buildItemsLayout();
    void _ensurePage(int index);
    void _initKeyboardFocus();
    void _refreshChips();
    void _updateImagePanel();
    void _scrollChipsLayout(QWidget* chip, bool grows);

    std::unique_ptr<SubmitBillPresenterImpl> _presenter;
    QWidget* _body = nullptr;
    SubmitBillTabWidget* _tabs = nullptr;
    QWidget* _addCateAction = nullptr;
    QStackedWidget* _pages = nullptr;
    QList<QWidget*> _pageWidgets;
    TransferPage* _transferPage = nullptr;
    SubmitRemarkAndMoneyWidget* _remarkRow = nullptr;
    EntryRemarkEdit* _remark = nullptr;
    QLabel* _money = nullptr;
    SubmitTransFeeLayout* _feeLayout = nullptr;
    QScrollArea* _chipsScroll = nullptr;
    QWidget* _chipsInner = nullptr;
    SubmitBillAssetWidget* _assetChip = nullptr;
    SubmitBillBookWidget* _bookChip = nullptr;
    AddBillActionChip* _dateChip = nullptr;
    SubmitBaoXaioWidget* _baoxiaoChip = nullptr;
    AddBillActionChip* _imageChip = nullptr;
    FeeChipWidget* _feeChip = nullptr;
    CouponChipWidget* _couponChip = nullptr;
    AddBillActionChip* _flagChip = nullptr;
    QWidget* _bottom = nullptr;
    CalculatePanel* _calculator = nullptr;
    QPointer<EntryImagePanel> _imagePanel;
    QVariantAnimation* _chipsAnimation = nullptr;
    QMetaObject::Connection _focusWatch;
    bool _closing = false;
    QString _openingMoney;
};
