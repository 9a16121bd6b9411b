// The run's log, written only when asked for: UTF-8 with a byte order mark,
// a header (program and version, command line, silent, user, start time),
// then one line per action in the order done, each with its time and
// written at once, the exit code last. A log that cannot be written changes
// nothing the run does; without one every call here returns at once.
#pragma once
#include <windows.h>

// Whether the file already at the log's path may be replaced by the log
// (path as given, existing open for writing, not changed yet).
typedef bool (*LogTargetCheck)(const WCHAR* path, HANDLE existing);
// Opens the log at path (on the 9x family only a name with an exact ANSI
// form) or, for NULL or "", at a new name "Quonzel uninstall <date>
// <time>.log" in the temporary folder, never an existing file. A file at
// path is replaced only when mayReplace (if given) agrees; else it stays as
// it was and the run has no log. False when there is no log; the calls
// below then do nothing.
bool OpenLog(const WCHAR* path, LogTargetCheck mayReplace = NULL);
// The header, right after OpenLog: commandLine is the whole line as the
// system has it.
void LogRunHeader(const WCHAR* commandLine, bool silent);
bool IsLogging();
// "<what>: <subject><joiner><second>": subject and second are ANSI texts,
// written as the characters they stand for; joiner is ASCII. The last two
// may be NULL.
void LogAction(const char* what, const char* subject, const char* joiner = NULL, const char* second = NULL);
// The same with a subject as the system has it (a name outside the ANSI
// code page keeps its characters).
void LogActionWide(const char* what, const WCHAR* subject);
// "<what>: <root>\<key>": view64 marks the 64-bit view of a 32-bit process.
void LogRegistryKey(const char* what, HKEY root, const char* key, bool view64);
// "<what>: <root>\<key> value "<name>"", with type and data when data is not NULL.
void LogRegistryValue(const char* what, HKEY root, const char* key, bool view64, const char* value, DWORD type,
                      const void* data, DWORD size);
// "exit code: <code>" as the last line; the file is written out and closed.
void CloseLog(unsigned long exitCode);
