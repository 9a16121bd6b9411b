/*
 * Creates three empty keys under the real HKCU and points this process's HKCU, HKCR and HKLM at
 * them, so code using those roots works on scratch data. LockedKey narrows one key's DACL and
 * undoes that through a handle opened beforehand. Setup and teardown both depend on the order of
 * their steps.
 */
#include "tests/support/scratch.h"

#include "tests/support/wintest.h"

namespace scratch {

static const HKEY kRoots[3] = {HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE};
static const char* const kRootNames[3] = {"HKCU", "HKCR", "HKLM"};

// Short names: Wine's ANSI registry calls take at most 260 characters.
ScratchRoots::ScratchRoots(const std::string& tag) : base_("Software\\QzScratch\\" + tag.substr(0, 8))
{
    wintest::DeleteTree(HKEY_CURRENT_USER, base_);
    for (int i = 0; i < 3; ++i) {
        keys_[i] = nullptr;
        std::string path = base_ + "\\" + kRootNames[i];
        RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &keys_[i], NULL);
    }
    // Overriding starts after all three creations: with HKCU already redirected, the remaining
    // keys would land inside its scratch key.
    for (int i = 0; i < 3; ++i) RegOverridePredefKey(kRoots[i], keys_[i]);
}

ScratchRoots::~ScratchRoots()
{
    for (int i = 0; i < 3; ++i) {
        // The overrides end before the DeleteTree below, which has to see the real HKCU again.
        RegOverridePredefKey(kRoots[i], NULL);
        if (keys_[i]) RegCloseKey(keys_[i]);
    }
    wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\QzScratch");
}

HKEY ScratchRoots::Handle(HKEY root) const
{
    for (int i = 0; i < 3; ++i)
        if (kRoots[i] == root) return keys_[i];
    return nullptr;
}

std::string ScratchRoots::RealPath(HKEY root) const
{
    for (int i = 0; i < 3; ++i)
        if (kRoots[i] == root) return base_ + "\\" + kRootNames[i];
    return "";
}

bool SetEveryoneAccess(HKEY key, DWORD allowed)
{
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    alignas(8) char aclBuffer[256];
    PACL acl = (PACL)aclBuffer;
    InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return false;
    // This is the DACL's only entry, so a right missing from allowed is granted by no other entry.
    AddAccessAllowedAce(acl, ACL_REVISION, allowed, everyone);
    SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    LONG r = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
    FreeSid(everyone);
    return r == ERROR_SUCCESS;
}

LockedKey::LockedKey(HKEY root, const std::string& key, DWORD allowed)
{
    if (RegCreateKeyExA(root, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &handle_, NULL) != ERROR_SUCCESS) {
        handle_ = nullptr;
        return;
    }
    // handle_ keeps the rights it was opened with, so the destructor can still rewrite the DACL
    // when new opens are restricted.
    ok_ = SetEveryoneAccess(handle_, allowed);
}

LockedKey::~LockedKey()
{
    if (!handle_) return;
    SetEveryoneAccess(handle_, KEY_ALL_ACCESS);
    RegCloseKey(handle_);
}

}  // namespace scratch
