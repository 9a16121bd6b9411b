// Registry roots of a test mapped onto scratch keys of its own, and keys
// whose security lets the process read but not write them.
#pragma once
#include <windows.h>
#include <string>

namespace scratch {

// While alive, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE
// of this process are empty scratch keys below the real HKCU; all of it is
// removed afterwards.
class ScratchRoots {
public:
    explicit ScratchRoots(const std::string& tag);
    ~ScratchRoots();
    // Where the given root really is, below the real HKEY_CURRENT_USER.
    std::string RealPath(HKEY root) const;
    // The scratch key that stands for the given root.
    HKEY Handle(HKEY root) const;

private:
    std::string base_;
    HKEY keys_[3];
};

// Creates (if needed) root\key and gives it a DACL that allows Everyone only
// `allowed`; the handle kept open restores full access on destruction.
class LockedKey {
public:
    LockedKey(HKEY root, const std::string& key, DWORD allowed);
    ~LockedKey();
    bool ok() const { return ok_; }

private:
    HKEY handle_ = nullptr;
    bool ok_ = false;
};

bool SetEveryoneAccess(HKEY key, DWORD allowed);

}  // namespace scratch
