#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

// The icon tile of a saving plan: a square with corners of 12 on the
// colour at 15 % (the hint colour at 40 % without one), holding the
// resource picture "cate_phone.png" for no icon, a picture for a picture
// address (both 24 by 24 in the colour), the text of any other icon (an
// emoji), or a smiling face for an empty icon text.
class SetIconWidget : public QWidget {
    Q_OBJECT
public:
    enum class Content { defaultPicture, picture, text, smiley };

    SetIconWidget(const std::optional<QString>& icon, const std::optional<QColor>& color, int padding = 12,
                  QWidget* parent = nullptr);

    void setIcon(const std::optional<QString>& icon, const std::optional<QColor>& color);
    static Content contentOf(const std::optional<QString>& icon);
    Content content() const { return contentOf(_icon); }
    // The picture drawn for a picture content (the resource address for
    // no icon).
    QString pictureAddress() const;
    QColor background() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> _icon;
    std::optional<QColor> _color;
    int _padding;
};
