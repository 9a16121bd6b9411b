// File handle class used to read the language file.
#pragma once
#include <windows.h>

class File {
public:
    File();
    virtual ~File();
    bool OpenExisting(const char* nameA, const wchar_t* nameW, bool forWriting, bool shared);
    bool CloseFile();
    bool Remove();
    int ReadBlock(void* buffer, int count);
    int ReadOnce(void* buffer, int count);
    void SetPos(long long offset, int method);
    long long GetPos();
    long long GetSize();
    bool IsCharOrPipe();

    HANDLE OsHandle;
    int StdKind;
    bool NotOwned;
    bool RemoveOnClose;
    bool MayRemove;
    bool ReportFailures;
    bool NoScanHint;
    bool ShareWriting;
    char NameA[1024];
    wchar_t NameW[1024];
    int FailureKind;
    unsigned CloseSerial;
};

class SaveFilePos {
public:
    explicit SaveFilePos(File& target);
    ~SaveFilePos();
private:
    File& Target;
    long long SavedPos;
    unsigned SavedSerial;
};

class FailureReporter {
public:
    void OnCloseFailed(const char* name);
    void OnReadFailed(const char* name);
    bool AskRetryRead(const char* name);
    void OnSeekFailed(const char* name);
    void OnOutOfMemory();
};
FailureReporter& TheFailureReporter();
