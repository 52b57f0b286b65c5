#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QLabel;

// The standard dialog frame: a title, a message (or a view of the caller's)
// and the cancel and confirm buttons; or, with `content`, the caller's view
// as the whole body. It opens no route itself: show it with showDialog().
class ZTDialogReact : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> title;          // none: the catalog's "Tips"
        QWidget* titleWidget = nullptr;        // replaces the title row (taken over)
        std::optional<QString> message;
        QWidget* messageWidget = nullptr;      // replaces the message (taken over)
        QWidget* content = nullptr;            // replaces the whole body (taken over)
        bool withCancel = false;
        bool withConfirm = false;
        std::optional<QString> cancelText;     // none: the catalog's "Cancel"
        std::optional<QString> confirmText;    // none: the catalog's "Confirm"
        std::optional<QColor> confirmColor;    // none: the scheme's secondary colour
        std::function<void()> onConfirm;       // after the confirm button closed the dialog
        std::function<void()> onCancel;        // after the cancel button closed the dialog
        std::optional<QMargins> contentPadding;  // none: 24 horizontal, 20 vertical
        std::optional<QMargins> insetPadding;    // none: by the window's width
    };

    explicit ZTDialogReact(Options options, QWidget* parent = nullptr);

    // The dialog button: the text centred on a rounded surface.
    static QPushButton* buildActionButton(const QString& text, const QColor& background, const QColor& textColor,
                                          std::function<void()> onTap, QWidget* parent = nullptr);
    // The cancel button: closes the route it sits in, then runs `onTap`.
    static QPushButton* buildCancelButton(QWidget* context, const std::optional<QString>& text = std::nullopt,
                                          std::function<void()> onTap = {});

    // The inset from the window edges: 24 on every side on a small phone,
    // else 40 horizontal and 24 vertical.
    static QMargins defaultInsetPadding(const QSizeF& window);
    // The frame's place in an area of the given size.
    QRect placeIn(const QSize& area) const;
    // The largest body: 40 % of the width, 75 % of the height (width only
    // when 75 % of the height is not above 0).
    static QSize bodyLimit(const QSize& area);

    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* confirmButton() const { return _confirm; }
    QWidget* body() const { return _body; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    Options _options;
    QWidget* _body = nullptr;
    QWidget* _edge = nullptr;
    QLabel* _title = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
};
