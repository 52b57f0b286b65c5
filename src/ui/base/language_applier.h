#pragma once

#include <QHash>
#include <QObject>
#include <QTranslator>
#include <functional>

#include "generated/l10n/app_locale.h"

class QWidget;
class OverlayRoute;

// Puts the texts a page took from the catalog when it was built into the
// catalog's new language, for the widgets that do not build their texts
// again on a language change themselves: a label, button, tab, item,
// action, placeholder, tooltip or window title whose whole text is one of
// the old catalog's texts takes the same key's text of the new catalog.
// A text is known by the very string the catalog gave (the widget shares
// its characters), so of two keys with the same wording the one it came
// from is taken, and a name or remark that happens to read like a catalog
// text is left as typed. Texts made of more than one catalog text, with
// values in them, cut to fit or drawn by the view are left to the views
// that build them: they follow the language themselves (followLanguage).
class TextRetranslator {
public:
    // The current catalog's texts, taken before it is replaced.
    static TextRetranslator takeOld();

    // The new text of one old text; the text itself when it is not one of
    // the old catalog's strings.
    QString translate(const QString& text) const;
    // Rewrites the texts of every widget of the application; the number of
    // texts that changed.
    int retranslateAll() const;
    // The same for one widget alone (not its children).
    int retranslate(QWidget* widget) const;

private:
    // The old catalog's strings, held so that their characters stay where
    // they are while they are looked up by place.
    QStringList _held;
    QHash<const QChar*, int> _byPlace;
};

// Runs `retranslate` when the widget's language changes: once for each new
// catalog, however often the change reaches the widget (it is sent to each
// widget and down the tree). `retranslate` puts what the widget shows into
// the catalog's new language from what it holds, keeping what the person
// typed or chose. A widget that deletes widgets there lets them go later
// (deleteLater): the change is still on its way to them.
void followLanguage(QWidget* widget, std::function<void()> retranslate);

// Follows the language value: loads its catalog (which also sets the
// default locale of dates and numbers) and has every widget retranslate
// (QEvent::LanguageChange), so the views show the new texts without a
// restart.
//
// Qt's own texts (the buttons and labels of the file, colour and font
// dialogs, the context menus of the text fields) follow too: Qt's
// translations of the language (Debian's qt6-translations-l10n) are
// installed in the application; English needs none.
class LanguageApplier : public QObject {
    Q_OBJECT
public:
    explicit LanguageApplier(QObject* parent = nullptr);
    ~LanguageApplier() override;
    // Loads the current value's catalog and tells the widgets.
    void apply();

    // The file name of Qt's translation for the locale ("qtbase_zh_CN"),
    // empty for English. The traditional Chinese of Hong Kong takes that of
    // Taiwan, the only traditional one Qt has.
    static QString qtTranslationName(const AppLocale& locale);
    // Whether Qt's translation of that name was found and installed.
    bool qtTranslationLoaded() const;

Q_SIGNALS:
    // The new catalog is loaded and the widgets are not told yet: what the
    // texts are measured with (the faces of the language) follows here, so
    // that the views that cut or place their new texts measure them in the
    // faces they are drawn in.
    void catalogLoaded();

private:
    void _installQtTranslation(const AppLocale& locale);

    QTranslator* _qtTranslator = nullptr;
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
