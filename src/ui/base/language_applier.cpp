#include "ui/base/language_applier.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "core/functions/functions.h"
#include "core/locale/language_manager.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/l10n/app_localization_delegate.h"
#include "generated/l10n/s.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_simple_dialog.h"

LanguageApplier::LanguageApplier(QObject* parent) : QObject(parent) {
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, &LanguageApplier::apply);
    apply();
}

void LanguageApplier::apply() {
    const AppLocale locale = LanguageProvider::instance().value().value_or(LanguageManager::getCurrentLocaleNoneNull());
    loadCatalogFor(locale);
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}

const QList<LanguageChoice>& languageChoices() {
    static const QList<LanguageChoice> choices = {
        {QStringLiteral("简体中文"), AppLocale(QStringLiteral("zh"), QStringLiteral("CN"))},
        {QStringLiteral("繁體中文"), AppLocale(QStringLiteral("zh"), QStringLiteral("TW"))},
        {QStringLiteral("繁體中文（香港[中國]）"), AppLocale(QStringLiteral("zh"), QStringLiteral("HK"))},
        {QStringLiteral("English"), AppLocale(QStringLiteral("en"))},
    };
    return choices;
}

bool chooseLanguage(const LanguageChoice& choice) {
    if (!AppLocalizationDelegate::_isSupported(choice.locale)) {
        functions::toast(S::current().not_support() + QStringLiteral(":") + choice.locale.toString());
        return false;
    }
    LanguageManager::setCurrentLocale(choice.locale);
    LanguageProvider::instance().setValue(choice.locale);
    return true;
}

OverlayRoute* showLanguageDialog(QWidget* context) {
    QList<ZTSimpleDialogOption*> rows;
    const QList<LanguageChoice>& choices = languageChoices();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto* row = new ZTSimpleDialogOption(choices.at(i).name, {}, true);
        const LanguageChoice choice = choices.at(i);
        // A Chinese name is drawn whole in the faces of the Chinese
        // interface, whatever the interface's own language.
        if (choice.locale.languageCode == QLatin1String("zh")) {
            const QStringList faces = ThemeStyle::fontFamilies(CurrentTheme::instance().theme(), choice.locale.toString());
            row->setStyleSheet(QStringLiteral("font-family: %1;").arg(ThemeStyle::cssFontFamilies(faces)));
        }
        // A supported choice closes the dialog.
        row->setOnTap([row, choice] {
            if (chooseLanguage(choice)) OverlayRoute::closeRouteOf(row);
        });
        rows.append(row);
    }
    return showSimpleDialog(context, new ZTSimpleDialogTitle(S::current().settings_i18n()), rows);
}
