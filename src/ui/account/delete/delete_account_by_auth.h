/*
 * Declares the page that ties a delete button and explanatory tips to a presenter it owns, and
 * that listens to the event bus through BaseState.
 */
#pragma once

#include <QWidget>
#include <memory>

#include "account/delete_account_presenter_impl.h"
#include "core/eventbus/base_state.h"

class ProcessButton;
class QLabel;

// Deletes an account registered with another platform, after a fresh
// authorisation by that platform.
class DeleteAccountByAuth : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit DeleteAccountByAuth(QWidget* parent = nullptr);
    ~DeleteAccountByAuth() override;
    std::optional<EventMap> initEventBus() override;
    ProcessButton* deleteButton() const { return _button; }
    QLabel* tips() const { return _tips; }
    DeleteAccountPresenterImpl& presenter() { return *_presenter; }
    void gotoDelete();

private:
    std::unique_ptr<DeleteAccountPresenterImpl> _presenter;
    // Qt children of the page's content widget, which deletes them; these pointers own nothing.
    ProcessButton* _button = nullptr;
    QLabel* _tips = nullptr;
};
