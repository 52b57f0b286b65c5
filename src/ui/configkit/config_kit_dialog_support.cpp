/*
 * Applies the current theme to dialog titles and row buttons. Colours are written into style
 * sheets as fixed text, so callers must run the style functions again after a theme change.
 */
#include "ui/configkit/config_kit_dialog_support.h"

#include <QLabel>
#include <QPushButton>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"

namespace config_kit_dialog {

void styleTitle(QLabel* title) {
    const ThemeData& theme = base::theme();
    QFont font = title->font();
    font.setPixelSize(theme.appBarTitle.size);
    // A weight of 0 or less counts as not given and falls back to bold.
    font.setWeight(theme.appBarTitle.weight > 0 ? QFont::Weight(theme.appBarTitle.weight) : QFont::Bold);
    title->setFont(font);
    if (theme.appBarTitle.color.isValid())
        title->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeStyle::css(theme.appBarTitle.color)));
}

QPushButton* rowButton(QWidget* parent, bool bold) {
    auto* button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    // Keeps Enter from pressing the button by default inside a QDialog.
    button->setAutoDefault(false);
    button->setMinimumHeight(36);
    styleRowButton(button, bold);
    return button;
}

void styleRowButton(QPushButton* button, bool bold) {
    const ThemeData& theme = base::theme();
    const QColor text = bold ? theme.colorScheme.secondary : theme.hintColor;
    QColor background = text;
    // The fill is the text colour at 10% opacity; the pressed shade below is darkened from it and
    // keeps that opacity.
    background.setAlphaF(0.1);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 6px 16px; font-weight: %3; }"
                                         "QPushButton:pressed { background: %4; }")
                              .arg(ThemeStyle::css(background), ThemeStyle::css(text))
                              .arg(bold ? 700 : 400)
                              .arg(ThemeStyle::css(background.darker(115))));
}

}  // namespace config_kit_dialog
