#pragma once

#include <QWidget>

#include "asset/asset_list_texts.h"

class QVariantAnimation;

// The summary card of the debt or loan list: what is still to pay (or
// receive), the number of entries with the principals, and a ring of the
// share already repaid, which fills in 500 ms.
class DebtLoanHeaderWidget : public QWidget {
    Q_OBJECT
public:
    explicit DebtLoanHeaderWidget(QWidget* parent = nullptr);

    void setSummary(const DebtLoanSummary& summary);
    // The texts again in the interface's new language; the ring stays as it is.
    void followLanguage();
    const DebtLoanSummary& summary() const { return _summary; }
    double _getLeftValue() const { return _summary.left; }
    double _getTotalValue() const { return _summary.total; }
    // The ring's share as drawn now (it grows to the summary's).
    double shownShare() const { return _shown; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {240, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DebtLoanSummary _summary;
    double _shown = 0;
    QVariantAnimation* _animation;
};
