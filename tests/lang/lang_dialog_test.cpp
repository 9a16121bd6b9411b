// Dialogs passing their messages through the language's dialog hook, created
// in this process from its own templates: translated texts, rescaled
// rectangles, right-to-left layout and the help topics messages ask for,
// read back from the live windows.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "lang/dialoghook.h"
#include "lang/language.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "tests/support/langfiles.h"
#include "tests/support/wintest.h"

namespace {

// Every help topic a message asked for, with the window that got it.
std::vector<std::pair<HWND, std::string>> HelpRequests;

// What the setup dialogs' common hook does with each message, the help
// viewer left out: it belongs to the layer above.
void PassToHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const char* topic, const char* name)
{
    TranslateDialogMessage(window, message, wParam, lParam, name);
    const char* requested = RequestedHelpTopic(message, wParam, lParam, topic);
    if (requested) HelpRequests.push_back({window, requested});
}

struct ChildShot {
    HWND window;
    RECT rect;  // screen
    std::string className;
    LONG style;
    RECT dropped;
};

struct Shot {
    RECT wr, cr;
    int dialogFrame;
    LONG exStyle;
    std::vector<ChildShot> children;
};

std::string ClassOf(HWND w)
{
    char name[256] = "";
    GetClassNameA(w, name, sizeof name);
    return name;
}

Shot TakeShot(HWND dialog)
{
    Shot s;
    GetWindowRect(dialog, &s.wr);
    GetClientRect(dialog, &s.cr);
    s.dialogFrame = GetSystemMetrics(SM_CYDLGFRAME);
    s.exStyle = GetWindowLongA(dialog, GWL_EXSTYLE);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        ChildShot cs;
        cs.window = c;
        GetWindowRect(c, &cs.rect);
        cs.className = ClassOf(c);
        cs.style = GetWindowLongA(c, GWL_STYLE);
        cs.dropped = RECT{0, 0, 0, 0};
        if (cs.className == "ComboBox") SendMessageA(c, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&cs.dropped);
        s.children.push_back(cs);
    }
    return s;
}

// What the dialog procedure of the current test passes to the hook.
struct HookArgs {
    const char* topic = nullptr;
    const char* name = "LANGTEST";
    void (*prepare)(HWND) = nullptr;  // runs in WM_INITDIALOG before the hook
};
HookArgs Args;
Shot Before;  // the dialog just before the hook saw WM_INITDIALOG
Shot AfterInit;

INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (Args.prepare) Args.prepare(dialog);
        Before = TakeShot(dialog);
    }
    PassToHook(dialog, message, wParam, lParam, Args.topic, Args.name);
    if (message == WM_INITDIALOG) {
        AfterInit = TakeShot(dialog);
        return TRUE;
    }
    return FALSE;
}

HWND OpenDialog(const char* templateName, const char* context = nullptr)
{
    Args.name = context ? context : templateName;
    return CreateDialogParamA(GetModuleHandleA(NULL), templateName, NULL, TestDialogProc, 0);
}

std::string TextOf(HWND w)
{
    char text[1024] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

RECT ClientRectOf(HWND child, HWND dialog)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(NULL, dialog, (POINT*)&r, 2);
    return r;
}

bool IsDropDownCombo(const ChildShot& c)
{
    return c.className == "ComboBox" && (c.style & 3) != CBS_SIMPLE;
}

class DialogHook : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitCommonControls();
        LoadLibraryA("riched32.dll");
    }
    void SetUp() override
    {
        dir = wintest::MakeTempDir("langdlg");
        Args = HookArgs();
        HelpRequests.clear();
    }
    void TearDown() override
    {
        if (dialog) DestroyWindow(dialog);
        LoadLanguageFile(TheLanguage, (dir + "\\none.lng").c_str());
        wintest::RemoveTree(dir);
    }
    void UseLanguage(const std::vector<std::string>& entries)
    {
        std::string file = "; test\r\n" + langfiles::Marker() + "\r\n";
        for (const std::string& e : entries) file += e + "\r\n";
        std::string path = dir + "\\uninstall.lng";
        ASSERT_TRUE(wintest::WriteFileBytes(path, file));
        LoadLanguageFile(TheLanguage, path.c_str());
        ASSERT_TRUE(HasLanguageFile());
    }
    static std::string Scale(const char* name, const char* value) { return langfiles::Entry("", name, 1, value); }

    // Every rectangle against the arithmetic, from the rectangles just before the hook.
    void ExpectScaled(int w, int h)
    {
        const Shot& b = Before;
        int fx = (b.wr.right - b.wr.left + 1) - b.cr.right;
        int fy = (b.wr.bottom - b.wr.top + 1) - b.cr.bottom;
        RECT now;
        GetWindowRect(dialog, &now);
        EXPECT_EQ(now.left, b.wr.left);
        EXPECT_EQ(now.top, b.wr.top);
        EXPECT_EQ(now.right - now.left, b.cr.right * w / 100 + fx);
        EXPECT_EQ(now.bottom - now.top, b.cr.bottom * h / 100 + fy);
        fy -= b.dialogFrame;
        ASSERT_FALSE(b.children.empty());
        for (const ChildShot& c : b.children) {
            int x = (c.rect.left - b.wr.left - fx / 2) * w / 100;
            int y = (c.rect.top - b.wr.top - fy) * h / 100;
            int cx = (c.rect.right - c.rect.left + 1) * w / 100;
            int cy = (c.rect.bottom - c.rect.top + 1) * h / 100;
            RECT r = ClientRectOf(c.window, dialog);
            EXPECT_EQ(r.left, x) << c.className << " " << GetDlgCtrlID(c.window);
            EXPECT_EQ(r.top, y) << c.className << " " << GetDlgCtrlID(c.window);
            EXPECT_EQ(r.right - r.left, cx) << c.className << " " << GetDlgCtrlID(c.window);
            if (IsDropDownCombo(c)) {
                // A drop-down combo box keeps its own height and makes the
                // requested one its dropped rectangle: ask for the expected
                // height again and the rectangle must not change.
                int plain = cy;
                cy += (c.dropped.bottom - c.dropped.top + 1) * h / 100;
                RECT d, again, without;
                SendMessageA(c.window, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&d);
                SetWindowPos(c.window, NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
                SendMessageA(c.window, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&again);
                SetWindowPos(c.window, NULL, 0, 0, cx, plain, SWP_NOMOVE | SWP_NOZORDER);
                SendMessageA(c.window, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&without);
                SetWindowPos(c.window, NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
                EXPECT_EQ(d.bottom - d.top, again.bottom - again.top) << "combo " << GetDlgCtrlID(c.window);
                // (Below its own height Wine keeps a minimum list, so only growth tells.)
                if (h >= 100) {
                    EXPECT_NE(d.bottom - d.top, without.bottom - without.top) << "combo " << GetDlgCtrlID(c.window);
                }
            } else {
                EXPECT_EQ(r.bottom - r.top, cy) << c.className << " " << GetDlgCtrlID(c.window);
            }
        }
    }
    void ExpectUnchanged()
    {
        Shot now = TakeShot(dialog);
        EXPECT_TRUE(EqualRect(&now.wr, &Before.wr));
        ASSERT_EQ(now.children.size(), Before.children.size());
        for (size_t i = 0; i < now.children.size(); ++i) {
            EXPECT_TRUE(EqualRect(&now.children[i].rect, &Before.children[i].rect)) << now.children[i].className;
            EXPECT_TRUE(EqualRect(&now.children[i].dropped, &Before.children[i].dropped)) << now.children[i].className;
        }
    }

    std::string dir;
    HWND dialog = NULL;
};

TEST_F(DialogHook, TranslatesCaptionAndControlTexts)
{
    UseLanguage({langfiles::Entry("Language test", "LANGTEST", 1, "Sprachtest"),
                 langfiles::Entry("Select &all", "LANGTEST", 1, "&Alle ausw\xE4hlen"),
                 langfiles::Entry("Text with \"quotes\"", "LANGTEST", 1, "Text mit \\\"Zeichen\\\""),
                 langfiles::Entry("Done", "LANGTEST", 1, "Fertig"),
                 langfiles::Entry("Help", "OTHERDLG", 1, "Hilfe"),
                 Scale("LANGTEST", "120")});
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(TextOf(dialog), "Sprachtest");
    EXPECT_EQ(wintest::ControlText(dialog, 101), "&Alle ausw\xE4hlen");
    EXPECT_EQ(wintest::ControlText(dialog, 107), "Text mit \"Zeichen\"");
    EXPECT_EQ(wintest::ControlText(dialog, IDOK), "Fertig");
    // Another dialog's entry is not this one's; texts without entries stay.
    EXPECT_EQ(wintest::ControlText(dialog, 9), "Help");
    EXPECT_EQ(wintest::ControlText(dialog, 65535), "Associate Quonzel with");
    // Empty texts are not looked up: the scaling entry has the key of "".
    EXPECT_EQ(wintest::ControlText(dialog, 102), "");
    EXPECT_EQ(wintest::ControlText(dialog, 103), "");
    ExpectUnchanged();
}

TEST_F(DialogHook, WithoutLanguageFileNothingChanges)
{
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(TextOf(dialog), "Language test");
    EXPECT_EQ(wintest::ControlText(dialog, 101), "Select &all");
    ExpectUnchanged();
    EXPECT_EQ(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

// Scaling entries of the language file. width 0: the dialog stays as it
// was to the pixel; otherwise ReadDialogScale of readAs gives width and
// height, and the dialog and every control are scaled by them.
struct ScaleCase {
    const char* name;
    std::vector<std::string> entries;
    const char* readAs;
    int width, height;
};

std::string ScaleEntry(const char* name, const char* value) { return langfiles::Entry("", name, 1, value); }

const ScaleCase kScaleCases[] = {
    {"ScaleEntryResizesDialogAndControls", {ScaleEntry("LANGTEST", "120*110")}, "LANGTEST", 120, 110},
    {"ScaleEntryOfAnotherDialogDoesNothing", {ScaleEntry("SETUPDLG", "120*110")}, nullptr, 0, 0},
    {"HundredByHundredChangesNotOnePixel", {ScaleEntry("LANGTEST", "100*100")}, nullptr, 0, 0},
    {"ValueWithoutAsteriskChangesNothing", {ScaleEntry("LANGTEST", "120")}, nullptr, 0, 0},
    {"SpacesBeforeTheNumbersAreSkipped", {"9b889d24=\" 90* 80\"", ScaleEntry("LANGTEST", " 90* 80")}, "SETUPDLG", 90,
     80},
};

class DialogHookScale : public DialogHook, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DialogHookScale, ScalesAsTheEntrySays)
{
    const ScaleCase& c = GetParam();
    UseLanguage(c.entries);
    if (c.readAs) {
        int w = 0, h = 0;
        EXPECT_TRUE(ReadDialogScale(c.readAs, &w, &h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    if (c.width)
        ExpectScaled(c.width, c.height);
    else
        ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Entries, DialogHookScale, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

// The worked example: window (100,100)-(500,400), a control at (110,130)-(210,150).
void PlaceAsWorkedExample(HWND dialog)
{
    SetWindowPos(dialog, NULL, 100, 100, 400, 300, SWP_NOZORDER);
    HWND child = GetDlgItem(dialog, 101);
    POINT p = {110, 130};
    ScreenToClient(dialog, &p);
    SetWindowPos(child, NULL, p.x, p.y, 100, 20, SWP_NOZORDER);
}

TEST_F(DialogHook, WorkedExampleFigures)
{
    UseLanguage({Scale("LANGTEST", "120*110")});
    Args.prepare = PlaceAsWorkedExample;
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    ExpectScaled(120, 110);
    ASSERT_EQ(Before.cr.right, 394);
    ASSERT_EQ(Before.dialogFrame, 3);
    RECT now;
    GetWindowRect(dialog, &now);
    RECT r = ClientRectOf(GetDlgItem(dialog, 101), dialog);
    // The widths do not depend on the caption's height.
    EXPECT_EQ(now.right - now.left, 479);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.right - r.left, 121);
    EXPECT_EQ(r.bottom - r.top, 23);
    // The heights follow the caption's height, which is Wine's own; with
    // the example's 272 they are its figures.
    if (Before.cr.bottom == 272) {
        EXPECT_EQ(now.bottom - now.top, 328);
        EXPECT_EQ(r.top, 4);
    }
}

TEST_F(DialogHook, HundredByHundredAndOneMovesEveryControl)
{
    UseLanguage({Scale("LANGTEST", "100*101")});
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    ExpectScaled(100, 101);
    for (const ChildShot& c : Before.children) {
        RECT now;
        GetWindowRect(c.window, &now);
        EXPECT_FALSE(EqualRect(&now, &c.rect)) << c.className << " " << GetDlgCtrlID(c.window);
        // Even at 100 % the width grows by the added one.
        EXPECT_EQ(now.right - now.left, c.rect.right - c.rect.left + 1) << c.className;
    }
}

TEST_F(DialogHook, HostileScaleValuesStayWithinTheWindow)
{
    UseLanguage({Scale("LANGTEST", "2147483647*-2147483648")});
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(IsWindow(dialog));
}

void AddSixHundredChildren(HWND dialog)
{
    for (int i = 0; i < 600; ++i)
        CreateWindowExA(0, "STATIC", "Item", WS_CHILD | WS_VISIBLE, 1, 1 + (i % 50), 30, 8, dialog,
                        (HMENU)(INT_PTR)(1000 + i), GetModuleHandleA(NULL), NULL);
}

TEST_F(DialogHook, OnlyTheFirst512ChildrenAreTranslatedAndScaled)
{
    UseLanguage({langfiles::Entry("Item", "MANYDLG", 1, "Posten"), Scale("MANYDLG", "100*101")});
    Args.prepare = AddSixHundredChildren;
    dialog = OpenDialog("MANYDLG");
    ASSERT_TRUE(dialog);
    ASSERT_EQ(Before.children.size(), 600u);
    for (size_t i = 0; i < Before.children.size(); ++i) {
        const ChildShot& c = Before.children[i];
        RECT now;
        GetWindowRect(c.window, &now);
        bool visited = i < 512;
        EXPECT_EQ(TextOf(c.window), visited ? "Posten" : "Item") << i;
        EXPECT_EQ(now.right - now.left, c.rect.right - c.rect.left + (visited ? 1 : 0)) << i;
    }
}

TEST_F(DialogHook, RightToLeftEntryMirrorsOnceTheDialogHasItsFont)
{
    UseLanguage({"50a17ae8=\"RTL\""});
    ASSERT_TRUE(IsRightToLeft());
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    EXPECT_NE(Before.exStyle & WS_EX_LAYOUTRTL, 0);  // already at WM_INITDIALOG
    EXPECT_NE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

TEST_F(DialogHook, LanguageModuleWithRtlDialogMirrors)
{
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/lang/rtlmodule/kvxlng.dll"), dir + "\\kvxlng.dll"));
    LoadLanguageModule(TheLanguageModule, GetModuleHandleA(NULL), (dir + "\\uninstall.exe").c_str());
    ASSERT_TRUE(TheLanguageModule.Loaded);
    LoadLanguageFile(TheLanguage, (dir + "\\absent.lng").c_str());
    EXPECT_FALSE(HasLanguageFile());
    EXPECT_TRUE(IsRightToLeft());
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    EXPECT_NE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    DestroyWindow(dialog);
    dialog = NULL;
    FreeLanguageModule(TheLanguageModule);
    LoadLanguageFile(TheLanguage, (dir + "\\absent.lng").c_str());
    EXPECT_FALSE(IsRightToLeft());
}

TEST_F(DialogHook, EveryProgramDialogIsMirrored)
{
    UseLanguage({"50a17ae8=\"RTL\""});
    for (const char* name : {"SETUPDLG", "CONTEXTITEMS", "DONEDLG"}) {
        ASSERT_TRUE(FindResourceA(NULL, name, MAKEINTRESOURCEA(5))) << name;
        HWND d = OpenDialog(name);
        ASSERT_TRUE(d) << name;
        EXPECT_NE(Before.exStyle & WS_EX_LAYOUTRTL, 0) << name;
        EXPECT_NE(GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << name;
        DestroyWindow(d);
    }
}

TEST_F(DialogHook, GermanFixtureTranslatesTheProgramDialogs)
{
    std::string german = wintest::ReadFileBytes(wintest::SourcePath("tests/lang/fixtures/uninstall.lng"));
    ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\uninstall.lng", german));
    LoadLanguageFile(TheLanguage, (dir + "\\uninstall.lng").c_str());
    ASSERT_TRUE(HasLanguageFile());

    const struct {
        const char* name;
        const char* caption;
        std::vector<std::pair<int, const char*>> texts;  // control id, text
    } dialogs[] = {
        {"SETUPDLG",
         "Quonzel-Einrichtung",
         {{IDC_SELECT_ALL, "&Alle ausw\xE4hlen"},
          {IDC_DESKTOP_LINK, "Quonzel auf den &Desktop"},
          {IDC_CONTEXT_ITEMS, "&Kontextmen\xFC" "eintr\xE4ge..."},
          {IDC_HELP_BUTTON, "Hilfe"},
          {IDOK, "OK"},
          {IDC_TYPE_FIRST, "&KVX"}}},
        {"CONTEXTITEMS",
         "Kontextmen\xFC" "eintr\xE4ge",
         {{IDC_ITEM_FIRST, "Dateien entp&acken..."}, {IDCANCEL, "Abbrechen"}, {IDC_HELP_BUTTON, "Hilfe"}}},
        {"DONEDLG",
         "Quonzel-Einrichtung",
         {{IDOK, "Fertig"},
          {IDC_RUN_PROGRAM, "Quonzel &starten"},
          {IDC_THANKS, "Danke, dass Sie \"Quonzel\" verwenden!"}}},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        dialog = OpenDialog(d.name);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(TextOf(dialog), d.caption);
        for (const auto& t : d.texts) EXPECT_EQ(wintest::ControlText(dialog, t.first), t.second) << t.first;
        DestroyWindow(dialog);
        dialog = NULL;
    }
}

TEST_F(DialogHook, SetupDialogScaledByItsEntry)
{
    UseLanguage({"9b889d24=\"120*110\""});
    dialog = OpenDialog("SETUPDLG");
    ASSERT_TRUE(dialog);
    ExpectScaled(120, 110);
}

TEST_F(DialogHook, HelpMessagesOpenTheTopic)
{
    Args.topic = "HELPIntegrationSettings";
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    HELPINFO info = {sizeof info, HELPINFO_WINDOW, 101, GetDlgItem(dialog, 101), 0, {0, 0}};
    SendMessageA(dialog, WM_HELP, 0, (LPARAM)&info);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), (LPARAM)GetDlgItem(dialog, 9));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDHELP, 0x1234), 0);
    SendMessageA(GetDlgItem(dialog, 9), BM_CLICK, 0, 0);
    ASSERT_EQ(HelpRequests.size(), 4u);
    for (const auto& r : HelpRequests) {
        EXPECT_EQ(r.first, dialog);
        EXPECT_EQ(r.second, "HELPIntegrationSettings");
    }
    HelpRequests.clear();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, IDHELP), 0);
    NMHDR notify = {dialog, 0, (UINT)PSN_HELP};
    SendMessageA(dialog, WM_NOTIFY, 0, (LPARAM)&notify);  // a property sheet's Help: no page here
    EXPECT_TRUE(HelpRequests.empty());
}

TEST_F(DialogHook, WithoutTopicHelpDoesNothing)
{
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    HELPINFO info = {sizeof info, HELPINFO_WINDOW, 101, GetDlgItem(dialog, 101), 0, {0, 0}};
    SendMessageA(dialog, WM_HELP, 0, (LPARAM)&info);
    SendMessageA(GetDlgItem(dialog, 9), BM_CLICK, 0, 0);
    EXPECT_TRUE(HelpRequests.empty());
}

#ifdef QZ_KEYBOARD_TESTS
// Real key presses reach whichever window has the focus on the display, so
// these run alone (a serial test of their own).

void Pump(DWORD ms)
{
    DWORD start = GetTickCount();
    do {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

// Brings the dialog to the front with the focus on its control 101 and
// presses F1 there; the count of key events the system took.
UINT PressF1In(HWND dialog)
{
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    SetFocus(GetDlgItem(dialog, 101));
    Pump(100);
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, keys, sizeof keys[0]);
}

TEST_F(DialogHook, F1KeyOpensTheTopic)
{
    Args.topic = "HELPContextItems";
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    for (int attempt = 0; attempt < 3 && HelpRequests.empty(); ++attempt) {
        ASSERT_EQ(PressF1In(dialog), 2u);
        wintest::WaitUntil([] {
            Pump(10);
            return !HelpRequests.empty();
        }, 2000);
    }
    ASSERT_EQ(HelpRequests.size(), 1u);
    EXPECT_EQ(HelpRequests[0].first, dialog);
    EXPECT_EQ(HelpRequests[0].second, "HELPContextItems");
}

TEST_F(DialogHook, F1KeyWithoutTopicDoesNothing)
{
    dialog = OpenDialog("LANGTEST");
    ASSERT_TRUE(dialog);
    ASSERT_EQ(PressF1In(dialog), 2u);
    Pump(500);
    EXPECT_TRUE(HelpRequests.empty());
}

#endif  // QZ_KEYBOARD_TESTS

}  // namespace
