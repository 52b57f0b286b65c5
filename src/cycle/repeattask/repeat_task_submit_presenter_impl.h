#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "basics/pair.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/repeat_task.h"
#include "bean/tag.h"

// The recurring bill form: what it holds, the choices it allows, its texts,
// the save checks, and the server calls that save, pause or resume and
// delete a task. The form works on a copy of the task: nothing it holds is
// stored before the server accepted it.
class RepeatTaskSubmitPresenterImpl {
public:
    struct State {
        std::optional<QString> start;  // yyyy-MM-dd
        std::optional<RepeatConfig> repeat;
        std::optional<RepeatEnd> end;  // none: never
        std::optional<Book> book;
        int type = Bill::kTypeSpend;
        std::optional<Category> category;
        std::optional<Asset> first;   // paying (receiving for income; out for transfers)
        std::optional<Asset> second;  // in, transfers and repayments only
        Pair<double, double> amounts{0, 0};  // total, signed fee
        std::optional<QString> time;  // H:m
        QString remark;
        std::optional<QList<Tag>> tags;
        int billFlag = 0;
        QStringList imageKeys;  // the stored task's images
        bool saving = false;
        bool toggling = false;
    };

    explicit RepeatTaskSubmitPresenterImpl(std::optional<RepeatTask> task);
    ~RepeatTaskSubmitPresenterImpl();
    RepeatTaskSubmitPresenterImpl(const RepeatTaskSubmitPresenterImpl&) = delete;
    RepeatTaskSubmitPresenterImpl& operator=(const RepeatTaskSubmitPresenterImpl&) = delete;

    bool editing() const { return _task.has_value(); }
    const std::optional<RepeatTask>& task() const { return _task; }
    State& state() { return _state; }
    const State& state() const { return _state; }
    // Pause and resume are offered for running and paused tasks only.
    bool canToggle() const;

    // The book, a category not stored with the task and the accounts, from
    // the local tables (an edited task only).
    void loadInitData();

    // --- choices ----------------------------------------------------------
    static bool isTransfer(int type) { return type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay; }
    // The type sheet's options in their order, and the type of each.
    static QStringList typeOptions();
    static int typeOfOption(int index);
    // A new type: a transfer's second account and positive fee go when the
    // type is none; a transfer clears the category. True when a category
    // is to be chosen next.
    bool setType(int type);
    // Sets a row's account (none: no account), or the refusal's text when
    // it is the other row's account.
    std::optional<QString> chooseAccount(bool second, const std::optional<Asset>& asset);
    // The typed number of runs, or the refusal's text.
    std::optional<QString> setEndCount(const QString& text);
    void setEndDate(const QDate& date);
    void setEndNever() { _state.end.reset(); }
    void setStart(const QDate& date);
    void setRepeat(const QString& kind, const std::optional<QStringList>& values);
    void setTime(int hour, int minute) { _state.time = formatTime(hour, minute); }

    // --- texts ------------------------------------------------------------
    QString typeAndCategoryText() const;
    QString accountTitle(bool second) const;
    QString accountPickerTitle(bool second) const;
    // A row's account text: "Please select" without account, the name, or
    // the name with its amount in brackets, "+" for a receiving account.
    struct AccountText {
        QString name;
        QString amount;  // "(+1000.00)" or "(-1001.00)"; empty for none
        bool receives = false;
        bool chosen = false;
    };
    AccountText accountText(bool second) const;
    QString moneySign() const;
    QString moneyText(double value) const;
    std::optional<QString> moneyHintText() const;
    std::optional<QString> multipleCurrencyHint() const;
    // "09:05" from 9 and 5; a stored "9:5" reads back as "09:05".
    static QString formatTime(int hour, int minute);
    static std::optional<QString> parseDateTime(const std::optional<QString>& time);

    // --- saving -----------------------------------------------------------
    // The task to send, or none with the refusal's text: the checks in
    // order, on a copy of the task.
    std::optional<RepeatTask> buildTask(const std::optional<QStringList>& imageKeys, QString* refusal);
    // Sends the task; on success the reply's task and bills are stored.
    QCoro::Task<bool> submit(const RepeatTask& task);
    QCoro::Task<bool> toggle();
    QCoro::Task<bool> remove();

    // Stores a reply's task and bills in one transaction; the events follow
    // the commit: the two refresh events when bills came, then the list's.
    static bool storeReply(const std::optional<RepeatTask>& task, const QList<Bill>& bills);

private:
    // The coroutines take no parameters: what they send is copied here first.
    QCoro::Task<bool> _submitPending();

    std::optional<RepeatTask> _task;
    RepeatTask _pending;
    State _state;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
