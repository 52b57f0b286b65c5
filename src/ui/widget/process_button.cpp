/*
 * Builds the push buttons of the app, and takes every style sheet in it from one shared helper.
 * The simple and tinted buttons let QPushButton draw the text, while ProcessButton leaves its own
 * text empty and stacks a label row and a spinner on itself, showing one of the two. Colours are
 * read from the theme inside followTheme callbacks, so a new theme means a new sheet. Clicks end
 * in a stored function, which may be empty. The tinted classes must call followRoleColor() from
 * their own constructors, since it asks them for the colour.
 */
#include "ui/widget/process_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Writes the alpha first, as #AARRGGBB, so white with an alpha of 128 becomes #80ffffff. The
// tinted backgrounds and the focus border need this, because plain #RRGGBB would turn them opaque.
QString processButtonCss(const QColor& color) { return color.name(QColor::HexArgb); }

// The style of a raised button on `background`, with `radius` corners.
QString processButtonSheet(const QColor& background, const QColor& foreground, int radius, int padV, int padH,
                           int fontPx = 0) {
    // A factor of 112 divides the brightness by 1.12, so a value of 224 drops to 200. The alpha
    // stays, which keeps a pressed tinted button as see-through as before.
    const QColor pressed = background.darker(112);
    // The numbered places are filled from the lowest up, so the arg() calls must keep the order of
    // the numbers. With fontPx at 0 an empty string fills %6 and the button keeps the font size it
    // already has.
    QString sheet = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                                   " padding: %4px %5px;%6 }\n"
                                   "QPushButton:pressed { background: %7; }\n"
                                   "QPushButton:focus { border: 1px solid %8; }")
                        .arg(processButtonCss(background), processButtonCss(foreground))
                        .arg(radius)
                        .arg(padV)
                        .arg(padH)
                        .arg(fontPx > 0 ? QStringLiteral(" font-size: %1px;").arg(fontPx) : QString())
                        .arg(processButtonCss(pressed), processButtonCss(base::withOpacity(foreground, 0.5)));
    return sheet;
}

}  // namespace

ZTButtonCommon::ZTButtonCommon(const QString& text, std::function<void()> onPressed, const QIcon& icon, QWidget* parent)
    : QPushButton(icon, text, parent) {
    setObjectName(QStringLiteral("ZTButtonCommon"));
    setCursor(Qt::PointingHandCursor);
    // The function moves into the connection and lives as long as the button. It cannot be
    // replaced later, unlike the one ProcessButton keeps in a member.
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
    base::followTheme(this, [this] {
        const ColorScheme& scheme = base::theme().colorScheme;
        setStyleSheet(processButtonSheet(scheme.secondary, scheme.onSecondary, 8, 8, 16));
    });
}

// The base gets no text, since _text shows it. The child widgets must exist before the
// applyTheme() and setLoading() calls at the end, as both reach into them.
ProcessButton::ProcessButton(const QString& text, std::function<void()> onPressed, Options options, QWidget* parent)
    : QPushButton(parent), _onPressed(std::move(onPressed)), _options(options), _loading(options.loading) {
    setObjectName(QStringLiteral("ProcessButton"));
    setCursor(Qt::PointingHandCursor);
    auto* stack = new QStackedLayout(this);
    // StackAll lets both layers lie over each other without a current page, so setLoading() alone
    // decides which one is seen.
    stack->setStackingMode(QStackedLayout::StackAll);
    _labelPart = new QWidget(this);
    // The layers cover the whole button. Without this attribute they would be the target of the
    // mouse and the button below would miss its clicks.
    _labelPart->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(_labelPart);
    row->setContentsMargins(options.sidePadding, 0, options.sidePadding, 0);
    row->setSpacing(4);
    row->addStretch();
    if (options.icon) {
        // The new parent makes the icon part of the button, so it is deleted with it and must not
        // be shared with another widget.
        options.icon->setParent(_labelPart);
        row->addWidget(options.icon, 0, Qt::AlignVCenter);
    }
    _text = new QLabel(text, _labelPart);
    _text->setObjectName(QStringLiteral("ProcessButtonText"));
    row->addWidget(_text, 0, Qt::AlignVCenter);
    row->addStretch();
    auto* spinnerBox = new QWidget(this);
    spinnerBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    _spinner = new ZTActivityIndicator(QColor(), 10, spinnerBox);
    spinnerRow->addWidget(_spinner, 0, Qt::AlignCenter);
    stack->addWidget(_labelPart);
    stack->addWidget(spinnerBox);
    if (options.fullWidth) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(36);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    connect(this, &QPushButton::clicked, this, &ProcessButton::_callback);
    base::followTheme(this, [this] { applyTheme(); });
    // The member already holds the flag from the options; this call brings the visible layer and
    // the accessible description in line with it.
    setLoading(_loading);
    setAccessibleName(text);
}

// Colours from the options win over the scheme and stay the same through a theme change. The
// spinner is painted apart from the style sheet and so gets the foreground colour by itself.
void ProcessButton::applyTheme() {
    const ColorScheme& scheme = base::theme().colorScheme;
    const QColor background = _options.bgColor.value_or(scheme.secondary);
    const QColor foreground = _options.textColor.value_or(scheme.onSecondary);
    // The label's colour goes in the sheet too: under a style sheet a child's
    // own palette loses to the sheet once the button is polished.
    setStyleSheet(processButtonSheet(background, foreground, 4, 0, 0) +
                  QStringLiteral("\nQLabel#ProcessButtonText { color: %1; background: transparent; }")
                      .arg(processButtonCss(foreground)));
    base::styleLabel(_text, 0, 500, foreground);
    _spinner->setColor(foreground);
}

// Only swaps the layers and the flag. The button is not disabled, so clicks still arrive and
// _callback() has to drop them.
void ProcessButton::setLoading(bool loading) {
    _loading = loading;
    _labelPart->setVisible(!loading);
    _spinner->parentWidget()->setVisible(loading);
    setAccessibleDescription(loading ? QStringLiteral("busy") : QString());
}

void ProcessButton::setLabel(const QString& text) {
    _text->setText(text);
    setAccessibleName(text);
    // The size comes from the label row, which QPushButton knows nothing about, so the layout
    // around the button must be told to ask again.
    updateGeometry();
}

QString ProcessButton::label() const { return _text->text(); }

// Measures the label row even while the spinner shows, so the button keeps its size when loading
// starts. The row's width already includes the side padding. A row of 50 by 20 gives 64 by 36, and
// one of 120 by 30 gives 120 by 42.
QSize ProcessButton::sizeHint() const {
    const QSize content = _labelPart->sizeHint();
    return QSize(std::max(64, content.width()), std::max(36, content.height() + 12));
}

// A full-width button may shrink below its text in a narrow form; the other kind never asks for
// less than its whole content.
QSize ProcessButton::minimumSizeHint() const { return _options.fullWidth ? QSize(64, 36) : sizeHint(); }

void ProcessButton::_callback() {
    if (_loading) return;
    if (_onPressed) _onPressed();
}

AbsZTButton::AbsZTButton(const QString& text, bool small, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(text, parent), _small(small), _onPressed(std::move(onPressed)) {
    setCursor(Qt::PointingHandCursor);
    // The member is read at the time of the click, so a subclass that replaces _onPressed changes
    // what the next click runs.
    connect(this, &QPushButton::clicked, this, [this] {
        if (_onPressed) _onPressed();
    });
}

AbsZTColoredButton::AbsZTColoredButton(const QString& text, bool small, std::function<void()> onPressed,
                                       QWidget* parent)
    : AbsZTButton(text, small, std::move(onPressed), parent) {
    if (small) setMinimumSize(56, 32);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// roleColor() is pure virtual here, so this cannot run in the constructor of this class: the
// subclass part does not exist yet at that point. Each concrete class calls it from its own
// constructor body instead.
void AbsZTColoredButton::followRoleColor() {
    base::followTheme(this, [this] {
        const QColor role = roleColor();
        const int fontPx = _small ? base::theme().bodySmall.size : 0;
        setStyleSheet(processButtonSheet(base::withOpacity(role, 0.15), role, 4, _small ? 4 : 8, _small ? 8 : 16, fontPx));
    });
}

ZTSecondaryButton::ZTSecondaryButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : ZTSecondaryButton(text, false, std::move(onPressed), parent) {}

ZTSecondaryButton::ZTSecondaryButton(const QString& text, bool small, std::function<void()> onPressed, QWidget* parent)
    : AbsZTColoredButton(text, small, std::move(onPressed), parent) {
    setObjectName(QStringLiteral("ZTSecondaryButton"));
    followRoleColor();
}

// With no parent the new button belongs to the caller until a layout or another widget takes it.
ZTSecondaryButton* ZTSecondaryButton::small(const QString& text, std::function<void()> onPressed, QWidget* parent) {
    return new ZTSecondaryButton(text, true, std::move(onPressed), parent);
}

QColor ZTSecondaryButton::roleColor() const { return base::theme().colorScheme.secondary; }

ZTAlertButton::ZTAlertButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : AbsZTColoredButton(text, true, std::move(onPressed), parent) {
    setObjectName(QStringLiteral("ZTAlertButton"));
    followRoleColor();
}

ZTAlertButton* ZTAlertButton::small(const QString& text, std::function<void()> onPressed, QWidget* parent) {
    return new ZTAlertButton(text, std::move(onPressed), parent);
}

QColor ZTAlertButton::roleColor() const { return base::theme().colorScheme.error; }
