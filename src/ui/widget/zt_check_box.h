#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

// The picture check box: "assets/icons/ic_checkbox_on.svg" when checked,
// "assets/icons/ic_checkbox_off.svg" otherwise, 18 by 18 inside `padding`.
// Without `onChanged` it is only a picture. With it, a tap anywhere on the
// box (or Space with the focus) flips the state and reports it, unless
// `beforeChange` answers false (no answer counts as yes).
class ZTCheckBox : public QWidget {
    Q_OBJECT
public:
    using BeforeChange = std::function<std::optional<bool>()>;

    ZTCheckBox(bool value, std::function<void(bool)> onChanged = {}, BeforeChange beforeChange = {},
               QMargins padding = {}, QWidget* parent = nullptr);

    bool checked() const { return _checked; }
    // The owner's value: the state follows without a call to onChanged.
    void setValue(bool value);
    // The picture shown now.
    QString pictureName() const;
    void tap();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _value;
    bool _checked;
    bool _pressed = false;
    std::function<void(bool)> _onChanged;
    BeforeChange _beforeChange;
    QMargins _padding;
};
