#include "uninstall/asidefolder.h"

#include <string.h>
#include "util/log.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

enum { kPathSize = sizeof(((AsideFolder*)0)->Path), kNameTries = 64 };

typedef BOOL(WINAPI* SetControlFn)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL, SECURITY_DESCRIPTOR_CONTROL);

// The volume the installation lies on, with its trailing backslash.
bool ReadVolumeRoot(const char* folder, char* root)
{
    typedef BOOL(WINAPI * VolumePathFn)(LPCSTR, LPSTR, DWORD);
    VolumePathFn volumePath = (VolumePathFn)(void*)SystemEntry("kernel32.dll", "GetVolumePathNameA");
    if (volumePath && volumePath(folder, root, kPathSize)) return true;
    // NT 4: the drive's root.
    if (!folder[0] || folder[1] != ':') return false;
    const char drive[] = {folder[0], ':', '\\', 0};
    return CopyText(root, kPathSize, drive);
}

// Full control for the system and the administrators, nothing for anyone
// else, and nothing inherited from the volume's root (whose entries let
// users make folders and change what they made).
struct AdminOnly {
    PSID System, Admins;
    ACL* Acl;
    SECURITY_DESCRIPTOR Descriptor;
};

bool MakeAdminOnly(AdminOnly* a)
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    a->System = a->Admins = NULL;
    a->Acl = NULL;
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &a->System) ||
        !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &a->Admins))
        return false;
    DWORD size = sizeof(ACL) + 2 * sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(a->System) + GetLengthSid(a->Admins);
    a->Acl = (ACL*)HeapAlloc(GetProcessHeap(), 0, size);
    if (!a->Acl || !InitializeAcl(a->Acl, size, ACL_REVISION) ||
        !AddAccessAllowedAce(a->Acl, ACL_REVISION, FILE_ALL_ACCESS, a->System) ||
        !AddAccessAllowedAce(a->Acl, ACL_REVISION, FILE_ALL_ACCESS, a->Admins) ||
        !InitializeSecurityDescriptor(&a->Descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&a->Descriptor, TRUE, a->Acl, FALSE))
        return false;
    // From Windows 2000 on a DACL given at creation takes the parent's
    // inheritable entries too unless it is protected; NT 4 adds none.
    SetControlFn setControl = (SetControlFn)(void*)SystemEntry("advapi32.dll", "SetSecurityDescriptorControl");
    return !setControl || setControl(&a->Descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

void FreeAdminOnly(AdminOnly* a)
{
    if (a->System) FreeSid(a->System);
    if (a->Admins) FreeSid(a->Admins);
    if (a->Acl) HeapFree(GetProcessHeap(), 0, a->Acl);
}

// A new folder of this run's own name: never one that is there already.
bool CreateNewFolder(const char* root, SECURITY_ATTRIBUTES* security, char* path)
{
    DWORD seed = (GetCurrentProcessId() << 16) ^ GetTickCount();
    for (int i = 0; i < kNameTries; ++i) {
        if (!FormatText(path, kPathSize, "%sQuonzelUninstall.%08lX", root, (unsigned long)(seed + (DWORD)i * 7919u)))
            return false;
        if (CreateDirectoryA(path, security)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

}  // namespace

bool OpenAsideFolder(AsideFolder* aside, const char* installFolder)
{
    if (aside->Handle) return true;
    if (aside->Tried) return false;
    aside->Tried = true;
    char root[kPathSize];
    AdminOnly admin;
    bool made = ReadVolumeRoot(installFolder, root) && MakeAdminOnly(&admin);
    SECURITY_ATTRIBUTES security = {sizeof security, &admin.Descriptor, FALSE};
    made = made && CreateNewFolder(root, &security, aside->Path);
    FreeAdminOnly(&admin);
    if (!made) {
        LogAction("no folder for what outlives the run can be made on the volume of", installFolder);
        return false;
    }
    LogAction("folder made, only administrators may change it", aside->Path);
    HANDLE h = CreateFileA(aside->Path, FILE_ADD_FILE | FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        (void)RemoveDirectoryA(aside->Path);
        return false;
    }
    aside->Handle = h;
    return true;
}

bool NextAsideName(AsideFolder* aside, const char* namePart, WCHAR* wide, size_t wideSize, char* full)
{
    char name[kPathSize];
    if (!FormatText(name, kPathSize, "%u_%s", ++aside->Count, namePart)) return false;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, (int)wideSize) == 0) return false;
    return FormatText(full, kPathSize, "%s\\%s", aside->Path, name);
}

void CloseAsideFolder(AsideFolder* aside)
{
    if (aside->Handle) CloseHandle(aside->Handle);
    aside->Handle = NULL;
}
