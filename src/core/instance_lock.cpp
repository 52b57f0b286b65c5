/*
 * Guards a data folder with a QLockFile and sorts a start into one of four outcomes. claim first
 * tries the lock; only when another process holds it are the arguments offered through the
 * process-wide handover function, which therefore has to be installed before claim is called.
 */
#include "core/instance_lock.h"

#include <QDir>
#include <QLockFile>

#include "utils/app_paths.h"
#include "utils/logger.h"

namespace {

const char* const kInstanceLockFileName = "zelto.lock";

InstanceLock::Handover& instanceHandover() {
    static InstanceLock::Handover handover;
    return handover;
}

}  // namespace

// _path is declared before _lock in the class and so is ready when the lock file object is made
// from it.
InstanceLock::InstanceLock(const QString& dataDir)
    : _path(QDir(dataDir.isEmpty() ? AppPaths::appDataDir() : dataDir).filePath(QString::fromLatin1(kInstanceLockFileName))),
      _lock(std::make_unique<QLockFile>(_path)) {
    // Never stale by age: the lock is held for as long as the program runs.
    // A lock whose process has ended is still taken over.
    _lock->setStaleLockTime(0);
}

// Defined here, where QLockFile is a complete type, as the unique_ptr needs; destroying the lock
// object also releases a held lock.
InstanceLock::~InstanceLock() = default;

InstanceLock::Claim InstanceLock::claim(const QStringList& arguments) {
    if (_lock->isLocked()) return Claim::Held;
    // A timeout of 0 tries once and does not wait for the other instance to end.
    if (_lock->tryLock(0)) return Claim::Held;
    // Any error other than "held by someone else", such as missing write permission, says nothing
    // about another instance, so no handover is tried.
    if (_lock->error() != QLockFile::LockFailedError) {
        logger::loge(QStringLiteral("The data folder cannot be locked (%1); going on without the lock").arg(_path));
        return Claim::Unavailable;
    }
    if (handOver(arguments)) {
        logger::logd(QStringLiteral("Another instance runs on this data folder; handed the start over to it"));
        return Claim::HandedOver;
    }
    logger::loge(QStringLiteral("Another instance runs on this data folder and cannot be reached"));
    return Claim::InUse;
}

bool InstanceLock::isHeld() const { return _lock->isLocked(); }

QString InstanceLock::inUseMessage(const QString& dataDir) {
    return QStringLiteral("Zelto is already running with the data folder %1. Close it before starting Zelto again.")
        .arg(QDir::toNativeSeparators(dataDir));
}

void InstanceLock::setHandover(Handover handover) { instanceHandover() = std::move(handover); }

bool InstanceLock::handOver(const QStringList& arguments) {
    const Handover& handover = instanceHandover();
    // An empty function is tested first because calling it would throw.
    return handover && handover(arguments);
}
