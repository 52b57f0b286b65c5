#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/eventbus/base_state.h"
#include "settings/settings_presenter_impl.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ZTListTile;

// The settings list: groups of option rows on cards under the "Settings"
// bar, built 250 ms after the page starts. With `isPC` it is the left column
// of the desktop settings layout, and its page rows fill the right-hand pane.
// Up and Down move between the rows; Enter or Space runs a row.
class SettingsPageContent : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit SettingsPageContent(bool isPC, QWidget* parent = nullptr);
    ~SettingsPageContent() override;

    std::optional<EventMap> initEventBus() override;

    SettingsPresenterImpl& presenter() { return _presenter; }
    bool isPC() const { return _isPC; }
    // Builds the list now in place of the wait (tests, screenshots).
    void loadNow();
    // The row of an id, when shown.
    ZTListTile* tileOf(const QString& id) const;
    QList<ZTListTile*> tiles() const;
    QLabel* deviceLine() const { return _device; }
    QScrollArea* scrollArea() const { return _scroll; }

    // Runs a row as a tap does.
    void tapRow(const QString& id);
    // Rebuilds the rows from the presenter.
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _openPage(const QString& id);
    void _showThemeOption();
    void gotoLanguageSettings();
    void _switchMoneyColor();
    void _showSecurityProtectSheet();
    QWidget* _buildTrailing(const SettingsRow& row, QWidget* parent);
    QWidget* _buildSecurityIcons(QWidget* parent);

    bool _isPC;
    SettingsPresenterImpl _presenter;
    QStackedWidget* _stack = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _column = nullptr;
    QLabel* _device = nullptr;
    QLabel* _numberFormat = nullptr;
    QList<QPointer<ZTListTile>> _tiles;
    QStringList _tileIds;
    std::vector<std::pair<ChangeNotifier*, int>> _watches;
};
