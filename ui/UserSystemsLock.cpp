#include "ui/UserSystemsLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <sys/stat.h>
#include <vector>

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

namespace {

std::unique_ptr<QLockFile> NewLockFile(const std::string& fileName) {
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(fileName));
    // Only a lock whose owner is gone is stale; a copy that runs for days keeps its lock.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

TUserSystemsLock::TUserSystemsLock(const std::string& userSystemsFile)
    : fileName_(userSystemsFile + ".lock"), lock_(NewLockFile(fileName_)) {}

TUserSystemsLock::~TUserSystemsLock() {
    Release();
}

bool TUserSystemsLock::OwnsFile() const {
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app) || pid != QCoreApplication::applicationPid())
        return false;
    struct stat info {};
    if (::stat(fileName_.c_str(), &info) != 0)
        return false;
    return info.st_dev == device_ && info.st_ino == inode_;
}

void TUserSystemsLock::Abandon() {
    // A QLockFile removes its file by name when it unlocks or goes, whoever the file belongs to now; the
    // object is therefore kept, never destroyed, for the rest of the run.
    static auto* abandoned = new std::vector<std::unique_ptr<QLockFile>>;
    abandoned->push_back(std::move(lock_));
    lock_ = NewLockFile(fileName_);
    held_ = false;
}

bool TUserSystemsLock::TryTake() {
    if (held_ && !OwnsFile())
        Abandon();
    if (!held_) {
        held_ = lock_->tryLock(0);
        struct stat info {};
        if (held_ && ::stat(fileName_.c_str(), &info) == 0) {
            device_ = info.st_dev;
            inode_ = info.st_ino;
        }
    }
    return held_;
}

void TUserSystemsLock::Release() {
    if (!held_)
        return;
    if (OwnsFile()) {
        lock_->unlock();
        held_ = false;
    } else {
        Abandon();
    }
}

} // namespace tv
