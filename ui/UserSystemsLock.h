// The user-systems lock: of all running copies of the program, only the one holding it may add, edit or
// delete user-defined systems, so the user-systems file has one writer. It is a lock file beside the
// user-systems file; a lock left behind by a copy that died is taken over.
#pragma once

#include <memory>
#include <string>

class QLockFile;

namespace tv {

// The folder of the user's data (the user-systems file and its lock): the environment variable
// TAVREL_DATA_DIR when set, else the platform's application data folder. Created when missing.
std::string UserDataFolder();

class TUserSystemsLock {
public:
    // The lock for the user-systems file `userSystemsFile` (the lock file is its name + ".lock").
    // Nothing is taken yet.
    explicit TUserSystemsLock(const std::string& userSystemsFile);
    ~TUserSystemsLock();
    TUserSystemsLock(const TUserSystemsLock&) = delete;
    TUserSystemsLock& operator=(const TUserSystemsLock&) = delete;

    // Takes the lock unless another running copy holds it; true when this copy holds it (already or now).
    bool TryTake();
    bool Held() const { return held_; }
    void Release();
    const std::string& LockFileName() const { return fileName_; }

private:
    std::string fileName_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

} // namespace tv
