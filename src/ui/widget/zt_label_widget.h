#pragma once

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/theme/theme_data.h"

class QLineEdit;

// The chevron at the end of rows: right when `pointRight`, else down; the
// size 17 and the hint colour unless given.
class ArrowIndicatorRightWidget : public QWidget {
    Q_OBJECT
public:
    explicit ArrowIndicatorRightWidget(bool pointRight = true, std::optional<int> size = std::nullopt,
                                       std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    bool pointRight() const { return _pointRight; }
    void setPointRight(bool pointRight);
    QSize sizeHint() const override { return QSize(_size, _size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _pointRight;
    int _size;
    std::optional<QColor> _color;
};

namespace base {
// The chevron of rows: 20, pointing right, in `color` (the hint colour when
// none).
ArrowIndicatorRightWidget* buildArrowIndicator(std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
}  // namespace base

// The clear button of text fields: a solid circle with a cross, 20, in the
// hint colour. A tap empties the field when given, then runs `onClear`.
class InputClearButton : public QWidget {
    Q_OBJECT
public:
    InputClearButton(QLineEdit* controller, std::function<void()> onClear, QWidget* parent = nullptr);
    void tap();
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QLineEdit> _controller;
    std::function<void()> _onClear;
};

// The small flag label of bill rows: the hint colour on itself at 15 %,
// size 10 unless large, one line with an ellipsis.
class ZTLabelWidget : public QLabel {
    Q_OBJECT
public:
    explicit ZTLabelWidget(const QString& text, int marginRight = 0, bool large = false, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _full;
    int _marginRight;
};

// A text on a colour with corners of 2, 3 at the sides and 1 above and
// below, inside `margin`.
class ColoredLabel : public QLabel {
    Q_OBJECT
public:
    ColoredLabel(const QString& text, const QColor& color, QMargins margin = {},
                 std::optional<ThemeTextStyle> style = std::nullopt, QWidget* parent = nullptr);
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    QMargins _margin;
};

// A status pill: " text " in white at 12 on `color`, corners of 24, 8 at the
// sides and 4 above and below.
class StatusBadgeWidget : public QLabel {
    Q_OBJECT
public:
    StatusBadgeWidget(const QString& text, const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

// A header figure: the title in the small body colour above the value in
// the bold amount style (or `valueStyle`), centred unless `alignStart`.
class HeaderItemWidget : public QWidget {
    Q_OBJECT
public:
    HeaderItemWidget(const QString& title, const QString& value, std::optional<ThemeTextStyle> valueStyle = std::nullopt,
                     bool alignStart = false, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return _value; }

private:
    QLabel* _title;
    QLabel* _value;
};

// An amount (formatted with formatMoney) in the bold amount style above its
// label in the hint colour, 8 on every side.
class HeaderMoneyItemWidget : public QWidget {
    Q_OBJECT
public:
    HeaderMoneyItemWidget(double money, const QString& label, QWidget* parent = nullptr);
    QLabel* moneyLabel() const { return _money; }

private:
    QLabel* _money;
};
