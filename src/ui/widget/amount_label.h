#pragma once

#include <QFont>
#include <QLabel>

// An amount on one line, never wrapped and never cut with an ellipsis. It
// asks for the width of its whole text; where a layout gives it less, it
// draws the text smaller, down to kSmallest of its font's size, rather than
// cutting it, and asks for at least that much. The names beside an amount
// are the ones to elide.
class AmountLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr double kSmallest = 0.7;

    explicit AmountLabel(QWidget* parent = nullptr);
    explicit AmountLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The font the text is drawn in at the label's width.
    QFont shownFont() const;
    // Whether the whole text is drawn (at the shown font, in the label).
    bool showsWhole() const;

    // The largest font, no larger than `font` and no smaller than kSmallest
    // of it, in which `text` takes at most `width` (the smallest when none
    // does). For amounts that are painted rather than shown in a label.
    static QFont fitted(const QFont& font, const QString& text, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};
