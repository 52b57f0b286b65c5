#pragma once

#include <QAbstractButton>
#include <QColor>

// How a chip is drawn: fill, optional outline, text colour and weight.
struct ZTChipLook {
    QColor background;
    QColor border;  // invalid: no outline
    QColor text;
    bool bold = false;
    int radius = 8;
    int pixelSize = 14;
};

// A tappable chip with a label; Enter, Return and Space press it when it
// has the focus, other keys go on to the views around it.
class ZTChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZTChip(const QString& text, QWidget* parent = nullptr);

    void setLook(const ZTChipLook& look);
    const ZTChipLook& look() const { return _look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont labelFont() const;

    ZTChipLook _look;
};
