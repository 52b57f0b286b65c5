#pragma once

#include <QPointer>
#include <QWidget>

#include "bean/installment.h"

class QLabel;
class QVBoxLayout;

// The step indicator of the wizard's steps: three numbered circles with
// their labels, the current one in the accent colour, joined by a line.
class BaseInstallmentSubmitState {
public:
    static QWidget* buildPageIndicator(int step, QWidget* parent = nullptr);
};

// The add wizard of an installment plan: step 1 the name and the credit
// card, step 2 the bills' category, marks, remark, tags and images, step 3
// the amounts and the save. The steps only go forward; leaving the page
// drops the plan.
class InstallmentSubmitPage : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentSubmitPage(QWidget* parent = nullptr);

    static void open(QWidget* context);

    int step() const { return _step; }
    const Installment& plan() const { return _plan; }
    Installment& plan() { return _plan; }
    QWidget* stepPage() const { return _stepPage; }
    // Shows the step with fresh state.
    void showStep(int step);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Installment _plan;
    int _step = 0;
    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _stepPage;
};
