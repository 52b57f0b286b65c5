/*
 * Shows the settings as a scrolling list made from the presenter's rows and carries out what a tap
 * asks for. A placeholder page comes first; loadNow() loads the presenter, builds the list and
 * switches to it. After that, changes of providers, theme, language or account end in rebuild(),
 * which makes the rows anew instead of editing them. A tap goes through tapRow(), which flips a
 * switch, opens a dialog or hands over to _openPage(). _tiles and _tileIds run in parallel, one
 * index naming a tile and its id, so they must change together.
 */
#include "ui/settings/settings_page_content.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/auth/local_auth_kit.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "home/home_budget_data_provider.h"
#include "home/home_switch_providers.h"
#include "home/weekly_entry_stat_notifier.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "currency/base_currency_notifier.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/base_currency_widget.h"
#include "ui/goto/goto_handler.h"
#include "ui/settings/crossplatform/cross_platform_widget.h"
#include "ui/settings/settings_page_support.h"
#include "ui/auth/security_protect_option_sheet.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/upgrade_info_dialog.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

// Used twice in a row, for the list and then for the version row, so the version is loaded about
// 500 ms after the page is made when the first timer does the loading.
constexpr int kSettingsLoadDelayMs = 250;
constexpr int kSettingsGroupGap = 24;
constexpr int kSettingsInset = 16;

// A simple choice dialog whose options close it before they act.
void settingsChoiceDialog(QWidget* context, const QString& title,
                          const QList<std::pair<QString, std::function<void()>>>& choices) {
    // The options need the route in order to close it, but the route exists only after they are
    // built. They therefore share this holder, which is empty when captured and filled once
    // showSimpleDialog() returns. The inner QPointer turns null if the route is destroyed first,
    // and the action still runs.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    QList<ZTSimpleDialogOption*> options;
    for (const auto& [text, act] : choices) {
        options.append(new ZTSimpleDialogOption(text, [route, act = act] {
            if (*route) (*route)->close();
            if (act) act();
        }, true));
    }
    *route = showSimpleDialog(context, new ZTSimpleDialogTitle(title), options);
}

}  // namespace

SettingsPageContent::SettingsPageContent(bool isPC, QWidget* parent) : QWidget(parent), _isPC(isPC) {
    setObjectName(QStringLiteral("SettingsPageContent"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _stack = new QStackedWidget(this);
    outer->addWidget(_stack);
    LazyLoadEmptyPageOptions lazy;
    lazy.title = S::current().title_settings_about();
    lazy.centerTitle = isPC || !Responsive::isMobile(this);
    auto* lazyPage = new LazyLoadEmptyPage(lazy, _stack);
    ZTAppBar::followTitle(lazyPage->appBar(), [] { return S::current().title_settings_about(); });
    // The order of the two addWidget() calls on the stack matters: this page gets index 0 and the
    // loaded one index 1, which loadNow() switches to by number.
    _stack->addWidget(lazyPage);

    auto* loadedPage = new QWidget(_stack);
    auto* column = new QVBoxLayout(loadedPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made before the app bar, although it lies below it, because the bar's options take the
    // scroll area as their target.
    _scroll = settings_page_support::buildRowScroll(loadedPage, QMargins(kSettingsInset, 0, kSettingsInset, 0), 0, &_body,
                                                    &_column);
    _scroll->setObjectName(QStringLiteral("SettingsList"));
    AppTheme::AppBarOptions bar;
    bar.centerTitle = isPC || !Responsive::isMobile(this);
    bar.tapScrollToTop = true;
    bar.primaryScroll = _scroll;
    QWidget* appBar = AppTheme::buildAppBar(S::current().title_settings_about(), bar, loadedPage);
    ZTAppBar::followTitle(appBar, [] { return S::current().title_settings_about(); });
    column->addWidget(appBar);
    column->addWidget(_scroll, 1);
    _stack->addWidget(loadedPage);

    // The states that other pages change and the rows show.
    for (ChangeNotifier* notifier :
         std::initializer_list<ChangeNotifier*>{&assetSwitchProvider(), &gracePeriodSwitchProvider(),
                                                &balanceSheetSwitchProvider(), &multiCurrencyProvider(),
                                                &baoxiaoSwitchProvider(), &billTagSwitchProvider(),
                                                &homeBudgetEnableProvider(), &weeklyEntryParamProvider(),
                                                &baseCurrencyProvider()}) {
        QPointer<SettingsPageContent> self(this);
        // The rebuild waits for the next turn of the event loop, since the change may come from a
        // switch in this very list, whose handler must return before its row is replaced. The
        // pointer is checked again there because the page may be gone by then. Changes before the
        // first load are skipped: loadNow() builds the list from the current values anyway.
        const int id = notifier->addListener([self] {
            if (self && self->_presenter.loaded()) QTimer::singleShot(0, self, [self] { if (self) self->rebuild(); });
        });
        // Kept for the destructor, which needs both the notifier and the id to take the listener
        // off again.
        _watches.emplace_back(notifier, id);
    }
    connect(&ThemeProvider::instance(), &ThemeProvider::changed, this, [this] {
        if (_presenter.loaded()) rebuild();
    });
    base::followLanguage(this, [this] {
        if (_presenter.loaded()) rebuild();
    });
    initState();
    QPointer<SettingsPageContent> self(this);
    // If the rows have been loaded by another call before the delay is over, the timer does
    // nothing, so they are not loaded twice.
    Delays::current().after(kSettingsLoadDelayMs, this, [self] {
        if (self && !self->_presenter.loaded()) self->loadNow();
    });
}

SettingsPageContent::~SettingsPageContent() {
    // The guarded pointers already make late calls harmless to a destroyed page, but without this
    // the providers would keep one dead listener for each page that was ever opened.
    for (auto& [notifier, id] : _watches) notifier->removeListener(id);
    dispose();
}

std::optional<BaseState::EventMap> SettingsPageContent::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) {
                         if (_presenter.loaded()) rebuild();
                     }));
    return map;
}

void SettingsPageContent::loadNow() {
    // The order counts: rebuild() returns at once while the presenter is not loaded, and the stack
    // switches last so that the list is already filled when it appears.
    _presenter.load();
    rebuild();
    _stack->setCurrentIndex(1);
    // The version row comes a moment after the list.
    QPointer<SettingsPageContent> self(this);
    Delays::current().after(kSettingsLoadDelayMs, this, [self] {
        if (!self || self->_presenter.version()) return;
        self->_presenter.loadVersion();
        self->rebuild();
    });
}

// Shows the fingerprint, the password icon or both, in that order, and just the arrow for any
// other type. The type is read while the row is built, so a change shows only after a rebuild,
// which _showSecurityProtectSheet() asks for.
QWidget* SettingsPageContent::_buildSecurityIcons(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const int type = LocalAuthKit::securityType();
    const QColor hint = base::theme().hintColor;
    const auto icon = [&](const QString& path, const QString& name) {
        auto* label = new QLabel(box);
        label->setObjectName(name);
        label->setPixmap(base::assetPicture(path, QSize(16, 16), hint));
        row->addWidget(label);
    };
    if (type == LocalAuthKit::Security_Protect_BIO || type == LocalAuthKit::Security_Protect_CODE_AND_BIO)
        icon(QStringLiteral("assets/icons/ic_fingerprint.svg"), QStringLiteral("SecurityBioIcon"));
    if (type == LocalAuthKit::Security_Protect_CODE || type == LocalAuthKit::Security_Protect_CODE_AND_BIO)
        icon(QStringLiteral("assets/icons/ic_password.svg"), QStringLiteral("SecurityCodeIcon"));
    row->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, box));
    return box;
}

QWidget* SettingsPageContent::_buildTrailing(const SettingsRow& row, QWidget* parent) {
    const ThemeData& theme = base::theme();
    if (row.kind == SettingsRow::Kind::Switch) {
        // The id is copied because row refers into a list that is local to rebuild() and gone by
        // the time of a click. The tap is also put off to the next turn of the event loop:
        // tapRow() may rebuild the list and so remove this switch, which must not happen inside
        // the switch's own callback.
        const QString id = row.id;
        QPointer<SettingsPageContent> self(this);
        return new ExcludeSemanticsSwitch(row.on, [self, id](bool) {
            // The toggle flips the current value itself.
            if (self) QTimer::singleShot(0, self, [self, id] { if (self) self->tapRow(id); });
        }, parent);
    }
    if (row.id == SettingsPresenterImpl::kRowSecurity) return _buildSecurityIcons(parent);
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    if (!row.value.isEmpty()) {
        auto* value = new QLabel(row.value, box);
        value->setObjectName(QStringLiteral("SettingsRowValue"));
        base::styleLabel(value, theme.bodySmall.size, 0,
                         row.id == SettingsPresenterImpl::kRowMoneyColor ? theme.hintColor : theme.textSubtitle);
        line->addWidget(value);
    }
    // An Info row cannot be tapped, so it gets no arrow; with an empty value as well, its box
    // stays empty.
    if (row.kind != SettingsRow::Kind::Info) line->addWidget(new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, box));
    return box;
}

void SettingsPageContent::rebuild() {
    if (!_presenter.loaded()) return;
    // Read before the rows are removed, because an emptied list shrinks the scroll range and the
    // bar's value would fall with it.
    const int scrolled = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
    // The rows are made anew under the same scroll position: nothing is
    // drawn until the list is back where it was, so a toggled switch stays
    // under the pointer.
    _scroll->setUpdatesEnabled(false);
    // The row that holds the focus (the row, or its switch after a click)
    // gets it back. The focus leaves the old rows first: a focused widget
    // that is hidden hands the focus to the next one, which the list would
    // scroll to.
    QString focusedId;
    // The focus may sit on a tile or on something inside it, such as its switch, so both cases are
    // matched. The row is remembered by id, since the tile itself will not survive the rebuild.
    QWidget* focused = QApplication::focusWidget();
    for (int i = 0; i < _tiles.size(); ++i)
        if (_tiles[i] && focused && (_tiles[i] == focused || _tiles[i]->isAncestorOf(focused))) focusedId = _tileIds[i];
    // Settled now, because focused may point to a deleted widget once the column has been cleared.
    const bool switchFocused = qobject_cast<ZTSwitchWidget*>(focused) != nullptr;
    if (focused && _body->isAncestorOf(focused)) focused->clearFocus();
    settings_page_support::clearColumn(_column);
    _tiles.clear();
    _tileIds.clear();
    const QList<SettingsRow> rows = _presenter.rows();
    const ThemeData& theme = base::theme();
    for (int i = 0; i < rows.size(); ++i) {
        const SettingsRow& row = rows[i];
        // Neighbours with another group mark the edges of a card. For groups 0, 0, 1 the first row
        // is rounded at the top, the second at the bottom and the third at all four corners. This
        // relies on the rows of a group standing next to each other.
        const bool first = i == 0 || rows[i - 1].group != row.group;
        const bool last = i + 1 == rows.size() || rows[i + 1].group != row.group;
        if (first) _column->addSpacing(kSettingsGroupGap);
        // This kind and the base currency bring their own widget and add no tile, so positions in
        // _tiles differ from those in rows: with a tile, a card and a tile, the last has row index
        // 2 but tile index 1. The arrow keys and tileOf() pass over such cards.
        if (row.kind == SettingsRow::Kind::CrossPlatform) {
            auto* card = new CrossPlatformWidget(_isPC, _body);
            _column->addWidget(card);
            continue;
        }
        if (row.kind == SettingsRow::Kind::BaseCurrency) {
            auto* base = new BaseCurrencyWidget(false, _body);
            base->setObjectName(QStringLiteral("SettingsBaseCurrency"));
            _column->addWidget(base);
            continue;
        }
        CornerRadii shape;
        if (first) shape.topLeft = shape.topRight = 8;
        if (last) shape.bottomLeft = shape.bottomRight = 8;
        ZTListTileOptions options;
        options.subTitle = row.subTitle;
        options.icons = row.icon;
        options.shape = shape;
        options.color = theme.cardColor;
        const QString id = row.id;
        QPointer<SettingsPageContent> self(this);
        // Info rows get neither a tap action nor, further down, the keyboard focus.
        if (row.kind != SettingsRow::Kind::Info)
            options.onTap = [self, id] { if (self) self->tapRow(id); };
        auto* tile = new ZTListTile(row.title, _buildTrailing(row, nullptr), options, _body);
        tile->setObjectName(QStringLiteral("SettingsRow_") + id);
        // Long subtitles wrap under the title on narrow windows.
        if (!row.subTitle.isEmpty())
            for (QLabel* label : tile->findChildren<QLabel*>())
                if (label->text() == row.subTitle) label->setWordWrap(true);
        tile->setFocusPolicy(row.kind == SettingsRow::Kind::Info ? Qt::NoFocus : Qt::StrongFocus);
        tile->setBottomLine(!last);
        tile->setAccessibleName(row.spokenLabel.isEmpty() ? row.title : row.spokenLabel);
        // Lets eventFilter() see the key presses of the tile, which is how the up and down keys
        // move between rows.
        tile->installEventFilter(this);
        _column->addWidget(tile);
        _tiles.append(tile);
        _tileIds.append(id);
    }
    // The device line, and the number format for developer accounts.
    _device = new QLabel(_body);
    _device->setObjectName(QStringLiteral("SettingsDeviceLine"));
    _device->setAlignment(Qt::AlignCenter);
    _device->setCursor(Qt::PointingHandCursor);
    base::styleLabel(_device, theme.bodySmall.size, 0, theme.textSubtitle);
    const QWidget* top = window();
    // The text holds the window size as it is at this rebuild. A click on the line reads the info
    // again, so the copied text fits the window at that moment.
    const QString info = SettingsPresenterImpl::getDeviceInfo(QSizeF(top->size()), top->devicePixelRatioF());
    _device->setText(QStringLiteral("DeviceInfo ") + info);
    _device->installEventFilter(this);
    _column->addSpacing(24);
    _column->addWidget(_device);
    // The label of the last rebuild went with the cleared column, so the pointer is reset in case
    // no new one is made.
    _numberFormat = nullptr;
    if (logger::showDebugInfo()) {
        _numberFormat = new QLabel(ZTMoneyFormatter::debugInfo(), _body);
        _numberFormat->setAlignment(Qt::AlignCenter);
        _numberFormat->setWordWrap(true);
        base::styleLabel(_numberFormat, theme.bodySmall.size, 0, theme.textSubtitle);
        _column->addWidget(_numberFormat);
    }
    _column->addSpacing(12);
    _column->addStretch(1);
    // Shown now rather than by the layout's later call, so the list has its
    // whole height before the scroll position is set again.
    for (int i = 0; i < _column->count(); ++i)
        if (QWidget* w = _column->itemAt(i)->widget(); w && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
    if (!focusedId.isEmpty()) {
        // The row is looked up by id among the new tiles and may be missing now, in which case no
        // row gets the focus. If the switch had the focus, the new switch gets it, so a second
        // press of the space bar reaches the same control; a row without a switch takes it itself.
        if (ZTListTile* again = tileOf(focusedId)) {
            auto* toggle = switchFocused ? again->findChild<ZTSwitchWidget*>() : nullptr;
            (toggle ? static_cast<QWidget*>(toggle) : again)->setFocus(Qt::OtherFocusReason);
        }
    }
    // The new rows' sizes and the list's height, now rather than later.
    _column->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A scroll bar cuts a value down to its range, which is why the layout had to be brought up to
    // date first: setting 400 while the range still ended at 0 would leave the list at the top.
    _scroll->verticalScrollBar()->setValue(scrolled);
    _scroll->setUpdatesEnabled(true);
    // Once more after the pending layouts, which may still change the
    // list's height.
    QPointer<QScrollArea> scroll(_scroll);
    QTimer::singleShot(0, _scroll, [scroll, scrolled] {
        if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
    });
}

// Gives null for an unknown id, for the rows that are drawn by their own card, and for a tile that
// has been destroyed.
ZTListTile* SettingsPageContent::tileOf(const QString& id) const {
    const int at = _tileIds.indexOf(id);
    return at < 0 ? nullptr : _tiles[at].data();
}

// Destroyed tiles are left out, so a position in the result need not match one in _tileIds.
QList<ZTListTile*> SettingsPageContent::tiles() const {
    QList<ZTListTile*> out;
    for (const auto& t : _tiles)
        if (t) out.append(t);
    return out;
}

// The row is asked for again by id, because a delayed tap may arrive after a rebuild that dropped
// it; the tap is then ignored. Switches are told apart by their kind and the rest by id, and an id
// without a branch of its own goes on to _openPage().
void SettingsPageContent::tapRow(const QString& id) {
    using P = SettingsPresenterImpl;
    const std::optional<SettingsRow> row = _presenter.row(id);
    if (!row) return;
    if (row->kind == SettingsRow::Kind::Switch) {
        // The list is made anew only when toggle() reports true.
        if (_presenter.toggle(id)) rebuild();
        return;
    }
    if (id == P::kRowTheme) return _showThemeOption();
    if (id == P::kRowLanguage) return gotoLanguageSettings();
    if (id == P::kRowMoneyColor) return _switchMoneyColor();
    if (id == P::kRowSecurity) return _showSecurityProtectSheet();
    if (id == P::kRowGuide) {
        GotoHandler::openGoto(this, P::userGuideUrl());
        return;
    }
    if (id == P::kRowVersion) {
        UpgradeInfoDialog::show(this);
        return;
    }
    _openPage(id);
}

void SettingsPageContent::_openPage(const QString& id) {
    using P = SettingsPresenterImpl;
    // The presenter decides between three outcomes: the page is refused, it is shown in the
    // right-hand pane, or it is opened on its own.
    const P::OpenTarget target = _presenter.openTarget(id, _isPC);
    if (!target.allowed) return;
    if (target.paneIndex) {
        // Setting the index is all that is needed here: SettingsPagePCDelegate listens to it and
        // builds the page in its _show().
        settingPageIndexProvider().set(target.paneIndex);
        return;
    }
    if (id == P::kRowCurrency) app_pages::openCurrency(this);
    else if (id == P::kRowCategory) app_pages::openCategoryManage(this, BookManager::instance().getCurrentBookId(), 0);
    else if (id == P::kRowTagManage) app_pages::openTagManage(this);
    else if (id == P::kRowImport) app_pages::openImport(this);
    else if (id == P::kRowExport) app_pages::openExport(this);
    else if (id == P::kRowClearBook) app_pages::openClearBook(this);
    else if (id == P::kRowLab) app_pages::openLab(this);
    else if (id == P::kRowCrossPlatform) app_pages::openCrossPlatform(this);
}

// The automatic choice is passed as no value rather than as a theme of its own. No rebuild is
// asked for here, since the constructor's connection to ThemeProvider redraws the rows once the
// theme changes.
void SettingsPageContent::_showThemeOption() {
    const S& s = S::current();
    settingsChoiceDialog(this, s.title_theme(),
                         {{s.theme_id_auto(), [] { SettingsPresenterImpl::setTheme(std::nullopt); }},
                          {s.theme_id_white(), [] { SettingsPresenterImpl::setTheme(ThemeHelper::kThemeWhite); }},
                          {s.theme_id_dark(), [] { SettingsPresenterImpl::setTheme(ThemeHelper::kThemeDark); }}});
}

void SettingsPageContent::gotoLanguageSettings() {
    QList<std::pair<QString, std::function<void()>>> choices;
    for (const auto& option : SettingsPresenterImpl::localeOptions()) {
        // Both strings are copied into the callback, because the options are gone when this method
        // returns and the user chooses later.
        const QString language = option.language;
        const QString country = option.country;
        choices.append({option.label, [language, country] { SettingsPresenterImpl::_setLanguage(language, country); }});
    }
    settingsChoiceDialog(this, S::current().settings_i18n(), choices);
}

void SettingsPageContent::_switchMoneyColor() {
    const S& s = S::current();
    QPointer<SettingsPageContent> self(this);
    // The colour choice is applied through a static method, so it takes effect even if the page
    // has gone; just the redraw needs the page. The rebuild is called directly so that the row
    // shows the new value.
    const auto choose = [self](bool red) {
        SettingsPresenterImpl::_onSwitchColor(red);
        if (self) self->rebuild();
    };
    settingsChoiceDialog(this, s.money_color_title(),
                         {{s.money_color_red_spend(), [choose] { choose(true); }},
                          {s.money_color_green_spend(), [choose] { choose(false); }}});
}

void SettingsPageContent::_showSecurityProtectSheet() {
    // The icons in the security row are fixed when the row is built, so the sheet's callback
    // rebuilds the list to show the protection now in force.
    QPointer<SettingsPageContent> self(this);
    SecurityProtectOptionSheet::open(this, [self] {
        if (self) self->rebuild();
    });
}

// Serves two kinds of watched widgets: the device line, where a mouse release copies the info, and
// the tiles, where the arrow keys move the focus. Other events go on to the base class.
bool SettingsPageContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _device && event->type() == QEvent::MouseButtonRelease) {
        const QWidget* top = window();
        functions::copyToClipboard(SettingsPresenterImpl::getDeviceInfo(QSizeF(top->size()), top->devicePixelRatioF()),
                                   S::current().device_info_copied());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int at = _tiles.indexOf(qobject_cast<ZTListTile*>(watched));
        if (at >= 0 && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            // At either end the key is consumed although the focus stays: with five tiles, Down on
            // index 4 gives 5, which fails the bounds check, and the method still returns true.
            // That keeps the key from being handled further, for example as scrolling.
            const int next = key->key() == Qt::Key_Down ? at + 1 : at - 1;
            if (next >= 0 && next < _tiles.size() && _tiles[next]) {
                _tiles[next]->setFocus(Qt::TabFocusReason);
                // The margin of 24 keeps some space above or below the newly focused row when the
                // list has to scroll to it.
                _scroll->ensureWidgetVisible(_tiles[next], 0, 24);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The colour is taken from the theme at each paint, so no copy of it has to be kept up to date.
void SettingsPageContent::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
