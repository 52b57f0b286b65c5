#pragma once

#include <QString>
#include <functional>

class ServerState;

// Limits on what can be tried or sent again and again: verification codes
// sent, wrong passwords, wrong verification and invitation codes. Each kind
// counts per subject (an account, a user): the first
// `free` count nothing; after them every further one makes the next wait,
// `firstWaitMs` and then twice as long each time, up to `maxWaitMs`. A
// subject left alone for `forgetMs` since its last count starts afresh.
// The counts are kept in the server's state, so a restart keeps them.
class TryLimits {
public:
    struct Policy {
        const char* kind;
        int free;
        qint64 firstWaitMs;
        qint64 maxWaitMs;
        qint64 forgetMs;
    };

    // Limits count per account or user, never per client address: every
    // client of a local server comes from the same address, and one
    // person's mistakes must not hold back another. Tries at accounts no
    // one has count together (kWrongPasswordsAtUnknownAccounts, the one
    // subject kUnknownAccounts), so that guessing names is bounded too, and
    // that count is asked only of tries at such accounts.
    static const Policy kCodeSendsPerAccount;
    // Codes asked for across accounts: a logged-in user's, whatever
    // accounts they go to (subject "user/" and the user id), and those asked
    // without a login for accounts no one has, together (kUnknownAccounts).
    static const Policy kCodeSendsPerUser;
    static const Policy kCodeSendsToUnknownAccounts;
    static const Policy kWrongPasswordsPerAccount;
    static const Policy kWrongPasswordsAtUnknownAccounts;
    static const Policy kWrongCodesPerAccount;
    static const Policy kWrongInvitationsPerUser;
    static const QString kUnknownAccounts;

    TryLimits(ServerState& state, std::function<qint64()> clock);

    // How long the subject must still wait, in ms; 0 when it may go on.
    qint64 waitMs(const Policy& policy, const QString& subject) const;
    // Counts one more for the subject.
    void count(const Policy& policy, const QString& subject);
    // Forgets the subject's count (it got it right).
    void clear(const Policy& policy, const QString& subject);

    // "Please try again in 2 minutes" and the like, for a wait of `ms`.
    static QString tryAgainIn(qint64 ms);

private:
    ServerState& _state;
    std::function<qint64()> _clock;
};
