/*
 * Switches the running interface to another language. chooseLanguage sets the locale on
 * LanguageProvider, whose changed signal leads to LanguageApplier::apply. That takes the old
 * catalog's strings into a TextRetranslator, loads the new catalog, swaps the texts found in
 * existing widgets, installs Qt's own translation and last sends LanguageChange to the widgets.
 * The old strings must be taken before the load, since afterwards nothing links a shown text to
 * its message; followLanguage callbacks answer the events sent after it.
 */
#include "ui/base/language_applier.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include "core/functions/functions.h"
#include "core/locale/language_manager.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/app_localization_delegate.h"
#include "generated/l10n/s.h"
#include "ui/base/account_input_decoration.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/base_list_label_widget.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_simple_dialog.h"

namespace {

// A text worth looking up: it says something (a lone number or mark is
// nobody's to translate).
bool retranslatorWorthLookingUp(const QString& text) {
    // A text of 400 UTF-16 units still passes, one of 401 does not. "12:30" is refused for want of
    // a letter, while "3 days" is looked up.
    if (text.isEmpty() || text.size() > 400) return false;
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

}  // namespace

// Maps the address of each string's characters to its message index. Copies of a QString share one
// buffer until one is modified, so a widget given a catalog string still reports the same address,
// while equal wording from elsewhere has another.
TextRetranslator TextRetranslator::takeOld() {
    TextRetranslator out;
    const int count = zelto::intl::messageCount();
    out._held.reserve(count);
    out._byPlace.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString text = zelto::intl::textOf(i);
        if (!retranslatorWorthLookingUp(text)) continue;
        // Holding a share of the string keeps its buffer alive after the new catalog loads.
        // Without it the address could be freed and reused by an unrelated text, which would then
        // be taken for this message.
        out._held.append(text);
        out._byPlace.insert(text.constData(), i);
    }
    return out;
}

// Gives back the argument itself when there is nothing to change, so callers detect a change by
// comparing the two.
QString TextRetranslator::translate(const QString& text) const {
    if (!retranslatorWorthLookingUp(text)) return text;
    // Only the catalog's own string is put into the new language: a copy of
    // equal wording may be a name or remark someone typed.
    const auto found = _byPlace.constFind(text.constData());
    if (found == _byPlace.cend()) return text;
    // The index comes from the old catalog and the text from the one loaded now, so both must
    // number their messages alike. An empty entry keeps the old wording instead of blanking the
    // widget.
    const QString now = zelto::intl::textOf(found.value());
    return now.isEmpty() ? text : now;
}

// Swaps the catalog texts of this one widget, not of its children, and returns how many changed.
// The first matching class decides which texts are tried; the tooltip, window title and actions
// are tried for any widget.
int TextRetranslator::retranslate(QWidget* widget) const {
    int changed = 0;
    const auto apply = [&changed, this](const QString& text, const auto& set) {
        const QString now = translate(text);
        // Skipping equal texts spares untouched widgets the layout work and signals a setter may
        // cause, and keeps them out of the count.
        if (now == text) return;
        set(now);
        ++changed;
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        apply(label->text(), [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        apply(button->text(), [button](const QString& t) { button->setText(t); });
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        // Only the placeholder is swapped; the content of an input field is left alone, here and
        // in the two text editors below.
        apply(field->placeholderText(), [field](const QString& t) { field->setPlaceholderText(t); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        apply(plain->placeholderText(), [plain](const QString& t) { plain->setPlaceholderText(t); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        apply(rich->placeholderText(), [rich](const QString& t) { rich->setPlaceholderText(t); });
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            apply(tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            apply(combo->itemText(i), [combo, i](const QString& t) { combo->setItemText(i, t); });
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        apply(group->title(), [group](const QString& t) { group->setTitle(t); });
    } else if (auto* segments = qobject_cast<SwitchButton*>(widget)) {
        QStringList items = segments->items();
        // The items can only be set as a whole list, so they are collected first and set once, and
        // not at all when none differs.
        bool any = false;
        for (QString& item : items) {
            const QString now = translate(item);
            any = any || now != item;
            if (now != item) ++changed;
            item = now;
        }
        if (any) segments->setItems(items);
    } else if (auto* decoration = qobject_cast<AccountInputDecoration*>(widget)) {
        // The label, hint and error it draws around its field.
        const QString label = translate(decoration->label());
        const QString hint = translate(decoration->hint());
        // Label and hint share one setter, so their changes are counted beforehand: a new label
        // with an unchanged hint adds 1. The error has its own setter and goes through apply.
        const int texts = int(label != decoration->label()) + int(hint != decoration->hint());
        if (texts > 0) decoration->setTexts(label, hint);
        changed += texts;
        if (const std::optional<QString> error = decoration->errorText())
            apply(*error, [decoration](const QString& t) { decoration->setErrorText(t); });
    } else if (auto* tag = qobject_cast<BaseListLabelWidget*>(widget)) {
        apply(tag->text(), [tag](const QString& t) { tag->setText(t); });
    }
    apply(widget->toolTip(), [widget](const QString& t) { widget->setToolTip(t); });
    if (widget->isWindow()) apply(widget->windowTitle(), [widget](const QString& t) { widget->setWindowTitle(t); });
    for (QAction* action : widget->actions()) {
        // The text goes before the tooltip because an action without its own tooltip reports one
        // derived from its text. By the next line that already follows the new wording and needs
        // no explicit tooltip set.
        apply(action->text(), [action](const QString& t) { action->setText(t); });
        apply(action->toolTip(), [action](const QString& t) { action->setToolTip(t); });
    }
    return changed;
}

int TextRetranslator::retranslateAll() const {
    int changed = 0;
    // allWidgets includes hidden widgets, so a page that is built but not on screen changes too.
    for (QWidget* widget : QApplication::allWidgets()) changed += retranslate(widget);
    return changed;
}

namespace {

// Runs a callback when its widget receives LanguageChange and the catalog generation differs from
// the last one seen. One apply() can bring the widget several such events, from installing Qt's
// translator and from its own loop; the generation check lets only the first through. As a child
// of the widget it lives exactly as long as the widget needs it.
class LanguageFollower final : public QObject {
public:
    LanguageFollower(QWidget* widget, std::function<void()> retranslate)
        : QObject(widget), _retranslate(std::move(retranslate)), _seen(zelto::intl::catalogGeneration()) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::LanguageChange) {
            const int now = zelto::intl::catalogGeneration();
            if (now != _seen) {
                // Stored before the call, so a LanguageChange raised inside the callback does not
                // run it again.
                _seen = now;
                _retranslate();
            }
        }
        return false;
    }

private:
    std::function<void()> _retranslate;
    int _seen;
};

}  // namespace

// A null widget or an empty callback is ignored. Each call adds its own follower, so two callbacks
// on one widget both run, the later one first, as Qt calls the newest event filter first.
void followLanguage(QWidget* widget, std::function<void()> retranslate) {
    if (widget && retranslate) new LanguageFollower(widget, std::move(retranslate));
}

LanguageApplier::LanguageApplier(QObject* parent) : QObject(parent) {
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, &LanguageApplier::apply);
    // Loads the catalog for the starting locale. Nothing can be connected to this object's
    // catalogLoaded yet, so that first signal goes unheard.
    apply();
}

LanguageApplier::~LanguageApplier() {
    if (_qtTranslator) QCoreApplication::removeTranslator(_qtTranslator);
}

// An empty name means no Qt translation is installed, as for "en". "zh" with HK or the Hant script
// shares the TW file; "zh" with neither country nor script gets the CN one.
QString LanguageApplier::qtTranslationName(const AppLocale& locale) {
    if (locale.languageCode != QLatin1String("zh")) return QString();
    const bool traditional = locale.countryCode == QLatin1String("TW") || locale.countryCode == QLatin1String("HK") ||
                             locale.scriptCode == QLatin1String("Hant");
    return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

bool LanguageApplier::qtTranslationLoaded() const { return _qtTranslator && !_qtTranslator->isEmpty(); }

void LanguageApplier::_installQtTranslation(const AppLocale& locale) {
    // The old translator goes first, so an empty name or a failed load leaves none installed and
    // qtTranslationLoaded() returns false.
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
    // A locale set in LanguageProvider wins; without one the LanguageManager's current locale is
    // used.
    const AppLocale locale = LanguageProvider::instance().value().value_or(LanguageManager::getCurrentLocaleNoneNull());
    const TextRetranslator old = TextRetranslator::takeOld();
    loadCatalogFor(locale);
    // Listeners run with the new catalog in place while the widgets still show their old texts.
    Q_EMIT catalogLoaded();
    // What the built pages took from the old catalog first; the views that
    // build their texts again on the change below have the last word.
    old.retranslateAll();
    // Installing sends its own LanguageChange to every widget; the one below
    // reaches them after the catalog is the new one as well.
    _installQtTranslation(locale);
    // A view that builds itself again on the change deletes widgets of its
    // own that are still in the list: those are passed over.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) widgets.append(widget);
    for (const QPointer<QWidget>& widget : std::as_const(widgets)) {
        if (!widget) continue;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}

const QList<LanguageChoice>& languageChoices() {
    // The names are literals and not catalog texts, so the list reads the same whatever the
    // interface language.
    static const QList<LanguageChoice> choices = {
        {QStringLiteral("简体中文"), AppLocale(QStringLiteral("zh"), QStringLiteral("CN"))},
        {QStringLiteral("繁體中文"), AppLocale(QStringLiteral("zh"), QStringLiteral("TW"))},
        {QStringLiteral("繁體中文（香港[中國]）"), AppLocale(QStringLiteral("zh"), QStringLiteral("HK"))},
        {QStringLiteral("English"), AppLocale(QStringLiteral("en"))},
    };
    return choices;
}

// An unsupported locale changes nothing but shows a toast. Otherwise LanguageManager is set first,
// so it already holds the new locale when the provider's change leads to apply().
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
            // The route is found from the row at tap time, because the dialog does not exist yet
            // when this handler is made. After a refused choice it stays open.
            if (chooseLanguage(choice)) OverlayRoute::closeRouteOf(row);
        });
        rows.append(row);
    }
    return showSimpleDialog(context, new ZTSimpleDialogTitle(S::current().settings_i18n()), rows);
}
