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
    // A holder first makes sure the lock file is still its own: when it was removed or replaced meanwhile
    // (another copy may then hold it), this copy stops relying on it and tries to take it anew.
    bool TryTake();
    // As last seen; TryTake re-checks.
    bool Held() const { return held_; }
    // Lets the lock go; a lock file that is not this copy's any more is left alone.
    void Release();
    const std::string& LockFileName() const { return fileName_; }

private:
    // The lock file still names this process and is the very file this copy created.
    bool OwnsFile() const;
    // Stops holding without touching the lock file.
    void Abandon();

    std::string fileName_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
    unsigned long long device_ = 0; // identity of the lock file this copy created
    unsigned long long inode_ = 0;
};

} // namespace tv
