#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "asset/records/balance_sheet.h"
#include "bean/asset.h"

// The view of the asset line page.
class IAssetLineView {
public:
    virtual ~IAssetLineView() = default;
    // The month list, a flag or a pending value changed: redraw.
    virtual void onAssetLineChanged() = 0;
};

// The asset line page of one asset: the month-end values over a window of
// years (the computed months, the stored corrections, and the asset's
// current balance as the real-time row), and the user's corrections of
// month-end balances: edited by hand, carried forward over the computed
// months after them, saved to the server or reset there.
class AssetLinePagePresenterImpl {
public:
    static constexpr const char* kTapHintKey = "asset_line_click";
    using SnapList = QList<AssetSnapshotPtr>;

    explicit AssetLinePagePresenterImpl(Asset asset, IAssetLineView* view = nullptr);
    ~AssetLinePagePresenterImpl();
    AssetLinePagePresenterImpl(const AssetLinePagePresenterImpl&) = delete;
    AssetLinePagePresenterImpl& operator=(const AssetLinePagePresenterImpl&) = delete;

    void detachView() { _view = nullptr; }
    const Asset& asset() const { return _asset; }

    // The window of years, (current year - 4, current year) at first.
    std::pair<int, int> yearWindow() const { return _yearWindow; }
    // Replaces the window and reloads; ignored while adjusting.
    QCoro::Task<> setYearWindow(int firstYear, int lastYear);
    // Recomputes the month list of the window (the edits are dropped).
    QCoro::Task<> load();
    bool loaded() const { return _loaded; }
    // The month list, oldest month first; the real-time row, when due, last.
    const SnapList& months() const { return _months; }
    // The rows in the order shown (newest first when chosen).
    SnapList rows() const;

    bool adjusting() const { return _adjusting; }
    bool saving() const { return _saving; }
    bool resetting() const { return _resetting; }
    bool changed() const { return _changed; }
    bool newestFirst() const { return _newestFirst; }
    void setNewestFirst(bool newestFirst);
    // Whether "Click to view" shows under the oldest month's discrepancy.
    bool tapHint() const { return _tapHint; }
    // The user opened a month's bills: the hint goes away for good.
    void onDiffTapped();

    void startAdjust();
    // The month's typed balance: a value equal to its current one changes
    // nothing (false); otherwise it becomes the month's pending value and
    // the months after it that are computed follow it. The real-time row
    // and a month outside adjusting mode are never edited.
    bool editMonth(const AssetSnapshotPtr& month, double value);
    // Leaves adjusting mode, drops every pending value and gives each month
    // back the marking it had.
    void cancel();

    // The months the save sends: each edited month with its typed value.
    QList<AssetSnapshot> pendingSubmit() const;
    // The ids the reset sends: stored and edited months, the real-time row
    // never.
    QStringList pendingResetIds() const;

    // Sends the edited months to the server; on success stores the reply's
    // snapshots, keeps the values shown and posts "asset_trend.refresh". A
    // refused save stays in adjusting mode with every edit pending. False
    // when nothing was sent or the server refused.
    QCoro::Task<bool> save();
    // Removes the stored corrections on the server and here, recomputes and
    // posts "asset_trend.refresh". A refused reset stays in adjusting mode.
    QCoro::Task<bool> reset();
    // The message of the last refused save or reset.
    const QString& lastError() const { return _lastError; }

private:
    void _changedView();
    void _forwardWalk(qsizetype from);
    void _remember(const AssetSnapshotPtr& month);

    Asset _asset;
    IAssetLineView* _view;
    std::pair<int, int> _yearWindow;
    SnapList _months;
    bool _loaded = false;
    bool _adjusting = false;
    bool _saving = false;
    bool _resetting = false;
    bool _changed = false;
    bool _newestFirst = false;
    bool _tapHint = true;
    // Each edited month's marking before the edit.
    QHash<const AssetSnapshot*, bool> _ownAuto;
    QString _lastError;
    int _generation = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
