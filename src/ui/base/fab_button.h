#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

// The round add button that floats over a page: 56 across, the secondary
// colour with a light shadow (elevation 2), the rounded add icon with 12 of
// padding. Hovering shows the text as its tooltip and runs the tooltip
// action; a click, Space or Enter runs the tap action. Placed over a parent,
// it keeps to the parent's bottom-right corner, 16 from its edges.
class FabButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 56;
    static constexpr int kEdgeMargin = 16;

    FabButton(std::function<void()> onTap, std::function<void()> onTooltip, const QString& text,
              QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }
    // Shows the tooltip at the button as hovering does.
    void showTooltip();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _keepInCorner();

    std::function<void()> _onTooltip;
};

namespace base {

// The page's floating add button over `parent` (see FabButton).
FabButton* buildFabButton(std::function<void()> onTap, std::function<void()> onTooltip, const QString& text,
                          QWidget* parent = nullptr);

}  // namespace base
