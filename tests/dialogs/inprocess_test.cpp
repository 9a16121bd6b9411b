// The setup run's dialogs made in this process from the program's own
// templates: fonts and icons can only be read by the process that owns the window.
#include <gtest/gtest.h>

#include "lang/messages.h"
#include "res/resource.h"
#include "setupui/dialogs.h"
#include "setupui/progress.h"
#include "tests/support/wintest.h"

namespace {

// Creates the dialogs modeless inside the test process and queries their fonts, icons and control
// states directly. A SetupRun carries the bold font and the icon to the dialog procedure through
// the creation parameter, and the tests compare what the controls report with those same handles.
// The fixture does this for the completion dialog; the setup dialog's test builds its own.
class DoneDialogInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before anything is loaded, because the icon and the dialog template are both taken
        // from this module.
        ResourceModule = GetModuleHandleA(NULL);
        run.BoldFont = CreateFontA(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
        ASSERT_TRUE(run.BoldFont);
        run.DialogIcon = LoadIconA(ResourceModule, "KVXICON");
        ASSERT_TRUE(run.DialogIcon);
        dialog = CreateDialogParamA(ResourceModule, "DONEDLG", NULL, DoneDialogProc, (LPARAM)&run);
        ASSERT_TRUE(dialog) << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no dialog. The
        // window goes before the font, which its control still uses.
        if (dialog) DestroyWindow(dialog);
        DeleteObject(run.BoldFont);
        run.BoldFont = NULL;
    }
    SetupRun run = {};
    HWND dialog = nullptr;
};

LONG FontWeight(HFONT font)
{
    LOGFONTA lf;
    // Returns -1 for a null or unreadable font. WM_GETFONT gives null for a control using the
    // system font, so such a control counts as not bold.
    if (!font || GetObjectA(font, sizeof lf, &lf) != sizeof lf) return -1;
    return lf.lfWeight;
}

TEST_F(DoneDialogInProcess, TheClosingLineIsBoldAndTheOthersAreNot)
{
    HFONT closing = (HFONT)SendDlgItemMessageA(dialog, IDC_THANKS, WM_GETFONT, 0, 0);
    // Comparing handles shows that the run's own font was set; the weight check shows that it is
    // really bold.
    EXPECT_EQ(closing, run.BoldFont);
    EXPECT_EQ(FontWeight(closing), FW_BOLD);
    for (int id : {IDC_INSTALL_FOLDER, IDC_RUN_PROGRAM, IDOK}) {
        HFONT font = (HFONT)SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0);
        EXPECT_NE(font, run.BoldFont) << id;
        EXPECT_LT(FontWeight(font), FW_BOLD) << id;
    }
}

TEST_F(DoneDialogInProcess, ShowsTheCurrentDirectoryAndTheDialogIcon)
{
    char cwd[1024];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    EXPECT_EQ(wintest::ControlText(dialog, IDC_INSTALL_FOLDER), cwd);
    EXPECT_EQ((HICON)SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), run.DialogIcon);
}

TEST(SetupDialogInProcess, ShowsTheDialogIconAndTheStoredChoices)
{
    // Loading the library registers the rich edit window class; a dialog template naming an
    // unregistered class cannot be created.
    ASSERT_TRUE(LoadLibraryA("riched32.dll"));
    wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel");
    // Written after the tree is cleared and before the dialog reads it; 0 must show as an
    // unchecked shell integration box.
    wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup", "ShellExt", 0);
    ResourceModule = GetModuleHandleA(NULL);
    SetupRun run = {};
    run.DialogIcon = LoadIconA(ResourceModule, "KVXICON");
    ASSERT_TRUE(run.DialogIcon);
    HWND dialog = CreateDialogParamA(ResourceModule, "SETUPDLG", NULL, SetupDialogProc, (LPARAM)&run);
    ASSERT_TRUE(dialog) << GetLastError();
    EXPECT_EQ((HICON)SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), run.DialogIcon);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SHELL_INTEGRATION), 0u);
    // With shell integration off the cascaded menus box must be disabled from the start, without a
    // click to trigger it.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CASCADED_MENUS)));
    // Destroyed before the function returns, since the dialog was given the address of the local
    // run.
    DestroyWindow(dialog);
    wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel");
}

// The window is served by a thread of its own: looked for in the whole process.
BOOL CALLBACK FindProgressWindow(HWND w, LPARAM lp)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId() || !GetDlgItem(w, IDC_PROGRESS_BAR)) return TRUE;
    *(HWND*)lp = w;
    return FALSE;
}

HWND FocusOnThreadOf(HWND w)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(w, NULL), &info) ? info.hwndFocus : NULL;
}

// The uninstall's progress window: the program's icon for its caption and
// the taskbar, even once the language module it came from is gone, and a
// greyed close box: nothing may stop the uninstall halfway.
TEST(ProgressWindowInProcess, ShowsTheProgramsIconAndNoWayToStop)
{
    ResourceModule = GetModuleHandleA(NULL);
    OpenProgressWindow();
    HWND window = NULL;
    EnumWindows(FindProgressWindow, (LPARAM)&window);
    ASSERT_TRUE(window);
    for (WPARAM kind : {ICON_BIG, ICON_SMALL}) {
        HICON icon = (HICON)SendMessageA(window, WM_GETICON, kind, 0);
        ICONINFO info = {};
        ASSERT_TRUE(icon && GetIconInfo(icon, &info)) << kind;
        BITMAP bits = {};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bits, &bits);
        EXPECT_EQ(bits.bmWidth, GetSystemMetrics(kind == ICON_BIG ? SM_CXICON : SM_CXSMICON)) << kind;
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoA(GetSystemMenu(window, FALSE), SC_CLOSE, FALSE, &item));
    EXPECT_TRUE(item.fState & MFS_GRAYED);
    // The stage label never holds the focus: the window keeps it.
    ShowProgressStage(IDS_STAGE_HOLDERS);
    EXPECT_NE(FocusOnThreadOf(window), GetDlgItem(window, IDC_PROGRESS_STAGE));
    CloseProgressWindow();
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
