#pragma once

#include <QObject>

#include "generated/l10n/app_locale.h"

class QWidget;
class OverlayRoute;

// Follows the language value: loads its catalog (which also sets the
// default locale of dates and numbers) and has every widget retranslate
// (QEvent::LanguageChange), so the views show the new texts without a
// restart.
class LanguageApplier : public QObject {
    Q_OBJECT
public:
    explicit LanguageApplier(QObject* parent = nullptr);
    // Loads the current value's catalog and tells the widgets.
    void apply();
};

// The language choices, in the order the dialog lists them.
struct LanguageChoice {
    QString name;
    AppLocale locale;
};
const QList<LanguageChoice>& languageChoices();

// Makes a chosen locale current when it is supported (saving it and
// updating the language value) and answers true; otherwise toasts
// "Not Supported: <name>" and answers false.
bool chooseLanguage(const LanguageChoice& choice);

// The language dialog of the settings: the four languages and a cancel row.
OverlayRoute* showLanguageDialog(QWidget* context);
