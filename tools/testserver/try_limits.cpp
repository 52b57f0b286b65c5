#include "try_limits.h"

#include <algorithm>

#include "json_fields.h"
#include "server_state.h"

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;

const QString& tryLimitsModule() {
    static const QString name = QStringLiteral("limits");
    return name;
}

QString tryLimitsKey(const TryLimits::Policy& policy, const QString& subject) {
    return QString::fromLatin1(policy.kind) + QLatin1Char('/') + subject;
}

}  // namespace

// The owner asks again when a code went astray; an outsider asking for
// codes of someone's account replaces the owner's code at most a few times
// an hour.
const TryLimits::Policy TryLimits::kCodeSendsPerAccount{"codes", 3, kMinute, kHour, 24 * kHour};
// A user binds an address or two and may mistype them; registrations of new
// accounts, by everyone who reaches the server, are a few a day.
const TryLimits::Policy TryLimits::kCodeSendsPerUser{"codes-user", 10, kMinute, kHour, 24 * kHour};
const TryLimits::Policy TryLimits::kCodeSendsToUnknownAccounts{"codes-unknown", 20, kMinute, kHour, 24 * kHour};
const TryLimits::Policy TryLimits::kWrongPasswordsPerAccount{"passwords", 5, 30 * kSecond, kHour, 24 * kHour};
// Mistyped names of real people's accounts are among them: more are free.
const TryLimits::Policy TryLimits::kWrongPasswordsAtUnknownAccounts{"passwords-unknown", 20, 30 * kSecond, kHour,
                                                                    24 * kHour};
const TryLimits::Policy TryLimits::kWrongCodesPerAccount{"code-tries", 20, 30 * kSecond, kHour, 24 * kHour};
const TryLimits::Policy TryLimits::kWrongInvitationsPerUser{"invitations", 5, 30 * kSecond, kHour, 24 * kHour};
const QString TryLimits::kUnknownAccounts = QStringLiteral("unknown");

TryLimits::TryLimits(ServerState& state, std::function<qint64()> clock) : _state(state), _clock(std::move(clock)) {}

qint64 TryLimits::waitMs(const Policy& policy, const QString& subject) const {
    const ServerState::Json* stored = _state.find(tryLimitsModule(), QString(), tryLimitsKey(policy, subject));
    if (!stored) return 0;
    const qint64 now = _clock();
    const qint64 last = JsonFields::storedInt(*stored, "last_ms", 0);
    const qint64 count = JsonFields::storedInt(*stored, "count", 0);
    if (now - last >= policy.forgetMs || count < policy.free) return 0;
    qint64 wait = policy.firstWaitMs;
    for (qint64 i = policy.free; i < count && wait < policy.maxWaitMs; ++i) wait *= 2;
    wait = std::min(wait, policy.maxWaitMs);
    return std::max<qint64>(0, last + wait - now);
}

void TryLimits::count(const Policy& policy, const QString& subject) {
    const QString key = tryLimitsKey(policy, subject);
    const ServerState::Json* stored = _state.find(tryLimitsModule(), QString(), key);
    const qint64 now = _clock();
    qint64 count = stored ? JsonFields::storedInt(*stored, "count", 0) : 0;
    if (stored && now - JsonFields::storedInt(*stored, "last_ms", 0) >= policy.forgetMs) count = 0;
    _state.put(tryLimitsModule(), QString(), key, ServerState::Json{{"count", count + 1}, {"last_ms", now}});
}

void TryLimits::clear(const Policy& policy, const QString& subject) {
    _state.remove(tryLimitsModule(), QString(), tryLimitsKey(policy, subject));
}

QString TryLimits::tryAgainIn(qint64 ms) {
    if (ms <= kMinute) {
        const qint64 seconds = std::max<qint64>(1, (ms + kSecond - 1) / kSecond);
        return seconds == 1 ? QStringLiteral("Please try again in 1 second")
                            : QStringLiteral("Please try again in %1 seconds").arg(seconds);
    }
    const qint64 minutes = (ms + kMinute - 1) / kMinute;
    return QStringLiteral("Please try again in %1 minutes").arg(minutes);
}
