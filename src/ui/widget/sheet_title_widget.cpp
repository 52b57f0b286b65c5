/*
 * Builds the rows that sheets are made of: a title row with action buttons, a confirm button,
 * tinted options and a plain title. Constructors create labels and layouts once. Colours that
 * depend on the theme are set in followTheme callbacks, which read the current theme when they run
 * and test the optional children for null. The header with a close button reuses the title row: it
 * assembles an options value first and hands it to the base constructor, which turns its actions
 * into widgets through ListSheetActionButton::make.
 */
#include "ui/widget/sheet_title_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/zt_label_widget.h"

// The button keeps a copy of the item, because the click and theme callbacks read it long after
// the caller's item may be gone. Picture and text are child labels rather than the button's own
// icon and text, so that their order, weight and colour can be set separately.
ListSheetActionButton::ListSheetActionButton(const ActionItem& item, QWidget* parent)
    : QPushButton(parent), _item(item) {
    setObjectName(QStringLiteral("ListSheetActionButton"));
    setCursor(Qt::PointingHandCursor);
    // An item without onTap yields a disabled button. The theme callback reads isEnabled() to
    // choose the foreground, so this has to be settled before it runs.
    setEnabled(bool(item.onTap));
    const bool hasText = item.text.has_value();
    const bool hasIcon = item.icon.has_value();
    setMinimumSize(hasText ? QSize(64, 32) : QSize(48, 36));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(2);
    // Together with the stretch at the end this keeps the content centred when the button is wider
    // than its labels.
    row->addStretch();
    if (hasIcon) {
        _icon = new QLabel(this);
        // Clicks on the label have to reach the button underneath, otherwise tapping the picture
        // would do nothing.
        _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (hasText) {
        _text = new QLabel(*item.text, this);
        _text->setTextFormat(Qt::PlainText);
        _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The swapped order needs both labels; with one of them missing the other branch adds
    // whichever exists.
    if (item.textBeforeIcon && _text && _icon) {
        row->addWidget(_text);
        row->addWidget(_icon);
    } else {
        if (_icon) row->addWidget(_icon);
        if (_text) row->addWidget(_text);
    }
    row->addStretch();
    // A screen reader gets the explicit label first, then the visible text. An icon without either
    // leaves the name empty.
    setAccessibleName(!item.semanticsLabel.isEmpty() ? item.semanticsLabel : item.text.value_or(QString()));
    connect(this, &QPushButton::clicked, this, [this] {
        if (_item.onTap) _item.onTap();
    });
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        // The highlight picks the foreground, and the hover tint below is derived from it at 6 %,
        // so both change together.
        const QColor fg = _item.highlight ? theme.colorScheme.secondary : theme.bodyMedium.color;
        // HexArgb keeps the alpha in the colour's name; the plain form would drop it and turn
        // translucent colours opaque in the style sheet.
        const QString border = _item.noBorder ? QStringLiteral("none")
                                              : QStringLiteral("1px solid %1").arg(theme.outlinedButtonBorder.name(QColor::HexArgb));
        setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: %1; border-radius: 8px; padding: 0; }"
                                     "QPushButton:hover { background: %2; }"
                                     "QPushButton:disabled { border-color: %3; }")
                          .arg(border, base::withOpacity(fg, 0.06).name(QColor::HexArgb),
                               base::withOpacity(theme.disabledColor, 0.5).name(QColor::HexArgb)));
        // The style sheet doesn't reach the pixmap and the separately styled label, so the
        // disabled colour is chosen here for both.
        const QColor shown = isEnabled() ? fg : theme.disabledColor;
        if (_icon) _icon->setPixmap(base::glyphPicture(*_item.icon, 20, shown));
        if (_text) {
            // Text placed before an icon gets weight 0 instead of 700. The weight inside a given
            // textStyle isn't used in either case.
            const bool plain = _item.textBeforeIcon && _icon;
            const ThemeTextStyle style = _item.textStyle.value_or(ThemeTextStyle{theme.bodyMedium.size, 0, shown});
            // A valid colour from the item's own textStyle wins, even on a disabled button;
            // otherwise the label takes the colour of the icon.
            base::styleLabel(_text, style.size, plain ? 0 : 700, style.color.isValid() && _item.textStyle ? style.color : shown);
        }
        // Wide enough for the bold text and its padding.
        const QSize least = minimumSize();
        // The minimum can grow but doesn't shrink, since the previous one takes part in the
        // maximum. A text 60 wide with 8 of padding on both sides needs 76, which replaces the
        // initial 64; a text 30 wide needs 46 and leaves it at 64.
        setMinimumWidth(std::max(least.width(), layout()->sizeHint().width()));
    });
}

// With a customView the item's other fields are ignored. The view is handed to the given parent,
// and a null view is returned as it is, so callers have to check the result.
QWidget* ListSheetActionButton::make(const ActionItem& item, QWidget* parent) {
    if (item.customView) {
        QWidget* view = item.customView();
        if (view) view->setParent(parent);
        return view;
    }
    return new ListSheetActionButton(item, parent);
}

// Options are taken by value, and a titleView becomes this widget's child. In that case the title
// string isn't shown and titleLabel() returns null.
SheetTitleWidget::SheetTitleWidget(const QString& title, Options options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SheetTitleWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(12);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    if (options.titleView) {
        options.titleView->setParent(this);
        column->addWidget(options.titleView);
    } else {
        _title = new QLabel(title, this);
        _title->setObjectName(QStringLiteral("SheetTitle"));
        _title->setTextFormat(Qt::PlainText);
        // The ignored width keeps a long title from forcing the sheet wider; it gets whatever room
        // the actions leave.
        _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(_title);
    }
    // The test is for presence, not content: an empty string still adds a label and its spacing.
    if (options.subTitle) {
        _subTitle = new QLabel(*options.subTitle, this);
        _subTitle->setTextFormat(Qt::PlainText);
        _subTitle->setWordWrap(true);
        column->addWidget(_subTitle);
    }
    // The stretch of 1 gives the column all spare width and so pushes the actions to the end.
    row->addLayout(column, 1);
    if (!options.actions.isEmpty()) {
        _trailing = new QWidget(this);
        _trailing->setObjectName(QStringLiteral("SheetTitleActions"));
        auto* actions = new QHBoxLayout(_trailing);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(12);
        for (const ActionItem& item : options.actions) {
            // A custom view that came back null is left out of the row.
            if (QWidget* w = ListSheetActionButton::make(item, _trailing)) actions->addWidget(w, 0, Qt::AlignVCenter);
        }
        row->addWidget(_trailing, 0, Qt::AlignVCenter);
    }
    setMinimumHeight(56);
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        if (_title) base::styleLabel(_title, 18, 600, theme.textMain);
        if (_subTitle) base::styleLabel(_subTitle, theme.bodySmall);
    });
}

void SheetTitleWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At a height of 56 the divider covers 55.5 to 56, the lowest half unit of the row.
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), base::theme().dividerColor);
}

SimpleSheetHeaderWidget::SimpleSheetHeaderWidget(const QString& title, std::optional<QString> subTitle,
                                                 std::optional<ActionItem> extraAction, QWidget* parent)
    : SheetTitleWidget(title, [&] {
          SheetTitleOptions options;
          options.subTitle = std::move(subTitle);
          if (extraAction) options.actions.append(*extraAction);
          ActionItem close;
          // The button is created without a parent; make() gives it the action row as its parent.
          close.customView = [] {
              auto* button = new BottomSheetCloseButton();
              button->setToolTip(S::current().common_close());
              return button;
          };
          options.actions.append(close);
          return options;
      }(), parent) {
    // Replaces the object name that the base constructor has set.
    setObjectName(QStringLiteral("SimpleSheetHeaderWidget"));
}

SimpleSheetConfirmButtonWidget::SimpleSheetConfirmButtonWidget(const QString& text, std::function<void()> onTap,
                                                               std::optional<QColor> background, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SimpleSheetConfirmButtonWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    _button = new QPushButton(text, this);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setMinimumHeight(40);
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(_button);
    // The callback is moved into the connection, and an empty one makes the tap do nothing.
    connect(_button, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    base::followTheme(this, [this, background] {
        const ThemeData& theme = base::theme();
        const QColor bg = background.value_or(theme.raisedButtonBackground);
        // A caller's background is paired with white text whatever the theme; without one both
        // colours come from the theme and follow its changes.
        const QColor fg = background ? QColor(Qt::white) : theme.raisedButtonForeground;
        // The pressed shade divides the brightness by 1.12, so a value of 224 becomes 200.
        _button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; }"
                                              "QPushButton:pressed { background: %3; }")
                                   .arg(bg.name(QColor::HexArgb), fg.name(QColor::HexArgb), bg.darker(112).name(QColor::HexArgb)));
    });
}

SheetOptionColoredItemWidget::SheetOptionColoredItemWidget(const QString& title, const QColor& color, Options options,
                                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SheetOptionColoredItemWidget"));
    auto* outer = new QVBoxLayout(this);
    // Each row brings its own 16 above, which makes the gap between stacked rows; just the last
    // one adds 16 below.
    outer->setContentsMargins(16, 16, 16, options.last ? 16 : 0);
    _surface = new ZTTapSurface(this);
    _surface->setBackground([color] { return base::withOpacity(color, 0.1); });
    _surface->setCorners(base::buildOptionBg(12));
    _surface->setOnTap(options.onTap);
    outer->addWidget(_surface);
    auto* row = new QHBoxLayout(_surface);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // A picture address takes precedence over an icon. With neither, leading() stays null and the
    // text starts at the padding.
    if (!options.pictureUrl.isEmpty()) {
        _leading = new NetworkImageWrapper(options.pictureUrl, QSize(32, 32), _surface);
    } else if (options.icon) {
        auto* icon = new QLabel(_surface);
        // The 24 glyph is centred in a box as large as the picture, so titles line up across rows
        // of both kinds.
        icon->setFixedSize(32, 32);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(base::glyphPicture(*options.icon, 24, color));
        _leading = icon;
    }
    if (_leading) row->addWidget(_leading, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* titleLabel = new QLabel(title, _surface);
    titleLabel->setTextFormat(Qt::PlainText);
    column->addWidget(titleLabel);
    if (!options.subTitle.isEmpty()) {
        _subTitle = new QLabel(options.subTitle, _surface);
        _subTitle->setTextFormat(Qt::PlainText);
        _subTitle->setWordWrap(true);
        column->addWidget(_subTitle);
    }
    row->addLayout(column, 1);
    if (options.selected) {
        auto* check = new QLabel(_surface);
        check->setObjectName(QStringLiteral("SheetOptionSelected"));
        check->setPixmap(base::glyphPicture(base::Glyph::CheckCircle, 20, color));
        row->addWidget(check, 0, Qt::AlignVCenter);
    }
    if (options.arrow) row->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, _surface), 0, Qt::AlignVCenter);
    // Copied out because the options parameter is gone when a later theme change runs the
    // callback.
    const std::optional<ThemeTextStyle> subStyle = options.subTitleStyle;
    base::followTheme(this, [this, titleLabel, color, subStyle] {
        const ThemeData& theme = base::theme();
        base::styleLabel(titleLabel, theme.bodyMedium.size, 700, color);
        if (_subTitle) {
            // Size and weight come from the style, but its colour is passed over in favour of the
            // option's.
            const ThemeTextStyle style = subStyle.value_or(theme.bodySmall);
            base::styleLabel(_subTitle, style.size, style.weight, color);
        }
    });
}

namespace base {
// The theme callback is tied to the label itself, so no wrapper object is needed. Without a parent
// the caller owns the label.
QLabel* buildSheetTitle(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("SheetPlainTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(16, 16, 16, 16);
    base::followTheme(label, [label] { base::styleLabel(label, base::theme().appBarTitle); });
    return label;
}
}  // namespace base
