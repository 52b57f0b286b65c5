#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

// The tips card of the trend page while a finished debt or loan lacks its
// finish date and the tip was not acknowledged: the alert mark, the title
// and its hint, and a close button. A tap on it opens the tips sheet,
// whose "Got it" makes the card go away for good. Without a tip it takes
// no space.
class AssetTrendTipsWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetTrendTipsWidget(QWidget* parent = nullptr);

    // The page's flag of a debt or loan without finish date.
    void setDebtLoanWithoutFinishDate(bool flag);
    // Whether the card shows (a tip of kind 3).
    bool hasTip() const;
    QToolButton* closeButton() const { return _close; }
    void _openTips();
    // "Got it": acknowledges the tip and hides the card.
    void _acknowledge();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _refresh();

    bool _flag = false;
    QToolButton* _close;
};
