#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

// The tile of a chosen icon: a picture (an address, or one of our picture
// names) as a 24 by 24 picture on the full colour, else the text (or a
// smiley when empty) on the colour at 15 %; 8 of padding, corners of 12.
class IconWidget : public QWidget {
    Q_OBJECT
public:
    // No icon: the default resource picture; no colour: the hint colour.
    IconWidget(const std::optional<QString>& icon, const std::optional<QColor>& color, QWidget* parent = nullptr);

    // Whether the value is shown as a picture.
    static bool isPictureAddress(const QString& icon);
    QString iconValue() const { return _icon; }
    QColor background() const;
    // The text shown for a non-picture value.
    QString shownText() const { return _icon.isEmpty() ? QStringLiteral("😊") : _icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    std::optional<QColor> _color;
};
