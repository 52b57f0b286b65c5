#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "core/theme/theme_data.h"

class QLabel;
class QWidget;

// Turns a message whose words are marked "$[key]" into one text where each
// mark shows its own text and style and may run an action when clicked, so
// a translated message carries links without being split. Every part is
// escaped before it goes into the label; marks link only to internal
// anchors, never to an address from the data.
class RichTextBuilder {
public:
    // One part of the message: plain text (no key) or a mark.
    struct Part {
        QString text;
        QString key;
        bool operator==(const Part&) const = default;
    };

    // The parts in order; a mark's text is texts[key] (empty when missing).
    // "$[]" is no mark and stays as text.
    static QList<Part> parts(const QString& templ, const QHash<QString, QString>& texts);

    // A label showing the parts in the theme's medium body style; marks with
    // an action show the pointing hand and run it when clicked (or activated
    // with the keyboard).
    static QLabel* build(const QString& templ, const QHash<QString, QString>& texts,
                         const QHash<QString, ThemeTextStyle>& styles = {},
                         const QHash<QString, std::function<void()>>& taps = {}, QWidget* parent = nullptr);
};
