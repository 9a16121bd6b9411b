// Drives a setup run of the real program as a user would: an install
// folder with the program and stand-ins for the product's files, the
// dialogs of the child found by title and control, clicks and keys sent
// to them, and viewers registered for the documents it opens.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/installation.h"
#include "tests/support/wintest.h"

namespace setupdriver {

// An installation as the installer leaves it for setup, in a fresh folder:
// uninstall.exe, Quonzel.exe (a recorder), terms.txt, buyinfo.htm.
installation::Installation MakeInstall(const std::string& tag);

// HKCU\Software\Quonzel and everything below it.
void DeleteProductKey();
// The product's setup values only (keeps nothing of an earlier test).
std::string ProductDump();

wintest::Process StartSetup(const installation::Installation& install, const std::string& switches = "/setup",
                       const std::string& currentDir = "", const std::vector<std::string>& env = {});

// Top-level dialog of pid with the title that has a child with the given id
// (the setup and completion dialogs share their title).
HWND WaitForDialogWith(DWORD pid, const char* title, int controlId, DWORD timeoutMs = 15000);
HWND WaitForSetupDialog(DWORD pid);    // has the explanation 5122
HWND WaitForDoneDialog(DWORD pid);     // has the closing line 5107
HWND WaitForContextItems(DWORD pid);   // "Context menu items"
// Visible top-level windows of pid, whatever they are.
std::vector<HWND> VisibleWindows(DWORD pid);

// The top-level windows of a running process that were on screen while it
// was watched: seen by a hook on show events and by polling every
// millisecond, each as "class 'title'". The watch ends when the process
// ends (ended, with its exit code), after timeoutMs, or with stopAtFirst
// at the first window seen.
struct ShownWindows {
    bool ended = false;
    int exitCode = -1;
    std::vector<std::string> seen;
};
ShownWindows WatchShownWindows(wintest::Process& p, DWORD timeoutMs, bool stopAtFirst);

bool IsChecked(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
// A click whose handling ends before the call returns (check boxes, Select all).
void Click(HWND dialog, int id);
// A click whose handling opens or ends a modal dialog: posted, not waited for.
void PostClick(HWND dialog, int id);
// Esc as typed on the focused control (the dialog's keyboard handling makes IDCANCEL of it).
void PressEscape(HWND dialog);
void CloseByCloseBox(HWND dialog);   // WM_SYSCOMMAND SC_CLOSE
void SendClose(HWND dialog);         // WM_CLOSE

// A recorder copied as <dir>\<name>; its log lists each start.
std::string MakeViewer(const std::string& dir, const std::string& name);
std::vector<std::string> LogLines(const std::string& viewerExe);
// Registers viewer as the open command of the class of ext (class made up here).
void RegisterOpenCommand(const std::string& ext, const std::string& className, const std::string& viewer);
// Registers viewer as the open command of a URL protocol (http, https) or of a
// shell class (Folder, Directory).
void RegisterClassOpen(const std::string& className, const std::string& viewer);
// A viewer <dir>\folderviewer.exe registered as the open command of folders (Folder, Directory).
std::string MakeFolderViewer(const std::string& dir);

// Colour most pixels of the window's client area have on the screen.
COLORREF DominantClientColour(HWND w);

// A REG_DWORD under HKCU\Software\Quonzel\<key>, as the setup dialogs write them.
inline ::testing::AssertionResult ProductDwordIs(const std::string& key, const std::string& name, DWORD want)
{
    wintest::RegValue v = wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\" + key, name);
    if (!v.exists) return ::testing::AssertionFailure() << key << " " << name << " missing";
    if (v.type != REG_DWORD) return ::testing::AssertionFailure() << key << " " << name << " type " << v.type;
    if (v.data != wintest::DwordBytes(want))
        return ::testing::AssertionFailure() << key << " " << name << " holds other bytes than " << want;
    return ::testing::AssertionSuccess();
}

inline bool ProductValueExists(const std::string& key, const std::string& name)
{
    return wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\" + key, name).exists;
}

// The archive types in check-box order with their settings keys.
static const char* const kTypeKeys[14] = {"Setup\\.kvx", "Setup\\.zip", "Setup\\.cab", "Setup\\.arj", "Setup\\.lzh",
                                          "Setup\\.ace", "Setup\\.7z",  "Setup\\.tar", "Setup\\.gz",  "Setup\\.uue",
                                          "Setup\\.bz2", "Setup\\.jar", "Setup\\.iso", "Setup\\.z"};
struct LinkValue {
    int id;
    const char* key;
    const char* name;
};
static const LinkValue kChoiceValues[6] = {
    {IDC_DESKTOP_LINK, "Setup\\Links", "Desktop"},   {IDC_STARTMENU_LINK, "Setup\\Links", "StartMenu"},
    {IDC_PROGRAM_GROUP, "Setup\\Links", "Programs"}, {IDC_SHELL_INTEGRATION, "Setup", "ShellExt"},
    {IDC_CASCADED_MENUS, "Setup", "CascadedMenu"},   {IDC_MENU_ICONS, "Setup", "MenuIcons"},
};

}  // namespace setupdriver
