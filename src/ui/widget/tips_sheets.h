#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

class QLabel;
class QVBoxLayout;
class SimpleSheetConfirmButtonWidget;

// One line of a tile tips sheet.
struct TileItem {
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> picture;  // a picture address
};

// A numbered line: the number (index + 1) in a 24 by 24 circle, then the
// line's text or the caller's view.
class ListItemWidget : public QWidget {
    Q_OBJECT
public:
    // A view line is taken over.
    ListItemWidget(int index, std::variant<QString, QWidget*> line, QWidget* parent = nullptr);
    QString number() const;

private:
    QLabel* _number;
};

// A line with a picture of 32 by 32, the title (weight 500) and the subtitle.
class TileTipsItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit TileTipsItemWidget(const TileItem& item, QWidget* parent = nullptr);
    QWidget* picture() const { return _picture; }
    QLabel* subtitleLabel() const { return _subtitle; }

private:
    QWidget* _picture = nullptr;
    QLabel* _subtitle = nullptr;
};

// The settings of BaseTipsListSheet: a cancel button shows only for a
// non-empty cancel text; a confirm button for any given confirm text.
struct TipsListSheetOptions {
    std::optional<QString> confirmText;
    std::optional<QString> cancelText;
    std::function<void(QWidget* sheet)> onConfirm;
    std::function<void()> onCancel;
};

// The base of the list tips sheets: the header with the close button, a gap
// of 12, the lines, a gap of 12, the cancel and confirm buttons and the
// bottom spacer, scrolling when the sheet is too short.
class BaseTipsListSheet : public QWidget {
    Q_OBJECT
public:
    using Options = TipsListSheetOptions;
    SimpleSheetConfirmButtonWidget* confirmButton() const { return _confirm; }
    SimpleSheetConfirmButtonWidget* cancelButton() const { return _cancel; }
    QList<QWidget*> lineViews() const { return _lines; }

protected:
    BaseTipsListSheet(const QString& title, Options options, QWidget* parent);
    // Adds the lines and the buttons; subclasses call it once constructed.
    void addLines(const QList<QWidget*>& lines);

private:
    Options _options;
    QVBoxLayout* _body;
    QList<QWidget*> _lines;
    SimpleSheetConfirmButtonWidget* _confirm = nullptr;
    SimpleSheetConfirmButtonWidget* _cancel = nullptr;
};

// Numbered lines, 1, 2, 3 …
class IndexTipsListSheet : public BaseTipsListSheet {
    Q_OBJECT
public:
    IndexTipsListSheet(const QString& title, const QList<std::variant<QString, QWidget*>>& lines, Options options = {},
                       QWidget* parent = nullptr);
};

// Lines with a picture, a title and a hint.
class TileTipsListSheet : public BaseTipsListSheet {
    Q_OBJECT
public:
    TileTipsListSheet(const QString& title, const QList<TileItem>& lines, Options options = {}, QWidget* parent = nullptr);
};

// One paragraph: the header, the message at line height 1.6, the confirm
// button when a text is given, a gap of 24 and the bottom spacer.
class SimpleTipsSheet : public QWidget {
    Q_OBJECT
public:
    SimpleTipsSheet(const QString& title, const QString& message, std::optional<QString> confirmText = std::nullopt,
                    std::function<void(QWidget* sheet)> onConfirm = {}, QWidget* parent = nullptr);
    SimpleSheetConfirmButtonWidget* confirmButton() const { return _confirm; }
    QLabel* messageLabel() const { return _message; }

private:
    QLabel* _message;
    SimpleSheetConfirmButtonWidget* _confirm = nullptr;
};
