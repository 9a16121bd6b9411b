// The resources compiled into uninstall.exe (and into test programs built
// with them), and the test language modules: dialog templates control by
// control, strings, icon groups, manifest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "res/resource.h"
#include "tests/support/restemplate.h"
#include "tests/support/wintest.h"

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
const DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
const DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
const DWORD kGroup = kChild | BS_GROUPBOX;
const DWORD kText = kChild | SS_LEFT | WS_GROUP;
const DWORD kCentred = kChild | SS_CENTER | WS_GROUP;
const DWORD kLine = kChild | SS_ETCHEDHORZ;
const DWORD kExplanation = kChild | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP;

const DWORD kSetupStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
const DWORD kItemsStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

struct Expected {
    unsigned id;
    const char* cls;
    DWORD style;
    int x, y, cx, cy;
    const char* text;
};

const char kExplanationText[] =
    "   These options control integration of Quonzel into Windows. The first group of options allows to "
    "choose archive types to handle by Quonzel. The second group selects places to add links to the Quonzel "
    "executable. And the last group controls integration into the Windows shell. Shell integration provides "
    "handy facilities like \"Extract\" item in archive context menus, so usually there is no reason to "
    "disable it.\r\n"
    "   Press \"Help\" button to read more detailed description of these options.";

const Expected kSetupControls[] = {
    {65535, "Button", kGroup, 7, 5, 127, 132, "Associate Quonzel with"},
    {IDC_TYPE_KVX, "Button", kCheck, 16, 21, 37, 12, "&KVX"},
    {IDC_TYPE_ZIP, "Button", kCheck, 16, 33, 37, 12, "&ZIP"},
    {IDC_TYPE_CAB, "Button", kCheck, 16, 45, 37, 12, "CAB"},
    {IDC_TYPE_ARJ, "Button", kCheck, 16, 57, 37, 12, "ARJ"},
    {IDC_TYPE_LZH, "Button", kCheck, 16, 69, 37, 12, "LZH"},
    {IDC_TYPE_ACE, "Button", kCheck, 16, 81, 37, 12, "ACE"},
    {IDC_TYPE_7Z, "Button", kCheck, 16, 93, 37, 12, "7-Zip"},
    {IDC_TYPE_TAR, "Button", kCheck, 80, 21, 37, 12, "TAR"},
    {IDC_TYPE_GZ, "Button", kCheck, 80, 33, 37, 12, "GZip"},
    {IDC_TYPE_UUE, "Button", kCheck, 80, 45, 37, 12, "UUE"},
    {IDC_TYPE_BZ2, "Button", kCheck, 80, 57, 37, 12, "BZ2"},
    {IDC_TYPE_JAR, "Button", kCheck, 80, 69, 37, 12, "JAR"},
    {IDC_TYPE_ISO, "Button", kCheck, 80, 81, 37, 12, "ISO"},
    {IDC_TYPE_Z, "Button", kCheck, 80, 93, 37, 12, "Z"},
    {65535, "Static", kLine, 8, 114, 127, 1, ""},
    {IDC_SELECT_ALL, "Button", kPush, 16, 119, 108, 14, "Select &all"},
    {65535, "Button", kGroup, 140, 5, 184, 57, "Interface"},
    {IDC_DESKTOP_LINK, "Button", kCheck, 148, 19, 170, 12, "Add Quonzel to &Desktop"},
    {IDC_STARTMENU_LINK, "Button", kCheck, 148, 31, 170, 12, "Add Quonzel to &Start Menu"},
    {IDC_PROGRAM_GROUP, "Button", kCheck, 148, 43, 170, 12, "Create Quonzel &program group"},
    {IDC_SHELL_INTEGRATION, "Button", kCheck, 148, 78, 170, 12, "&Integrate Quonzel into shell"},
    {65535, "Button", kGroup, 140, 65, 184, 72, "Shell integration"},
    {IDC_CASCADED_MENUS, "Button", kCheck, 148, 90, 170, 12, "Cascaded con&text menus"},
    {IDC_MENU_ICONS, "Button", kCheck, 148, 102, 170, 12, "Ico&ns in context menus"},
    {IDC_CONTEXT_ITEMS, "Button", kPush, 148, 119, 140, 14, "&Context menu items..."},
    {65535, "Button", kGroup, 7, 139, 317, 63, ""},
    {IDC_EXPLANATION, "RICHEDIT", kExplanation, 12, 147, 306, 50, kExplanationText},
    {1, "Button", kDefPush, 111, 209, 50, 14, "OK"},
    {IDC_HELP_BUTTON, "Button", kPush, 169, 209, 50, 14, "Help"},
};

const Expected kContextItemsControls[] = {
    {65535, "Button", kGroup, 7, 7, 229, 154, "Choose items to display in Explorer context menus"},
    {IDC_ITEM_EXTRACT_FILES, "Button", kCheck, 16, 21, 210, 12, "Extract &files..."},
    {IDC_ITEM_EXTRACT_HERE, "Button", kCheck, 16, 33, 210, 12, "E&xtract Here"},
    {IDC_ITEM_EXTRACT_TO, "Button", kCheck, 16, 45, 210, 12, "&Extract to <folder>"},
    {IDC_ITEM_EXTRACT_EACH, "Button", kCheck, 16, 57, 210, 12, "Extract each archive to &separate folder"},
    {IDC_ITEM_OPEN_SFX, "Button", kCheck, 16, 69, 210, 12, "Open with Quonzel (for SFX archives)"},
    {IDC_ITEM_ADD_TO, "Button", kCheck, 16, 81, 210, 12, "&Add to archive..."},
    {IDC_ITEM_ADD_ARCHIVE, "Button", kCheck, 16, 93, 210, 12, "Add &to <archive name>"},
    {IDC_ITEM_EMAIL_ARCHIVE, "Button", kCheck, 16, 105, 210, 12, "Compress to <archive name> and email"},
    {IDC_ITEM_EMAIL_OPTIONS, "Button", kCheck, 16, 117, 210, 12, "Compress and email..."},
    {IDC_ITEM_TEST, "Button", kCheck, 16, 129, 210, 12, "Test a&rchive"},
    {IDC_ITEM_CONVERT, "Button", kCheck, 16, 141, 210, 12, "Con&vert archive..."},
    {1, "Button", kDefPush, 35, 168, 50, 14, "OK"},
    {2, "Button", kPush, 97, 168, 50, 14, "Cancel"},
    {9, "Button", kPush, 158, 168, 50, 14, "Help"},
};

const Expected kDoneControls[] = {
    {1, "Button", kDefPush, 140, 209, 50, 14, "Done"},
    {65535, "Static", kText, 17, 14, 180, 8, "Quonzel has been successfully installed to the folder"},
    // Shown as the folder is named, an & too, and cut in its middle when long.
    {IDC_INSTALL_FOLDER, "Static", kText | SS_NOPREFIX | SS_PATHELLIPSIS, 198, 14, 116, 8, ""},
    {65535, "Static", kText, 17, 33, 297, 16,
     "Use \"Settings...\" command from the Quonzel \"Options\" menu for further customization."},
    {65535, "Static", kText, 17, 53, 297, 16,
     "If you installed Quonzel for the first time, please do not forget to read the online help."},
    {IDC_DONE_NOTE1, "Static", kText, 17, 74, 297, 22, ""},
    {IDC_DONE_NOTE2, "Static", kText, 17, 101, 297, 16, ""},
    {65535, "Button", kGroup, 8, 2, 314, 125, ""},
    {IDC_RUN_PROGRAM, "Button", kPush, 11, 134, 60, 14, "&Run Quonzel"},
    {IDC_READ_HELP, "Button", kPush, 74, 134, 60, 14, "Read &help"},
    {IDC_VIEW_LICENSE, "Button", kPush, 136, 134, 60, 14, "View &license"},
    {IDC_ORDER, "Button", kPush, 198, 134, 60, 14, "&Order"},
    {IDC_HOME_PAGE, "Button", kPush, 259, 134, 60, 14, "Ho&me page"},
    {65535, "Button", kGroup, 8, 152, 314, 50, ""},
    {IDC_THANKS, "Static", kCentred, 17, 172, 297, 10, "Thank you for using Quonzel !"},
};

struct ExpectedDialog {
    const char* name;
    DWORD style;
    int x, y, cx, cy;
    const char* caption;
    const Expected* controls;
    size_t count;
};

const ExpectedDialog kDialogs[] = {
    {"SETUPDLG", kSetupStyle, 53, 46, 331, 228, "Quonzel Setup", kSetupControls,
     sizeof kSetupControls / sizeof kSetupControls[0]},
    {"CONTEXTITEMS", kItemsStyle, 42, 45, 243, 188, "Context menu items", kContextItemsControls,
     sizeof kContextItemsControls / sizeof kContextItemsControls[0]},
    {"DONEDLG", kSetupStyle, 53, 46, 331, 228, "Quonzel Setup", kDoneControls,
     sizeof kDoneControls / sizeof kDoneControls[0]},
};

struct ExpectedString {
    UINT id;
    const char* text;
};

const ExpectedString kEnglishStrings[] = {
    {IDS_DISPLAY_NAME, "Quonzel archiver"},
    {IDS_HELP_LINK, "Quonzel help"},
    {IDS_MANUAL_LINK, "Console KVX manual"},
    {IDS_UNINSTALL_CAPTION, "Uninstall Quonzel"},
    {IDS_UNINSTALL_DONE, "Uninstall completed"},
    {IDS_DELETE_MANUALLY, "You should delete %s manually"},
    {IDS_CONFIRM_UNINSTALL, "Continue with uninstall Quonzel"},
    {IDS_CANNOT_OPEN_LIST, "Cannot open list file %s"},
    {IDS_CLASS_ARCHIVE, "Quonzel archive"},
    {IDS_CLASS_ZIP, "Quonzel ZIP archive"},
    {IDS_CLASS_VOLUME, "KVX recovery volume"},
    {IDS_HOME_PAGE, "https://www.quonzel.example/"},
    {IDS_LINK_DESCRIPTION, "Process KVX, ZIP and other archive formats"},
    {IDS_REBOOT_NEEDED, "You need to reboot Windows to uninstall Quonzel completely."},
    {IDS_FOLDER_UNUSABLE, "Cannot uninstall Quonzel from %s: the name of its folder cannot be used. Nothing was changed."},
    {IDS_SETUP_UNUSABLE, "Cannot set up Quonzel in %s: the name of its folder cannot be used. Nothing was changed."},
    {IDS_SETUP_NO_DIALOG, "Cannot show the setup dialog: %s\nNothing was changed."},
    {IDS_STAGE_HOLDERS, "Looking for programs that use files of Quonzel..."},
    {IDS_UNINSTALL_REMOVED, "Quonzel was removed from this computer."},
    {IDS_RESTART_NOW, "Restart Windows now?"},
    {IDS_FILES_LEFT, "Quonzel was removed, but some of its files could not be deleted."},
    {IDS_PROGRAM_HELD, "Another program is using it."},
    {IDS_NO_SCRIPT, "The helper that deletes it could not be started."},
};

// Texts of the German test module, UTF-8; 5107 is missing on purpose.
const ExpectedString kGermanStrings[] = {
    {IDS_DISPLAY_NAME, "Quonzel Archivierer"},
    {IDS_HELP_LINK, "Quonzel Hilfe"},
    {IDS_MANUAL_LINK, "KVX-Konsolenhandbuch"},
    {IDS_UNINSTALL_CAPTION, "Quonzel deinstallieren"},
    {IDS_UNINSTALL_DONE, "Deinstallation abgeschlossen"},
    {IDS_DELETE_MANUALLY, "Sie sollten %s von Hand l\xc3\xb6schen"},
    {IDS_CANNOT_OPEN_LIST, "Listendatei %s kann nicht ge\xc3\xb6""ffnet werden"},
    {IDS_CLASS_ARCHIVE, "Quonzel-Archiv"},
    {IDS_CLASS_ZIP, "Quonzel-ZIP-Archiv"},
    {IDS_CLASS_VOLUME, "KVX-Wiederherstellungsvolumen"},
    {IDS_HOME_PAGE, "https://www.quonzel.example/de/"},
    {IDS_LINK_DESCRIPTION, "KVX-, ZIP- und andere Archivformate verarbeiten"},
    {IDS_REBOOT_NEEDED, "Sie m\xc3\xbcssen Windows neu starten, um Quonzel vollst\xc3\xa4ndig zu deinstallieren."},
    {IDS_RESTART_NOW, "Windows jetzt neu starten?"},
};

struct ImageKind {
    int size;
    int bits;
};
const ImageKind kDelIconImages[] = {{16, 4}, {16, 24}, {32, 4}, {32, 24}, {48, 4}, {48, 24}};
const ImageKind kKvxIconImages[] = {{32, 24}, {32, 4}, {16, 24}, {16, 4}};

std::string GermanModulePath() { return wintest::BuildPath("tests/fixtures/langmodule/kvxlng.dll"); }
std::string HostileModulePath() { return wintest::BuildPath("tests/fixtures/hostile/kvxlng.dll"); }
std::string RtlModulePath() { return wintest::BuildPath("tests/fixtures/rtl/kvxlng.dll"); }

void ExpectDialog(const restemplate::Dialog& d, const ExpectedDialog& e)
{
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(d.found) << "no readable dialog template " << e.name;
    EXPECT_FALSE(d.extended);
    EXPECT_EQ(d.style, e.style) << std::hex << "style 0x" << d.style << " want 0x" << e.style;
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.x, e.x);
    EXPECT_EQ(d.y, e.y);
    EXPECT_EQ(d.cx, e.cx);
    EXPECT_EQ(d.cy, e.cy);
    EXPECT_EQ(d.menu, "");
    EXPECT_EQ(d.cls, "");
    EXPECT_EQ(d.caption, e.caption);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, "MS Sans Serif");
    ASSERT_EQ(d.controls.size(), e.count);
    for (size_t i = 0; i < e.count; ++i) {
        const restemplate::Control& c = d.controls[i];
        const Expected& x = e.controls[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1) + " id " + std::to_string(x.id));
        EXPECT_EQ(c.id, x.id);
        EXPECT_EQ(c.cls, x.cls);
        EXPECT_EQ(c.style, x.style) << std::hex << "style 0x" << c.style << " want 0x" << x.style;
        EXPECT_EQ(c.exStyle, 0u);
        EXPECT_EQ(c.x, x.x);
        EXPECT_EQ(c.y, x.y);
        EXPECT_EQ(c.cx, x.cx);
        EXPECT_EQ(c.cy, x.cy);
        EXPECT_EQ(c.text, x.text);
        EXPECT_EQ(c.creationBytes, 0u);
    }
}

// The same template apart from the texts.
void ExpectSameLayout(const restemplate::Dialog& d, const restemplate::Dialog& original)
{
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.extended, original.extended);
    EXPECT_EQ(d.style, original.style);
    EXPECT_EQ(d.x, original.x);
    EXPECT_EQ(d.y, original.y);
    EXPECT_EQ(d.cx, original.cx);
    EXPECT_EQ(d.cy, original.cy);
    EXPECT_EQ(d.pointSize, original.pointSize);
    EXPECT_EQ(d.face, original.face);
    ASSERT_EQ(d.controls.size(), original.controls.size());
    for (size_t i = 0; i < d.controls.size(); ++i) {
        const restemplate::Control& c = d.controls[i];
        const restemplate::Control& o = original.controls[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        EXPECT_EQ(c.id, o.id);
        EXPECT_EQ(c.cls, o.cls);
        EXPECT_EQ(c.style, o.style);
        EXPECT_EQ(c.x, o.x);
        EXPECT_EQ(c.y, o.y);
        EXPECT_EQ(c.cx, o.cx);
        EXPECT_EQ(c.cy, o.cy);
        EXPECT_EQ(c.text.empty(), o.text.empty());
    }
}

void ExpectImages(const std::vector<restemplate::IconImage>& images, const ImageKind* kinds, size_t count)
{
    ASSERT_EQ(images.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const restemplate::IconImage& im = images[i];
        const int s = kinds[i].size, bits = kinds[i].bits;
        SCOPED_TRACE("image #" + std::to_string(i + 1) + ": " + std::to_string(s) + " px, " +
                     std::to_string(bits) + " bit");
        EXPECT_EQ(im.width, s);
        EXPECT_EQ(im.height, s);
        EXPECT_EQ(im.bitCount, bits);
        EXPECT_EQ(im.colorCount, bits == 4 ? 16 : 0);
        EXPECT_EQ(im.dibWidth, s);
        EXPECT_EQ(im.dibHeight, 2 * s);  // colour bits and AND mask
        EXPECT_EQ(im.dibBitCount, bits);
        // Header, palette, XOR rows and AND rows, each row padded to 32 bits.
        const size_t palette = bits == 4 ? 16 * 4 : 0;
        const size_t xorRow = ((size_t)s * bits + 31) / 32 * 4;
        const size_t andRow = ((size_t)s + 31) / 32 * 4;
        EXPECT_EQ(im.bits.size(), sizeof(BITMAPINFOHEADER) + palette + s * (xorRow + andRow));
    }
}

bool IsWhite(COLORREF c) { return c == RGB(255, 255, 255); }

// Fixture: the module that carries the resources under test.
class ProgramResources : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "uninstall.exe") {
            path_ = wintest::ProgramPath();
            module_ = restemplate::OpenAsData(path_);
            ASSERT_TRUE(module_ != NULL) << "cannot open " << wintest::ProgramPath();
            owned_ = true;
        } else {
            module_ = GetModuleHandleA(NULL);  // compiled in with RESOURCES
            char self[MAX_PATH];
            GetModuleFileNameA(NULL, self, sizeof self);
            path_ = self;
        }
    }
    void TearDown() override
    {
        if (owned_ && module_) FreeLibrary(module_);
    }
    HMODULE module_ = NULL;
    std::string path_;
    bool owned_ = false;
};

TEST_P(ProgramResources, SetupDialogIsAsDesigned)
{
    ExpectDialog(restemplate::LoadDialog(module_, "SETUPDLG"), kDialogs[0]);
}

TEST_P(ProgramResources, ContextItemsDialogIsAsDesigned)
{
    ExpectDialog(restemplate::LoadDialog(module_, "CONTEXTITEMS"), kDialogs[1]);
}

TEST_P(ProgramResources, DoneDialogIsAsDesigned)
{
    ExpectDialog(restemplate::LoadDialog(module_, "DONEDLG"), kDialogs[2]);
}

// The question lists the programs in a list with a scroll bar: a label
// showed five of eight and read a wrapped name as two.
TEST_P(ProgramResources, InUseQuestionListsTheProgramsInAListBox)
{
    restemplate::Dialog d = restemplate::LoadDialog(module_, "INUSEDLG");
    ASSERT_TRUE(d.found);
    const restemplate::Control* list = nullptr;
    for (const restemplate::Control& c : d.controls)
        if (c.id == IDC_INUSE_PROGRAMS) list = &c;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->cls, "ListBox");
    const DWORD wanted = kChild | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL;
    EXPECT_EQ(list->style & wanted, wanted) << std::hex << list->style;
    // Plain text, one line an item: nothing drawn by the dialog, nothing sorted.
    EXPECT_EQ(list->style & (LBS_SORT | LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_MULTICOLUMN), 0u);
}

// The progress window has the system menu its caption needs for the icon.
TEST_P(ProgramResources, ProgressWindowCanShowTheProgramsIcon)
{
    restemplate::Dialog d = restemplate::LoadDialog(module_, "PROGRESSDLG");
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.style & (WS_SYSMENU | WS_CAPTION), (DWORD)(WS_SYSMENU | WS_CAPTION));
    for (const restemplate::Control& c : d.controls) EXPECT_NE(c.id, (unsigned)IDCANCEL);
}

TEST_P(ProgramResources, ExplanationHasTwoIndentedParagraphs)
{
    restemplate::Dialog d = restemplate::LoadDialog(module_, "SETUPDLG");
    ASSERT_TRUE(d.found);
    std::string text;
    for (const restemplate::Control& c : d.controls)
        if (c.id == IDC_EXPLANATION) text = c.text;
    size_t crlf = text.find("\r\n");
    ASSERT_NE(crlf, std::string::npos);
    EXPECT_EQ(text.find("\r\n", crlf + 2), std::string::npos);
    EXPECT_EQ(text.find('\n'), crlf + 1);
    EXPECT_EQ(text.substr(0, 4), "   T");
    EXPECT_EQ(text.substr(crlf + 2, 4), "   P");
}

TEST_P(ProgramResources, StringTableHoldsTheEnglishMessages)
{
    for (const ExpectedString& s : kEnglishStrings) {
        SCOPED_TRACE(s.id);
        bool found = false;
        EXPECT_EQ(restemplate::LoadStringUtf8(module_, s.id, &found), s.text);
        EXPECT_TRUE(found);
        char buf[512];
        EXPECT_EQ(LoadStringA(module_, s.id, buf, sizeof buf), (int)strlen(s.text));
        EXPECT_STREQ(buf, s.text);
    }
    bool found = true;
    restemplate::LoadStringUtf8(module_, 5100, &found);
    EXPECT_FALSE(found);
    restemplate::LoadStringUtf8(module_, IDS_LAST_MESSAGE + 1, &found);
    EXPECT_FALSE(found);
}

TEST_P(ProgramResources, DelIconIsTheFirstIconGroup)
{
    std::vector<std::string> groups = restemplate::ResourceNames(module_, RT_GROUP_ICON);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], "DELICON");
    EXPECT_EQ(groups[1], "KVXICON");
}

TEST_P(ProgramResources, IconGroupsHoldTheSpecifiedImages)
{
    {
        SCOPED_TRACE("DELICON");
        ExpectImages(restemplate::LoadIconGroup(module_, "DELICON"), kDelIconImages, 6);
    }
    {
        SCOPED_TRACE("KVXICON");
        ExpectImages(restemplate::LoadIconGroup(module_, "KVXICON"), kKvxIconImages, 4);
    }
}

TEST_P(ProgramResources, IconsDrawWithTransparentCornersAndAnAmberBox)
{
    for (const char* group : {"DELICON", "KVXICON"}) {
        for (const restemplate::IconImage& im : restemplate::LoadIconGroup(module_, group)) {
            SCOPED_TRACE(std::string(group) + " " + std::to_string(im.width) + " px " +
                         std::to_string(im.bitCount) + " bit");
            EXPECT_TRUE(IsWhite(restemplate::IconPixel(im, 0, 0)));
            EXPECT_TRUE(IsWhite(restemplate::IconPixel(im, im.width - 1, 0)));
            // The left part of the box body, clear of the strap and of the badge.
            COLORREF body = restemplate::IconPixel(im, im.width / 4, im.height * 5 / 8);
            EXPECT_GT(GetRValue(body), GetBValue(body) + 80) << std::hex << body;
        }
    }
    // The program's icon is one LoadIcon can use.
    HICON icon = LoadIconA(module_, "KVXICON");
    EXPECT_TRUE(icon != NULL);
}

// Attributes of the first element named tag at or after from, and where it ends.
std::map<std::string, std::string> Attributes(const std::string& xml, const std::string& tag, size_t from,
                                              size_t* end = nullptr)
{
    std::map<std::string, std::string> attrs;
    size_t start = xml.find("<" + tag, from);
    if (start == std::string::npos) return attrs;
    size_t close = xml.find('>', start);
    std::string body = xml.substr(start + tag.size() + 1, close - start - tag.size() - 1);
    if (end) *end = close;
    size_t p = 0;
    for (;;) {
        size_t eq = body.find("=\"", p);
        if (eq == std::string::npos) break;
        size_t nameStart = body.find_last_of(" \t\r\n", eq) + 1;
        size_t valueEnd = body.find('"', eq + 2);
        attrs[body.substr(nameStart, eq - nameStart)] = body.substr(eq + 2, valueEnd - eq - 2);
        p = valueEnd + 1;
    }
    return attrs;
}

TEST_P(ProgramResources, ManifestAsksForAdministratorAndCommonControls6)
{
    std::string xml = restemplate::Resource(module_, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(restemplate::ResourceNames(module_, MAKEINTRESOURCEA(24)), std::vector<std::string>{"#1"});

    size_t dependency = xml.find("<dependency");
    ASSERT_NE(dependency, std::string::npos);
    auto self = Attributes(xml, "assemblyIdentity", 0);
    EXPECT_LT(xml.find("<assemblyIdentity"), dependency);
    EXPECT_EQ(self["name"], "Quonzel");
    EXPECT_EQ(self["type"], "win32");
    EXPECT_NE(xml.find("<description>Quonzel archiver</description>"), std::string::npos);

    auto controls = Attributes(xml, "assemblyIdentity", xml.find("<dependentAssembly", dependency));
    EXPECT_EQ(controls["name"], "Microsoft.Windows.Common-Controls");
    EXPECT_EQ(controls["version"], "6.0.0.0");
    EXPECT_EQ(controls["publicKeyToken"], "6595b64144ccf1df");
    EXPECT_TRUE(controls["processorArchitecture"] == "*" || controls["processorArchitecture"] == "x86")
        << controls["processorArchitecture"];

    auto level = Attributes(xml, "requestedExecutionLevel", xml.find("<requestedPrivileges"));
    EXPECT_EQ(level["level"], "requireAdministrator");
    EXPECT_EQ(level["uiAccess"], "false");
}

// Aware of the system's DPI: from Windows 8.1 on an unaware program's
// windows are stretched as bitmaps above 100 %, blurred.
TEST_P(ProgramResources, ManifestDeclaresSystemDpiAwareness)
{
    std::string xml = restemplate::Resource(module_, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    size_t application = xml.find("<application");
    ASSERT_NE(application, std::string::npos);
    EXPECT_EQ(Attributes(xml, "application", 0)["xmlns"], "urn:schemas-microsoft-com:asm.v3");
    size_t settings = xml.find("<windowsSettings", application);
    ASSERT_NE(settings, std::string::npos);
    size_t end = 0;
    auto aware = Attributes(xml, "dpiAware", settings, &end);
    EXPECT_EQ(aware["xmlns"], "http://schemas.microsoft.com/SMI/2005/WindowsSettings");
    size_t close = xml.find("</dpiAware>", end);
    ASSERT_NE(close, std::string::npos);
    // "true" is system awareness; "true/pm" and the like would promise per-monitor scaling.
    EXPECT_EQ(xml.substr(end + 1, close - end - 1), "true");
    EXPECT_EQ(xml.find("<dpiAwareness"), std::string::npos);
}

TEST_P(ProgramResources, VersionInfoNamesTheProgram)
{
    ASSERT_TRUE(restemplate::Resource(module_, RT_VERSION, MAKEINTRESOURCEA(1)).size() > sizeof(VS_FIXEDFILEINFO));
    // The ANSI queries need the copy GetFileVersionInfoA makes, with room to convert.
    DWORD handle = 0;
    DWORD bytes = GetFileVersionInfoSizeA(path_.c_str(), &handle);
    ASSERT_GT(bytes, 0u);
    std::string info(bytes, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, bytes, &info[0]));
    UINT size = 0;
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void**)&fixed, &size));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_APP);
    const char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904E4\\OriginalFilename", (void**)&text, &size));
    EXPECT_STREQ(text, "uninstall.exe");
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904E4\\ProductName", (void**)&text, &size));
    EXPECT_STREQ(text, "Quonzel archiver");
}

INSTANTIATE_TEST_SUITE_P(Modules, ProgramResources, ::testing::Values("uninstall.exe", "test-copy"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "uninstall.exe" ? "Program" : "CompiledIntoTest";
                         });

// Entry point and import table of a PE file on disk.
struct PeFacts {
    bool valid = false;
    DWORD entryPoint = 0;
    DWORD importSize = 0;
    WORD characteristics = 0;
};

PeFacts ReadPe(const std::string& path)
{
    PeFacts f;
    std::string b = wintest::ReadFileBytes(path);
    if (b.size() < sizeof(IMAGE_DOS_HEADER)) return f;
    IMAGE_DOS_HEADER dos;
    memcpy(&dos, b.data(), sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || b.size() < (size_t)dos.e_lfanew + sizeof(IMAGE_NT_HEADERS32)) return f;
    IMAGE_NT_HEADERS32 nt;
    memcpy(&nt, b.data() + dos.e_lfanew, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return f;
    f.valid = true;
    f.entryPoint = nt.OptionalHeader.AddressOfEntryPoint;
    f.characteristics = nt.FileHeader.Characteristics;
    if (nt.OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_IMPORT)
        f.importSize = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].Size;
    return f;
}

// The letter after each "&" of a dialog's texts (a "&&" is an ampersand);
// UTF-8 sequences whole, ASCII letters in lower case.
std::vector<std::string> Mnemonics(const restemplate::Dialog& d)
{
    std::vector<std::string> letters;
    for (const restemplate::Control& c : d.controls) {
        if (c.cls == "Static" && (c.style & SS_NOPREFIX)) continue;
        if (c.cls != "Static" && c.cls != "Button") continue;
        const std::string& t = c.text;
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i] != '&') continue;
            if (t[i + 1] == '&') {
                ++i;
                continue;
            }
            size_t n = 1;
            while (i + 1 + n < t.size() && ((unsigned char)t[i + 1 + n] & 0xC0) == 0x80) ++n;
            std::string letter = t.substr(i + 1, n);
            if (n == 1) letter[0] = (char)tolower((unsigned char)letter[0]);
            letters.push_back(letter);
            break;
        }
    }
    return letters;
}

// Two controls with one letter: the second cannot be reached by it. The
// program's dialogs and those of the shipped translations.
TEST(Mnemonics, AreDistinctInEveryDialog)
{
    for (const std::string& path : {wintest::ProgramPath(), wintest::BuildPath("translations/de/kvxlng.dll"),
                                    wintest::BuildPath("translations/he/kvxlng.dll")}) {
        HMODULE m = restemplate::OpenAsData(path);
        ASSERT_TRUE(m != NULL) << path;
        for (const char* name : {"SETUPDLG", "CONTEXTITEMS", "DONEDLG", "PROGRESSDLG", "INUSEDLG"}) {
            SCOPED_TRACE(path + " " + name);
            restemplate::Dialog d = restemplate::LoadDialog(m, name);
            ASSERT_TRUE(d.found);
            std::vector<std::string> letters = Mnemonics(d);
            std::sort(letters.begin(), letters.end());
            EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end())
                << "a letter taken twice among " << letters.size();
        }
        FreeLibrary(m);
    }
}

TEST(LanguageModules, AreDllsWithoutCodeOrImports)
{
    for (const std::string& path : {GermanModulePath(), HostileModulePath(), RtlModulePath()}) {
        SCOPED_TRACE(path);
        PeFacts pe = ReadPe(path);
        ASSERT_TRUE(pe.valid);
        EXPECT_TRUE(pe.characteristics & IMAGE_FILE_DLL);
        EXPECT_EQ(pe.entryPoint, 0u);
        // Room for the terminating descriptor only: no DLL is imported.
        EXPECT_LE(pe.importSize, sizeof(IMAGE_IMPORT_DESCRIPTOR));
        // The program loads it as a library, not as data.
        HMODULE m = LoadLibraryA(path.c_str());
        ASSERT_TRUE(m != NULL) << GetLastError();
        char buf[512];
        EXPECT_GT(LoadStringA(m, IDS_DELETE_MANUALLY, buf, sizeof buf), 0);
        EXPECT_TRUE(FindResourceA(m, "SETUPDLG", RT_DIALOG) != NULL);
        EXPECT_TRUE(LoadIconA(m, "KVXICON") != NULL);
        EXPECT_TRUE(FreeLibrary(m));
    }
}

// The German test module and the program, both opened as data.
class GermanModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program != NULL);
        ASSERT_TRUE(german != NULL);
    }
    void TearDown() override
    {
        if (german) FreeLibrary(german);
        if (program) FreeLibrary(program);
    }
    HMODULE program = restemplate::OpenAsData(wintest::ProgramPath());
    HMODULE german = restemplate::OpenAsData(GermanModulePath());
};

TEST_F(GermanModule, TranslatesEveryMessageButTheConfirmation)
{
    for (const ExpectedString& s : kGermanStrings) {
        SCOPED_TRACE(s.id);
        bool found = false;
        EXPECT_EQ(restemplate::LoadStringUtf8(german, s.id, &found), s.text);
        EXPECT_TRUE(found);
    }
    bool found = true;
    restemplate::LoadStringUtf8(german, IDS_CONFIRM_UNINSTALL, &found);
    EXPECT_FALSE(found) << "5107 must fall back to the program's own text";
    char buf[512] = "x";
    EXPECT_EQ(LoadStringA(german, IDS_CONFIRM_UNINSTALL, buf, sizeof buf), 0);
    // Through the ANSI function the umlaut comes as its cp1252 byte.
    if (GetACP() == 1252) {
        ASSERT_GT(LoadStringA(german, IDS_DELETE_MANUALLY, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "Sie sollten %s von Hand l\xf6schen");
    }
}

TEST_F(GermanModule, DialogsKeepTheProgramsLayout)
{
    const struct {
        const char* name;
        const char* caption;
    } captions[] = {
        {"SETUPDLG", "Quonzel Einrichtung"},
        {"CONTEXTITEMS", "Befehle im Kontextmen\xc3\xbc"},
        {"DONEDLG", "Quonzel Einrichtung beendet"},
    };
    for (const auto& c : captions) {
        SCOPED_TRACE(c.name);
        restemplate::Dialog d = restemplate::LoadDialog(german, c.name);
        ExpectSameLayout(d, restemplate::LoadDialog(program, c.name));
        EXPECT_EQ(d.caption, c.caption);
    }
    restemplate::Dialog setup = restemplate::LoadDialog(german, "SETUPDLG");
    ASSERT_EQ(setup.controls.size(), 30u);
    EXPECT_EQ(setup.controls[16].id, (unsigned)IDC_SELECT_ALL);
    EXPECT_EQ(setup.controls[16].text, "Alle &ausw\xc3\xa4hlen");
    restemplate::Dialog done = restemplate::LoadDialog(german, "DONEDLG");
    ASSERT_EQ(done.controls.size(), 15u);
    EXPECT_EQ(done.controls[0].text, "Fertig");
    EXPECT_EQ(done.controls[14].text, "Danke, dass Sie Quonzel verwenden!");
}

TEST_F(GermanModule, IconIsBlueWhereTheProgramsIsAmber)
{
    std::vector<restemplate::IconImage> own = restemplate::LoadIconGroup(program, "KVXICON");
    std::vector<restemplate::IconImage> blue = restemplate::LoadIconGroup(german, "KVXICON");
    ExpectImages(blue, kKvxIconImages, 4);
    ASSERT_EQ(own.size(), blue.size());
    for (size_t i = 0; i < blue.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(own[i].bits, blue[i].bits);
        COLORREF b = restemplate::IconPixel(blue[i], blue[i].width / 4, blue[i].height * 5 / 8);
        COLORREF a = restemplate::IconPixel(own[i], own[i].width / 4, own[i].height * 5 / 8);
        EXPECT_GT(GetBValue(b), GetRValue(b) + 80) << std::hex << b;
        EXPECT_GT(GetRValue(a), GetBValue(a) + 80) << std::hex << a;
    }
    EXPECT_TRUE(restemplate::ResourceNames(german, RT_GROUP_ICON) == std::vector<std::string>{"KVXICON"});
}

TEST(LanguageModules, HostileModuleCarriesFormatsAsMessages)
{
    HMODULE m = restemplate::OpenAsData(HostileModulePath());
    ASSERT_TRUE(m != NULL);
    bool found = false;
    EXPECT_EQ(restemplate::LoadStringUtf8(m, IDS_DELETE_MANUALLY, &found), "%s %s %n %x");
    EXPECT_TRUE(found);
    EXPECT_EQ(restemplate::LoadStringUtf8(m, IDS_CANNOT_OPEN_LIST, &found), "%d%s%s");
    EXPECT_TRUE(found);
    for (UINT id = IDS_DISPLAY_NAME; id <= IDS_LAST_MESSAGE; ++id) {
        if (id == IDS_DELETE_MANUALLY || id == IDS_CANNOT_OPEN_LIST) continue;
        SCOPED_TRACE(id);
        restemplate::LoadStringUtf8(m, id, &found);
        EXPECT_FALSE(found);
    }
    for (const char* name : {"SETUPDLG", "CONTEXTITEMS", "DONEDLG"})
        EXPECT_TRUE(restemplate::LoadDialog(m, name).found) << name;
    EXPECT_EQ(restemplate::LoadIconGroup(m, "KVXICON").size(), 4u);
    FreeLibrary(m);
}

TEST(LanguageModules, OnlyTheRtlModuleAsksForRightToLeft)
{
    const struct {
        std::string path;
        bool rtl;
    } cases[] = {
        {wintest::ProgramPath(), false},
        {GermanModulePath(), false},
        {HostileModulePath(), false},
        {RtlModulePath(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HMODULE m = restemplate::OpenAsData(c.path);
        ASSERT_TRUE(m != NULL);
        EXPECT_EQ(FindResourceA(m, "RTL", RT_DIALOG) != NULL, c.rtl);
        FreeLibrary(m);
    }
}

TEST_F(GermanModule, IsTheRtlModuleApartFromItsMarker)
{
    HMODULE rtl = restemplate::OpenAsData(RtlModulePath());
    ASSERT_TRUE(rtl != NULL);
    for (const char* name : {"SETUPDLG", "CONTEXTITEMS", "DONEDLG"})
        EXPECT_EQ(restemplate::Resource(rtl, RT_DIALOG, name), restemplate::Resource(german, RT_DIALOG, name)) << name;
    for (UINT id = IDS_DISPLAY_NAME; id <= IDS_LAST_MESSAGE; ++id) {
        bool a = false, b = false;
        EXPECT_EQ(restemplate::LoadStringUtf8(rtl, id, &a), restemplate::LoadStringUtf8(german, id, &b)) << id;
        EXPECT_EQ(a, b) << id;
    }
    FreeLibrary(rtl);
}

}  // namespace
