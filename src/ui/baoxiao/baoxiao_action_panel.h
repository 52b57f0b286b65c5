#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class BoxiaoFinishSheet;
class OptionItem;
class QStackedLayout;
class SelectBillNotifier;

// The bottom panel of the reimbursement page while bills are selected: the
// inline finish form when none of them was reimbursed yet, else "Reimburse
// Again" (the form as a sheet) and "Cancel Reimb." with the reimbursed
// total, which asks first and then runs the page's cancel.
class BaoxiaoActionPanel : public QWidget {
    Q_OBJECT
public:
    explicit BaoxiaoActionPanel(std::function<void()> onCancel, QWidget* parent = nullptr);
    ~BaoxiaoActionPanel() override;

    void _onNext();
    void _onUnDo();
    // Completes the inline form, when it is the one shown (Enter).
    bool finishInline();

    BoxiaoFinishSheet* inlineForm() const { return _form; }
    OptionItem* againItem() const { return _again; }
    OptionItem* cancelItem() const { return _cancel; }
    bool showsInlineForm() const;
    bool showsOptions() const;
    bool isHiddenForSheet() const { return _hidden; }
    QSize sizeHint() const override;

private:
    void rebuild();

    std::function<void()> _onCancel;
    std::shared_ptr<SelectBillNotifier> _selection;
    int _selectionListener = 0;
    bool _hidden = false;
    QStackedLayout* _stack = nullptr;
    BoxiaoFinishSheet* _form = nullptr;
    QWidget* _options = nullptr;
    OptionItem* _again = nullptr;
    OptionItem* _cancel = nullptr;
};
