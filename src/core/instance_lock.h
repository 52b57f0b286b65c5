#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

// Zelto runs as one instance per data folder: two instances would each save
// the whole preference map they loaded, and the last save would undo the
// other's changes. The first start holds a lock file in the data folder for
// the life of the process; a later start hands its arguments (the shortcut
// action, if any) to the running instance and ends, or, when no running
// instance can be reached, tells that the data folder is in use.
class InstanceLock {
public:
    enum class Claim {
        Held,        // this process holds the data folder
        HandedOver,  // another instance holds it and took the arguments
        InUse,       // another instance holds it and could not be reached
        Unavailable  // the lock file cannot be made (logged); nothing is held
    };

    // Reaches the running instance of the data folder and gives it the
    // arguments; whether it did.
    using Handover = std::function<bool(const QStringList& arguments)>;

    // The lock of `dataDir`; of the application-data folder when empty.
    explicit InstanceLock(const QString& dataDir = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock (a lock left by a process that no longer runs is taken
    // over), or hands the arguments over when another instance holds it.
    Claim claim(const QStringList& arguments);
    bool isHeld() const;
    QString lockFilePath() const { return _path; }

    // What a second start tells when the folder is in use.
    static QString inUseMessage(const QString& dataDir);

    // The way to the running instance; without one, none is ever reached.
    static void setHandover(Handover handover);
    // Tries to reach the running instance with the arguments.
    static bool handOver(const QStringList& arguments);

private:
    QString _path;
    std::unique_ptr<QLockFile> _lock;
};
