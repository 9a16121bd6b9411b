/*
 * Sets up throwaway installations for the uninstaller's tests, runs the program in them and reads
 * back what a run leaves in message boxes, files and registry. MakeInstallation returns the paths
 * that the start helpers and In build on. Runs share a single script path in the temporary folder,
 * so a script left by an earlier run has to go through RemoveStaleScript before WaitScriptGone can
 * tell anything about a new one. RegistrySnapshot writes marker, key and value lines, and
 * WithoutKnownLeftovers takes that text apart again, so the two depend on the same line format.
 */
#include "tests/uninstall/installation.h"

#include <shlobj.h>
#include <cstdio>
#include <cstring>

namespace ui {

Installation MakeInstallation(const std::string& tag, const std::string& list)
{
    Installation i;
    i.root = wt::MakeTempDir("uni-" + tag);
    i.folder = i.root + "\\Quonzel Folder";
    CreateDirectoryA(i.folder.c_str(), NULL);
    i.program = i.folder + "\\uninstall.exe";
    wt::CopyFileTo(wt::ProgramPath(), i.program);
    wt::CopyFileTo(wt::BuildPath("tests/doubles/recorder.exe"), i.folder + "\\Quonzel.exe");
    wt::WriteFileBytes(i.folder + "\\Uninstall.lst", list);
    return i;
}

std::string In(const Installation& i, const std::string& relative) { return i.folder + "\\" + relative; }

bool IsNinex() { return wt::WinVersionUnderTest() == "win98"; }

std::string TempFolder()
{
    char buf[MAX_PATH];
    GetTempPathA(MAX_PATH, buf);
    return buf;
}

std::string ScriptPath() { return TempFolder() + "Uninstall_Kvx.Bat"; }

void RemoveStaleScript()
{
    // DeleteFileA refuses a read-only file, so the attributes are reset first. With no script
    // there both calls fail and nothing changes.
    SetFileAttributesA(ScriptPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(ScriptPath().c_str());
}

wt::Process StartProgram(const Installation& i, const std::string& switches,
                         const std::vector<std::string>& environment)
{
    // The switches follow the quoted path directly, so they have to bring their own leading blank,
    // as in " /s".
    return wt::StartProcess(wt::Quote(i.program) + switches, i.folder, environment);
}

int RunSilentSetup(const Installation& i)
{
    return wt::RunProcess(wt::Quote(i.program) + " /setup", i.folder, {"sfxcmd=-s"});
}

bool WaitScriptGone(DWORD timeoutMs)
{
    return wt::WaitUntil([] { return !wt::FileExists(ScriptPath()); }, timeoutMs);
}

bool RunSilentUninstall(const Installation& i, const std::vector<std::string>& environment)
{
    // A nonzero exit code returns at once without waiting. After a zero one the script may still
    // be at work, so the exit alone does not count as the end.
    if (wt::RunProcess(wt::Quote(i.program) + " /s", i.folder, environment) != 0) return false;
    return WaitScriptGone();
}

HWND WaitForUninstallBox(DWORD pid, DWORD timeoutMs)
{
    return wt::WaitForDialog(pid, "Uninstall Quonzel", timeoutMs);
}

std::string BoxText(HWND box) { return wt::ControlText(box, 0xFFFF); }

void PressButton(HWND box, int id)
{
    // The click waits at most five seconds, so a hung program does not hang the test. Without such
    // a child the box gets the command posted instead; the id alone leaves the high word 0, which
    // is BN_CLICKED.
    HWND button = GetDlgItem(box, id);
    if (button)
        SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, NULL);
    else
        PostMessageA(box, WM_COMMAND, id, 0);
}

static std::string IconPixels(HICON icon)
{
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info)) return "";
    std::string out;
    BITMAP bm;
    if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) {
        BITMAPINFO bi;
        memset(&bi, 0, sizeof bi);
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = bm.bmWidth;
        bi.bmiHeader.biHeight = bm.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        // Rows of 32-bit pixels need no padding, so the size is exactly width times height times
        // 4: 32 by 32 pixels take 4096 bytes.
        out.assign((size_t)bm.bmWidth * bm.bmHeight * 4, '\0');
        HDC dc = GetDC(NULL);
        if (!GetDIBits(dc, info.hbmColor, 0, bm.bmHeight, &out[0], &bi, DIB_RGB_COLORS)) out.clear();
        ReleaseDC(NULL, dc);
    }
    // GetIconInfo hands out copies of both bitmaps that the caller owns; undeleted they would leak
    // GDI handles with each call.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return out;
}

// Wine's message box draws its icon in a static control with id 0x440.
std::string BoxIconPixels(HWND box)
{
    return IconPixels((HICON)SendMessageA(GetDlgItem(box, 0x440), STM_GETICON, 0, 0));
}

std::string SystemIconPixels(LPCSTR id) { return IconPixels(LoadIconA(NULL, id)); }

namespace {

const char* const kExtensions[] = {".kvx", ".zip", ".cab", ".arj", ".lzh", ".lha", ".ace", ".7z",
                                   ".tar", ".gz", ".tgz", ".uue", ".xxe", ".uu", ".bz2", ".tbz2",
                                   ".bz", ".tbz", ".jar", ".iso", ".z", ".taz"};
const char* const kSharedShellClasses[] = {"*", "Folder", "Drive", "Directory", "exefile"};
const char* const kClassIds[] = {"{3F7A2C91-5DB0-4E8A-B1C4-6E2D9A0F5C37}", "{3F7A2C91-64B0-4E8A-B1C4-6E2D9A0F5C37}"};
const char kWindows[] = "Software\\Microsoft\\Windows\\CurrentVersion\\";

void Add(std::string& s, const char* rootName, HKEY root, const std::string& key, REGSAM sam = 0)
{
    std::string dump = wt::DumpTree(root, key, sam);
    // The marker line is written for a non-empty dump, so absent keys leave no trace in the text.
    // A nonzero sam marks the 64-bit view: "#HKCR 64" instead of "#HKCR".
    if (!dump.empty()) s += std::string("#") + rootName + (sam ? " 64" : "") + "\n" + dump;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::string RegistrySnapshot()
{
    std::string s;
    for (const char* ext : kExtensions) Add(s, "HKCR", HKEY_CLASSES_ROOT, ext);
    for (int n = 0; n < 100; ++n) {
        char name[8];
        snprintf(name, sizeof name, ".k%02d", n);
        Add(s, "HKCR", HKEY_CLASSES_ROOT, name);
    }
    for (const char* key : {".rev", "Quonzel", "Quonzel.ZIP", "Quonzel.REV"}) Add(s, "HKCR", HKEY_CLASSES_ROOT, key);
    for (const char* id : kClassIds) {
        Add(s, "HKCR", HKEY_CLASSES_ROOT, std::string("CLSID\\") + id);
        Add(s, "HKCR", HKEY_CLASSES_ROOT, std::string("CLSID\\") + id, KEY_WOW64_64KEY);
    }
    for (const char* c : kSharedShellClasses) Add(s, "HKCR", HKEY_CLASSES_ROOT, std::string(c) + "\\shellex");
    for (const char* k : {"Uninstall", "App Paths", "Shell Extensions\\Approved"}) {
        Add(s, "HKLM", HKEY_LOCAL_MACHINE, kWindows + std::string(k));
        Add(s, "HKLM", HKEY_LOCAL_MACHINE, kWindows + std::string(k), KEY_WOW64_64KEY);
    }
    // The test's own Wine settings (versions of programs) are no product state.
    for (const std::string& sub : wt::SubkeyNames(HKEY_CURRENT_USER, "Software"))
        if (sub != "Wine") Add(s, "HKCU", HKEY_CURRENT_USER, "Software\\" + sub);
    return s;
}

std::string WithoutKnownLeftovers(const std::string& snapshot)
{
    // Split into blocks: a "[key]" line with its value lines.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < snapshot.size()) {
        size_t end = snapshot.find('\n', start);
        if (end == std::string::npos) end = snapshot.size();
        lines.push_back(snapshot.substr(start, end - start));
        start = end + 1;
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        bool header = !l.empty() && l[0] == '[';
        // A key is empty when no value line follows it: the text ends, or the next line is blank,
        // another key or a marker.
        bool empty = header && (i + 1 == lines.size() || lines[i + 1].empty() || lines[i + 1][0] == '[' ||
                                lines[i + 1][0] == '#');
        bool drop = false;
        if (header && StartsWith(l, "[.k") && l.size() == 6) {
            drop = true;
            while (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '"') ++i;
        } else if (empty) {
            // Matches the shellex key and whatever lies below it, but just when empty; a handler
            // key that still holds a value stays in the text and shows up in a comparison.
            for (const char* c : kSharedShellClasses)
                if (StartsWith(l, std::string("[") + c + "\\shellex")) drop = true;
        }
        if (!drop) out += l + "\n";
    }
    // Marker lines of roots left without any key are dropped too.
    std::string clean;
    std::vector<std::string> kept;
    start = 0;
    while (start < out.size()) {
        // No check for npos is needed: the loop above ended each line it kept with a line feed.
        size_t end = out.find('\n', start);
        kept.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        // A marker followed by another marker, or by nothing, has lost its keys: of "#HKCR",
        // "#HKLM", "[...]" the first goes. This can be seen only once the keys have been dropped.
        if (!kept[i].empty() && kept[i][0] == '#' && (i + 1 == kept.size() || kept[i + 1][0] == '#')) continue;
        clean += kept[i] + "\n";
    }
    return clean;
}

static std::string FolderPath(int csidl)
{
    char buf[MAX_PATH];
    buf[0] = 0;
    if (FAILED(SHGetFolderPathA(NULL, csidl, NULL, 0, buf))) return "";
    return buf;
}

std::vector<std::string> ProductLinks()
{
    // Folders the system does not name are skipped, so the list has at most six entries: four
    // links and two group folders.
    std::vector<std::string> out;
    for (int csidl : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU, CSIDL_STARTMENU}) {
        std::string f = FolderPath(csidl);
        if (!f.empty()) out.push_back(f + "\\Quonzel.lnk");
    }
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        std::string f = FolderPath(csidl);
        if (!f.empty()) out.push_back(f + "\\Quonzel");
    }
    return out;
}

bool AnyExists(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths)
        if (wt::FileExists(p)) return true;
    return false;
}

std::string PendingRenames()
{
    wt::RegValue v = wt::ReadValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                                   "PendingFileRenameOperations");
    std::string s = v.data;
    // The strings of a REG_MULTI_SZ are separated by NUL, which would cut the text short when
    // printed. With bars a pair reads a|b, and an empty target, meaning deletion at restart, shows
    // as two bars together.
    for (char& c : s)
        if (c == 0) c = '|';
    return s;
}

std::string WininitText()
{
    char buf[MAX_PATH];
    GetWindowsDirectoryA(buf, MAX_PATH);
    return wt::ReadFileBytes(std::string(buf) + "\\wininit.ini");
}

}  // namespace ui
