#pragma once

#include "ui/base/language_applier.h"

// The language dialog's choice of a language and country ("zh", "CN");
// nullptr when it offers none.
inline const LanguageChoice* languageChoiceOf(const QString& language, const QString& country = QString()) {
    for (const LanguageChoice& choice : languageChoices())
        if (choice.locale.languageCode == language && choice.locale.countryCode == country) return &choice;
    return nullptr;
}
