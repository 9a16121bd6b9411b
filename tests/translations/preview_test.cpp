// langpreview under Wine: the controls whose translated text does not fit,
// measured by the system in the dialog's font, for the shipped English and
// German and for a deliberately long French file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lang/langkey.h"
#include "res/resource.h"
#include "tests/support/wintest.h"

namespace {

std::string Key(const char* english, const char* dialog)
{
    char key[9];
    FormatKey(ComputeTextKey(english, dialog, 1), key);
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
    for (const char* picture : {"SETUPDLG", "CONTEXTITEMS", "DONEDLG", "confirm", "warning", "reboot"})
        EXPECT_GE(Colours(wintest::ReadFileBytes(dir + "\\shots\\" + picture + ".bmp")), 8u) << picture;
    return p;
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
        if (*module) ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath(module), folder + "\\kvxlng.dll"));
        Preview p = RunPreview(folder);
        EXPECT_EQ(p.exitCode, 0);
        for (const std::string& line : p.lines) ADD_FAILURE() << line;
    }
}

// Two French texts too long for their controls among others that fit; each
// named with the key of its English text, nothing else.
TEST_F(PreviewFolder, ListsEachTextTooLongForItsControl)
{
    const struct {
        const char* english;
        const char* dialog;
        const char* french;  // cp1252
        const char* listed;  // the line's start when it does not fit
    } texts[] = {
        {"Add Quonzel to &Start Menu", "SETUPDLG",
         "Ajouter un raccourci vers Quonzel dans le menu &D\xE9marrer de Windows",
         "SETUPDLG control 5116 \"Add Quonzel to &Start Menu\": "},
        {"Read &help", "DONEDLG", "Lire l'aide &en ligne du programme", "DONEDLG control 5103 \"Read &help\": "},
        {"Select &all", "SETUPDLG", "Tout &s\xE9lectionner", nullptr},
        {"Done", "DONEDLG", "Termin\xE9", nullptr},
        {"Quonzel has been successfully installed to the folder", "DONEDLG",
         "Quonzel a \xE9t\xE9 install\xE9 dans le dossier", nullptr},
    };
    static_assert(IDC_STARTMENU_LINK == 5116 && IDC_READ_HELP == 5103, "the ids the lines name");
    std::string file = "Language: Fran\xE7" "ais\r\nCode page: 1252\r\n***messages**\r\n";
    for (const auto& t : texts) file += Key(t.english, t.dialog) + "=\"" + t.french + "\"\r\n";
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
            EXPECT_NE(line.find(std::string("\"") + t.french + "\" needs "), std::string::npos) << line;
            EXPECT_EQ(line.substr(line.size() - 16), "shorten " + Key(t.english, t.dialog)) << line;
        }
        EXPECT_TRUE(found) << t.english;
    }
    EXPECT_EQ(p.lines.size(), listed);
}

}  // namespace
