#pragma once

#include <QHash>
#include <QWidget>
#include <memory>

#include "account/account_info_presenter_impl.h"
#include "core/eventbus/base_state.h"

class AccountOptionRow;
class AvatarChangeWidget;
class QStackedLayout;
class QVBoxLayout;

// The logged-in user's account: avatar, nickname, registration date and
// account, the login methods to bind and unbind, the logged-in devices, the
// logout and, in the title bar, the deletion. Closes when the login ends.
class AccountInfoPage : public QWidget, public AccountInfoView, public BaseState {
    Q_OBJECT
public:
    explicit AccountInfoPage(QWidget* parent = nullptr);
    ~AccountInfoPage() override;

    std::optional<EventMap> initEventBus() override;
    void onAccountInfoChanged() override;
    void showHasBindWXTips(const QString& message) override;

    AccountInfoPresenterImpl& presenter() { return *_presenter; }
    bool loaded() const { return _loaded; }
    // The rows by their titles (tests and keyboard use).
    QList<AccountOptionRow*> rows() const;
    AccountOptionRow* bindRow(int code) const;
    AvatarChangeWidget* avatar() const { return _avatar; }

    void onBindClicked(int code);
    void editNickname();
    void confirmLogout();
    void confirmDeleteAccount();
    // The page's full build after its short start delay.
    void finishLoading();

private:
    void _rebuild();

    std::unique_ptr<AccountInfoPresenterImpl> _presenter;
    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
    AvatarChangeWidget* _avatar = nullptr;
    QList<AccountOptionRow*> _rows;
    QHash<int, AccountOptionRow*> _bindRows;
    QWidget* _placeholder = nullptr;
    QWidget* _body = nullptr;
    bool _loaded = false;
};
