#pragma once

#include <QWidget>
#include <memory>

#include "core/eventbus/base_state.h"

class BillListStatSummaryWidget;
class BillListView;
class QLabel;
class RangeBillListDay;
class ZTAppBar;

// The bills of one import batch, grouped by day (titles with the year)
// under a summary with a button that flips the order. Edits and deletions
// reload it.
class BillListByImportPack : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BillListByImportPack(qint64 packId, QWidget* parent = nullptr);
    ~BillListByImportPack() override;

    qint64 packId() const { return _packId; }
    bool newestFirst() const { return _newestFirst; }
    // Reads the pack's bills in the current order and shows them.
    void reload();
    // Flips the order and reloads.
    void flipOrder();
    // The app bar's title.
    QString titleText() const;
    BillListView* listView() const { return _list; }
    const RangeBillListDay& grouped() const { return *_grouped; }
    BillListStatSummaryWidget* summary() const { return _summary; }

    std::optional<EventMap> initEventBus() override;

private:
    void updateSummary();

    qint64 _packId;
    bool _newestFirst = true;
    std::unique_ptr<RangeBillListDay> _grouped;
    ZTAppBar* _bar = nullptr;
    QLabel* _titleLabel = nullptr;
    BillListStatSummaryWidget* _summary = nullptr;
    BillListView* _list = nullptr;
};
