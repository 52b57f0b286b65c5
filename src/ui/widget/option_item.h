#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/theme/decorations.h"
#include "core/theme/theme_data.h"
#include "ui/widget/zt_tap_surface.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class InputClearButton;

// A row's own background in place of the standard one.
struct OptionDecoration {
    std::function<QColor()> color;  // none: transparent
    CornerRadii corners;
    bool bottomLine = false;
};

// The settings of OptionItem.
struct OptionItemOptions {
    QString subTitle;
    std::function<void()> onTap;
    std::optional<OptionDecoration> decoration;
};

// The plain option row: the title (and the subtitle under it when not
// empty), a gap of 8 and the trailing control; 16 at the sides, 12 above and
// below; the card colour with a bottom line unless a decoration is given.
class OptionItem : public ZTTapSurface {
    Q_OBJECT
public:
    using Options = OptionItemOptions;
    OptionItem(const QString& title, QWidget* trailing, Options options = {}, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return _title; }
    QLabel* subTitleLabel() const { return _subTitle; }
    QWidget* trailing() const { return _trailing; }

private:
    QLabel* _title;
    QLabel* _subTitle = nullptr;
    QWidget* _trailing;
};

// The settings of OptionGroup.
struct OptionGroupOptions {
    QWidget* titleWidget = nullptr;     // replaces the title (taken over)
    QWidget* trailing = nullptr;        // taken over
    int marginTop = 12;
};

// The header of a group of rows: the title in bold (or the caller's view),
// an optional trailing view, on the card background with the top corners
// rounded, `marginTop` above it.
class OptionGroup : public QWidget {
    Q_OBJECT
public:
    using Options = OptionGroupOptions;
    OptionGroup(const QString& title, Options options = {}, QWidget* parent = nullptr);
    QWidget* header() const { return _header; }
    QLabel* titleLabel() const { return _title; }

private:
    QWidget* _header;
    QLabel* _title = nullptr;
};

// The settings of OptionEditItem.
struct OptionEditItemOptions {
    QString subTitle;
    QString text;
    int maxLength = -1;
    bool isMoney = false;
    bool moneyWithSign = true;  // an amount field may take a leading minus sign
    QString hint;
    std::function<void(const QString&)> onSubmitted;
    std::optional<Qt::InputMethodHints> keyboardType;
    bool autofocus = false;
    std::optional<OptionDecoration> decoration;
    int maxLines = -1;
    bool enabled = true;
    bool showClear = false;
    std::function<void()> onClear;
    QWidget* suffix = nullptr;  // taken over
    bool requestFocusOnTap = true;
};

// The input row: the label, then a field aligned to the end in the
// secondary colour (the disabled colour when not enabled), and an optional
// suffix. Amounts take two decimals in the locale's form
// (base::installMoneyInput); maxLength above 0 limits the length; maxLines
// above 1 gives a field that grows to that many lines. A tap on the row
// gives the field the focus.
class OptionEditItem : public ZTTapSurface {
    Q_OBJECT
public:
    using Options = OptionEditItemOptions;
    OptionEditItem(const QString& title, Options options = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The one-line field, or the multi-line one (the other is null).
    QLineEdit* lineEdit() const { return _line; }
    QPlainTextEdit* textEdit() const { return _multi; }
    QWidget* field() const;
    InputClearButton* clearButton() const { return _clear; }
    Qt::InputMethodHints keyboard() const;
    void setEnabledInput(bool enabled);

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _requestFocus();
    void applyTheme();
    void fitLines();

    Options _options;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _multi = nullptr;
    InputClearButton* _clear = nullptr;
    bool _autofocusDone = false;
};

// The settings of ZTListTile.
struct ZTListTileOptions {
    QWidget* titleWidget = nullptr;     // replaces the title (taken over)
    QString subTitle;
    QString icons;                      // a name under "assets/settings/", without ".svg"
    CornerRadii shape;
    std::optional<QColor> color;
    std::function<void()> onTap;
};

// The settings row: an optional settings icon and a gap of 12, the title part
// (title and subtitle), the trailing control; 8 above and below with a switch
// or a subtitle, 12 otherwise; on `color` (the card colour) with the shape.
class ZTListTile : public ZTTapSurface {
    Q_OBJECT
public:
    using Options = ZTListTileOptions;
    ZTListTile(const QString& title, QWidget* trailing, Options options = {}, QWidget* parent = nullptr);
    int verticalPadding() const { return _padV; }
    QLabel* titleLabel() const { return _title; }

private:
    QLabel* _title = nullptr;
    int _padV;
};

// The settings of ListTileWithLongTrailing.
struct ListTileWithLongTrailingOptions {
    QString subTitle;
    QString trailingText;
    std::optional<ThemeTextStyle> trailingStyle;
    QList<QWidget*> trailings;  // taken over
    bool withDivider = false;
    CornerRadii shape;
    std::function<void()> onTap;
};

// A row whose trailing text may be long: the title (one line) and subtitle,
// a gap of 12, then the trailing controls, or the trailing text elided at
// the end with a right chevron, or nothing.
class ListTileWithLongTrailing : public ZTTapSurface {
    Q_OBJECT
public:
    using Options = ListTileWithLongTrailingOptions;
    ListTileWithLongTrailing(const QString& title, Options options = {}, QWidget* parent = nullptr);
    QLabel* trailingLabel() const { return _trailingLabel; }
    QWidget* trailingPart() const { return _trailingPart; }

private:
    QLabel* _trailingLabel = nullptr;
    QWidget* _trailingPart = nullptr;
};
