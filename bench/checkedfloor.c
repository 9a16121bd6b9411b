/* The checked floor of the uninstall case: the least a removal that checks
   each entry can do under Wine. It reads Uninstall.lst beside itself like
   the floor and makes one pass in list order. The installation folder is
   opened once by its path, every folder once relative to its parent's kept
   handle (one name component, links not followed) with its real name read
   and compared; every file is opened relative to its folder's handle, its
   real name read with its volume as the program reads it
   (NtQueryObject's ObjectNameInformation) and compared with the folder's
   and the listed one (Wine follows links on open whatever the flags: only
   that name shows a link), given the delete disposition and closed: four
   server requests (create_file, get_handle_unix_name, set_fd_disp_info,
   close_handle). Folders go through their kept handles. No registry, no
   second pass. */
#include <windows.h>
#include <winternl.h>
#include "floorlist.h"

#define kFileIsADirectory ((NTSTATUS)0xC00000BA)

enum { kNameSize = 1024, kBuckets = 4093 };

static const ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
static const ACCESS_MASK kFileAccess = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
static const ACCESS_MASK kFolderAccess = DELETE | FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                         SYNCHRONIZE;

typedef struct Folder {
    struct Folder* next;  /* in its bucket */
    HANDLE handle;
    WCHAR* relative;      /* as listed */
    WCHAR* real;          /* as the system has it */
} Folder;

static HANDLE Root;
static WCHAR RootReal[kNameSize];
static Folder* Buckets[kBuckets];

static WCHAR FoldAscii(WCHAR c) { return c >= L'a' && c <= L'z' ? (WCHAR)(c - 32) : c; }

static BOOL SameChars(const WCHAR* a, const WCHAR* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return FALSE;
    return TRUE;
}

static BOOL SameName(const WCHAR* a, const WCHAR* b)
{
    int n = lstrlenW(a);
    return n == lstrlenW(b) && SameChars(a, b, n);
}

/* True when real is parent + "\" + name. */
static BOOL IsExactlyBelow(const WCHAR* real, const WCHAR* parent, const WCHAR* name)
{
    int n = lstrlenW(parent);
    if (n > 0 && parent[n - 1] == L'\\') --n;
    return lstrlenW(real) > n && SameChars(real, parent, n) && real[n] == L'\\' && SameName(real + n + 1, name);
}

/* The real name of h with its volume, as the program reads it; FALSE when
   it does not fit. */
static BOOL ReadRealName(HANDLE h, WCHAR* dst)
{
    static struct {
        UNICODE_STRING name;
        WCHAR text[kNameSize];
    } info;
    ULONG returned;
    if (!NT_SUCCESS(NtQueryObject(h, (OBJECT_INFORMATION_CLASS)1 /* ObjectNameInformation */, &info, sizeof info,
                                  &returned)) || !info.name.Buffer)
        return FALSE;
    ULONG n = info.name.Length / sizeof(WCHAR);
    if (n >= kNameSize) return FALSE;
    MoveMemory(dst, info.name.Buffer, n * sizeof(WCHAR));
    dst[n] = 0;
    return TRUE;
}

static NTSTATUS OpenRelative(HANDLE parent, const WCHAR* name, ACCESS_MASK access, ULONG options, HANDLE* h)
{
    UNICODE_STRING text;
    text.Length = text.MaximumLength = (USHORT)(lstrlenW(name) * sizeof(WCHAR));
    text.Buffer = (PWSTR)name;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, NULL);
    IO_STATUS_BLOCK io;
    return NtCreateFile(h, access, &attributes, &io, NULL, 0, kShareAll, FILE_OPEN,
                        options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, NULL, 0);
}

static void MarkForDeletion(HANDLE h)
{
    FILE_DISPOSITION_INFORMATION disposition = {TRUE};
    IO_STATUS_BLOCK io;
    (void)NtSetInformationFile(h, &io, &disposition, sizeof disposition, FileDispositionInformation);
}

static unsigned BucketOf(const WCHAR* relative)
{
    unsigned h = 2166136261u;
    for (const WCHAR* p = relative; *p; ++p) h = (h ^ FoldAscii(*p)) * 16777619u;
    return h % kBuckets;
}

static Folder** FindFolder(const WCHAR* relative)
{
    Folder** p = &Buckets[BucketOf(relative)];
    while (*p && !SameName((*p)->relative, relative)) p = &(*p)->next;
    return p;
}

static WCHAR* CopyToHeap(const WCHAR* s)
{
    SIZE_T bytes = (SIZE_T)(lstrlenW(s) + 1) * sizeof(WCHAR);
    WCHAR* p = (WCHAR*)HeapAlloc(GetProcessHeap(), 0, bytes);
    if (p) CopyMemory(p, s, bytes);
    return p;
}

/* The last component of relative, the rest cut off in place (*parent NULL
   when the entry is in the installation folder itself). */
static WCHAR* SplitLast(WCHAR* relative, WCHAR** parent)
{
    WCHAR* name = relative;
    for (WCHAR* p = relative; *p; ++p)
        if (*p == L'\\') name = p + 1;
    *parent = NULL;
    if (name != relative) {
        name[-1] = 0;
        *parent = relative;
    }
    return name;
}

/* Opens the folder name below parent and checks its real name; NULL when
   it is not there or not the one listed. */
static HANDLE OpenCheckedFolder(HANDLE parent, const WCHAR* parentReal, const WCHAR* name, WCHAR* real)
{
    HANDLE h;
    if (!NT_SUCCESS(OpenRelative(parent, name, kFolderAccess, FILE_DIRECTORY_FILE, &h))) return NULL;
    if (ReadRealName(h, real) && IsExactlyBelow(real, parentReal, name)) return h;
    (void)NtClose(h);
    return NULL;
}

/* The kept handle of a folder and its real name, opened from the root down
   on first use; NULL when a folder on the way does not pass. */
static HANDLE FolderHandle(WCHAR* relative, const WCHAR** real)
{
    Folder** slot = FindFolder(relative);
    if (*slot) {
        *real = (*slot)->real;
        return (*slot)->handle;
    }
    WCHAR* parentName;
    WCHAR* name = SplitLast(relative, &parentName);
    const WCHAR* parentReal = RootReal;
    HANDLE parent = parentName ? FolderHandle(parentName, &parentReal) : Root;
    static WCHAR own[kNameSize];
    HANDLE h = parent ? OpenCheckedFolder(parent, parentReal, name, own) : NULL;
    if (parentName) name[-1] = L'\\';
    if (!h) return NULL;
    Folder* f = (Folder*)HeapAlloc(GetProcessHeap(), 0, sizeof(Folder));
    if (!f || !(f->relative = CopyToHeap(relative)) || !(f->real = CopyToHeap(own))) {
        (void)NtClose(h);
        return NULL;
    }
    f->handle = h;
    slot = FindFolder(relative);  /* again: the parent kept on the way may share the bucket */
    f->next = *slot;
    *slot = f;
    *real = f->real;
    return h;
}

/* A kept folder: the disposition through its handle, then closed. */
static BOOL RemoveKeptFolder(const WCHAR* relative)
{
    Folder** slot = FindFolder(relative);
    Folder* f = *slot;
    if (!f) return FALSE;
    MarkForDeletion(f->handle);
    (void)NtClose(f->handle);
    *slot = f->next;
    HeapFree(GetProcessHeap(), 0, f->relative);
    HeapFree(GetProcessHeap(), 0, f->real);
    HeapFree(GetProcessHeap(), 0, f);
    return TRUE;
}

static void RemoveEntry(WCHAR* relative)
{
    if (RemoveKeptFolder(relative)) return;
    WCHAR* parentName;
    WCHAR* name = SplitLast(relative, &parentName);
    const WCHAR* folderReal = RootReal;
    HANDLE folder = parentName ? FolderHandle(parentName, &folderReal) : Root;
    if (!folder) return;
    static WCHAR real[kNameSize];
    HANDLE h;
    NTSTATUS s = OpenRelative(folder, name, kFileAccess, FILE_NON_DIRECTORY_FILE, &h);
    if (s == kFileIsADirectory) {
        /* A folder listed before anything in it was. */
        h = OpenCheckedFolder(folder, folderReal, name, real);
        if (h) {
            MarkForDeletion(h);
            (void)NtClose(h);
        }
        return;
    }
    if (!NT_SUCCESS(s)) return;
    if (ReadRealName(h, real) && IsExactlyBelow(real, folderReal, name)) MarkForDeletion(h);
    (void)NtClose(h);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)commandLine; (void)show;
    char folder[MAX_PATH];
    DWORD n = 0;
    char* text = ReadFloorList(folder, sizeof folder, &n);
    if (!text) return 2;
    Root = CreateFileA(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                       NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (Root == INVALID_HANDLE_VALUE || !ReadRealName(Root, RootReal)) return 3;
    static WCHAR relative[kNameSize];
    for (char* line; (line = NextFloorLine(&text)) != NULL;)
        if (*line && MultiByteToWideChar(CP_ACP, 0, line, -1, relative, kNameSize) > 0) RemoveEntry(relative);
    return 0;
}
