#pragma once

#include <QList>
#include <QListView>
#include <QWidget>
#include <optional>

#include "bean/grace_period.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QVBoxLayout;

// Every card with its current and longest interest-free days; in settings
// mode the cards can be switched off one by one, or the whole feature.
class GracePeriodListPage : public QWidget {
    Q_OBJECT
public:
    explicit GracePeriodListPage(QWidget* parent = nullptr);
    // A dialog unless the window is phone-narrow.
    static void show(QWidget* context);

    bool settingsMode() const { return _settings; }
    const std::optional<QList<GracePeriod>>& rows() const { return _list; }
    QListView* listView() const { return _view; }
    QCheckBox* featureSwitch() const { return _switch; }

    void _loadList();
    void setSettingsMode(bool on);
    // Flips the shown flag of the row (settings mode, feature on).
    void toggleRow(int row);
    bool _saveConfigs();
    void _closeConfirm();
    void showGuide();
    static QString getStateDate(const CreditInfo& credit);

private:
    void _fill();

    bool _settings = false;
    bool _featureOn = true;
    std::optional<QList<GracePeriod>> _list;
    QListView* _view;
    QStandardItemModel* _model;
    QWidget* _switchRow;
    QCheckBox* _switch;
    QWidget* _links;
    QPushButton* _confirm;
};
