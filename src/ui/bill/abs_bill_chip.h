#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QString>
#include <functional>
#include <optional>

// The base of the entry form's chips: a rounded pill with one line of label
// (cut with an ellipsis beyond 150 pixels), a tooltip and a label read out
// by screen readers. A chip that is not visible takes no room.
class AbsBillChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMaxLabelWidth = 150;
    static constexpr int kHeight = 32;
    static constexpr int kTrailingIconWidth = 28;

    explicit AbsBillChip(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }
    void setSemanticsLabel(const std::optional<QString>& label);
    void setChipVisible(bool visible) { setVisible(visible); }
    void setOuterMargin(const QMargins& margin);
    // A trailing icon (the done mark of an open input) with its own press.
    void setTrailingDone(bool shown, std::function<void()> onPress = {});
    bool hasTrailingDone() const { return _trailingDone; }
    // Colours of a highlighted chip: label in `accent` (none: the theme's
    // secondary colour) and bold, background the accent at 20 %.
    void setHighlighted(bool on, const std::optional<QColor>& accent = std::nullopt);
    bool isHighlighted() const { return _highlighted; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual QColor backgroundColor() const;
    virtual QColor labelColor() const;
    bool highlighted() const { return _highlighted; }

private:
    QRect trailingRect() const;
    QMargins _margin;
    bool _trailingDone = false;
    bool _highlighted = false;
    std::optional<QColor> _accent;
    std::function<void()> _onTrailing;
};

// A chip with a press action (the date, asset and book chips).
class AddBillActionChip : public AbsBillChip {
    Q_OBJECT
public:
    AddBillActionChip(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
};

// A chip that is on or off (the reimbursable chip): on, it takes the
// theme's secondary colour; a press reports the new state.
class AddBillChoiceChip : public AbsBillChip {
    Q_OBJECT
public:
    AddBillChoiceChip(const QString& label, bool selected, std::function<void(bool)> onSelected,
                      QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return _selected; }

protected:
    QColor backgroundColor() const override;
    QColor labelColor() const override;

private:
    void updateAccessibleName();
    bool _selected;
    std::function<void(bool)> _onSelected;
};
