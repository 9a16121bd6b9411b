#include "fileio/file.h"

#include <string.h>

#include "util/helpers.h"
#include "util/text.h"

// Stateless, so built at compile time and never destroyed: it can be
// reached from the destructors of the other process-wide objects too.
FailureReporter& TheFailureReporter()
{
    static FailureReporter reporter;
    return reporter;
}

void FailureReporter::OnCloseFailed(const char*) {}
void FailureReporter::OnReadFailed(const char*) {}
bool FailureReporter::AskRetryRead(const char*) { return false; }
void FailureReporter::OnSeekFailed(const char*) {}

void FailureReporter::OnOutOfMemory()
{
    // Nothing catches this: the process ends abnormally, carrying 8.
    RaiseException(8, EXCEPTION_NONCONTINUABLE, 0, NULL);
    ExitProcess(8);
}

enum { kStdInputLimit = 20000 };

File::File()
    : OsHandle(INVALID_HANDLE_VALUE),
      StdKind(0),
      NotOwned(false),
      RemoveOnClose(false),
      MayRemove(true),
      ReportFailures(true),
      NoScanHint(false),
      ShareWriting(false),
      FailureKind(0),
      CloseSerial(0)
{
    NameA[0] = 0;
    NameW[0] = 0;
}

File::~File()
{
    if (OsHandle == INVALID_HANDLE_VALUE || NotOwned) return;
    if (RemoveOnClose)
        (void)Remove();
    else
        (void)CloseFile();
}

// Copies and terminates; false, with dst untouched, when src does not fit.
static bool CopyWideBounded(wchar_t* dst, size_t size, const wchar_t* src)
{
    size_t n = 0;
    while (src[n])
        if (++n >= size) return false;
    memcpy(dst, src, (n + 1) * sizeof *src);
    return true;
}

bool File::OpenExisting(const char* nameA, const wchar_t* nameW, bool forWriting, bool shared)
{
    FailureKind = 0;
    DWORD access = GENERIC_READ;
    if (forWriting) access |= GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ;
    if (shared || ShareWriting) share |= FILE_SHARE_WRITE;
    DWORD flags = NoScanHint ? 0 : FILE_FLAG_SEQUENTIAL_SCAN;
    bool wide = IsNtFamily() && nameW && nameW[0];
    // The names are kept for removing the file: a name that does not fit
    // would be cut and name another file, so such an open is refused.
    wchar_t keptW[sizeof NameW / sizeof NameW[0]];
    char keptA[sizeof NameA];
    keptW[0] = 0;
    keptA[0] = 0;
    if ((nameW && !CopyWideBounded(keptW, sizeof keptW / sizeof keptW[0], nameW)) ||
        (nameA ? !CopyText(keptA, sizeof keptA, nameA) : nameW && !WideToNarrow(nameW, keptA, sizeof keptA))) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    HANDLE handle;
    if (wide)
        handle = CreateFileW(nameW, access, share, NULL, OPEN_EXISTING, flags, NULL);
    else if (nameA)
        handle = CreateFileA(nameA, access, share, NULL, OPEN_EXISTING, flags, NULL);
    else {
        // Only a wide name, on a system without wide file functions.
        handle = INVALID_HANDLE_VALUE;
        SetLastError(ERROR_INVALID_NAME);
    }
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) FailureKind = 1;
    RemoveOnClose = false;
    StdKind = 0;
    NotOwned = false;
    if (handle == INVALID_HANDLE_VALUE) return false;

    OsHandle = handle;
    memcpy(NameW, keptW, sizeof NameW);
    memcpy(NameA, keptA, sizeof NameA);
    return true;
}

bool File::CloseFile()
{
    bool result = true;
    if (StdKind != 0) {
        // The standard handle is not ours: forget it, so that the destructor
        // cannot close it later either.
        StdKind = 0;
        OsHandle = INVALID_HANDLE_VALUE;
    } else if (OsHandle != INVALID_HANDLE_VALUE) {
        if (!NotOwned) result = CloseHandle(OsHandle) != 0;
        OsHandle = INVALID_HANDLE_VALUE;
        if (!result && ReportFailures) TheFailureReporter().OnCloseFailed(NameA);
    }
    ++CloseSerial;
    return result;
}

bool File::Remove()
{
    if (StdKind != 0 || !MayRemove) return false;
    if (OsHandle != INVALID_HANDLE_VALUE) (void)CloseFile();
    return DeleteFileEither(NameA, NameW);
}

int File::ReadOnce(void* buffer, int count)
{
    if (StdKind == 1) {
        if (count > kStdInputLimit) count = kStdInputLimit;
        OsHandle = GetStdHandle(STD_INPUT_HANDLE);
    }
    DWORD got = 0;
    if (ReadFile(OsHandle, buffer, (DWORD)count, &got, NULL)) return (int)got;
    // Pipes and consoles refuse large reads on some systems: try once smaller.
    if (IsCharOrPipe() && count > kStdInputLimit) return ReadOnce(buffer, kStdInputLimit);
    if (StdKind == 1 && GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return -1;
}

int File::ReadBlock(void* buffer, int count)
{
    for (;;) {
        int n = ReadOnce(buffer, count);
        if (n != -1) return n;
        FailureKind = 2;
        if (!ReportFailures) return -1;
        if (StdKind == 0 && TheFailureReporter().AskRetryRead(NameA)) continue;
        TheFailureReporter().OnReadFailed(NameA);
        return -1;
    }
}

void File::SetPos(long long offset, int method)
{
    if (OsHandle == INVALID_HANDLE_VALUE) return;
    if (offset < 0 && method != FILE_BEGIN) {
        long long base = method == FILE_CURRENT ? GetPos() : GetSize();
        offset += base;
        method = FILE_BEGIN;
    }
    LONG high = (LONG)(offset >> 32);
    SetLastError(0);
    DWORD low = SetFilePointer(OsHandle, (LONG)(DWORD)offset, &high, (DWORD)method);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0 && ReportFailures)
        TheFailureReporter().OnSeekFailed(NameA);
}

long long File::GetPos()
{
    LONG high = 0;
    SetLastError(0);
    DWORD low = SetFilePointer(OsHandle, 0, &high, FILE_CURRENT);
    long long position = (long long)(((unsigned long long)(DWORD)high << 32) | low);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) {
        if (!ReportFailures) return -1;
        TheFailureReporter().OnSeekFailed(NameA);
    }
    return position;
}

long long File::GetSize()
{
    SaveFilePos keep(*this);
    SetPos(0, FILE_END);
    return GetPos();
}

bool File::IsCharOrPipe()
{
    if (OsHandle == INVALID_HANDLE_VALUE) return false;
    DWORD type = GetFileType(OsHandle);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

SaveFilePos::SaveFilePos(File& target) : Target(target), SavedPos(target.GetPos()), SavedSerial(target.CloseSerial) {}

SaveFilePos::~SaveFilePos()
{
    if (Target.CloseSerial == SavedSerial) Target.SetPos(SavedPos, FILE_BEGIN);
}
