// The shipped translations under Wine: the German language module made by
// lngtool from the program's own resource script, the German and Hebrew
// language files, and the skeleton against the texts the program shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "lang/dialogscale.h"
#include "lang/langbody.h"
#include "lang/langkey.h"
#include "lang/memsource.h"
#include "res/resource.h"
#include "tests/support/restemplate.h"
#include "tests/support/wintest.h"

namespace {

const char* const kDialogs[] = {"SETUPDLG", "CONTEXTITEMS", "DONEDLG"};

std::string FromUtf8(const std::string& utf8, UINT codePage)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, NULL, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    int m = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    std::string out(m, '\0');
    WideCharToMultiByte(codePage, 0, wide.c_str(), -1, &out[0], m, NULL, NULL);
    out.resize(m > 0 ? m - 1 : 0);
    return out;
}

// A language file loaded by the program's own code, for expected values.
class LanguageFile {
public:
    explicit LanguageFile(const std::string& relative)
    {
        bytes_ = wintest::ReadFileBytes(wintest::SourcePath(relative));
        MemorySource source(bytes_.data(), bytes_.size());
        loaded_ = !bytes_.empty() && LoadBodyFrom(res_, source);
    }
    bool Loaded() const { return loaded_; }
    const std::string& Bytes() const { return bytes_; }
    std::string Translate(const std::string& text, const char* context, int kind) const
    {
        char out[1024];
        TranslateWith(res_, out, sizeof out, text.c_str(), context, kind);
        return out;
    }
    void Scale(const char* dialog, int* w, int* h) const
    {
        (void)ParseDialogScale(Translate("", dialog, 1).c_str(), w, h);
    }

private:
    std::string bytes_;
    LanguageResources res_;
    bool loaded_ = false;
};

std::string GermanModulePath()
{
    return wintest::BuildPath("translations/de/kvxlng.dll");
}

// A dialog template of the program itself, the English one; not found when
// the program cannot be opened.
restemplate::Dialog ProgramDialog(const char* name)
{
    HMODULE program = restemplate::OpenAsData(wintest::ProgramPath());
    if (!program) return restemplate::Dialog();
    restemplate::Dialog d = restemplate::LoadDialog(program, name);
    FreeLibrary(program);
    return d;
}

// The program in a folder of its own, with the given files beside it.
class ProgramCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = wintest::MakeTempDir("translations");
        exe = dir + "\\uninstall.exe";
        ASSERT_TRUE(wintest::CopyFileTo(wintest::ProgramPath(), exe));
    }
    void TearDown() override { wintest::RemoveTree(dir); }

    void PutModule() { ASSERT_TRUE(wintest::CopyFileTo(GermanModulePath(), dir + "\\kvxlng.dll")); }
    void PutFile(const LanguageFile& file) {
        ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\uninstall.lng", file.Bytes()));
    }

    // Runs "uninstall.exe /setup", hands over the setup dialog, then cancels it.
    template <class Inspect> void WithSetupDialog(const std::string& caption, Inspect inspect)
    {
        wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /setup", dir);
        ASSERT_TRUE(p.handle);
        HWND dialog = wintest::WaitForDialog(p.pid, caption.c_str());
        if (dialog) inspect(dialog, p.pid);
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(wintest::WaitProcess(p, dialog ? 30000 : 100), dialog ? 0 : -1);
        EXPECT_TRUE(dialog) << "no setup dialog captioned " << caption;
    }

    // Opens the context-menu items dialog from the setup dialog and hands it over.
    template <class Inspect> void WithContextItems(HWND setup, DWORD pid, const std::string& caption, Inspect inspect)
    {
        PostMessageA(setup, WM_COMMAND, IDC_CONTEXT_ITEMS, 0);
        HWND items = wintest::WaitForDialog(pid, caption.c_str());
        ASSERT_TRUE(items) << "no dialog captioned " << caption;
        inspect(items);
        PostMessageA(items, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(wintest::WaitWindowGone(items));
    }

    std::string dir, exe;
};

// Every child of a dialog with the English text of its template.
struct Shown {
    int id;
    std::string english, shown;
};

std::vector<Shown> ShownTexts(HWND dialog, const restemplate::Dialog& english)
{
    std::vector<Shown> out;
    for (const restemplate::Control& c : english.controls) {
        if (c.text.empty() || c.id == IDC_STATIC_NOID) continue;
        out.push_back({(int)c.id, FromUtf8(c.text, 1252), wintest::ControlText(dialog, (int)c.id)});
    }
    return out;
}

// Wine answers no WM_GETICON across processes; the icon drawn at the left
// of the caption is read from the screen instead: the KVX icon is an amber
// box, where the caption itself is blue or grey.
bool CaptionShowsAmberIcon(HWND dialog)
{
    RECT r;
    if (!GetWindowRect(dialog, &r)) return false;
    // Above the windows of tests that run beside this one.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HDC screen = GetDC(NULL);
    int amber = 0;
    for (int tries = 0; tries < 25 && amber < 8; ++tries) {
        Sleep(100);  // until the frame is painted
        amber = 0;
        for (int y = r.top; y < r.top + GetSystemMetrics(SM_CYCAPTION) + 8; ++y) {
            for (int x = r.left; x < r.left + 40; ++x) {
                COLORREF c = GetPixel(screen, x, y);
                if (c != CLR_INVALID && GetRValue(c) > 170 && GetGValue(c) > 110 && GetBValue(c) < 110) ++amber;
            }
        }
    }
    ReleaseDC(NULL, screen);
    return amber >= 8;
}

// ---------------------------------------------------------------------------

// The German module and the program, both opened as data, beside the
// language file the module was made from.
class GermanModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(german.Loaded());
        ASSERT_TRUE(program != NULL);
        ASSERT_TRUE(module != NULL);
    }
    void TearDown() override
    {
        if (module) FreeLibrary(module);
        if (program) FreeLibrary(program);
    }
    LanguageFile german{"translations/de/uninstall.lng"};
    HMODULE program = restemplate::OpenAsData(wintest::ProgramPath());
    HMODULE module = restemplate::OpenAsData(GermanModulePath());
};

TEST_F(GermanModule, HasTheProgramsLayoutScaledByTheFileAndItsTexts)
{
    for (const char* name : kDialogs) {
        SCOPED_TRACE(name);
        restemplate::Dialog en = restemplate::LoadDialog(program, name);
        restemplate::Dialog de = restemplate::LoadDialog(module, name);
        ASSERT_TRUE(en.found);
        ASSERT_TRUE(de.found);
        int w = 100, h = 100;
        german.Scale(name, &w, &h);
        EXPECT_EQ(de.style, en.style);
        EXPECT_EQ(de.exStyle, en.exStyle);
        EXPECT_EQ(de.x, en.x);
        EXPECT_EQ(de.y, en.y);
        EXPECT_EQ(de.cx, ScaleLength(en.cx, w));
        EXPECT_EQ(de.cy, ScaleLength(en.cy, h));
        EXPECT_EQ(de.face, en.face);
        EXPECT_EQ(de.pointSize, en.pointSize);
        EXPECT_EQ(FromUtf8(de.caption, 1252), german.Translate(FromUtf8(en.caption, 1252), name, 1));
        EXPECT_NE(de.caption, en.caption);
        ASSERT_EQ(de.controls.size(), en.controls.size());
        for (size_t i = 0; i < en.controls.size(); ++i) {
            const restemplate::Control& e = en.controls[i];
            const restemplate::Control& d = de.controls[i];
            SCOPED_TRACE(e.text);
            EXPECT_EQ(d.id, e.id);
            EXPECT_EQ(d.cls, e.cls);
            EXPECT_EQ(d.style, e.style);
            EXPECT_EQ(d.exStyle, e.exStyle);
            EXPECT_EQ(d.x, ScaleLength(e.x, w));
            EXPECT_EQ(d.y, ScaleLength(e.y, h));
            EXPECT_EQ(d.cx, ScaleLength(e.cx, w));
            EXPECT_EQ(d.cy, ScaleLength(e.cy, h));
            std::string english = FromUtf8(e.text, 1252);
            EXPECT_EQ(FromUtf8(d.text, 1252), english.empty() ? english : german.Translate(english, name, 1));
        }
    }
}

TEST_F(GermanModule, CarriesEveryMessageTheProgramsIconAndNothingElse)
{
    for (UINT id = IDS_DISPLAY_NAME; id <= IDS_LAST_MESSAGE; ++id) {
        SCOPED_TRACE(id);
        bool found = false;
        std::string english = FromUtf8(restemplate::LoadStringUtf8(program, id, &found), 1252);
        ASSERT_TRUE(found);
        std::string translated = FromUtf8(restemplate::LoadStringUtf8(module, id, &found), 1252);
        EXPECT_TRUE(found);
        EXPECT_EQ(translated, german.Translate(english, NULL, 0));
        EXPECT_NE(translated, english);
    }
    // The icon is the program's own, from the same file.
    std::vector<restemplate::IconImage> own = restemplate::LoadIconGroup(program, "KVXICON");
    std::vector<restemplate::IconImage> theirs = restemplate::LoadIconGroup(module, "KVXICON");
    ASSERT_FALSE(own.empty());
    ASSERT_EQ(theirs.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(theirs[i].bits, own[i].bits) << i;
    EXPECT_TRUE(restemplate::ResourceNames(module, RT_GROUP_ICON) == std::vector<std::string>{"KVXICON"});
    std::vector<std::string> dialogs = restemplate::ResourceNames(module, RT_DIALOG);
    EXPECT_EQ(std::set<std::string>(dialogs.begin(), dialogs.end()),
              (std::set<std::string>{"SETUPDLG", "CONTEXTITEMS", "DONEDLG", "PROGRESSDLG", "INUSEDLG"}));
    EXPECT_TRUE(restemplate::ResourceNames(module, RT_VERSION).empty());
    EXPECT_TRUE(restemplate::ResourceNames(module, RT_MANIFEST).empty());
}

TEST_F(ProgramCopy, SetupDialogsComeFromTheGermanModule)
{
    PutModule();
    LanguageFile german("translations/de/uninstall.lng");
    ASSERT_TRUE(german.Loaded());
    restemplate::Dialog setup = ProgramDialog("SETUPDLG");
    restemplate::Dialog items = ProgramDialog("CONTEXTITEMS");
    ASSERT_TRUE(setup.found);
    ASSERT_TRUE(items.found);
    WithSetupDialog("Quonzel-Einrichtung", [&](HWND dialog, DWORD pid) {
        std::vector<Shown> shown = ShownTexts(dialog, setup);
        ASSERT_GE(shown.size(), 20u);
        for (const Shown& s : shown) EXPECT_EQ(s.shown, german.Translate(s.english, "SETUPDLG", 1)) << s.id;
        EXPECT_EQ(wintest::ControlText(dialog, IDC_SELECT_ALL), "Alle &ausw\xE4hlen");
        EXPECT_EQ(wintest::ControlText(dialog, IDC_EXPLANATION).rfind("   Diese Optionen steuern", 0), 0u);
        // The dialog icon is the module's: the program takes none from itself then.
        EXPECT_TRUE(CaptionShowsAmberIcon(dialog));
        EXPECT_EQ(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
        WithContextItems(dialog, pid, "Befehle im Kontextmen\xFC", [&](HWND box) {
            std::vector<Shown> texts = ShownTexts(box, items);
            ASSERT_EQ(texts.size(), 14u);
            for (const Shown& s : texts) EXPECT_EQ(s.shown, german.Translate(s.english, "CONTEXTITEMS", 1)) << s.id;
            EXPECT_EQ(wintest::ControlText(box, IDCANCEL), "Abbrechen");
        });
    });
}

TEST_F(ProgramCopy, CompletionDialogComesFromTheGermanModule)
{
    PutModule();
    LanguageFile german("translations/de/uninstall.lng");
    ASSERT_TRUE(german.Loaded());
    restemplate::Dialog done = ProgramDialog("DONEDLG");
    ASSERT_TRUE(done.found);
    wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /setup", dir);
    ASSERT_TRUE(p.handle);
    HWND setup = wintest::WaitForDialog(p.pid, "Quonzel-Einrichtung");
    if (!setup) wintest::WaitProcess(p, 100);
    ASSERT_TRUE(setup);
    PostMessageA(setup, WM_COMMAND, IDOK, 0);
    // The completion dialog has the closing line but no explanation (their ids overlap the setup dialog's).
    HWND found = NULL;
    EXPECT_TRUE(wintest::WaitUntil([&] {
        for (HWND w : wintest::VisibleWindows(p.pid, "#32770"))
            if (GetDlgItem(w, IDC_THANKS) && !GetDlgItem(w, IDC_EXPLANATION)) found = w;
        return found != NULL;
    }, 30000));
    if (found) {
        EXPECT_EQ(wintest::WindowText(found), german.Translate("Quonzel Setup", "DONEDLG", 1));
        std::vector<Shown> shown = ShownTexts(found, done);
        EXPECT_EQ(shown.size(), 7u);
        for (const Shown& s : shown) EXPECT_EQ(s.shown, german.Translate(s.english, "DONEDLG", 1)) << s.id;
        EXPECT_EQ(wintest::ControlText(found, IDOK), "Fertig");
    }
    // Ended here: Done would open the program group in a shell window.
    TerminateProcess(p.handle, 0);
    wintest::WaitProcess(p, 5000);
}

TEST_F(ProgramCopy, WarningShowsTheGermanModulesMessages)
{
    PutModule();
    wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /warning", dir);
    ASSERT_TRUE(p.handle);
    HWND box = wintest::WaitForDialog(p.pid, "Quonzel deinstallieren");
    if (!box) wintest::WaitProcess(p, 100);
    ASSERT_TRUE(box) << "no box captioned with the module's string 5104";
    std::string text;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") == 0) text += wintest::WindowText(c);
    }
    SendMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(wintest::WaitProcess(p), 0);
    const std::string head = "Deinstallation abgeschlossen\nBitte l\xF6schen Sie ";
    const std::string tail = "uninstall.exe von Hand";
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

TEST_F(ProgramCopy, GermanFileTranslatesAndWidensTheSetupDialog)
{
    LanguageFile german("translations/de/uninstall.lng");
    ASSERT_TRUE(german.Loaded());
    restemplate::Dialog setup = ProgramDialog("SETUPDLG");
    ASSERT_TRUE(setup.found);
    int w = 100, h = 100;
    german.Scale("SETUPDLG", &w, &h);
    ASSERT_GT(w, 100) << "the German setup dialog is meant to be wider";
    // The English client size, measured on the program without the file.
    RECT english = {0, 0, 0, 0};
    WithSetupDialog("Quonzel Setup", [&](HWND dialog, DWORD) { GetClientRect(dialog, &english); });
    ASSERT_GT(english.right, 0);
    PutFile(german);
    WithSetupDialog(german.Translate("Quonzel Setup", "SETUPDLG", 1), [&](HWND dialog, DWORD) {
        for (const Shown& s : ShownTexts(dialog, setup))
            EXPECT_EQ(s.shown, german.Translate(s.english, "SETUPDLG", 1)) << s.id;
        RECT r;
        GetClientRect(dialog, &r);
        // The dialog manager's arithmetic keeps one pixel more than the frame.
        EXPECT_EQ(r.right, english.right * w / 100 + 1);
        EXPECT_EQ(r.bottom, english.bottom * h / 100 + 1);
    });
}

TEST_F(ProgramCopy, HebrewFileMirrorsAndTranslatesTheSetupDialog)
{
    LanguageFile hebrew("translations/he/uninstall.lng");
    ASSERT_TRUE(hebrew.Loaded());
    ASSERT_EQ(hebrew.Translate("LTR", "LTR", 1), "RTL");
    PutFile(hebrew);
    restemplate::Dialog setup = ProgramDialog("SETUPDLG");
    restemplate::Dialog items = ProgramDialog("CONTEXTITEMS");
    ASSERT_TRUE(setup.found);
    ASSERT_TRUE(items.found);
    // The program shows the file's bytes as they are; read back, they are the same bytes.
    WithSetupDialog(hebrew.Translate("Quonzel Setup", "SETUPDLG", 1), [&](HWND dialog, DWORD pid) {
        EXPECT_NE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
        for (const Shown& s : ShownTexts(dialog, setup))
            EXPECT_EQ(s.shown, hebrew.Translate(s.english, "SETUPDLG", 1)) << s.id;
        WithContextItems(dialog, pid, hebrew.Translate("Context menu items", "CONTEXTITEMS", 1), [&](HWND box) {
            EXPECT_NE(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
            for (const Shown& s : ShownTexts(box, items))
                EXPECT_EQ(s.shown, hebrew.Translate(s.english, "CONTEXTITEMS", 1)) << s.id;
        });
    });
}

std::wstring WideText(HWND w)
{
    wchar_t buf[1024];
    buf[0] = 0;
    SendMessageTimeoutW(w, WM_GETTEXT, 1024, (LPARAM)buf, SMTO_ABORTIFHUNG, 5000, NULL);
    return buf;
}

std::wstring Wide(const std::string& bytes, UINT codePage)
{
    wchar_t buf[1024];
    int n = MultiByteToWideChar(codePage, 0, bytes.c_str(), -1, buf, 1024);
    return n > 0 ? std::wstring(buf) : std::wstring();
}

// A module made from a right-to-left file carries the "RTL" dialog, and the
// program then mirrors its dialogs without any language file.
TEST_F(ProgramCopy, HebrewModuleMirrorsTheSetupDialog)
{
    LanguageFile hebrew("translations/he/uninstall.lng");
    ASSERT_TRUE(hebrew.Loaded());
    std::string module = wintest::BuildPath("translations/he/kvxlng.dll");
    HMODULE data = restemplate::OpenAsData(module);
    ASSERT_TRUE(data != NULL);
    std::vector<std::string> dialogs = restemplate::ResourceNames(data, RT_DIALOG);
    restemplate::Dialog setup = restemplate::LoadDialog(data, "SETUPDLG");
    FreeLibrary(data);
    EXPECT_EQ(std::set<std::string>(dialogs.begin(), dialogs.end()),
              (std::set<std::string>{"SETUPDLG", "CONTEXTITEMS", "DONEDLG", "PROGRESSDLG", "INUSEDLG", "RTL"}));
    // The module holds the texts in Unicode, converted from the file's code page.
    EXPECT_EQ(Wide(FromUtf8(setup.caption, 1255), 1255), Wide(hebrew.Translate("Quonzel Setup", "SETUPDLG", 1), 1255));
    EXPECT_EQ(setup.caption.size(), std::string("Quonzel ").size() + 2 * 5) << "five Hebrew letters";
    ASSERT_TRUE(wintest::CopyFileTo(module, dir + "\\kvxlng.dll"));
    wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /setup", dir);
    ASSERT_TRUE(p.handle);
    HWND dialog = wintest::WaitForWindow(p.pid, "#32770", nullptr);
    if (!dialog) wintest::WaitProcess(p, 100);
    ASSERT_TRUE(dialog) << "no setup dialog";
    EXPECT_NE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    // Its texts pass through the program's ANSI code page when the dialog is
    // translated: they show as meant only on a system whose code page is 1255.
    EXPECT_NE(WideText(dialog).find(L" Quonzel"), std::wstring::npos);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(wintest::WaitProcess(p), 0);
}

// The skeleton made by lngtool has an entry for every text the running
// program looks up: the keys are computed on what the windows hold. Its
// entries are commented out, so that the program beside it shows every
// text as it does without a language file, never an empty control.
TEST_F(ProgramCopy, SkeletonHasAnEntryForEveryTextTheProgramShows)
{
    std::string skeleton = wintest::ReadFileBytes(wintest::BuildPath("translations/template.lng"));
    ASSERT_FALSE(skeleton.empty());
    auto textsOf = [](HWND dialog) {
        std::vector<std::string> texts{wintest::WindowText(dialog)};
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            texts.push_back(wintest::WindowText(c));
        return texts;
    };
    auto expectEntries = [&](const std::vector<std::string>& texts, const char* name) {
        int looked = 0;
        for (const std::string& text : texts) {
            if (text.empty()) continue;
            char key[9];
            FormatKey(ComputeTextKey(text.c_str(), name, 1), key);
            EXPECT_NE(skeleton.find(std::string("\n;") + key + "=\""), std::string::npos) << name << ": " << text;
            ++looked;
        }
        EXPECT_GE(looked, 10) << name;
        char scale[9];
        FormatKey(ComputeTextKey("", name, 1), scale);
        EXPECT_NE(skeleton.find(std::string("\n") + scale + "=\"100*100\""), std::string::npos) << name;
    };
    std::vector<std::string> setup, items;
    WithSetupDialog("Quonzel Setup", [&](HWND dialog, DWORD pid) {
        setup = textsOf(dialog);
        WithContextItems(dialog, pid, "Context menu items", [&](HWND box) { items = textsOf(box); });
    });
    expectEntries(setup, "SETUPDLG");
    expectEntries(items, "CONTEXTITEMS");
    EXPECT_NE(skeleton.find("\n50a17ae8=\"LTR\""), std::string::npos);
    // The untouched skeleton beside the program: every text as before.
    ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\uninstall.lng", skeleton));
    WithSetupDialog("Quonzel Setup", [&](HWND dialog, DWORD pid) {
        EXPECT_EQ(textsOf(dialog), setup);
        WithContextItems(dialog, pid, "Context menu items", [&](HWND box) { EXPECT_EQ(textsOf(box), items); });
    });
}

}  // namespace
