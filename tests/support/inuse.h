// The stand-in Restart Manager and the programs that hold files, for tests
// of the interactive uninstall's windows.
#pragma once
#include <string>
#include <vector>
#include "tests/support/installation.h"

namespace inuse {

// The stand-in's folder (its holders.txt and calls.log); the stand-in is
// put into the system folder this process sees (syswow64 in a win64
// prefix) and taken out again at the end.
class RestartManagerDouble {
public:
    RestartManagerDouble();
    ~RestartManagerDouble();
    std::string Folder() const { return folder_; }
    // "QZ_RMDOUBLE=<folder>" for the program's environment.
    std::string Environment() const { return "QZ_RMDOUBLE=" + folder_; }
    // Starts holder.exe on file, waits until it holds it and reports it under name.
    wintest::Process Hold(const std::string& file, const std::string& name);
    // Every line of calls.log ("" when nothing was called).
    std::vector<std::string> Calls() const;
    std::string HolderLog() const { return wintest::ReadFileBytes(folder_ + "\\holder.log"); }
    bool Installed() const { return installed_; }

private:
    std::string folder_, system_;
    std::vector<wintest::Process> holders_;
    bool installed_ = false;
};

// The first calls.log line starting with prefix; -1 when there is none.
int IndexOf(const std::vector<std::string>& calls, const std::string& prefix);
// True when the Windows version under test has a Restart Manager (NT 6 and later).
bool HasRestartManagerUnderTest();

// Top-level windows of a process: the question about holders, the progress window.
HWND FindInUseDialog(DWORD pid);
HWND FindProgressWindow(DWORD pid);
// Under load the files' check before the question takes a while.
HWND WaitForInUseDialog(DWORD pid, DWORD timeoutMs = 60000);
// Any visible top-level window of the process.
bool HasVisibleWindow(DWORD pid);
// A message box of the process (neither the question nor the progress
// window), whatever its caption's language.
HWND WaitForMessageBox(DWORD pid, DWORD timeoutMs = 60000);
// The window's text once it answers (a busy program answers late).
std::string AnsweredText(HWND window, int control = 0);
// The question's list of programs, item by item, as the list box holds them.
std::vector<std::string> ListedPrograms(HWND question);
// Answers the confirmation with Yes; false when it did not come.
bool ConfirmUninstall(const wintest::Process& p);
// After a case: a run that a failed check left waiting is ended, so that
// it does not keep the stand-in loaded; the installation and any script
// left are removed.
void CleanUpAfter(const wintest::Process& run, const installation::Installation& install);

}  // namespace inuse
