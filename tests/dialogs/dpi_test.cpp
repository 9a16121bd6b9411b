// The dialogs at 96 and 192 DPI, as a DPI-aware program shows them: no text
// cut (each measured with its control's own font), the bold closing line as
// tall as the scale asks, and the program itself laid out at the system's
// DPI. Each scale runs in a child process of this test started after the
// prefix's DPI was set: a process reads it once.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>

#include "app/runmodes.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "setupui/dialogs.h"
#include "setupui/progress.h"
#include "tests/support/setupdriver.h"

namespace {

const char kChildVariable[] = "QZ_DPI_CHILD";
const char kDesktopKey[] = "Control Panel\\Desktop";
const char kFontsKey[] = "System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts";

void SetPrefixDpi(DWORD dpi)
{
    wintest::WriteDword(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", dpi);
    wintest::WriteDword(HKEY_LOCAL_MACHINE, kFontsKey, "LogPixels", dpi);
}

int ChildDpi()
{
    char value[16] = "";
    DWORD n = GetEnvironmentVariableA(kChildVariable, value, sizeof value);
    return n && n < sizeof value ? atoi(value) : 0;
}

// What of a control's text does not fit, "" when it all does.
std::string CutText(HWND control)
{
    char cls[64] = "", text[1024] = "";
    GetClassNameA(control, cls, sizeof cls);
    GetWindowTextA(control, text, sizeof text);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    if (!text[0] || !IsWindowVisible(control)) return "";
    if (lstrcmpiA(cls, "Static") == 0 && (style & SS_PATHELLIPSIS)) return "";  // cut with "..." by design
    if (lstrcmpiA(cls, "Static") != 0 && lstrcmpiA(cls, "Button") != 0) return "";
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
    UINT prefix = (lstrcmpiA(cls, "Static") == 0 && (style & SS_NOPREFIX)) ? DT_NOPREFIX : 0;
    RECT need = {0, 0, client.right, 0};
    LONG room = client.right, height = client.bottom;
    std::string why;
    if (lstrcmpiA(cls, "Static") == 0) {
        DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | prefix);
    } else {
        LONG type = style & BS_TYPEMASK;
        DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE);
        if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON)
            room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box and the gap after it
        else if (type == BS_GROUPBOX)
            room -= 2 * GetSystemMetrics(SM_CXEDGE) + 8;  // its title sits on the frame: only the width counts
        else
            room -= 2 * GetSystemMetrics(SM_CXEDGE) + 2;
    }
    if ((style & BS_TYPEMASK) == BS_GROUPBOX && lstrcmpiA(cls, "Button") == 0) height = need.bottom;
    if (need.right > room || need.bottom > height)
        why = std::string(cls) + " " + std::to_string(GetDlgCtrlID(control)) + " \"" + text + "\" needs " +
              std::to_string(need.right) + "x" + std::to_string(need.bottom) + ", has " + std::to_string(room) +
              "x" + std::to_string(height);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return why;
}

void ExpectNothingCut(HWND dialog, const char* name)
{
    SCOPED_TRACE(name);
    ASSERT_TRUE(dialog);
    int visited = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++visited)
        EXPECT_EQ(CutText(c), "");
    EXPECT_GT(visited, 1);
}

// The dialog font's height in pixels, as the dialog manager made it for this DPI.
int FontHeight(HWND w)
{
    TEXTMETRICA tm = {};
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(w, WM_GETFONT, 0, 0));
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return tm.tmHeight;
}

struct Search {
    int control;
    HWND found;
};

BOOL CALLBACK FindOne(HWND w, LPARAM lp)
{
    Search* s = (Search*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId() || !GetDlgItem(w, s->control) || !IsWindowVisible(w)) return TRUE;
    s->found = w;
    return FALSE;
}

// A visible top-level window of this process with that control.
HWND FindOwnWindowWith(int control)
{
    Search s = {control, NULL};
    EnumWindows(FindOne, (LPARAM)&s);
    return s.found;
}

struct QuestionCheck {
    std::vector<std::string> cut;
    int items = -1;
};

// Measures the question from a second thread while the first is in its
// modal loop, then answers it.
DWORD WINAPI MeasureQuestion(void* param)
{
    QuestionCheck* check = (QuestionCheck*)param;
    HWND question = NULL;
    wintest::WaitUntil([&] { return (question = FindOwnWindowWith(IDC_CLOSE_PROGRAMS)) != NULL; });
    if (!question) return 1;
    for (HWND c = GetWindow(question, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string why = CutText(c);
        if (!why.empty()) check->cut.push_back(why);
    }
    HWND list = GetDlgItem(question, IDC_INUSE_PROGRAMS);
    RECT client;
    GetClientRect(list, &client);
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(list, WM_GETFONT, 0, 0));
    check->items = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < check->items; ++i) {
        char text[1024] = "";
        SendMessageA(list, LB_GETTEXT, i, (LPARAM)text);
        SIZE size = {};
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
        if (size.cx > client.right)
            check->cut.push_back(std::string("item \"") + text + "\" " + std::to_string(size.cx) + " px in " +
                                 std::to_string(client.right));
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    PostMessageA(question, WM_COMMAND, IDC_REMOVE_AT_RESTART, 0);
    return 0;
}

// Run only as the child, at the DPI the parent set.
TEST(DpiChild, NoTextIsCutAndTheBoldLineScales)
{
    const int dpi = ChildDpi();
    if (!dpi) GTEST_SKIP() << "run by DialogsAtEachScale";
    // As the program's manifest makes it.
    typedef BOOL(WINAPI * SetAwareFn)();
    SetAwareFn setAware = (SetAwareFn)(void*)GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware");
    ASSERT_TRUE(setAware && setAware());
    HDC screen = GetDC(NULL);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi);
    ReleaseDC(NULL, screen);
    ASSERT_TRUE(LoadRichEditLibrary());
    wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel");
    ResourceModule = GetModuleHandleA(NULL);
    SetupRun run = {};
    run.DialogIcon = LoadIconA(ResourceModule, "KVXICON");
    run.BoldFont = CreateBoldFont();

    HWND setup = CreateDialogParamA(ResourceModule, "SETUPDLG", NULL, SetupDialogProc, (LPARAM)&run);
    ExpectNothingCut(setup, "SETUPDLG");
    // The dialog font follows the scale: the layout is measured in it.
    const int textHeight = FontHeight(setup);
    EXPECT_GE(textHeight, MulDiv(8, dpi, 72)) << "the dialogs are not drawn at " << dpi << " DPI";  // 8 points
    HWND items = CreateDialogParamA(ResourceModule, "CONTEXTITEMS", setup, ContextItemsDialogProc, 0);
    ExpectNothingCut(items, "CONTEXTITEMS");
    DestroyWindow(items);
    DestroyWindow(setup);

    HWND done = CreateDialogParamA(ResourceModule, "DONEDLG", NULL, DoneDialogProc, (LPARAM)&run);
    ExpectNothingCut(done, "DONEDLG");
    LOGFONTA bold = {};
    ASSERT_EQ(GetObjectA(run.BoldFont, sizeof bold, &bold), (int)sizeof bold);
    EXPECT_EQ(bold.lfHeight, -MulDiv(12, dpi, 96));
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    DestroyWindow(done);

    OpenProgressWindow();
    HWND progress = FindOwnWindowWith(IDC_PROGRESS_BAR);
    ShowProgressStage(IDS_STAGE_INTEGRATION);  // the longest stage text
    ExpectNothingCut(progress, "PROGRESSDLG");
    ShowProgressStage(IDS_STAGE_HOLDERS);
    ExpectNothingCut(progress, "PROGRESSDLG");

    QuestionCheck check;
    HANDLE measurer = CreateThread(NULL, 0, MeasureQuestion, &check, 0, NULL);
    ASSERT_TRUE(measurer);
    const std::string names = "Quonzel\r\nWindows Explorer\r\nOtherArc Archive Manager with a rather long product "
                              "name that no list is wide enough for, version 12.4 (64-bit)\r\nMail\r\n";
    EXPECT_FALSE(AskToCloseHolders(names.c_str()));
    EXPECT_EQ(WaitForSingleObject(measurer, 30000), WAIT_OBJECT_0);
    CloseHandle(measurer);
    EXPECT_EQ(check.items, 4);
    EXPECT_EQ(check.cut, std::vector<std::string>());
    CloseProgressWindow();
    DeleteObject(run.BoldFont);
}

// The child above at each scale; and the program draws its setup dialog
// twice as large at 192 DPI. Wine gives every program the system's DPI,
// aware or not, where Windows would stretch an unaware one's bitmap: the
// manifest's declaration itself is read by resources_test.
TEST(Dpi, DialogsAtEachScale)
{
    if (ChildDpi()) GTEST_SKIP();
    char self[MAX_PATH];
    ASSERT_TRUE(GetModuleFileNameA(NULL, self, sizeof self));
    int width[2] = {0, 0};
    const DWORD scales[2] = {96, 192};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(scales[i]);
        SetPrefixDpi(scales[i]);
        wintest::Process child = wintest::StartProcess(
            wintest::Quote(self) + " --gtest_filter=DpiChild.*",  "",
            {std::string(kChildVariable) + "=" + std::to_string(scales[i])});
        ASSERT_TRUE(child.handle);
        EXPECT_EQ(wintest::WaitProcess(child, 120000), 0) << "the child's checks failed: its output is above";

        setupdriver::DeleteProductKey();
        installation::Installation install = setupdriver::MakeInstall("dpi" + std::to_string(scales[i]));
        wintest::Process p = setupdriver::StartSetup(install);
        HWND dialog = setupdriver::WaitForSetupDialog(p.pid);
        ASSERT_TRUE(dialog);
        RECT client;
        ASSERT_TRUE(GetClientRect(dialog, &client));
        width[i] = client.right;
        setupdriver::SendClose(dialog);
        EXPECT_EQ(wintest::WaitProcess(p, 30000), 0);
        wintest::RemoveTree(install.folder);
    }
    SetPrefixDpi(96);
    ASSERT_GT(width[0], 0);
    EXPECT_GE(width[1] * 10, width[0] * 18) << width[0] << " px at 96 DPI, " << width[1] << " at 192";
    EXPECT_LE(width[1] * 10, width[0] * 22) << width[0] << " px at 96 DPI, " << width[1] << " at 192";
}

}  // namespace
