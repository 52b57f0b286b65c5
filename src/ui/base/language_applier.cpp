#include "ui/base/language_applier.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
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

LanguageApplier::~LanguageApplier() {
    if (_qtTranslator) QCoreApplication::removeTranslator(_qtTranslator);
}

QString LanguageApplier::qtTranslationName(const AppLocale& locale) {
    if (locale.languageCode != QLatin1String("zh")) return QString();
    const bool traditional = locale.countryCode == QLatin1String("TW") || locale.countryCode == QLatin1String("HK") ||
                             locale.scriptCode == QLatin1String("Hant");
    return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

bool LanguageApplier::qtTranslationLoaded() const { return _qtTranslator && !_qtTranslator->isEmpty(); }

void LanguageApplier::_installQtTranslation(const AppLocale& locale) {
    if (_qtTranslator) {
        QCoreApplication::removeTranslator(_qtTranslator);
        delete _qtTranslator;
        _qtTranslator = nullptr;
    }
    const QString name = qtTranslationName(locale);
    if (name.isEmpty()) return;
    auto* translator = new QTranslator(this);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    _qtTranslator = translator;
}

void LanguageApplier::apply() {
    const AppLocale locale = LanguageProvider::instance().value().value_or(LanguageManager::getCurrentLocaleNoneNull());
    loadCatalogFor(locale);
    // Installing sends its own LanguageChange to every widget; the one below
    // reaches them after the catalog is the new one as well.
    _installQtTranslation(locale);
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
