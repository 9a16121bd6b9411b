// File handle class used to read the language file.
#pragma once
#include <windows.h>

class File {
public:
    File();
    virtual ~File();
    // By the wide name on the NT family when there is one, else by the ANSI
    // name; false, nothing opened, when a name does not fit NameA or NameW.
    bool OpenExisting(const char* nameA, const wchar_t* nameW, bool forWriting, bool shared);
    bool CloseFile();
    bool Remove();
    // Bytes read, 0 at the end, -1 on failure; ReadBlock, reporting failures,
    // asks the reporter whether to retry a failed read of a file.
    int ReadBlock(void* buffer, int count);
    int ReadOnce(void* buffer, int count);
    // method FILE_BEGIN, FILE_CURRENT or FILE_END; a negative offset counts back.
    void SetPos(long long offset, int method);
    long long GetPos();
    long long GetSize();
    bool IsCharOrPipe();

    HANDLE OsHandle;       // INVALID_HANDLE_VALUE while closed
    int StdKind;           // 0: a file opened here; 1: standard input (read in 20,000-byte pieces, never closed)
    bool NotOwned;         // the handle is someone else's: closing only forgets it
    bool RemoveOnClose;    // the destructor deletes the file instead of only closing it
    bool MayRemove;        // false: Remove refuses
    bool ReportFailures;   // failed closes, reads and seeks go to TheFailureReporter
    bool NoScanHint;       // open without FILE_FLAG_SEQUENTIAL_SCAN
    bool ShareWriting;     // let others write while it is open, as a shared open does
    char NameA[1024];      // the names it was opened by, kept for Remove
    wchar_t NameW[1024];
    int FailureKind;       // of the last open or read: 0 none, 1 file not found, 2 read failed
    unsigned CloseSerial;  // counts closes, so that SaveFilePos restores no position of another file
};

// Puts the file back at its position when it goes out of scope, unless the
// file was closed meanwhile.
class SaveFilePos {
public:
    explicit SaveFilePos(File& target);
    ~SaveFilePos();
private:
    File& Target;
    long long SavedPos;
    unsigned SavedSerial;
};

// What the program does when file access fails: nothing but for running out
// of memory, which ends the process.
class FailureReporter {
public:
    void OnCloseFailed(const char* name);
    void OnReadFailed(const char* name);
    bool AskRetryRead(const char* name);
    void OnSeekFailed(const char* name);
    void OnOutOfMemory();
};
FailureReporter& TheFailureReporter();
