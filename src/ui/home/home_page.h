#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/eventbus/base_state.h"

// The home page the shell shows after start-up. It lays itself out by the
// window's width: the phone home below 500, else the navigation column
// beside the selected page (tablet form below 1100, with a 1-pixel gap);
// while the stored login needs a new login only the account-upgrade notice
// shows. One second after it starts it runs the start tasks once: the
// change log of a new build, the client configuration refresh and the
// configuration kit's notice or upgrade offer.
class HomePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    enum class Layout { Phone, Tablet, Desktop, TokenRefresh };
    static constexpr int kStartTasksDelayMs = 1000;

    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    static Layout layoutForWidth(int width);
    Layout homeLayout() const { return _layout; }
    QWidget* content() const { return _content; }
    std::optional<EventMap> initEventBus() override;
    // Steps the home period by one (-1 back, 1 on) while the home shows its
    // bills; what Page Up and Page Down do. False when it did not.
    bool stepPeriod(int direction);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _choose();
    void _handleUpgradeLog();
    QCoro::Task<> startConfigKit(bool justShown);

    Layout _layout = Layout::Phone;
    bool _built = false;
    // The language changed while the home was covered by another page: its
    // content is built again, in the new language, when it shows next.
    bool _builtInOldLanguage = false;
    QPointer<QWidget> _content;
};
