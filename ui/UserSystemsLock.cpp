#include "ui/UserSystemsLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace tv {

std::string UserDataFolder() {
    QString folder = qEnvironmentVariable("TAVREL_DATA_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return QDir::cleanPath(folder).toStdString();
}

TUserSystemsLock::TUserSystemsLock(const std::string& userSystemsFile)
    : fileName_(userSystemsFile + ".lock"),
      lock_(std::make_unique<QLockFile>(QString::fromStdString(fileName_))) {
    // Only a lock whose owner is gone is stale; a copy that runs for days keeps its lock.
    lock_->setStaleLockTime(0);
}

TUserSystemsLock::~TUserSystemsLock() {
    Release();
}

bool TUserSystemsLock::TryTake() {
    if (!held_)
        held_ = lock_->tryLock(0);
    return held_;
}

void TUserSystemsLock::Release() {
    if (held_)
        lock_->unlock();
    held_ = false;
}

} // namespace tv
