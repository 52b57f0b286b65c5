#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/theme/theme_data.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"

class QLabel;

// One action of a sheet's title row.
struct ActionItem {
    std::optional<QString> text;
    std::optional<ThemeTextStyle> textStyle;   // shown bold
    std::optional<base::Glyph> icon;
    std::function<void()> onTap;               // none: the button is disabled
    QString semanticsLabel;
    bool textBeforeIcon = false;
    bool highlight = false;                    // the secondary colour
    bool noBorder = false;
    std::function<QWidget*()> customView;      // shown instead of a button
};

// The outlined action button of title rows: at least 64 by 32 with text,
// 48 by 36 for an icon alone, corners of 8.
class ListSheetActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit ListSheetActionButton(const ActionItem& item, QWidget* parent = nullptr);
    // The custom view of an item, or a button for it.
    static QWidget* make(const ActionItem& item, QWidget* parent = nullptr);
    QLabel* textLabel() const { return _text; }

private:
    ActionItem _item;
    QLabel* _text = nullptr;
    QLabel* _icon = nullptr;
};

// The settings of SheetTitleWidget.
struct SheetTitleOptions {
    std::optional<QString> subTitle;
    QWidget* titleView = nullptr;  // replaces the title text (taken over)
    QList<ActionItem> actions;
};

// A sheet's title row: the title (18, weight 600, one line), the subtitle,
// the action buttons 12 apart at the end, a divider along the bottom.
class SheetTitleWidget : public QWidget {
    Q_OBJECT
public:
    using Options = SheetTitleOptions;
    SheetTitleWidget(const QString& title, Options options = {}, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return _title; }
    QLabel* subTitleLabel() const { return _subTitle; }
    QWidget* trailing() const { return _trailing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _title = nullptr;
    QLabel* _subTitle = nullptr;
    QWidget* _trailing = nullptr;
};

// A sheet header with the close button, which closes the sheet it sits in.
class SimpleSheetHeaderWidget : public SheetTitleWidget {
    Q_OBJECT
public:
    SimpleSheetHeaderWidget(const QString& title, std::optional<QString> subTitle = std::nullopt,
                            std::optional<ActionItem> extraAction = std::nullopt, QWidget* parent = nullptr);
};

// The full-width button of sheets: corners of 8, 16 from the sides.
class SimpleSheetConfirmButtonWidget : public QWidget {
    Q_OBJECT
public:
    SimpleSheetConfirmButtonWidget(const QString& text, std::function<void()> onTap,
                                   std::optional<QColor> background = std::nullopt, QWidget* parent = nullptr);
    QPushButton* button() const { return _button; }

private:
    QPushButton* _button;
};

// The settings of SheetOptionColoredItemWidget.
struct SheetOptionColoredItemOptions {
    QString pictureUrl;
    std::optional<base::Glyph> icon;
    QString subTitle;
    std::function<void()> onTap;
    bool last = false;
    bool selected = false;
    bool arrow = false;
    std::optional<ThemeTextStyle> subTitleStyle;
};

// A tinted option row of sheets: picture or icon, the title in bold and the
// subtitle in the colour, a check when selected and an arrow, on the colour
// at 10 % with corners of 12; rows 16 apart and 16 from the sides.
class SheetOptionColoredItemWidget : public QWidget {
    Q_OBJECT
public:
    using Options = SheetOptionColoredItemOptions;
    SheetOptionColoredItemWidget(const QString& title, const QColor& color, Options options = {},
                                 QWidget* parent = nullptr);
    ZTTapSurface* surface() const { return _surface; }
    QWidget* leading() const { return _leading; }
    QLabel* subTitleLabel() const { return _subTitle; }

private:
    ZTTapSurface* _surface;
    QWidget* _leading = nullptr;
    QLabel* _subTitle = nullptr;
};

namespace base {
// A plain sheet title: one line in the app bar's title style, 16 from every
// edge.
QLabel* buildSheetTitle(const QString& title, QWidget* parent = nullptr);
}  // namespace base
