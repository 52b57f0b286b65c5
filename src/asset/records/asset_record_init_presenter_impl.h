#pragma once

#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

// The set-up of the asset records: the server prepares the user's records
// and returns the set-up mark, which is kept as "asset_record_init_time";
// the user switch "assetrecord" is turned on and the continuation runs, once
// and only after a success. A refusal, a mark of 0 or a failed request
// leaves the mark and the switch as they were, with the reason to show.
class AssetRecordInitPresenterImpl {
public:
    static constexpr const char* kInitTimeKey = "asset_record_init_time";
    static constexpr const char* kSwitchKey = "assetrecord";
    enum class State { Idle, Running, Succeeded, Failed };

    explicit AssetRecordInitPresenterImpl(std::function<void()> continuation,
                                          std::function<void()> onChanged = {});
    ~AssetRecordInitPresenterImpl();
    AssetRecordInitPresenterImpl(const AssetRecordInitPresenterImpl&) = delete;
    AssetRecordInitPresenterImpl& operator=(const AssetRecordInitPresenterImpl&) = delete;

    // Asks the server; ignored while a call runs or after a success. True
    // on success (the continuation has then run).
    QCoro::Task<bool> checkInit();
    State state() const { return _state; }
    // Why the last set-up failed.
    const QString& reason() const { return _reason; }
    void detach() { _onChanged = {}; }

    // Whether the user's asset records are set up (a stored mark).
    static bool isSetUp();
    // Where AssetTrendPage::start leads: nowhere while the switch is off,
    // the introduction while the records are not set up, else the trend.
    enum class StartTarget { Nothing, Setup, Trend };
    static StartTarget startTarget();

private:
    void _setState(State state);

    std::function<void()> _continuation;
    std::function<void()> _onChanged;
    State _state = State::Idle;
    QString _reason;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
