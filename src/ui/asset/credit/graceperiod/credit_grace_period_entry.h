#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "bean/grace_period.h"
#include "core/eventbus/base_state.h"

class QLabel;

// The credit-card group's line for today's best card: its name and how
// many interest-free days a purchase made today gets. It takes no space
// while the feature is off or no card has both days; a tap opens the list.
class CreditGracePeriodEntry : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit CreditGracePeriodEntry(QWidget* parent = nullptr);
    ~CreditGracePeriodEntry() override;

    std::optional<EventMap> initEventBus() override;
    // Reads the list again (the event and the list page's save).
    void reload();
    const std::optional<QList<GracePeriod>>& list() const { return _list; }
    QString nameText() const;
    QString daysText() const;
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QList<GracePeriod>> _list;
    QLabel* _title;
    QLabel* _name;
    QLabel* _days;
};
