// langpreview under Wine: the controls whose translated text does not fit,
// measured by the system in the dialog's font, for the shipped English,
// German and Hebrew and for deliberately long French and Hebrew files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lang/langkey.h"
#include "res/resource.h"
#include "tests/support/wintest.h"

namespace {

// The key of a dialog's text, or of a message (dialog NULL).
std::string Key(const char* english, const char* dialog)
{
    char key[9];
    FormatKey(ComputeTextKey(english, dialog, dialog ? 1 : 0), key);
    return key;
}

// The number of colours of a 24-bit BMP: a window drawn with its frame,
// texts and controls has many, an empty capture one or two.
size_t Colours(const std::string& bmp)
{
    if (bmp.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return 0;
    const BITMAPFILEHEADER* file = (const BITMAPFILEHEADER*)bmp.data();
    const BITMAPINFOHEADER* info = (const BITMAPINFOHEADER*)(bmp.data() + sizeof *file);
    if (file->bfType != 0x4D42 || info->biBitCount != 24 || file->bfOffBits > bmp.size()) return 0;
    size_t width = (size_t)info->biWidth, rows = (size_t)(info->biHeight < 0 ? -info->biHeight : info->biHeight);
    size_t stride = (width * 3 + 3) & ~(size_t)3;
    if (file->bfOffBits + stride * rows > bmp.size()) return 0;
    std::set<unsigned> colours;
    for (size_t y = 0; y < rows; ++y) {
        const unsigned char* row = (const unsigned char*)bmp.data() + file->bfOffBits + y * stride;
        for (size_t x = 0; x < width; ++x) colours.insert(row[3 * x] | row[3 * x + 1] << 8 | (unsigned)row[3 * x + 2] << 16);
    }
    return colours.size();
}

struct Preview {
    int exitCode = -1;
    std::set<std::string> lines;
};

// langpreview.exe in a folder of its own with the given files beside it.
Preview RunPreview(const std::string& dir)
{
    Preview p;
    std::string exe = dir + "\\langpreview.exe";
    EXPECT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tools/langpreview/langpreview.exe"), exe));
    wintest::Process process = wintest::StartProcess(wintest::Quote(exe) + " " + wintest::Quote(dir + "\\shots"), dir);
    EXPECT_TRUE(process.handle);
    if (!process.handle) return p;
    p.exitCode = wintest::WaitProcess(process, 60000);
    std::string report = wintest::ReadFileBytes(dir + "\\shots\\overflow.txt");
    for (size_t start = 0; start < report.size();) {
        size_t end = report.find("\r\n", start);
        if (end == std::string::npos) end = report.size();
        p.lines.insert(report.substr(start, end - start));
        start = end + 2;
    }
    for (const char* picture : {"SETUPDLG", "CONTEXTITEMS", "DONEDLG", "PROGRESSDLG", "INUSEDLG", "confirm", "warning",
                                "reboot"})
        EXPECT_GE(Colours(wintest::ReadFileBytes(dir + "\\shots\\" + picture + ".bmp")), 8u) << picture;
    return p;
}

// langpreview in the folder lists no control and says so with exit code 0.
void ExpectEveryTextFits(const std::string& folder)
{
    Preview p = RunPreview(folder);
    EXPECT_EQ(p.exitCode, 0);
    for (const std::string& line : p.lines) ADD_FAILURE() << line;
}

class PreviewFolder : public ::testing::Test {
protected:
    void SetUp() override { dir = wintest::MakeTempDir("preview"); }
    void TearDown() override { wintest::RemoveTree(dir); }
    std::string dir;
};

TEST_F(PreviewFolder, EveryShippedTextFitsItsControl)
{
    for (const char* module : {"", "translations/de/kvxlng.dll"}) {
        SCOPED_TRACE(module);
        std::string folder = dir + (*module ? "\\de" : "\\en");
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
        if (*module) {
            ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath(module), folder + "\\kvxlng.dll"));
        }
        ExpectEveryTextFits(folder);
    }
}

std::string FromUtf8(const std::string& utf8, UINT codePage)
{
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, NULL, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    BOOL lost = FALSE;
    int m = n > 0 ? WideCharToMultiByte(codePage, 0, wide.c_str(), -1, NULL, 0, NULL, &lost) : 0;
    std::string out(m > 0 ? m : 0, '\0');
    if (m > 0) WideCharToMultiByte(codePage, 0, wide.c_str(), -1, &out[0], m, NULL, NULL);
    EXPECT_TRUE(n > 0 && m > 0 && !lost) << "not all of it is in code page " << codePage << ": " << utf8;
    out.resize(m > 0 ? m - 1 : 0);
    return out;
}

struct Translated {
    const char* english;
    const char* dialog;
    const char* text;    // UTF-8, written in the file's code page
    const char* listed;  // the line's start when it does not fit
};

struct Language {
    const char* name;  // UTF-8
    UINT codePage;
    bool rightToLeft;
};

// A language file with the texts: exactly those too long for their controls
// are listed, each with its text as the control shows it and the key of its
// English text, nothing else.
void ExpectTooLongListed(const std::string& dir, const Language& language, const std::vector<Translated>& texts)
{
    const UINT codePage = language.codePage;
    std::string file = "Language: " + FromUtf8(language.name, codePage) + "\r\nCode page: " +
                       std::to_string(codePage) + "\r\n***messages**\r\n";
    if (language.rightToLeft) file += Key("LTR", "LTR") + "=\"RTL\"\r\n";
    for (const auto& t : texts) file += Key(t.english, t.dialog) + "=\"" + FromUtf8(t.text, codePage) + "\"\r\n";
    ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\uninstall.lng", file));
    Preview p = RunPreview(dir);
    EXPECT_EQ(p.exitCode, 1);
    size_t listed = 0;
    for (const auto& t : texts) {
        if (!t.listed) continue;
        ++listed;
        bool found = false;
        for (const std::string& line : p.lines) {
            if (line.rfind(t.listed, 0) != 0) continue;
            found = true;
            EXPECT_NE(line.find("\"" + FromUtf8(t.text, codePage) + "\" needs "), std::string::npos) << line;
            EXPECT_EQ(line.substr(line.size() - 16), "shorten " + Key(t.english, t.dialog)) << line;
        }
        EXPECT_TRUE(found) << t.english;
    }
    EXPECT_EQ(p.lines.size(), listed);
}

static_assert(IDC_STARTMENU_LINK == 5116 && IDC_READ_HELP == 5103 && IDC_REMOVE_AT_RESTART == 5132 &&
                  IDS_STAGE_FILES == 5119,
              "the ids the lines name");

// French texts too long for their controls among others that fit: in the
// setup's dialogs and in the uninstall's windows, a button of the question
// about programs holding files and a stage of the progress window.
TEST_F(PreviewFolder, ListsEachTextTooLongForItsControl)
{
    ExpectTooLongListed(dir, {"Français", 1252, false},
                        {{"Add Quonzel to &Start Menu", "SETUPDLG",
                          "Ajouter un raccourci vers Quonzel dans le menu &Démarrer de Windows",
                          "SETUPDLG control 5116 \"Add Quonzel to &Start Menu\": "},
                         {"Read &help", "DONEDLG", "Lire l'aide &en ligne du programme",
                          "DONEDLG control 5103 \"Read &help\": "},
                         {"&Leave them, remove at restart", "INUSEDLG",
                          "&Les laisser ouverts et supprimer leurs fichiers au prochain démarrage",
                          "INUSEDLG control 5132 \"&Leave them, remove at restart\": "},
                         {"&Close them and continue", "INUSEDLG", "&Fermer et continuer", nullptr},
                         {"Removing files...", nullptr,
                          "Suppression des fichiers du programme, de ses bibliothèques, de son aide et de ses "
                          "modèles, puis de son dossier...",
                          "PROGRESSDLG stage message 5119 \"Removing files...\": "},
                         {"Giving the archive types back...", nullptr, "Restitution des types d'archives...", nullptr},
                         {"Select &all", "SETUPDLG", "Tout &sélectionner", nullptr},
                         {"Done", "DONEDLG", "Terminé", nullptr},
                         {"Quonzel has been successfully installed to the folder", "DONEDLG",
                          "Quonzel a été installé dans le dossier", nullptr}});
}

// Hebrew, measured as a Hebrew system shows it: the texts reach the
// controls through the ANSI code page 1255 (in any other a module's Hebrew
// arrives as "?"). Run by the variant in the he_IL locale, where Wine's
// code page is 1255, and only there.
class HebrewPreview : public PreviewFolder {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 1255u) << "the Hebrew preview runs in the he_IL locale";
        PreviewFolder::SetUp();
    }
};

TEST_F(HebrewPreview, ShippedModuleFitsEveryControl)
{
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("translations/he/kvxlng.dll"), dir + "\\kvxlng.dll"));
    ExpectEveryTextFits(dir);
}

// Two Hebrew texts too long for their controls among the shipped ones, which fit.
TEST_F(HebrewPreview, ListsEachHebrewTextTooLongForItsControl)
{
    ExpectTooLongListed(dir, {"עברית (Hebrew)", 1255, true},
                        {{"Add Quonzel to &Start Menu", "SETUPDLG",
                          "הוסף קיצור דרך אל Quonzel לתפריט &התחלה של Windows ולשולחן העבודה",
                          "SETUPDLG control 5116 \"Add Quonzel to &Start Menu\": "},
                         {"Read &help", "DONEDLG", "קרא את &העזרה המקוונת של התוכנית לפני השימוש הראשון",
                          "DONEDLG control 5103 \"Read &help\": "},
                         {"Select &all", "SETUPDLG", "&בחר הכול", nullptr},
                         {"Done", "DONEDLG", "סיום", nullptr},
                         {"Quonzel has been successfully installed to the folder", "DONEDLG",
                          "Quonzel הותקן בהצלחה בתיקייה", nullptr}});
}

}  // namespace
