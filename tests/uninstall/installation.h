// Test installations of the product in folders with blanks in their paths,
// and what the uninstaller's runs leave behind in files and registry.
#pragma once
#include <string>
#include <vector>
#include "tests/support/wintest.h"

namespace ui {

struct Installation {
    std::string root;     // the test's own folder, parent of the installation
    std::string folder;   // the installation folder, no trailing backslash
    std::string program;  // the copy of uninstall.exe in it
};

// A folder "Quonzel Folder" under a fresh temporary folder, holding a copy of
// the program, the recorder as Quonzel.exe and the given list.
Installation MakeInstallation(const std::string& tag, const std::string& list);
std::string In(const Installation& i, const std::string& relative);

bool IsNinex();
std::string TempFolder();   // with its trailing backslash
std::string ScriptPath();   // Uninstall_Kvx.Bat in the temporary folder
void RemoveStaleScript();

// "<program>" + switches with the installation folder as current directory.
wt::Process StartProgram(const Installation& i, const std::string& switches,
                         const std::vector<std::string>& environment = {});
int RunSilentSetup(const Installation& i);
// Uninstall with /s: true when the program ended and the script is gone.
bool RunSilentUninstall(const Installation& i, const std::vector<std::string>& environment = {});
bool WaitScriptGone(DWORD timeoutMs = 30000);

// Message box "Uninstall Quonzel" of a process (pid 0: of any process).
HWND WaitForUninstallBox(DWORD pid, DWORD timeoutMs = 15000);
std::string BoxText(HWND box);
void PressButton(HWND box, int id);
// The icon a message box shows, as its colour pixels (empty when none).
std::string BoxIconPixels(HWND box);
std::string SystemIconPixels(LPCSTR id);

// The registry that setup and uninstall touch, as a text for comparisons.
std::string RegistrySnapshot();
// The same without the keys uninstall knowingly leaves: the empty handler
// keys below the shared shell classes and the volume extensions .k00-.k99.
std::string WithoutKnownLeftovers(const std::string& snapshot);

// Files and links.
std::vector<std::string> ProductLinks();  // every link and group folder setup may make
bool AnyExists(const std::vector<std::string>& paths);

// REG_MULTI_SZ PendingFileRenameOperations, as one string.
std::string PendingRenames();
std::string WininitText();

}  // namespace ui
