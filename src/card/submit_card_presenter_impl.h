#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/card.h"

// The view of the card form.
class SubmitCardView {
public:
    virtual ~SubmitCardView() = default;
    // The server's answer arrived: success closes the form, failure lets the
    // user try again.
    virtual void onSubmitFinished(bool success) = 0;
};

// Sends a card of the form to the server, stores the card it answers and
// tells the card list ("card.submit"). When the answer holds no card, or
// the card cannot be stored, nothing is announced and the list is made to
// fetch the server's list when it loads next, so a card the server took
// never stays hidden for long.
class SubmitCardPresenterImpl {
public:
    explicit SubmitCardPresenterImpl(SubmitCardView* view = nullptr);
    ~SubmitCardPresenterImpl();

    void detachView() { _view = nullptr; }
    // True when the server took the card.
    QCoro::Task<bool> startSubmit(Card card);

private:
    SubmitCardView* _view;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
