#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class OverlayRoute;

// The title of a simple choice dialog: the title in bold, and the subtitle
// under it when there is one; a divider below.
class ZTSimpleDialogTitle : public QWidget {
    Q_OBJECT
public:
    ZTSimpleDialogTitle(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One choice row: the text (the scheme's secondary colour unless a colour
// is given) and a check mark when selected; a divider under it when asked.
class ZTSimpleDialogOption : public QWidget {
    Q_OBJECT
public:
    ZTSimpleDialogOption(const QString& text, std::function<void()> onTap, bool divider = false, bool selected = false,
                         std::optional<QColor> textColor = std::nullopt, QWidget* parent = nullptr);
    QString text() const { return _text; }
    void setText(const QString& text);
    bool selected() const { return _selected; }
    // Runs the tap action.
    void tap();
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _text;
    std::function<void()> _onTap;
    bool _divider;
    bool _selected;
    std::optional<QColor> _textColor;
    bool _hover = false;
};

// The last row: the cancel text in the caption colour; closes the dialog.
class ZTSimpleDialogOptionCancel : public ZTSimpleDialogOption {
    Q_OBJECT
public:
    explicit ZTSimpleDialogOptionCancel(const std::optional<QString>& text = std::nullopt, QWidget* parent = nullptr);
};

// A simple choice dialog: the title, the rows and the cancel row on the
// dialog colour with corners of 12, in a route a tap outside closes.
class ZTSimpleDialog : public QWidget {
    Q_OBJECT
public:
    ZTSimpleDialog(ZTSimpleDialogTitle* title, const QList<ZTSimpleDialogOption*>& options, QWidget* parent = nullptr);
    QList<ZTSimpleDialogOption*> options() const { return _options; }
    QRect placeIn(const QSize& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ZTSimpleDialogOption*> _options;
};

// Shows the simple choice dialog; the cancel row is added at the end.
OverlayRoute* showSimpleDialog(QWidget* context, ZTSimpleDialogTitle* title,
                               const QList<ZTSimpleDialogOption*>& options);
