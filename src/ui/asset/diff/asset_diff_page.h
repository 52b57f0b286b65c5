#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "asset/asset_diff_presenter_impl.h"
#include "ui/asset/debtloan/debt_form_page.h"

class OptionEditItem;
class QLabel;

// The guide card at the top of the balance-difference page.
class AssetDiffHintWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetDiffHintWidget(std::function<void()> onClose, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Asks whether a changed balance is booked as a bill, with which category,
// bill mark and remark. "Generate" answers the parameters, "Do not
// generate" (after a confirmation) none; closing it otherwise answers
// nothing, so the editor's save does not go on.
class AssetDiffPage : public DebtFormPage {
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<AssetDiffParams>)>;
    AssetDiffPage(Callback callback, double newValue, double oldValue, bool asDialog = false, QWidget* parent = nullptr);

    static void show(QWidget* context, Callback callback, double newValue, double oldValue);

    AssetDiffPresenterImpl& presenter() { return _presenter; }
    OptionEditItem* remarkItem() const { return _remark; }
    void _confirmResult(bool generate);
    QSize sizeHint() const override { return QSize(520, 640); }

private:
    void _chooseCategory();
    void _openBillFlagDialog();
    void _finalCallback(std::optional<AssetDiffParams> params);
    void refreshRows();
    // The page's composed texts in the interface's new language.
    void _followLanguage();

    AssetDiffPresenterImpl _presenter;
    Callback _callback;
    QWidget* _hint = nullptr;
    QLabel* _category = nullptr;
    QLabel* _flag = nullptr;
    QWidget* _flagRow = nullptr;
    OptionEditItem* _remark = nullptr;
    QLabel* _difference = nullptr;
    // The remark the page wrote; replaced on a language switch while the
    // field still holds it.
    QString _defaultRemark;
};
