// lngtool: reading the program's resource script, the skeleton, the check
// of language files (the shipped samples and broken ones) and the module
// script, through its functions and as the command a translator runs.
#include <gtest/gtest.h>

#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lang/langbody.h"
#include "lang/memsource.h"
#include "tools/lngtool/codepage.h"
#include "tools/lngtool/check.h"
#include "tools/lngtool/lngfile.h"
#include "tools/lngtool/modulescript.h"
#include "tools/lngtool/template.h"
#include "tools/lngtool/pofile.h"
#include "tools/lngtool/rcscript.h"
#include "tools/lngtool/update.h"

namespace {

// Source folder as the build passes it in. Shipped scripts, translations and fixtures are reached
// through it, so the working directory of a run does not matter. It must stay above
// kProgramScript: objects of one source file are initialized in the order they are defined, and
// the script's path is built from this one.
const std::string kRoot = QZ_SOURCE_DIR;
const std::string kProgramScript = kRoot + "/res/uninstall.rc";

// Whole content of a file, opened in binary so that CR LF pairs, NULs and bytes of any code page
// arrive as they lie on disk. A file that cannot be opened gives the empty string, the same as an
// empty file. Several tests use that to show that a command wrote nothing.
std::string ReadBytes(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char b[65536];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) out.append(b, n);
    fclose(f);
    return out;
}

// Replaces the file. It returns void because ASSERT_TRUE leaves a function with a plain return: a
// failed open marks the test as failed, but the caller runs on. The length comes from the string,
// so NUL bytes inside are written too.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The process id keeps runs side by side apart, yet within one run the same name gives the same
// path. A test may therefore ask for the path again later, and another test that uses the name
// overwrites the first one's file.
std::string TempPath(const std::string& name)
{
    const char* t = getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the path would begin at the root of the file
    // system.
    return std::string(t && *t ? t : "/tmp") + "/lngtool-test-" + std::to_string(getpid()) + "-" + name;
}

// Result of one command. In the tests below 0 is success, 1 means findings or refused content, and
// 2 a usage or file error. The status stays -1 when the pipe could not be opened or the shell did
// not end by an exit, so it matches none of these codes.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs the tool through the shell and waits for it. The shell splits the arguments, so a text with
// a blank or & needs single quotes from the caller, as in key 1 SETUPDLG 'Select &all', and paths
// passed in must hold no such characters. Standard error is merged into the output, so tests can
// look for a message without knowing its stream.
ToolRun RunTool(const std::string& arguments)
{
    ToolRun r;
    std::string command = std::string(QZ_LNGTOOL) + " " + arguments + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) r.output.append(b, n);
    int s = pclose(p);
    // pclose gives a wait status and not the exit code: on Linux an exit with 2 arrives as 512.
    // WEXITSTATUS takes the code out, and its result only means something when WIFEXITED holds.
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

// A script as the tool read it, with the texts derived from it. ok holds only when both steps went
// through without an error, so a test asserts it before it relies on counts or keys.
struct Program {
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    bool ok = false;
};

// Reads the real script at the first call and hands out the same object afterwards, so references
// and pointers into texts stay valid for the whole run.
const Program& TheProgram()
{
    static Program p;
    static bool read = false;
    if (!read) {
        // Set before the work is done: a script that fails to read is not tried again by the next
        // test. Its errors are not kept; only ok stays false.
        read = true;
        std::vector<std::string> errors;
        p.ok = rc::ReadScript(p.script, kProgramScript, {kRoot});
        p.texts = lng::ProgramTexts(p.script, &errors);
        p.ok = p.ok && errors.empty();
    }
    return p;
}

// Looks a text up by its key of eight hex digits. The pointer leads into the static object of
// TheProgram and may be kept. An unknown key gives NULL, so a caller asserts the result or uses a
// key computed from an English text that is in the script.
const lng::ProgramText* FindText(const std::string& key)
{
    for (const lng::ProgramText& t : TheProgram().texts)
        if (t.key == key) return &t;
    return nullptr;
}

// Files whose header does not matter to a test: their code page is given.
std::vector<lng::Finding> CheckIn1252(const std::string& bytes)
{
    lng::CheckOptions options;
    // With the code page given here the check needs none from the header. Files that a test builds
    // from the marker on would otherwise get a finding about the absent code page line as well.
    options.codePage = 1252;
    return lng::CheckFile(bytes, TheProgram().texts, options);
}

// The lines the tool reports for a file, each with what it says there.
std::map<int, std::string> ReportedLines(const std::string& path, const std::string& output)
{
    // The key is the line number, the value holds the tool's output lines for it, each ended by a
    // line feed. Counting the line feeds in a value therefore counts the findings on that line.
    std::map<int, std::string> out;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        std::string line = output.substr(start, end - start);
        // For a last line without a line feed end is npos. substr above then takes the rest, and
        // start is set to the end of the output, because npos + 1 would wrap to 0 and begin again.
        start = end == std::string::npos ? output.size() : end + 1;
        int number = 0, used = 0;
        if (line.rfind(path + ":", 0) != 0) continue;
        // %n is not counted in sscanf's result, and used stays 0 unless the colon after the number
        // matched. This drops the summary lines: in " 77 texts not translated yet" %d skips the
        // blank and reads 77, so sscanf returns 1, but a blank follows instead of a colon.
        if (sscanf(line.c_str() + path.size() + 1, "%d:%n", &number, &used) != 1 || used == 0) continue;
        out[number] += line + "\n";
    }
    return out;
}

std::map<int, std::string> ByLine(const std::vector<lng::Finding>& findings)
{
    std::map<int, std::string> out;
    for (const lng::Finding& f : findings) out[f.line] += f.message + "\n";
    return out;
}

// A file with every text of the program translated (by a marked copy).
std::string CompleteFile()
{
    std::string out = "header\r\nCode page: 1252\r\n***messages**\r\n";
    for (const lng::ProgramText& t : TheProgram().texts) {
        // Scaling and direction entries must have a form of their own, so they get plain valid
        // values. A text in brackets differs from its English yet keeps its %s, its & and its line
        // breaks. The check has nothing to say about this file, so a test that changes one entry
        // sees only what that change causes.
        std::string value = t.sort == lng::ProgramText::kScale       ? "100*100"
                            : t.sort == lng::ProgramText::kDirection ? "LTR"
                                                                     : "[" + lng::EscapeForFile(t.english) + "]";
        // Key, = and quote take ten bytes, which puts the value at the eleventh byte of the line.
        // That is where the program's reader begins it.
        out += t.key + "=\"" + value + "\"\r\n";
    }
    return out;
}

// What the program shows for a text with this language file.
std::string Translated(const std::string& lngBytes, const char* english, const char* context, int kind = 1)
{
    // Loads the bytes with the program's own reader and looks one text up. No table of lead bytes
    // is passed, so each byte is taken as one character. Without a usable marker the result is
    // "<no body>", without an entry for the key it is the English text. Messages need kind 0 and
    // no context, or the key is a different one.
    LanguageResources res;
    MemorySource source(lngBytes.data(), lngBytes.size());
    if (!LoadBodyFrom(res, source)) return "<no body>";
    char out[1024];
    TranslateWith(res, out, sizeof out, english, context, kind);
    return out;
}

// ---------------------------------------------------------------------------

TEST(LngtoolKey, PrintsTheKeysOfTheWorkedExamples)
{
    // A key is the CRC-32, as eight lowercase hex digits, of a prefix for the kind ($ for dialogs,
    // s for messages), the context and the text: the first case hashes $DONEDLGDone, the third
    // sUninstall completed. On the command line - stands for no context. An empty text under a
    // dialog's name is that dialog's scaling entry, LTR under LTR the direction entry.
    const struct {
        const char* args;
        const char* key;
    } cases[] = {
        {"1 DONEDLG Done", "adb98b19"},
        {"1 SETUPDLG 'Select &all'", "981282e8"},
        {"0 - 'Uninstall completed'", "29b544f7"},
        {"1 SETUPDLG ''", "9b889d24"},
        {"1 LTR LTR", "50a17ae8"},
    };
    for (const auto& c : cases) {
        ToolRun r = RunTool(std::string("key ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(r.output, std::string(c.key) + "\n") << c.args;
    }
    // Kind 2 does not exist, and the second call lacks its text. Both are usage errors, which exit
    // with 2.
    EXPECT_EQ(RunTool("key 2 - x").status, 2);
    EXPECT_EQ(RunTool("key 1 DONEDLG").status, 2);
}

TEST(LngtoolScript, ReadsEveryTextOfTheProgramsDialogsAndStringTable)
{
    const Program& p = TheProgram();
    ASSERT_TRUE(p.ok);
    // The order counts in this comparison, so a dialog that is added to the script or moved in it
    // has to be changed here as well.
    EXPECT_EQ(p.script.dialogs, (std::vector<std::string>{"SETUPDLG", "CONTEXTITEMS", "DONEDLG", "PROGRESSDLG", "INUSEDLG"}));
    std::map<std::string, int> perDialog;
    int messages = 0, scales = 0, directions = 0;
    for (const lng::ProgramText& t : p.texts) {
        if (t.sort == lng::ProgramText::kScale) ++scales;
        if (t.sort == lng::ProgramText::kDirection) ++directions;
        // Scaling and direction entries carry no English text to show, so they are counted above
        // and kept out of the counts per dialog.
        if (t.sort != lng::ProgramText::kText) continue;
        if (t.kind == 0) ++messages;
        else ++perDialog[t.context];
    }
    // Captions and non-empty control texts; the empty ones are never looked up.
    EXPECT_EQ(perDialog["SETUPDLG"], 29);
    EXPECT_EQ(perDialog["CONTEXTITEMS"], 16);
    EXPECT_EQ(perDialog["DONEDLG"], 11);
    EXPECT_EQ(perDialog["PROGRESSDLG"], 1);
    EXPECT_EQ(perDialog["INUSEDLG"], 5);
    // These counts tie in with the other tests: 29 + 16 + 11 + 1 + 5 gives 62 dialog texts, 26
    // messages make it 88, and five scaling entries and one direction entry bring it to the 94
    // entries that check and update report. A text added to the script moves those numbers too.
    EXPECT_EQ(messages, 26);
    EXPECT_EQ(scales, 5);
    EXPECT_EQ(directions, 1);

    const lng::ProgramText* select = FindText("981282e8");
    ASSERT_TRUE(select);
    EXPECT_EQ(select->english, "Select &all");
    EXPECT_EQ(select->context, "SETUPDLG");
    EXPECT_EQ(select->id, 5121);
    const lng::ProgramText* done = FindText("adb98b19");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->english, "Done");
    const lng::ProgramText* completed = FindText("29b544f7");
    ASSERT_TRUE(completed);
    // 5105 is also the id of the control "&Order" in DONEDLG, so an id names a text only together
    // with the kind and the dialog.
    EXPECT_EQ(completed->id, 5105);
    EXPECT_EQ(completed->kind, 0);
    ASSERT_TRUE(FindText("9b889d24"));
    EXPECT_EQ(FindText("9b889d24")->sort, lng::ProgramText::kScale);
    ASSERT_TRUE(FindText("50a17ae8"));

    // Set inside the loop and checked after it. The expectations in the loop run only for a text
    // that is found, so without these flags a script that lost the texts would pass.
    bool explanation = false, settings = false;
    for (const lng::ProgramText& t : p.texts) {
        if (t.english.rfind("   These options", 0) == 0) {
            explanation = true;
            // The text must arrive decoded: a quote that a script writes doubled is a single one
            // here, and an escaped line end is a real CR LF.
            EXPECT_NE(t.english.find("like \"Extract\" item"), std::string::npos);
            EXPECT_NE(t.english.find("disable it.\r\n   Press \"Help\" button"), std::string::npos);
        }
        if (t.english == "Use \"Settings...\" command from the Quonzel \"Options\" menu for further customization.")
            settings = true;
        if (t.kind == 0 && t.id == 5106) EXPECT_EQ(t.english, "You should delete %s manually");
    }
    EXPECT_TRUE(explanation);
    EXPECT_TRUE(settings);
}

TEST(LngtoolScript, DecodesStringsAsWindresDoesAndRefusesOtherEscapes)
{
    // What windres 2.40 stored for each literal, measured.
    const struct {
        // body is what stands between the quotes. An octal escape takes at most three digits, so
        // \3441 is the byte 0xE4 followed by the digit 1. A NUL ends the text, so \101\0x is just
        // A. A byte above 0x7F outside an escape passes as it is.
        const char* body;
        const char* text;
    } cases[] = {
        {"a\"\"b", "a\"b"},     {"q\\\"x", "q\"x"},  {"c\\r\\nd", "c\r\nd"}, {"\\3441", "\xE4" "1"},
        {"t\\\\u", "t\\u"},     {"\\101\\0x", "A"},  {"\xE4x", "\xE4x"},     {"tab\\there", "tab\there"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_TRUE(rc::DecodeLiteral(c.body, &text)) << c.body;
        EXPECT_EQ(text, c.text) << c.body;
    }
    // windres's hex escapes, its \a that it stores as a backspace, and a
    // backslash it keeps are not read.
    for (const char* body : {"\\x41B", "\\a", "\\b\\f\\v|", "z\\qz", "end\\"}) {
        // Preset to show that a refused literal leaves the caller's string alone instead of
        // filling it with the part read up to the escape.
        std::string text = "unchanged";
        EXPECT_FALSE(rc::DecodeLiteral(body, &text)) << body;
        EXPECT_EQ(text, "unchanged") << body;
    }
}

TEST(LngtoolScript, EncodedStringsDecodeToTheSameBytes)
{
    // Bytes 1 to 255; NUL is left out because it would end the text. The tail puts a digit right
    // behind the escape of byte 255, which must not be read as part of it, and then two quotes and
    // a backslash, the characters with a meaning inside a literal.
    std::string all;
    for (int c = 1; c < 256; ++c) all += (char)c;
    all += "1\"\"\\x";
    std::string literal = rc::EncodeLiteral(all);
    ASSERT_EQ(literal.front(), '"');
    ASSERT_EQ(literal.back(), '"');
    std::string decoded;
    // EncodeLiteral gives the text with its quotes, DecodeLiteral takes it without them, so the
    // first and the last character are cut off.
    ASSERT_TRUE(rc::DecodeLiteral(literal.substr(1, literal.size() - 2), &decoded));
    EXPECT_EQ(decoded, all);
    // Bytes outside printable ASCII have to be written as escapes, so that the script's own code
    // page has no say in how the literal is stored in the file.
    for (char c : literal) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << (int)(unsigned char)c;
}

// The reader knows the statements the program's script is written in and
// names anything else at its line instead of guessing.
TEST(LngtoolScript, StatementsTheProgramsScriptDoesNotUseAreRefusedAtTheirLine)
{
    // Each expected error starts with the colon and line number that follow the path, so it can be
    // joined to the path as it is. The first case also shows that including <windows.h> raises no
    // error although no include folder is given: only its second line is refused.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"#include <windows.h>\n#ifdef RC_INVOKED\n", ":2: #ifdef is not read: lngtool reads #include, #define and #pragma"},
        {"#if 0\n#endif\n", ":1: #if is not read"},
        {"\n#undef X\n", ":2: #undef is not read"},
        {"#define ID(x) x\n", ":1: #define ID(...): macros with arguments are not read"},
        {"#define LONG 1 \\\n  | 2\n", ":1: a directive continued on the next line is not read"},
        {"\n\nMAIN DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n", ":3: DIALOGEX is not read: lngtool reads DIALOG, STRINGTABLE"},
        {"1 MENU\nBEGIN\nEND\n", ":1: MENU is not read"},
        {"D DIALOG 0, 0, 10, 10\nEXSTYLE 8\nBEGIN\nEND\n", ":2: EXSTYLE is not read in a dialog: lngtool reads STYLE, CAPTION and FONT"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"&Name:\", -1, 5, 5, 40, 8\nEND\n",
         ":3: LTEXT is not read in a dialog: lngtool reads CONTROL statements"},
        {"D DIALOG 0, 0, 10, 10\nCAPTION L\"Wide\"\nBEGIN\nEND\n", ":2: wide strings (L\"...\") are not read"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\\x41\", 1, 0x80, 0, 1, 2, 3, 4\nEND\n", ":3: an escape lngtool does not read"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 1, 0x80, 0, 1, 2, 3, 4, 0x20\nEND\n",
         ":3: CONTROL takes text, id, class, style, x, y, width and height: more values are not read"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 1, 0x80, (1|2), 1, 2, 3, 4\nEND\n", ":3: \"(\" is not read here"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 1, 0x80, 0, 1, 2, W, 4\nEND\n",
         ":3: the position and size of a control are plain numbers"},
        {"D DIALOG 0, 0, W, 10\nBEGIN\nEND\n", ":1: the position and size of dialog D are plain numbers"},
        {"STRINGTABLE DISCARDABLE\nBEGIN\nEND\n", ":1: STRINGTABLE is followed by BEGIN"},
        {"#define IDS_TWO (1 + 1)\nSTRINGTABLE\nBEGIN\n IDS_TWO \"Two\"\nEND\n", ":4: unknown string id IDS_TWO"},
        {"D DIALOG 0, 0, 10, 10\n{\n}\n", ":2: { is not read: lngtool reads BEGIN and END"},
    };
    std::string path = TempPath("refused.rc");
    for (const auto& c : cases) {
        WriteBytes(path, c.text);
        rc::Script s;
        EXPECT_FALSE(rc::ReadScript(s, path, {})) << c.text;
        ASSERT_FALSE(s.errors.empty()) << c.text;
        // A result of 0 means that the message begins with the path, the line and the given words;
        // what follows them may differ. Only the first error is compared, since one refused
        // statement can bring others after it.
        EXPECT_EQ(s.errors[0].find(path + c.error), 0u) << s.errors[0];
    }
    remove(path.c_str());
}

TEST(LngtoolScript, ReadsIdsThroughDefinesAndSkipsWhatHoldsNoText)
{
    // IDS_TWO is defined through a name that gets its value only on the next line. Names must
    // therefore be resolved where they are used, as the C preprocessor does it, and 0x8 must be
    // read as hexadecimal.
    std::string header = TempPath("ids.h");
    std::string script = TempPath("other.rc");
    WriteBytes(header, "#pragma once\n#define IDS_ONE 7\n#define IDS_TWO IDS_ONE_ALIAS\n#define IDS_ONE_ALIAS 0x8\n"
                       "#define IDC_NAME 40\n");
    // The include line names the header without its folder. Both files lie in the same temporary
    // folder and no include folder is passed, so the header has to be found beside the script.
    WriteBytes(script,
               "#include <windows.h>\n#include \"" + header.substr(header.rfind('/') + 1) +
                   "\"\n"
                   "// a comment with \"quotes\"\n"
                   "/* BEGIN \"not a text\" END */\n"
                   "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
                   "APPICON ICON \"app.ico\"\n"
                   "MAIN DIALOG 0, 0, 100, 50\n"
                   "STYLE DS_SETFONT | WS_POPUP\n"
                   "CAPTION \"Caption\"\n"
                   "FONT 8, \"MS Shell Dlg\"\n"
                   "BEGIN\n"
                   "    CONTROL \"&Name:\", -1, 0x0082, SS_LEFT, 5, 5, 40, 8\n"
                   "    CONTROL \"\", IDC_NAME, \"EDIT\", ES_AUTOHSCROLL | WS_TABSTOP, 50, 5, 45, 12\n"
                   "    CONTROL \"APPICON\", -1, 0x0082, SS_ICON, 60, 20, 0, 0\n"
                   "    CONTROL \"Say \"\"yes\"\"\", IDOK, 0x0080, BS_AUTOCHECKBOX, 50, 35, 45, 12\n"
                   "END\n"
                   "STRINGTABLE\nBEGIN\n IDS_ONE, \"One\"\n IDS_TWO \"Two\"\n 0x20 \"Thirty-two\"\nEND\n"
                   "1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n END\nEND\n");
    rc::Script s;
    ASSERT_TRUE(rc::ReadScript(s, script, {})) << (s.errors.empty() ? "" : s.errors[0]);
    std::vector<std::string> errors;
    std::vector<lng::ProgramText> texts = lng::ProgramTexts(s, &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s.dialogs, std::vector<std::string>{"MAIN"});
    std::set<std::string> seen;
    for (const lng::ProgramText& t : texts)
        if (t.sort == lng::ProgramText::kText) seen.insert(t.context + "|" + t.english + "|" + std::to_string(t.id));
    // Left out must be the edit control with its empty text, the icon control, whose text is the
    // name of a resource, and the words in the comments and in VERSIONINFO. Captions have the id
    // -1, IDOK reads as 1, and messages have an empty context.
    EXPECT_EQ(seen, (std::set<std::string>{"MAIN|Caption|-1", "MAIN|&Name:|-1", "MAIN|Say \"yes\"|1", "|One|7",
                                           "|Two|8", "|Thirty-two|32"}));
    remove(header.c_str());
    remove(script.c_str());
}

TEST(LngtoolScript, BrokenScriptsAreReportedWithTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"D DIALOG 0,0,1,1\nBEGIN\n CONTROL \"open, 1, 0x80, 0, 0,0,1,1\nEND\n", ":3: string without its closing quote"},
        {"D DIALOG 0,0,1,1\nBEGIN\n CONTROL \"a\", 1, 0x80, 0, 0,0,1,1\n", "without END"},
        {"D DIALOG 0,0,1,1\nBEGIN\n SLIDER \"a\", 1, 0,0,1,1\nEND\n", ":3: SLIDER is not read in a dialog"},
        {"STRINGTABLE\nBEGIN\n IDS_NOWHERE \"x\"\nEND\n", ":3: unknown string id IDS_NOWHERE"},
        {"#include \"no-such-file.h\"\n", ":1: cannot find the included file no-such-file.h"},
        {"D DIALOG 0,0,1\nBEGIN\nEND\n", "without x, y, width and height"},
        {"D DIALOG 0,0,1,1\nBEGIN\nEND\nD DIALOG 0,0,1,1\nBEGIN\nEND\n", "defined twice"},
    };
    std::string path = TempPath("broken.rc");
    for (const auto& c : cases) {
        WriteBytes(path, c.text);
        rc::Script s;
        EXPECT_FALSE(rc::ReadScript(s, path, {})) << c.text;
        ASSERT_FALSE(s.errors.empty()) << c.text;
        // The words may stand anywhere in the message, because some table rows, such as the dialog
        // without END, give no line number. That the message begins with the path is checked on
        // its own.
        EXPECT_NE(s.errors[0].find(c.error), std::string::npos) << s.errors[0];
        EXPECT_EQ(s.errors[0].rfind(path, 0), 0u) << s.errors[0];
    }
    remove(path.c_str());
    ToolRun r = RunTool("template " + TempPath("missing.rc"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("cannot read the file"), std::string::npos) << r.output;
}

// ---------------------------------------------------------------------------

TEST(LngtoolTemplate, HasACommentedEntryForEveryTextAndNoKeyTwice)
{
    ASSERT_TRUE(TheProgram().ok);
    std::string t = lng::MakeTemplate(TheProgram().texts);
    size_t marker = t.find("\r\n***messages**\r\n");
    ASSERT_NE(marker, std::string::npos);
    // The program takes the first marker it meets as the start of the body. If the header
    // explained the marker by writing it out, the rest of the header would be read as entries. The
    // search must therefore end at the marker line itself, two bytes past the CR LF matched above.
    EXPECT_EQ(t.find("***messages**"), marker + 2) << "the header must not hold the marker";
    std::set<std::string> keys;
    std::string previous;
    size_t start = marker + 2;
    while (start < t.size()) {
        size_t end = t.find("\r\n", start);
        std::string line = t.substr(start, end - start);
        // An entry may be commented out by a ; in front of its key, which shifts the key by one
        // byte. The = eight bytes further on tells entries from comment lines, which have other
        // characters there.
        size_t at = line.compare(0, 1, ";") == 0 ? 1 : 0;
        if (line.size() > at + 9 && line[at + 8] == '=') {
            // insert reports whether the key was new, so a key given twice fails here. The number
            // of keys compared after the loop then shows that no text was left out.
            EXPECT_TRUE(keys.insert(line.substr(at, 8)).second) << line;
            EXPECT_EQ(previous.compare(0, 2, "; "), 0) << "no comment above " << line;
        }
        previous = line;
        start = end + 2;
    }
    EXPECT_EQ(keys.size(), TheProgram().texts.size());
    // Texts are commented out with their English, so that the program shows it.
    EXPECT_NE(t.find("; SETUPDLG control 5121: \"Select &all\"\r\n;981282e8=\"Select &all\"\r\n"), std::string::npos);
    EXPECT_NE(t.find("; message 5105: \"Uninstall completed\"\r\n;29b544f7=\"Uninstall completed\"\r\n"),
              std::string::npos);
    EXPECT_NE(t.find("; DONEDLG label 1: \"Quonzel has been successfully installed to the folder\"\r\n"),
              std::string::npos);
    EXPECT_NE(t.find("9b889d24=\"100*100\"\r\n"), std::string::npos);
    EXPECT_NE(t.find("50a17ae8=\"LTR\"\r\n"), std::string::npos);
    EXPECT_NE(t.find("disable it.\\r\\n   Press \\\"Help\\\" button"), std::string::npos)
        << "texts in the comments are escaped onto one line";
    EXPECT_NE(t.find("    lngtool check res/uninstall.rc translations/xx/uninstall.lng\r\n"), std::string::npos)
        << "the command as the README writes it";
}

// The program's own loader shows the English of every text of the skeleton.
TEST(LngtoolTemplate, TheProgramShowsTheSkeletonInEnglish)
{
    ASSERT_TRUE(TheProgram().ok);
    std::string t = lng::MakeTemplate(TheProgram().texts);
    LanguageResources res;
    MemorySource source(t.data(), t.size());
    ASSERT_TRUE(LoadBodyFrom(res, source));
    char out[1024];
    for (const lng::ProgramText& x : TheProgram().texts) {
        // The skeleton's scaling and direction entries are live and not commented out, so the
        // lookup finds them and they have no part in this test.
        if (x.sort != lng::ProgramText::kText) continue;
        // The ; moves the key away from the start of its line, where the lookup compares it. The
        // loader finds no entry, and TranslateWith gives back the English.
        EXPECT_EQ(FindEntryLine(res, x.key.c_str()), nullptr) << x.english;
        TranslateWith(res, out, sizeof out, x.english.c_str(), x.context.empty() ? nullptr : x.context.c_str(), x.kind);
        EXPECT_EQ(std::string(out), x.english);
    }
}

TEST(LngtoolTemplate, TheSkeletonIsReportedUntilEveryTextIsFilledIn)
{
    ASSERT_TRUE(TheProgram().ok);
    const std::vector<lng::ProgramText>& texts = TheProgram().texts;
    std::vector<lng::Finding> findings = lng::CheckFile(lng::MakeTemplate(texts), texts);
    size_t textCount = 0;
    // A comparison adds 0 or 1, so this counts the texts alone. The scaling and direction entries
    // already have valid values in the skeleton and give no finding.
    for (const lng::ProgramText& t : texts) textCount += t.sort == lng::ProgramText::kText;
    // Every text untranslated at its line, and the header's lines still placeholders.
    ASSERT_EQ(findings.size(), textCount + 3);
    const std::map<int, const char*> header = {
        {2, "the header's \"Language:\" line is not filled in"},
        {3, "\"Code page:\" line holds no number"},
        {4, "the header's \"Translator:\" line is not filled in"},
    };
    for (const lng::Finding& f : findings) {
        EXPECT_GT(f.line, 0);
        if (f.sort == lng::Finding::kUntranslated) {
            EXPECT_EQ(f.message.rfind("not translated yet: ", 0), 0u) << f.message;
        } else {
            // header.at throws for a line that is not in the map; the assertion leaves the test
            // before that can happen.
            ASSERT_TRUE(header.count(f.line)) << f.line << ": " << f.message;
            EXPECT_NE(f.message.find(header.at(f.line)), std::string::npos) << f.message;
        }
    }
    // This file has no Language and no Translator line at all and is accepted. Only lines that
    // still hold the skeleton's placeholder are reported.
    EXPECT_TRUE(lng::CheckFile(CompleteFile(), texts).empty());
}

TEST(LngtoolTemplate, CommandWritesTheSkeleton)
{
    std::string out = TempPath("template.lng");
    ToolRun r = RunTool("template " + kProgramScript + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.output;
    // The command must write exactly what the library call returns, so the other tests can use
    // MakeTemplate in its place.
    EXPECT_EQ(ReadBytes(out), lng::MakeTemplate(TheProgram().texts));
    remove(out.c_str());
    EXPECT_EQ(RunTool("template").status, 2);
    EXPECT_EQ(RunTool("template " + kProgramScript + " -x").status, 2);
    // Into a folder that is not there: says so, and writes nothing.
    std::string missing = TempPath("no-such-folder") + "/xx/uninstall.lng";
    r = RunTool("template " + kProgramScript + " -o " + missing);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("cannot write " + missing + ": the folder " + TempPath("no-such-folder") +
                            "/xx does not exist"),
              std::string::npos)
        << r.output;
}

// ---------------------------------------------------------------------------

TEST(LngtoolCheck, ShippedTranslationsAreClean)
{
    // Run as the command, with the code page taken from each file's header, since no option gives
    // one.
    for (const char* lang : {"de", "he"}) {
        ToolRun r = RunTool("check " + kProgramScript + " " + kRoot + "/translations/" + lang + "/uninstall.lng");
        EXPECT_EQ(r.status, 0) << lang << ":\n" << r.output;
        EXPECT_NE(r.output.find("no findings"), std::string::npos) << r.output;
    }
}

TEST(LngtoolCheck, ShippedTranslationsAreCompleteInTheirCodePages)
{
    const struct {
        const char* lang;
        unsigned char letter;  // a letter of the language in its code page
        const char* direction;
    } cases[] = {{"de", 0xE4, "LTR"}, {"he", 0xE0, "RTL"}};  // a umlaut; alef
    for (const auto& c : cases) {
        std::string bytes = ReadBytes(kRoot + "/translations/" + c.lang + "/uninstall.lng");
        ASSERT_FALSE(bytes.empty()) << c.lang;
        // The letter as one byte shows that the file is saved in its code page: in UTF-8 the
        // umlaut would be C3 A4 and alef D7 90.
        EXPECT_NE(bytes.find((char)c.letter), std::string::npos) << c.lang;
        LanguageResources res;
        MemorySource source(bytes.data(), bytes.size());
        ASSERT_TRUE(LoadBodyFrom(res, source));
        char out[1024];
        TranslateWith(res, out, sizeof out, "LTR", "LTR", 1);
        EXPECT_STREQ(out, c.direction) << c.lang;
        int translated = 0;
        for (const lng::ProgramText& t : TheProgram().texts) {
            if (t.sort != lng::ProgramText::kText) continue;
            const char* line = FindEntryLine(res, t.key.c_str());
            // The entry is asserted on its own, because comparing texts cannot tell one that was
            // translated with the same word, such as OK, from one without an entry: both come out
            // in English.
            ASSERT_TRUE(line) << c.lang << ": " << t.english;
            TranslateWith(res, out, sizeof out, t.english.c_str(), t.context.empty() ? nullptr : t.context.c_str(),
                          t.kind);
            translated += t.english != out;
        }
        // Archive type names and "OK" may stay as they are; nearly everything else differs.
        EXPECT_EQ(translated, c.lang == std::string("de") ? 72 : 74) << c.lang;
    }
    // German needs room where English does not.
    std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    // 9b889d24 is the key of SETUPDLG's scaling entry. It gives the dialog's width and height in
    // percent of the English layout, here 112 and 106.
    EXPECT_NE(german.find("9b889d24=\"112*106\""), std::string::npos);
}

TEST(LngtoolCheck, BrokenFileIsReportedLineByLine)
{
    std::string path = kRoot + "/native/lngtool/fixtures/broken.lng";
    ToolRun r = RunTool("check " + kProgramScript + " " + path + " --list-untranslated");
    EXPECT_EQ(r.status, 1) << r.output;
    const std::multimap<int, const char*> expected = {
        {5, "is written in uppercase: the program only finds lowercase keys (adb98b19)"},
        {6, "the key adb98b1 has 7 digits"},
        {7, "must begin with a double quote"},
        {8, "has no closing double quote"},
        {9, "the key 12345678 matches no text of the program"},
        {10, "must keep exactly one %s"},
        {11, "must keep exactly one %s"},
        {12, "must be width*height in percent"},
        {15, "is also on line 14: the program uses the entry on line 15"},
        {16, "neither an entry"},
        {17, "must be \"LTR\" or \"RTL\""},
        {18, "lost its keyboard shortcut"},
        {19, "must stand at the very start of its line"},
        {20, "is 600 bytes long: the program's buffer for a message keeps only 511"},
        {21, "text after the closing double quote is ignored"},
        {22, "has 2 shortcut marks"},
        {23, "empty translation of SETUPDLG caption \"Quonzel Setup\""},
        {25, "warning: the translation of CONTEXTITEMS \"Choose items"},
        {26, "text after the closing double quote is ignored"},
        {26, "warning: the translation of CONTEXTITEMS caption \"Context menu items\" holds \\n and \\r"},
    };
    std::set<int> reported;
    size_t start = 0;
    while (start < r.output.size()) {
        size_t end = r.output.find('\n', start);
        std::string line = r.output.substr(start, end - start);
        start = end + 1;
        int number = 0, used = 0;
        if (line.rfind(path + ":", 0) != 0) continue;
        // As in ReportedLines, the colon after the number must match, which skips the lines about
        // the file as a whole, also those that begin with a count.
        if (sscanf(line.c_str() + path.size() + 1, "%d:%n", &number, &used) != 1 || used == 0) continue;
        reported.insert(number);
        auto range = expected.equal_range(number);
        // An empty range means a line that is not in the table, so each finding with a line number
        // must be an expected one. The comparison of both sets after the loop covers the other
        // direction: each expected line must have been reported.
        ASSERT_NE(range.first, range.second) << "unexpected finding: " << line;
        bool said = false;
        for (auto e = range.first; e != range.second; ++e) said = said || line.find(e->second) != std::string::npos;
        EXPECT_TRUE(said) << line;
    }
    std::set<int> lines;
    for (const auto& e : expected) lines.insert(e.first);
    EXPECT_EQ(reported, lines) << r.output;
    // The texts it leaves out are named, without a line.
    EXPECT_NE(r.output.find(path + ": no translation of DONEDLG \"&Order\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(path + ": no translation of message 5114 "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(path + ": the header has no \"Code page:\" line"), std::string::npos) << r.output;
    // Without the switch the texts not translated yet are summed up after the faults.
    ToolRun summed = RunTool("check " + kProgramScript + " " + path);
    EXPECT_EQ(summed.status, 1);
    std::map<int, std::string> by = ReportedLines(path, summed.output);
    // An empty entry blanks its control: a fault, not a text still to translate.
    ASSERT_TRUE(by.count(23)) << summed.output;
    EXPECT_NE(by[23].find("the program shows the text empty"), std::string::npos) << by[23];
    EXPECT_EQ(summed.output.find("no translation of"), std::string::npos) << summed.output;
    size_t sum = summed.output.find(path + ": 77 texts not translated yet, which the program shows in English: "
                                           "--list-untranslated lists them\n");
    ASSERT_NE(sum, std::string::npos) << summed.output;
    EXPECT_GT(sum, summed.output.find(path + ":26: ")) << "after the faults";
    // The 19 findings are the 18 faults in the table above, without its two warnings, and the code
    // page line the header lacks. Untranslated texts and warnings are counted apart from them.
    EXPECT_NE(summed.output.find(path + ": 19 findings, 77 untranslated, 2 warnings\n"), std::string::npos)
        << summed.output;
}

// The mistakes translators make with editors and code pages, each at its line.
TEST(LngtoolCheck, PitfallsAreReportedWithWhatTheProgramShows)
{
    std::string path = kRoot + "/native/lngtool/fixtures/pitfalls.lng";
    ToolRun r = RunTool("check " + kProgramScript + " " + path);
    EXPECT_EQ(r.status, 1) << r.output;
    const std::map<int, std::string> expected = {
        {7, "the bytes C3 BC are UTF-8 (\"\xC3\xBC\"): the program shows them in code page 1252 as \"\xC3\x83\xC2\xBC\""},
        {9, "the bytes 0x81, 0x8D are no characters of code page 1252"},
        {11, "a blank stands between the key and \"=\": the program still finds this line by its key and shows "
             "[\"Fertig] for DONEDLG \"Done\""},
        {13, "a blank stands between \"=\" and the quote: the program still finds this line by its key and shows "
             "[\"&Hilfe lesen] for DONEDLG \"Read &help\""},
        {15, "warning: the translation of message 5108 \"Cannot open list file %s\" holds \\n and \\t, which the "
             "program shows as a line break and a tab"},
        {19, "the byte 0x90 is no character of code page 1252"},
    };
    std::map<int, std::string> by = ReportedLines(path, r.output);
    for (const auto& e : expected) {
        ASSERT_TRUE(by.count(e.first)) << e.first << "\n" << r.output;
        EXPECT_NE(by[e.first].find(e.second), std::string::npos) << by[e.first];
        // Each message ends with one line feed, so exactly one finding is allowed on each of these
        // lines: a single mistake must not set off several reports.
        EXPECT_EQ(std::count(by[e.first].begin(), by[e.first].end(), '\n'), 1) << by[e.first];
    }
    for (const auto& b : by) EXPECT_TRUE(expected.count(b.first)) << "unexpected: " << b.second;
    EXPECT_NE(r.output.find(path + ": 5 findings, 81 untranslated, 1 warning\n"), std::string::npos) << r.output;

    // What the messages say the program shows is what its loader gives.
    std::string bytes = ReadBytes(path);
    LanguageResources res;
    MemorySource source(bytes.data(), bytes.size());
    ASSERT_TRUE(LoadBodyFrom(res, source));
    char out[1024];
    // The reader matches the first eight bytes and begins the value at the eleventh. With a blank
    // before the =, the key takes bytes 1 to 8, the blank is 9, the = is 10 and the quote is 11,
    // so the quote becomes part of the shown text. A blank after the = does the same to the second
    // lookup.
    TranslateWith(res, out, sizeof out, "Done", "DONEDLG", 1);
    EXPECT_STREQ(out, "\"Fertig");
    TranslateWith(res, out, sizeof out, "Read &help", "DONEDLG", 1);
    EXPECT_STREQ(out, "\"&Hilfe lesen");
    // The file has single backslashes before neu and temp, which the reader takes for a line break
    // and a tab. Only the doubled one before %s comes out as a backslash.
    TranslateWith(res, out, sizeof out, "Cannot open list file %s", nullptr, 0);
    EXPECT_STREQ(out, "Die Listendatei C:\neu\temp\\%s fehlt");
}

// A run of high bytes that is UTF-8 as a whole is a finding in a single-byte
// code page; letters of the code page that merely look like a UTF-8 start are not.
TEST(LngtoolCheck, Utf8RunsInASingleByteCodePage)
{
    // A UTF-8 sequence needs its full number of following bytes from 0x80 to 0xBF. In the
    // Ukrainian case D0 B3 is a valid pair, but EA would open a sequence of three bytes and
    // nothing follows it, so the run as a whole is no UTF-8.
    const struct {
        int codePage;
        const char* value;
        bool utf8;
    } cases[] = {
        {1252, "f\xC3\xBCr", true},                   // "fuer" with u umlaut pasted as UTF-8
        {1252, "f\xFCr", false},                       // the same in cp1252
        {1252, "Gr\xF6\xDF" "e", false},              // o umlaut, sharp s
        {1252, "\xC4nderung", false},                  // A umlaut before ASCII
        {1252, "a \xE2\x80\x94 b", true},             // an em dash in UTF-8
        {1251, "\xD0\x9F\xD1\x80\xD0\xB8", true},     // Cyrillic "Pri" in UTF-8
        {1251, "\xD0\xB3\xEA", false},                // Ukrainian "Rik": R and i start like UTF-8, k does not
        {1251, "\xCF\xF0\xE8", false},                // Cyrillic "Pri" in cp1251
        {1255, "\xF9\xEC\xE5\xED", false},            // Hebrew "shalom" in cp1255
        {932, "\x83\x65\x83\x58\x83\x67", false},    // a multi-byte code page is left alone
        {932, "\xE3\x81\x82\xE3\x81\x84", false},    // Shift-JIS text that is valid UTF-8 too
    };
    // A file in a code page with its own letters: not UTF-8 as a whole.
    const std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    for (const auto& c : cases) {
        std::string file = german;
        // The code page has to be written first: a number of three digits such as 932 shortens the
        // file by one byte, and the position searched for next must fit the changed file.
        file.replace(file.find("1252"), 4, std::to_string(c.codePage));
        // Ten bytes are the key, the = and the quote, and the six bytes replaced after them are
        // the word Fertig. The line number is counted only up to this position, so the new value
        // cannot disturb it.
        size_t at = file.find("adb98b19=\"Fertig\"") + 10;
        file.replace(at, 6, c.value);
        int line = 1;
        for (size_t i = 0; i < at; ++i) line += file[i] == '\n';
        std::map<int, std::string> by = ByLine(lng::CheckFile(file, TheProgram().texts));
        bool reported = by.count(line) && by[line].find("are UTF-8") != std::string::npos;
        EXPECT_EQ(reported, c.utf8) << c.codePage << " " << c.value << ": " << by[line];
    }
}

// Test data is written as UTF-8 in this source and brought into a file's code page here. A code
// page that iconv does not know, or a character the code page lacks, gives a text in angle
// brackets, so the trouble can be read in the comparison that then fails.
std::string FromUtf8(const std::string& text, int codePage)
{
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == (iconv_t)-1) return "<no " + name + ">";
    // The code pages used here need at most two bytes for a character, and a character takes at
    // least one byte in UTF-8, so twice the length is room enough.
    std::vector<char> out(text.size() * 2 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char* o = out.data();
    bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != (size_t)-1;
    iconv_close(cd);
    // iconv moves o past the last byte it wrote, so the distance from the start of the buffer is
    // the length of the result.
    return ok ? std::string(out.data(), (size_t)(o - out.data())) : "<not " + name + ">";
}

// Real translations saved in their code page, declared in another: the
// table of languages and the words themselves tell.
TEST(LngtoolCheck, TheCodePageFitsTheLanguageAndTheText)
{
    // Three texts of one language with the code page they are really saved in. The table below
    // then declares the same code page or another one.
    const struct {
        const char* done;  // DONEDLG "Done"
        const char* all;   // SETUPDLG "Select &all"
        const char* completed;  // message "Uninstall completed"
        int saved;
    } russian = {"Готово", "Выбрать &все", "Удаление программы завершено", 1251},
      french = {"Terminé", "Tout &sélectionner", "Désinstallation terminée", 1252},
      japanese = {"完了", "すべて選択(&A)", "アンインストールが完了しました", 932},
      german = {"Fertig", "Alle &auswählen", "Deinstallation abgeschlossen", 1252};
    // Bits, so that a case can expect several faults at once: kTable for a code page that does not
    // belong to the named language, kWords for texts that form no words in it, kDirection for
    // right-to-left layout in a language written from left to right.
    enum { kTable = 1, kWords = 2, kDirection = 4 };
    // Without a Language line there is no language to compare the code page with, so only the
    // words can give the mistake away. A language the tool does not know, here Klingon, is no
    // fault either as long as the words fit.
    const struct {
        const char* language;  // UTF-8, saved in the file's code page; NULL: no such line
        decltype(russian) text;
        int declared;
        const char* direction;
        int expected;
    } cases[] = {
        {"Русский", russian, 1251, "LTR", 0},
        {"Русский", russian, 1252, "LTR", kTable | kWords},
        {"Russian", russian, 1250, "LTR", kTable | kWords},
        {"Russian", russian, 866, "LTR", kTable | kWords},
        {"ru", russian, 65001, "LTR", kTable | kWords},
        {nullptr, russian, 1252, "LTR", kWords},
        {"Français", french, 1252, "LTR", 0},
        {"French", french, 1251, "LTR", kTable | kWords},
        {"Français", french, 932, "LTR", kTable | kWords},
        {"日本語", japanese, 932, "LTR", 0},
        {"Japanese", japanese, 1252, "LTR", kTable | kWords},
        {"Japanese", japanese, 1251, "LTR", kTable | kWords},
        {"Deutsch (German)", german, 1252, "RTL", kDirection},
        {"Klingon", german, 1252, "LTR", 0},
    };
    for (const auto& c : cases) {
        std::string file = "Language file\r\n";
        // The language's name is saved in the code page of the texts, like the rest of such a
        // file, and not in the declared one. The check has to recognize the language in spite of
        // that.
        if (c.language) file += "Language:   " + FromUtf8(c.language, c.text.saved) + "\r\n";
        file += "Code page:  " + std::to_string(c.declared) + "\r\nTranslator: Quonzel team\r\n***messages**\r\n";
        file += "adb98b19=\"" + FromUtf8(c.text.done, c.text.saved) + "\"\r\n";
        file += "981282e8=\"" + FromUtf8(c.text.all, c.text.saved) + "\"\r\n";
        file += "29b544f7=\"" + FromUtf8(c.text.completed, c.text.saved) + "\"\r\n";
        file += "50a17ae8=\"" + std::string(c.direction) + "\"\r\n";
        int found = 0;
        std::string said;
        for (const lng::Finding& f : lng::CheckFile(file, TheProgram().texts)) {
            // Only three texts are translated, so the others are reported as untranslated; just
            // the faults matter here. A fault about bytes that are no character of the declared
            // code page can come along with a wrong declaration, and the last branch below lets it
            // pass.
            if (f.sort != lng::Finding::kFault) continue;
            said += std::to_string(f.line) + ": " + f.message + "\n";
            if (f.message.find("is not the Windows code page of") != std::string::npos) found |= kTable;
            else if (f.message.find("no word of any language") != std::string::npos) found |= kWords;
            else if (f.message.find("asks for right-to-left layout") != std::string::npos) found |= kDirection;
            else if (f.message.find("no character") == std::string::npos) ADD_FAILURE() << "unexpected: " << f.message;
        }
        EXPECT_EQ(found, c.expected) << (c.language ? c.language : "-") << " " << c.declared << "\n" << said;
    }
    // The words are one finding for the file, at its first line, with the count of the others.
    std::string file = "Code page: 1252\r\n***messages**\r\nadb98b19=\"" + FromUtf8(russian.done, 1251) +
                       "\"\r\n981282e8=\"" + FromUtf8(russian.all, 1251) + "\"\r\n";
    std::map<int, std::string> by = ByLine(lng::CheckFile(file, TheProgram().texts));
    ASSERT_TRUE(by.count(3));
    EXPECT_NE(by[3].find("in code page 1252 this text reads \"Ãîòîâî\" (and 1 more line like it)"),
              std::string::npos)
        << by[3];
    EXPECT_FALSE(by.count(4)) << by[4];
}

// Japanese text whose character ends in the byte 0x5C (能 94 5C, 表 95 5C,
// ソ 83 5C, 十 8F 5C): the program's reader, check and module read the file
// by characters of code page 932, so that each shows what the translator
// wrote; where a file cannot mean what it seems, check names the line.
TEST(LngtoolCheck, SecondBytesOfTwoByteCharactersAreNoEscapes)
{
    ASSERT_TRUE(TheProgram().ok);
    const std::string nou = FromUtf8("能", 932), hyou = FromUtf8("表", 932);
    // With other bytes from iconv the cases below would not exercise a second byte of 5C at all,
    // so the bytes are asserted before they are used.
    ASSERT_EQ(nou, "\x94\x5C");
    ASSERT_EQ(hyou, "\x95\x5C");
    const struct {
        std::string value;   // between the quotes of DONEDLG "Done", bytes of 932
        const char* shown;   // UTF-8, what the program shows
        const char* finding; // a fault check reports on the entry's line, or NULL
    } cases[] = {
        {nou, "能", nullptr},
        {FromUtf8("表示", 932), "表示", nullptr},
        {FromUtf8("ソフト", 932), "ソフト", nullptr},
        {FromUtf8("十分", 932) + FromUtf8("十", 932), "十分十", nullptr},
        {nou + "\\\"", "能\"", nullptr},                 // an escaped quote after it
        {nou + "\\n" + hyou, "能\n表", "holds \\n"},      // a line break, a warning where the English has none
        {"C:\\\\" + nou + "\\\\", "C:\\能\\", nullptr},  // a path: its backslashes written \\
        // Written for a reader that took 0x5C for an escape: the second byte
        // doubled. Before the closing quote both readings agree ...
        {nou + "\\", "能", nullptr},
        // ... inside the text the doubled byte shows as a backslash.
        {nou + "\\" + hyou, "能\\表", "the program shows a backslash after \"能\" (94 5C)"},
        // A lead byte cut off before the quote.
        {"\x94", nullptr, "the byte 0x94 is no character of code page 932: it begins one, but a quote follows"},
    };
    for (const auto& c : cases) {
        std::string file = "Language: Japanese\r\nCode page: 932\r\nTranslator: Quonzel team\r\n***messages**\r\n"
                           "adb98b19=\"" + c.value + "\"\r\n";
        SCOPED_TRACE(lng::EscapeForFile(c.value));
        // The program's reader on a system of code page 932.
        LanguageResources res;
        MemorySource source(file.data(), file.size());
        // With the table of lead bytes the reader takes 94 5C as one character. A quote after it
        // is then the closing quote and not an escaped one.
        ASSERT_TRUE(LoadBodyFrom(res, source, lng::LeadBytesOf(932)));
        char out[1024];
        TranslateWith(res, out, sizeof out, "Done", "DONEDLG", 1);
        std::string shown;
        if (c.shown) {
            // The loader gives bytes of 932, while the expected text is UTF-8 like this source, so
            // the result is converted before the comparison.
            ASSERT_TRUE(lng::ToUtf8(out, 932, &shown));
            EXPECT_EQ(shown, c.shown);
        }
        // check, on the entry's line 5.
        lng::CheckOptions options;
        // The options keep their defaults, so the code page is the one that the header declares.
        std::map<int, std::string> by = ByLine(lng::CheckFile(file, TheProgram().texts, options));
        if (c.finding) {
            EXPECT_NE(by[5].find(c.finding), std::string::npos) << by[5];
        } else {
            EXPECT_FALSE(by.count(5)) << by[5];
        }
        // module: the same text in the module's UTF-8.
        if (!c.shown) continue;
        std::string script, error;
        ASSERT_TRUE(lng::WriteModuleScript(TheProgram().script, file, 932, &script, &error)) << error;
        EXPECT_NE(script.find("CONTROL " + rc::EncodeLiteral(c.shown) + ", IDOK,"), std::string::npos);
        // The text written back by the tool (as import-po and update do) reads the same.
        std::string again = "Code page: 932\r\n***messages**\r\nadb98b19=\"" +
                            lng::EscapeForFile(out, lng::LeadBytesOf(932)) + "\"\r\n";
        // What EscapeForFile wrote must read as the same bytes again. It was given the same table,
        // so it leaves a second byte 5C alone and escapes only a backslash that is a character by
        // itself.
        LanguageResources back;
        MemorySource backSource(again.data(), again.size());
        ASSERT_TRUE(LoadBodyFrom(back, backSource, lng::LeadBytesOf(932)));
        char backOut[1024];
        TranslateWith(back, backOut, sizeof backOut, "Done", "DONEDLG", 1);
        EXPECT_STREQ(backOut, out);
    }
    // Read byte by byte, as before, 能 before its quote lost its second byte.
    std::string file = "***messages**\r\nadb98b19=\"" + nou + "\"\r\n";
    // Without the table the bytes 94 5C 22 read as 94 and an escaped quote, so the 5C is gone. The
    // value is then cut at its last quote, which is that very one, and 94 remains alone.
    EXPECT_EQ(Translated(file, "Done", "DONEDLG"), "\x94");
    // The table against iconv's 932: a lead byte alone is no character, and
    // with 0x5C it never reads as a backslash; a half-width katakana is one.
    const bool* lead = lng::LeadBytesOf(932);
    ASSERT_TRUE(lead);
    // NULL stands for a code page without lead bytes. It is also what the reader gets when it
    // should take each byte by itself.
    EXPECT_EQ(lng::LeadBytesOf(1252), nullptr);
    for (int b = 0x80; b < 0x100; ++b) {
        std::string pair = {(char)b, '\x5C'}, utf8;
        if (lead[b]) {
            EXPECT_FALSE(lng::ToUtf8(std::string(1, (char)b), 932, &utf8)) << std::hex << b;
            // The pair may be invalid, which is fine. What must not happen is that it converts to
            // text with a backslash in it, because then 5C would have been read as a character of
            // its own.
            EXPECT_FALSE(lng::ToUtf8(pair, 932, &utf8) && utf8.find('\\') != std::string::npos) << std::hex << b;
        } else if (b >= 0xA1 && b <= 0xDF) {
            EXPECT_TRUE(lng::ToUtf8(std::string(1, (char)b), 932, &utf8)) << std::hex << b;
        }
    }
    // The ends of both ranges of lead bytes, 81 to 9F and E0 to FC. The next line takes the bytes
    // just outside them and the backslash itself.
    for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(lead[b]) << b;
    for (int b : {0x80, 0xA0, 0xDF, 0xFD, 0x5C}) EXPECT_FALSE(lead[b]) << b;
}

// The command names the translator's line, never the resource script's.
TEST(LngtoolModule, JapaneseFileWithBackslashSecondBytesMakesItsModule)
{
    // A translation that is no text of the code page (check stops the
    // command before; the module script names the file's line all the same).
    std::string bad = "Code page: 1252\r\n***messages**\r\n\r\nadb98b19=\"Fer\x81tig\"\r\n";
    std::string script, error;
    // Starts at -1, so the 4 expected below can only come from the call. The code page line, the
    // marker and a blank line stand above the entry.
    int line = -1;
    EXPECT_FALSE(lng::WriteModuleScript(TheProgram().script, bad, 1252, &script, &error, &line));
    EXPECT_EQ(line, 4) << error;
    EXPECT_NE(error.find("is not text of code page 1252"), std::string::npos) << error;
    std::string file = "Language: Japanese\r\nCode page: 932\r\nTranslator: Quonzel team\r\n***messages**\r\n"
                       "adb98b19=\"" + FromUtf8("機能", 932) + "\"\r\n";
    std::string lng = TempPath("ja.lng"), out = TempPath("ja.rc");
    WriteBytes(lng, file);
    ToolRun check = RunTool("check " + kProgramScript + " " + lng);
    // Only one text of the program is translated here. Texts still to do do not fail the check,
    // and so the module command that follows is allowed to work on this file.
    EXPECT_EQ(check.status, 0) << check.output;
    ToolRun r = RunTool("module " + kProgramScript + " " + lng + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(ReadBytes(out).find("CONTROL " + rc::EncodeLiteral("機能") + ", IDOK,"), std::string::npos);
    remove(lng.c_str());
    remove(out.c_str());
}

// The shortcut letters of a dialog, the words of Arabic and Japanese, the
// direction of a right-to-left language, and a finding accepted in the file.
TEST(LngtoolCheck, ShortcutsWordsAndDirectionAndWhatTheFileAccepts)
{
    ASSERT_TRUE(TheProgram().ok);
    // Keys are computed from the English so that the cases can be read by their texts. The English
    // must match the script to the letter, since a single other character gives another key and no
    // entry to change.
    const std::string selectAll = lng::KeyOf("Select &all", "SETUPDLG", 1);
    const std::string startMenu = lng::KeyOf("Add Quonzel to &Start Menu", "SETUPDLG", 1);
    const std::string done = lng::KeyOf("Done", "DONEDLG", 1);
    // Every text translated (as "[English]"), then one entry changed.
    auto complete = [&](const std::string& key, const std::string& value) {
        std::string file = CompleteFile();
        // The line feed in front makes the search match an entry only at the start of its line. at
        // points to that line feed, so at + 1 is the entry's first byte, and the replacement
        // leaves the line end in place.
        size_t at = file.find("\n" + key + "=\"");
        size_t end = file.find("\r\n", at + 1);
        file.replace(at + 1, end - at - 1, key + "=\"" + value + "\"");
        return file;
    };
    auto lineOf = [](const std::string& file, const std::string& key) {
        // Counts the line feeds up to and including the one before the entry. The 1 is added
        // because line numbers start at 1.
        return 1 + (int)std::count(file.begin(), file.begin() + (long)file.find("\n" + key + "=\"") + 1, '\n');
    };
    // CompleteFile keeps the & of "Add Quonzel to &Start Menu", so S is taken in SETUPDLG, and a
    // translation that marks an s, small or capital, collides with it. A doubled & shows an
    // ampersand and marks no letter, so in the last case only A is a shortcut.
    const struct {
        const char* what;
        std::string key, value;
        const char* name;  // of the fault on the entry's line, or NULL
    } cases[] = {
        {"same letter as another translated control", selectAll, "Alle au&swählen", "same-shortcut"},
        {"same letter, other case", selectAll, "&SELECT ALL", "same-shortcut"},
        {"trailing &", done, "Fertig&", "shortcut-end"},
        {"& before a blank", selectAll, "Alle & auswählen", "shortcut-blank"},
        {"a letter of its own", selectAll, "Alle &auswählen", nullptr},
        {"&& is an ampersand", selectAll, "&Alle && jede", nullptr},
    };
    for (const auto& c : cases) {
        std::string file = complete(c.key, FromUtf8(c.value, 1252));
        int line = lineOf(file, c.key);
        // Two texts with one letter: said at the later of the two.
        if (c.name && std::string(c.name) == "same-shortcut") line = std::max(line, lineOf(file, startMenu));
        std::string said;
        bool found = false;
        for (const lng::Finding& f : CheckIn1252(file)) {
            said += std::to_string(f.line) + ": " + f.message + "\n";
            // The fault must have the expected name and stand on the expected line. Another fault
            // anywhere in the file fails the case, which also covers the rows that expect none.
            if (f.sort == lng::Finding::kFault && f.line == line && c.name && f.name == c.name) found = true;
            else if (f.sort == lng::Finding::kFault) ADD_FAILURE() << c.what << ": " << f.message;
        }
        EXPECT_EQ(found, c.name != nullptr) << c.what << "\n" << said;
        if (!c.name) continue;
        // Accepted in the file, above the line said: no fault any more, counted.
        std::string accepted = file;
        // Finds the first byte of the reported line by passing line - 1 line feeds. The accept
        // comment is inserted there and so stands directly above the entry it speaks for.
        size_t start = 0;
        for (int k = 1; k < line; ++k) start = accepted.find('\n', start) + 1;
        accepted.insert(start, std::string("; accept: ") + c.name + "\r\n");
        size_t faults = 0, kept = 0;
        for (const lng::Finding& f : CheckIn1252(accepted)) {
            faults += f.sort == lng::Finding::kFault;
            // An accepted finding does not vanish from the list: its sort changes and it keeps its
            // name, so that the command can still count it.
            kept += f.sort == lng::Finding::kAccepted && f.name == c.name;
        }
        EXPECT_EQ(faults, 0u) << c.what;
        EXPECT_EQ(kept, 1u) << c.what;
    }
    // The same letter as a text still shown in English is a warning: its
    // translation may take another.
    std::string half = complete(selectAll, FromUtf8("Alle au&swählen", 1252));
    // Puts a ; before the Start Menu entry, which leaves that text untranslated. The letter s now
    // meets an English text whose translation is still to be written, so the collision may be
    // resolved later without touching this entry.
    half.replace(half.find("\n" + startMenu), 1, "\n;");
    bool warned = false;
    for (const lng::Finding& f : CheckIn1252(half)) {
        EXPECT_NE(f.sort, lng::Finding::kFault) << f.message;
        warned |= f.sort == lng::Finding::kWarning && f.message.find("still in English") != std::string::npos;
    }
    EXPECT_TRUE(warned);

    // Arabic with a Latin word joined to wa ("and"), Japanese in half-width
    // katakana: words; a right-to-left language must say RTL.
    const std::string zip = lng::KeyOf("Quonzel ZIP archive", "", 0);
    const struct {
        const char* language;
        int codePage;
        const char* text;       // message "Quonzel ZIP archive", UTF-8
        const char* direction;  // NULL: no direction entry
        bool words, direction_;  // the faults expected
    } files[] = {
        {"العربية", 1256, "أرشيف Quonzel وZIP", "RTL", false, false},
        {"Arabic", 1256, "أرشيف بـZIP", "RTL", false, false},
        {"Arabic", 1256, "أرشيف Quonzel", "LTR", false, true},
        {"Arabic", 1256, "أرشيف Quonzel", nullptr, false, true},
        {"Japanese", 932, "ｱｰｶｲﾌﾞ Quonzel ZIP", "LTR", false, false},
        {"Japanese", 932, "Quonzel ZIPｱｰｶｲﾌﾞ", "LTR", false, false},
    };
    for (const auto& f : files) {
        std::string file = "Language: " + FromUtf8(f.language, f.codePage) + "\r\nCode page: " +
                           std::to_string(f.codePage) + "\r\nTranslator: Quonzel team\r\n***messages**\r\n" + zip +
                           "=\"" + FromUtf8(f.text, f.codePage) + "\"\r\n";
        // A file without this entry leaves the program with its own LTR, which suits Arabic as
        // little as an LTR entry does. Both cases therefore expect the same fault.
        if (f.direction) file += lng::KeyOf("LTR", "LTR", 1) + "=\"" + f.direction + "\"\r\n";
        bool words = false, direction = false;
        std::string said;
        for (const lng::Finding& x : lng::CheckFile(file, TheProgram().texts)) {
            if (x.sort != lng::Finding::kFault) continue;
            said += std::to_string(x.line) + ": " + x.message + "\n";
            // Faults are told apart by their names here, the same names that an accept line uses.
            words |= x.name == "words";
            direction |= x.name == "direction";
        }
        EXPECT_EQ(words, f.words) << f.text << "\n" << said;
        EXPECT_EQ(direction, f.direction_) << f.text << "\n" << said;
        if (!f.direction_) continue;
        // A file that means it says so in its header.
        file.insert(0, "Accept: direction\r\n");
        for (const lng::Finding& x : lng::CheckFile(file, TheProgram().texts))
            EXPECT_NE(x.sort, lng::Finding::kFault) << x.message;
    }
}

// The command: an accepted finding stops nothing and is counted.
TEST(LngtoolCheck, CommandCountsAcceptedFindings)
{
    std::string file = CompleteFile();
    const std::string key = lng::KeyOf("Done", "DONEDLG", 1);
    size_t at = file.find("\n" + key + "=\"");
    // at is the line feed before the entry, and all that changes lies behind it. It can therefore
    // be used again below to put the accept line above the entry.
    file.replace(at + 1, file.find("\r\n", at + 1) - at - 1, key + "=\"Fertig&\"");
    std::string lng = TempPath("accept.lng");
    WriteBytes(lng, file);
    ToolRun r = RunTool("check " + kProgramScript + " " + lng);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("ends with &, which marks no letter"), std::string::npos) << r.output;
    // The report itself names the line to add, so a translator can copy it. The next step does
    // just that.
    EXPECT_NE(r.output.find("; accept: shortcut-end"), std::string::npos) << r.output;
    file.insert(at + 1, "; accept: shortcut-end\r\n");
    WriteBytes(lng, file);
    r = RunTool("check " + kProgramScript + " " + lng);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("no findings, 1 accepted in the file"), std::string::npos) << r.output;
    remove(lng.c_str());
}

// A file's scaling entries would scale a module's dialogs a second time.
TEST(LngtoolCheck, ScalingEntriesBesideAModuleAreAWarning)
{
    std::string folder = TempPath("beside");
    ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
    std::string lng = folder + "/uninstall.lng";
    WriteBytes(lng, ReadBytes(kRoot + "/translations/de/uninstall.lng"));
    ToolRun alone = RunTool("check " + kProgramScript + " " + lng);
    EXPECT_EQ(alone.status, 0) << alone.output;
    EXPECT_EQ(alone.output.find("warning"), std::string::npos) << alone.output;
    // The name is in capitals, which Windows would take for the same file; the tool must find it
    // on a system that tells case apart. The two bytes are no module that could be loaded, so it
    // is the file's presence that counts.
    WriteBytes(folder + "/KVXLNG.DLL", "MZ");
    ToolRun beside = RunTool("check " + kProgramScript + " " + lng);
    EXPECT_EQ(beside.status, 0) << "warnings do not fail the check:\n" << beside.output;
    std::map<int, std::string> by = ReportedLines(lng, beside.output);
    ASSERT_TRUE(by.count(21)) << beside.output;  // 9b889d24="112*106"
    EXPECT_NE(by[21].find("warning: a language module kvxlng.dll lies beside this file"), std::string::npos) << by[21];
    EXPECT_NE(by[21].find("scales it again by 112*106"), std::string::npos) << by[21];
    // The German file has a scaling entry for each of the five dialogs, and each entry gets its
    // own warning at its own line.
    EXPECT_EQ(by.size(), 5u) << "one per dialog:\n" << beside.output;
    EXPECT_NE(beside.output.find("no findings, 5 warnings"), std::string::npos) << beside.output;
    ASSERT_EQ(system(("rm -rf " + folder).c_str()), 0);
}

// One order for every command: the resource scripts, then the language file.
TEST(LngtoolCheck, SwappedFilesAreToldApart)
{
    const std::string german = kRoot + "/translations/de/uninstall.lng";
    std::string noMarker = TempPath("nomarker.lng");
    WriteBytes(noMarker, "Code page: 1252\nadb98b19=\"Fertig\"\n");
    // For check and module the expected text ends with the command in its right order, ready to be
    // copied. template takes no language file at all, so there the message only says what it
    // reads.
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"check " + german + " " + kProgramScript,
         german + " is the language file, not a resource script: the resource scripts come first, the language file "
                  "last:\n  lngtool check " + kProgramScript + " " + german + "\n"},
        {"module " + german + " " + kProgramScript + " -o " + TempPath("swapped.rc"),
         "\n  lngtool module " + kProgramScript + " " + german + "\n"},
        {"check " + noMarker + " " + kProgramScript, "\n  lngtool check " + kProgramScript + " " + noMarker + "\n"},
        {"template " + german, german + " is the language file, not a resource script: template reads only"},
    };
    for (const auto& c : cases) {
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.find(":8:"), std::string::npos) << "no blame on a line of the wrong file:\n" << r.output;
    }
    // The refused module command must not have created its output file either.
    EXPECT_TRUE(ReadBytes(TempPath("swapped.rc")).empty());
    // A language file without its marker in the right place is checked as one.
    ToolRun r = RunTool("check " + kProgramScript + " " + noMarker);
    // The same file in its right place is read as a language file. What it lacks is now a finding,
    // with exit code 1, and no longer a mix-up of arguments, with 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no marker line ***messages**"), std::string::npos) << r.output;
    remove(noMarker.c_str());
}

// Of two entries with one key the check names the one the program's loader takes.
TEST(LngtoolCheck, ADuplicateKeyNamesTheEntryTheProgramUses)
{
    const std::string complete = CompleteFile();
    for (int copies : {2, 3, 5}) {
        std::string file = complete;
        size_t at = file.find("\n29b544f7=\"") + 1;
        // The copies go in above the existing entry, so they come first in the file and the
        // bracketed text last. values lists them in the same order.
        std::string extra;
        for (int k = 1; k < copies; ++k) extra += "29b544f7=\"copy " + std::to_string(k) + "\"\r\n";
        file.insert(at, extra);
        // Which of several entries with one key wins need not be the first or the last, so the
        // loader is asked, and the value it shows is turned into a line: "copy 2" is at index 1 of
        // values and so stands on firstLine + 1.
        std::string shown = Translated(file, "Uninstall completed", nullptr, 0);
        int firstLine = 1 + (int)std::count(file.begin(), file.begin() + (long)at, '\n');
        std::vector<std::string> values;
        for (int k = 1; k < copies; ++k) values.push_back("copy " + std::to_string(k));
        values.push_back("[Uninstall completed]");
        auto it = std::find(values.begin(), values.end(), shown);
        ASSERT_NE(it, values.end()) << shown;
        int usedLine = firstLine + (int)(it - values.begin());
        std::map<int, std::string> by = ByLine(CheckIn1252(file));
        // The first entry of the key gets no finding. Each later one gets one, and all of them
        // name the same entry as the one in use.
        EXPECT_EQ(by.size(), (size_t)copies - 1) << copies;
        for (int k = 1; k < copies; ++k) {
            EXPECT_NE(by[firstLine + k].find("the program uses the entry on line " + std::to_string(usedLine) + ";"),
                      std::string::npos)
                << by[firstLine + k];
        }
    }
}

TEST(LngtoolCheck, UsageAndFileErrorsExitWithTwo)
{
    EXPECT_EQ(RunTool("").status, 2);
    EXPECT_EQ(RunTool("frobnicate x").status, 2);
    ToolRun help = RunTool("--help");
    // Usage that was asked for exits with 0, while the calls above get 2 because they name no
    // command or an unknown one.
    EXPECT_EQ(help.status, 0) << "asked for, the usage is no error";
    EXPECT_NE(help.output.find("lngtool update <rc files...> <file.lng>"), std::string::npos) << help.output;
    EXPECT_EQ(RunTool("check " + kRoot + "/translations/de/uninstall.lng").status, 2);
    ToolRun r = RunTool("check " + kProgramScript + " " + TempPath("nothing.lng"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("cannot open"), std::string::npos);
}

// Findings of the limits, as the program's loader sees the file.
TEST(LngtoolCheck, LimitsOfTheProgramsReaderAreReported)
{
    const std::vector<lng::ProgramText>& texts = TheProgram().texts;
    const std::string complete = CompleteFile();
    // Starts at the marker, without any header, so the tests below can put the marker at a
    // position of their choice.
    const std::string body = complete.substr(complete.find("***messages**"));
    auto lines = [](size_t n) {  // n short lines before the marker
        std::string s;
        for (size_t i = 0; i < n; ++i) s += "x\n";
        return s;
    };
    // The marker at 523,264 is found; one byte later it is not.
    EXPECT_TRUE(CheckIn1252(std::string(523264 - 8, ' ') + lines(4) + body).empty());
    {
        std::vector<lng::Finding> f = lng::CheckFile(std::string(523265 - 8, ' ') + lines(4) + body, texts);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].line, 5);
        EXPECT_NE(f[0].message.find("beyond the first 523,264 bytes"), std::string::npos) << f[0].message;
    }
    {
        // The marker starts at offset 4 of a file of 19 bytes. The reader wants 16 bytes from the
        // marker's start to the end of the file, so 20 would be needed.
        std::vector<lng::Finding> f = lng::CheckFile("a\nb\n***messages**\nx", texts);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].line, 3);
        EXPECT_NE(f[0].message.find("16 bytes before the end"), std::string::npos);
    }
    for (const char* wrong : {"**messages**", "***Messages**", "***MESSAGES***"}) {
        // body begins with the marker and CR LF. Dropping 14 bytes leaves the LF, so the entries
        // follow the wrong marker on lines of their own. They must not be reported one by one: the
        // near miss is the single finding.
        std::vector<lng::Finding> f = lng::CheckFile(std::string("head\n") + wrong + "\n" + body.substr(14), texts);
        ASSERT_EQ(f.size(), 1u) << wrong;
        EXPECT_EQ(f[0].line, 2) << wrong;
        EXPECT_NE(f[0].message.find("not the marker"), std::string::npos) << wrong;
    }
    {
        std::vector<lng::Finding> f = lng::CheckFile("no marker here at all, none", texts);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].line, 0);
    }
    // Entries beyond the 65,536 bytes of the body: padding comments move the last ones out.
    {
        // Three bytes stand before the marker, so the body ends at offset 3 + 65,536. The filler
        // stops about 2,000 bytes short of that, which leaves the first entries inside the body
        // and the later ones outside.
        std::string padded = "h\r\n***messages**\r\n";
        while (padded.size() < 65536 - 2000) padded += "; padding padding padding padding padding padding padding\r\n";
        // Skips the marker's 13 bytes and its CR LF, since padded already has a marker.
        padded += complete.substr(complete.find("***messages**\r\n") + 15);
        // The line that holds the body's last byte, and the one after it.
        size_t end = 3 + 65536;
        int line = 1;
        for (size_t i = 0; i < end; ++i) line += padded[i] == '\n';
        // Start of the line that holds the first byte outside the body. The assertion after it
        // makes sure that this line is an entry: a cut through a comment would lose no translation
        // and would test something else.
        size_t cutLine = padded.rfind('\n', end) + 1;
        ASSERT_EQ(padded[cutLine + 8], '=') << "the cut line must be an entry";
        std::vector<lng::Finding> f = CheckIn1252(padded);
        std::map<int, std::string> by = ByLine(f);
        ASSERT_TRUE(by.count(line)) << line;
        EXPECT_NE(by[line].find("crosses the end of the 65,536 bytes"), std::string::npos) << by[line];
        ASSERT_TRUE(by.count(line + 1));
        EXPECT_NE(by[line + 1].find("beyond the 65,536 bytes"), std::string::npos) << by[line + 1];
        for (const auto& e : by)
            if (e.first > 0 && e.first < line) ADD_FAILURE() << "line " << e.first << ": " << e.second;
        EXPECT_TRUE(by.count(0)) << "entries beyond the first ten are counted";
    }
    // Line ends: CR LF, LF and blank lines give the same line numbers as an editor.
    {
        std::string lf = "h\n***messages**\n\n\nADB98B19=\"x\"\n";
        std::string crlf = "h\r\n***messages**\r\n\r\n\r\nADB98B19=\"x\"\r\n";
        for (const std::string& s : {lf, crlf}) {
            std::map<int, std::string> by = ByLine(lng::CheckFile(s, texts));
            EXPECT_TRUE(by.count(5)) << s;
        }
    }
    // A NUL ends the body; a UTF-8 file and a byte order mark are named.
    {
        std::string s = complete;
        s.insert(s.find("\r\n", s.find("***messages**")) + 2, std::string("\0\r\n", 3));
        std::map<int, std::string> by = ByLine(lng::CheckFile(s, texts));
        ASSERT_TRUE(by.count(4));
        EXPECT_NE(by[4].find("a NUL byte ends the language file"), std::string::npos);
    }
    {
        std::string s = complete;
        s.insert(s.find("[Done]") + 1, "\xC3\xA4");
        std::map<int, std::string> by = ByLine(lng::CheckFile("\xEF\xBB\xBF" + s, texts));
        ASSERT_TRUE(by.count(1));
        EXPECT_NE(by[1].find("the file is UTF-8 with a byte order mark"), std::string::npos);
        // A byte order mark before text that is otherwise plain ASCII is reported too, and it is
        // the only finding, because ASCII bytes mean the same in UTF-8 and in code page 1252.
        std::vector<lng::Finding> ascii = lng::CheckFile("\xEF\xBB\xBF" + complete, texts);
        ASSERT_EQ(ascii.size(), 1u);
        EXPECT_NE(ascii[0].message.find("byte order mark"), std::string::npos) << ascii[0].message;
    }
    // A UTF-8 file gets one finding, not one per line of bytes that follow from it.
    {
        std::string russian = "Language: \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n"
                              "Code page: 1252\r\nTranslator: x\r\n" + body;
        for (const char* key : {"adb98b19=\"", "981282e8=\"", "29b544f7=\""})  // Cyrillic, with 0x81 and 0x98 bytes
            russian.insert(russian.find(key) + 10, "\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE \xD1\x81\xD0\x98");
        for (const std::string& f : {russian, "\xEF\xBB\xBF" + russian}) {
            std::vector<lng::Finding> found = lng::CheckFile(f, texts);
            // Read in code page 1252 these texts hold bytes without a character and words of no
            // language. All of that follows from the wrong encoding, so naming the encoding has to
            // replace it.
            ASSERT_EQ(found.size(), 1u) << ByLine(found).begin()->second;
            EXPECT_NE(found[0].message.find("UTF-8"), std::string::npos) << found[0].message;
        }
    }
    // The last line without a line break is read only to 255 bytes.
    {
        std::string s = complete + "1d062a46=\"" + std::string(300, 'y') + "\"";
        std::vector<lng::Finding> f = lng::CheckFile(s, texts);
        bool cut = false;
        for (const lng::Finding& x : f) cut = cut || x.message.find("reads only 255 bytes") != std::string::npos;
        EXPECT_TRUE(cut);
    }
}

TEST(LngtoolCheck, ValuesLongerThanTheProgramsBuffersAreReported)
{
    const std::vector<lng::ProgramText>& texts = TheProgram().texts;
    // The limits are the buffers of textlimits.h less the terminator: 512 gives 511, 1024 gives
    // 1023 and 520 gives 519.
    const struct {
        const char* key;
        size_t fits;  // the longest value that fits
        const char* name;
    } cases[] = {{"29b544f7", 511, "message"}, {"adb98b19", 1023, "dialog text"}, {"9b889d24", 519, "scaling entry"}};
    for (const auto& c : cases) {
        for (size_t extra = 0; extra < 2; ++extra) {
            // A scaling entry has to keep its form, so its length is made up with blanks: 7
            // characters of 100*100 and 512 blanks make 519. The other two values may be any
            // letters.
            std::string value = c.key == std::string("9b889d24") ? "100*100" + std::string(c.fits - 7 + extra, ' ')
                                                                 : std::string(c.fits + extra, 'v');
            std::string s = CompleteFile();
            // Eleven bytes are the line feed, the eight digits, the = and the quote. The old value
            // ends at the next quote, which holds for these three texts because none has a quote
            // in it.
            size_t at = s.find(std::string("\n") + c.key + "=\"") + 11;
            s.replace(at, s.find('"', at) - at, value);
            std::map<int, std::string> by = ByLine(lng::CheckFile(s, texts));
            bool reported = false;
            for (const auto& e : by) reported = reported || e.second.find(std::string("buffer for a ") + c.name) != std::string::npos;
            // extra 0 is the longest value that still fits and must pass; extra 1 is one byte more
            // and must be reported.
            EXPECT_EQ(reported, extra == 1) << c.name << " " << value.size();
        }
    }
}

// Every damaged form of a real translation gives findings, never a crash.
TEST(LngtoolCheck, DamagedFilesNeverCrashTheCheck)
{
    const std::vector<lng::ProgramText>& texts = TheProgram().texts;
    const std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    ASSERT_FALSE(german.empty());
    // A fixed seed gives the same 400 damaged files on each run, so a failure can be repeated.
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, so the bits above them are
        // used. The multiplication may overflow: unsigned arithmetic wraps.
        return (seed >> 8) & 0xFFFFFF;
    };
    // Mostly characters with a meaning in the format. A NUL is among them, so their number comes
    // from sizeof, less the terminator; strlen would stop at the NUL.
    const char inserts[] = "\"\\\r\n\f\0=*%&;";
    for (int i = 0; i < 400; ++i) {
        std::string s = german;
        int edits = 1 + (int)(next() % 8);
        // The last kind of edit cuts the file at a random place and may leave nothing. The loop
        // then ends, because the remainder by a size of 0 is undefined.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = next() % s.size();
            switch (next() % 4) {
            case 0: s[at] = (char)next(); break;
            case 1: s.insert(at, 1, inserts[next() % (sizeof inserts - 1)]); break;
            case 2: s.erase(at, 1 + next() % 40); break;
            default: s.resize(at); break;
            }
        }
        std::vector<lng::Finding> f = lng::CheckFile(s, texts);
        for (const lng::Finding& x : f) EXPECT_FALSE(x.message.empty());
        // update keeps what it cannot read, and its result reads the same way twice.
        std::string updated, again, error;
        lng::UpdateTally tally;
        // Update may refuse a damaged file, and then the case is done. When it accepts one,
        // updating its result once more has to succeed and change nothing.
        if (!lng::UpdateFile(s, texts, &updated, &tally, &error)) continue;
        ASSERT_TRUE(lng::UpdateFile(updated, texts, &again, &tally, &error));
        EXPECT_EQ(again, updated) << i;
        (void)lng::CheckFile(updated, texts);
    }
}

TEST(LngtoolScript, DamagedScriptsNeverCrashTheReader)
{
    const std::string script = ReadBytes(kProgramScript);
    ASSERT_FALSE(script.empty());
    std::string path = TempPath("damaged.rc");
    unsigned seed = 777;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    const char inserts[] = "\"\\,{}()#\n/*|";
    for (int i = 0; i < 150; ++i) {
        std::string s = script;
        for (int e = 0; e < 3; ++e) {
            // Three edits take away at most 60 bytes, far less than the script has, so the size
            // never becomes 0 here.
            size_t at = next() % s.size();
            if (next() % 2) s.insert(at, 1, inserts[next() % (sizeof inserts - 1)]);
            else s.erase(at, 1 + next() % 20);
        }
        WriteBytes(path, s);
        rc::Script r;
        bool ok = rc::ReadScript(r, path, {kRoot});
        // Damage may leave a script that can still be read, so both results are allowed. A refusal
        // that names no error is not.
        EXPECT_TRUE(ok || !r.errors.empty());
    }
    remove(path.c_str());
}

// ---------------------------------------------------------------------------

// The program's resource script with its English changed as a developer
// changes it, read as lngtool reads the real one.
struct ChangedProgram {
    // The file stays on disk for commands that take the script by its path. The test that asked
    // for it removes it.
    std::string path;
    Program program;
};

// Edits are applied in turn, each at the first place where its text is found, so a later edit can
// meet text that an earlier one put in. EXPECT is used because ASSERT cannot leave a function that
// returns a value.
ChangedProgram ChangeProgram(const std::vector<std::pair<std::string, std::string>>& edits)
{
    ChangedProgram c;
    std::string script = ReadBytes(kProgramScript);
    for (const auto& e : edits) {
        size_t at = script.find(e.first);
        EXPECT_NE(at, std::string::npos) << e.first;
        if (at != std::string::npos) script.replace(at, e.first.size(), e.second);
    }
    // Each call in a run writes to this same path. Results of earlier calls keep the texts they
    // have read, but the file itself holds the latest script.
    c.path = TempPath("changed.rc");
    WriteBytes(c.path, script);
    std::vector<std::string> errors;
    // The copy lies in the temporary folder, away from the headers the script includes. They are
    // found through the source folder instead.
    c.program.ok = rc::ReadScript(c.program.script, c.path, {kRoot});
    c.program.texts = lng::ProgramTexts(c.program.script, &errors);
    c.program.ok = c.program.ok && errors.empty();
    return c;
}


// Exact copies of lines in the program's script, used to remove, move or follow a whole control. A
// change of such a line there, even of a blank, has to be made here too, or ChangeProgram reports
// that it does not find the text.
const char kOkLine[] = "    CONTROL \"OK\", IDOK, QZ_BUTTON_CLASS, BS_DEFPUSHBUTTON | WS_TABSTOP, 111, 209, 50, 14\n";
const char kSelectAllLine[] =
    "    CONTROL \"Select &all\", IDC_SELECT_ALL, QZ_BUTTON_CLASS, QZ_BUTTON, 16, 119, 108, 14\n";
const char kOrderLine[] = "    CONTROL \"&Order\", IDC_ORDER, QZ_BUTTON_CLASS, QZ_BUTTON, 198, 134, 60, 14\n";
const char kHomeLine[] = "    CONTROL \"Ho&me page\", IDC_HOME_PAGE, QZ_BUTTON_CLASS, QZ_BUTTON, 259, 134, 60, 14\n";

// One English change of each kind, applied to the German translation.
TEST(LngtoolUpdate, EachEnglishChangeLeavesTheTranslationAsTheTranslatorNeedsIt)
{
    const std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    // The select control is taken out and put back further down, before the OK button, with
    // another text and the same id. Its translation has to be found again through the id and not
    // through its place in the dialog.
    ChangedProgram changed = ChangeProgram({
        {"CONTROL \"Done\", IDOK,", "CONTROL \"Finish\", IDOK,"},                            // changed text
        {kHomeLine, std::string(kHomeLine) + "    CONTROL \"Visit the &forum\", 5999, QZ_BUTTON_CLASS, "
                                              "QZ_BUTTON, 259, 150, 60, 14\n"},                 // new text
        {kOrderLine, ""},                                                                      // removed text
        {kSelectAllLine, ""},                                                                  // changed, and moved
        {kOkLine, "    CONTROL \"Select &every type\", IDC_SELECT_ALL, QZ_BUTTON_CLASS, QZ_BUTTON, 16, 140, 108, "
                  "14\n" + std::string(kOkLine)},
        {"IDS_UNINSTALL_DONE    \"Uninstall completed\"", "IDS_UNINSTALL_DONE    \"Uninstall finished\""},  // a message
    });
    ASSERT_TRUE(changed.program.ok);
    const std::vector<lng::ProgramText>& texts = changed.program.texts;
    std::string updated, error;
    lng::UpdateTally tally;
    ASSERT_TRUE(lng::UpdateFile(german, texts, &updated, &tally, &error)) << error;

    const std::string review = "; review: the English was ";
    const struct {
        const char* what;
        std::string written;     // in the updated file, as one piece
        const char* english;     // the program's text now
        const char* context;
        std::string shown;       // what the program shows for it from the updated file
        bool marked;             // check: marked for review
    } cases[] = {
        {"changed text", "; DONEDLG control 1: \"Finish\"\r\n" + review + "\"Done\"; check the translation, then delete "
                         "the ; before the entry\r\n;" + lng::KeyOf("Finish", "DONEDLG", 1) + "=\"" +
                         Translated(german, "Done", "DONEDLG") + "\"\r\n",
         "Finish", "DONEDLG", "Finish", true},
        {"new text", "; DONEDLG control 5999: \"Visit the &forum\"\r\n;" + lng::KeyOf("Visit the &forum", "DONEDLG", 1) +
                     "=\"Visit the &forum\"\r\n",
         "Visit the &forum", "DONEDLG", "Visit the &forum", false},
        {"changed text, control moved", "; SETUPDLG control 5121: \"Select &every type\"\r\n" + review +
                                        "\"Select &all\"; check the translation, then delete the ; before the entry\r\n;" +
                                        lng::KeyOf("Select &every type", "SETUPDLG", 1) + "=\"" +
                                        Translated(german, "Select &all", "SETUPDLG") + "\"\r\n",
         "Select &every type", "SETUPDLG", "Select &every type", true},
        {"changed message", "; message 5105: \"Uninstall finished\"\r\n" + review + "\"Uninstall completed\"; check the "
                            "translation, then delete the ; before the entry\r\n;" +
                            lng::KeyOf("Uninstall finished", "", 0) + "=\"" +
                            Translated(german, "Uninstall completed", nullptr, 0) + "\"\r\n",
         "Uninstall finished", nullptr, "Uninstall finished", true},
    };
    std::vector<lng::Finding> findings = lng::CheckFile(updated, texts);
    std::map<int, const lng::Finding*> untranslated;
    for (const lng::Finding& f : findings) {
        // An updated file may have texts still to do but no fault: the comments that update writes
        // must not be taken for broken entries.
        EXPECT_NE(f.sort, lng::Finding::kFault) << f.line << ": " << f.message;
        if (f.sort == lng::Finding::kUntranslated) untranslated[f.line] = &f;
    }
    for (const auto& c : cases) {
        size_t at = updated.find(c.written);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << updated;
        // The old translation stands behind a ; and has no effect, so the program shows the new
        // English until a translator has looked at the entry.
        EXPECT_EQ(Translated(updated, c.english, c.context, c.context ? 1 : 0), c.shown) << c.what;
        // The 2 subtracted leaves out the closing CR LF of the piece, so the count ends on its
        // last line. That is the entry itself, where the check reports the text.
        int line = 1 + (int)std::count(updated.begin(), updated.begin() + (long)(at + c.written.size() - 2), '\n');
        ASSERT_TRUE(untranslated.count(line)) << c.what << " at line " << line;
        EXPECT_EQ(untranslated[line]->review, c.marked) << c.what << ": " << untranslated[line]->message;
    }
    // Three texts marked for review and one new. The removed text is no longer asked for, so it is
    // not among them.
    EXPECT_EQ(untranslated.size(), 4u);
    // Removed text: its translation waits in the comment block at the end, out of the program's reach.
    std::string order = Translated(german, "&Order", "DONEDLG");
    // A translation equal to the English would make the search below say nothing about which of
    // the two was kept.
    ASSERT_NE(order, "&Order");
    size_t gone = updated.find("; ---- Entries whose English text is gone");
    ASSERT_NE(gone, std::string::npos);
    EXPECT_NE(updated.find("; DONEDLG control 5105: \"&Order\"\r\n;" + lng::KeyOf("&Order", "DONEDLG", 1) + "=\"" +
                               lng::EscapeForFile(order) + "\"\r\n",
                           gone),
              std::string::npos)
        << updated.substr(gone);
    EXPECT_EQ(Translated(updated, "&Order", "DONEDLG"), "&Order");
    EXPECT_EQ(tally.review, 3u);
    EXPECT_EQ(tally.added, 1u);
    EXPECT_EQ(tally.gone, 1u);
    // Every translation whose English is unchanged stays as it was written.
    size_t unchanged = 0;
    // Walks the program's texts as they are now. A key that is not at the start of a line in the
    // German file belongs to a new or changed text and is skipped. The entry is compared together
    // with the line feeds around it, so nothing may have been added to its line.
    for (const lng::ProgramText& t : texts) {
        size_t line = german.find("\n" + t.key + "=\"");
        if (line == std::string::npos) continue;
        std::string entry = german.substr(line, german.find('\n', line + 1) - line + 1);
        EXPECT_NE(updated.find(entry), std::string::npos) << entry;
        ++unchanged;
    }
    // Four keys are not in the old file: those of Finish, the forum button, the new select text
    // and the message Uninstall finished.
    EXPECT_EQ(unchanged, texts.size() - 4);
    // A second run changes nothing; deleting the mark makes the old translation count again.
    std::string again;
    ASSERT_TRUE(lng::UpdateFile(updated, texts, &again, &tally, &error));
    EXPECT_EQ(again, updated);
    std::string key = lng::KeyOf("Finish", "DONEDLG", 1);
    std::string accepted = updated;
    // Takes out a single character, the ; before the key, which is all that the note in the file
    // asks of the translator. One of the four open texts is then done, and three remain.
    accepted.replace(accepted.find(";" + key), 1, "");
    EXPECT_EQ(Translated(accepted, "Finish", "DONEDLG"), Translated(german, "Done", "DONEDLG"));
    size_t left = 0;
    for (const lng::Finding& f : lng::CheckFile(accepted, texts)) left += f.sort == lng::Finding::kUntranslated;
    EXPECT_EQ(left, 3u);
    remove(changed.path.c_str());
}

// A file with lines meant as entries that update cannot read is refused
// whole, each line named, rather than losing their texts.
TEST(LngtoolUpdate, DamagedEntriesAreRefusedWithTheirLinesAndTheFileUnchanged)
{
    const std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    const std::string entry = "adb98b19=\"Fertig\"";  // DONEDLG "Done"
    // With the line ends around it, the search makes sure that this is the live entry on a line of
    // its own, so that the damage below hits what it should.
    ASSERT_NE(german.find("\r\n" + entry + "\r\n"), std::string::npos);
    int line = 1 + (int)std::count(german.begin(), german.begin() + (long)german.find(entry), '\n');
    ChangedProgram changed = ChangeProgram({{"CONTROL \"Done\", IDOK,", "CONTROL \"Finish\", IDOK,"}});
    ASSERT_TRUE(changed.program.ok);
    const struct {
        const char* damaged;
        const char* said;
    } cases[] = {
        {"adb98b19=\"Fertig", "no closing double quote"},
        {";adb98b19=\"Fertig", "no closing double quote"},
        {"adb98b19 = \"Fertig\"", "a blank stands between the key and \"=\""},
        {"adb98b19= \"Fertig\"", "a blank stands between \"=\" and the quote"},
        {"ADB98B19=\"Fertig\"", "the key ADB98B19 is no key of eight lowercase"},
        {"adb98b1=\"Fertig\"", "the key adb98b1 has 7 digits"},
        {"  adb98b19=\"Fertig\"", "the key must stand at the very start"},
        {"adb98b19=Fertig", "must begin with a double quote"},
    };
    for (const auto& c : cases) {
        std::string file = german;
        file.replace(file.find(entry), entry.size(), c.damaged);
        // Tried with the English unchanged and with it changed. A damaged line must be refused
        // whether or not the script still has its text, for in both cases writing the file anew
        // could drop the translation.
        for (const std::vector<lng::ProgramText>* texts :
             {&TheProgram().texts, (const std::vector<lng::ProgramText>*)&changed.program.texts}) {
            std::string out, error;
            lng::UpdateTally tally;
            std::vector<lng::Finding> refused;
            EXPECT_FALSE(lng::UpdateFile(file, *texts, &out, &tally, &error, &refused)) << c.damaged;
            // One damaged line gives one refusal, also where the entry was commented out: old
            // translations kept behind a ; are worth keeping too.
            ASSERT_EQ(refused.size(), 1u) << c.damaged;
            EXPECT_EQ(refused[0].line, line) << c.damaged;
            EXPECT_NE(refused[0].message.find(c.said), std::string::npos) << refused[0].message;
            EXPECT_NE(error.find("the file is unchanged"), std::string::npos) << error;
        }
    }
    // The command: exit 1, every line named, the file and its .bak untouched.
    std::string file = german;
    file.replace(file.find(entry), entry.size(), cases[0].damaged);
    const std::string other = "981282e8=\"Alle &ausw\xE4hlen\"";
    ASSERT_NE(file.find(other), std::string::npos);
    int otherLine = 1 + (int)std::count(file.begin(), file.begin() + (long)file.find(other), '\n');
    // The second damage adds no line feed, so both line numbers still hold. Two damaged lines show
    // that the command names all of them and does not stop at the first.
    file.replace(file.find(other), other.size(), "981282e8 =\"Alle &ausw\xE4hlen\"");
    std::string lng = TempPath("damaged.lng");
    WriteBytes(lng, file);
    // A copy left by an earlier run would make the later look at the .bak file meaningless.
    remove((lng + ".bak").c_str());
    ToolRun r = RunTool("update " + changed.path + " " + lng + " -I " + kRoot);
    EXPECT_EQ(r.status, 1) << r.output;
    std::map<int, std::string> by = ReportedLines(lng, r.output);
    EXPECT_TRUE(by.count(line) && by.count(otherLine)) << r.output;
    EXPECT_EQ(by.size(), 2u) << r.output;
    EXPECT_NE(r.output.find("2 lines read as no entry"), std::string::npos) << r.output;
    EXPECT_EQ(ReadBytes(lng), file);
    EXPECT_TRUE(ReadBytes(lng + ".bak").empty());
    remove(lng.c_str());
    remove(changed.path.c_str());
}

// Texts that an English edit removed and a later one restored: their
// translations come back from the block of gone texts, once each.
TEST(LngtoolUpdate, TextsThatComeBackAreRevived)
{
    const std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    ChangedProgram without = ChangeProgram({{kOrderLine, ""}, {kHomeLine, ""}});
    ASSERT_TRUE(without.program.ok);
    std::string first, second, error;
    lng::UpdateTally tally;
    // first is the file after the two texts went, second the one after they came back, each
    // written from the one before as a translator's file would be.
    ASSERT_TRUE(lng::UpdateFile(german, without.program.texts, &first, &tally, &error)) << error;
    EXPECT_EQ(tally.gone, 2u);
    ASSERT_TRUE(lng::UpdateFile(first, TheProgram().texts, &second, &tally, &error)) << error;
    EXPECT_EQ(tally.revived, 2u);
    // A text that comes back with its translation must not be counted as new as well.
    EXPECT_EQ(tally.added, 0u);
    for (const char* english : {"&Order", "Ho&me page"}) {
        std::string key = lng::KeyOf(english, "DONEDLG", 1);
        EXPECT_EQ(Translated(second, english, "DONEDLG"), Translated(german, english, "DONEDLG")) << english;
        // Counts the key anywhere in the file, also behind a ;. The entry has to be moved out of
        // the block at the end, and a copy left there would be counted as a second one.
        size_t n = 0;
        for (size_t at = second.find(key); at != std::string::npos; at = second.find(key, at + 1)) ++n;
        EXPECT_EQ(n, 1u) << english << " once in the file";
    }
    EXPECT_EQ(second.find("Entries whose English text is gone"), std::string::npos) << "nothing left there";
    size_t untranslated = 0;
    for (const lng::Finding& f : lng::CheckFile(second, TheProgram().texts)) {
        EXPECT_NE(f.sort, lng::Finding::kFault) << f.line << ": " << f.message;
        untranslated += f.sort == lng::Finding::kUntranslated;
    }
    EXPECT_EQ(untranslated, 0u);
    // A file an earlier update left with the texts new and untranslated and
    // their translations at the end: the translations win.
    std::string stale = first;
    size_t gone = stale.find("\r\n; ---- Entries whose English text is gone");
    ASSERT_NE(gone, std::string::npos);
    std::string block = stale.substr(gone);
    stale.erase(gone);
    for (const char* english : {"&Order", "Ho&me page"}) {
        lng::ProgramText t = *FindText(lng::KeyOf(english, "DONEDLG", 1));
        stale += "\r\n" + lng::CommentLine(t) + "\r\n" + lng::UntranslatedEntry(t);
    }
    stale += block;
    ASSERT_TRUE(lng::UpdateFile(stale, TheProgram().texts, &second, &tally, &error)) << error;
    EXPECT_EQ(tally.revived, 2u);
    for (const char* english : {"&Order", "Ho&me page"})
        EXPECT_EQ(Translated(second, english, "DONEDLG"), Translated(german, english, "DONEDLG")) << english;
    // An entry marked for review when it went comes back marked.
    ChangedProgram finish = ChangeProgram({{"CONTROL \"Done\", IDOK,", "CONTROL \"Finish\", IDOK,"}});
    ASSERT_TRUE(finish.program.ok);
    std::string review, goneAgain, back;
    ASSERT_TRUE(lng::UpdateFile(german, finish.program.texts, &review, &tally, &error));
    // Close gets an id of its own, 5998, so it cannot be taken for a changed Finish through the
    // id. The marked entry therefore moves to the block of gone texts, and its note has to survive
    // there.
    ChangedProgram neither = ChangeProgram({{"CONTROL \"Done\", IDOK,", "CONTROL \"Close\", 5998,"}});
    ASSERT_TRUE(lng::UpdateFile(review, neither.program.texts, &goneAgain, &tally, &error));
    EXPECT_EQ(tally.gone, 1u);
    ASSERT_TRUE(lng::UpdateFile(goneAgain, finish.program.texts, &back, &tally, &error));
    EXPECT_EQ(tally.revived, 1u);
    EXPECT_EQ(Translated(back, "Finish", "DONEDLG"), "Finish") << "still commented out";
    EXPECT_NE(back.find(";" + lng::KeyOf("Finish", "DONEDLG", 1) + "=\"Fertig\""), std::string::npos);
    // The note still names Done, the English that the German text was made from, and not Finish,
    // under whose key the entry now stands.
    EXPECT_NE(back.find(std::string(lng::kReviewNote) + "\"Done\""), std::string::npos);
    for (const ChangedProgram* c : {&without, &finish, &neither}) remove(c->path.c_str());
}

// A file whose comments name no control id (the earlier skeleton wrote
// "; SETUPDLG: ...") keeps a changed text's translation for review when its
// English is alike enough to one of its dialog's old texts.
TEST(LngtoolUpdate, ChangedTextsWithoutControlIdsAreMatchedBySimilarity)
{
    std::string file = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    for (const char* dialog : {"SETUPDLG", "DONEDLG", "CONTEXTITEMS"}) {
        std::string from = std::string("; ") + dialog + " control ", to = std::string("; ") + dialog + ": ";
        for (size_t at = file.find(from); at != std::string::npos; at = file.find(from, at)) {
            // The cut ends behind the colon and its blank and spares the quote, so "; SETUPDLG
            // control 5121: " becomes "; SETUPDLG: " and the English text in the comment stays.
            // That text is all that is left to match by.
            size_t colon = file.find(": \"", at);
            file.replace(at, colon + 2 - at, to);
        }
    }
    for (const char* dialog : {"SETUPDLG", "DONEDLG", "CONTEXTITEMS"})
        ASSERT_EQ(file.find(std::string("; ") + dialog + " control "), std::string::npos);
    ChangedProgram changed = ChangeProgram({
        {"CONTROL \"Done\", IDOK,", "CONTROL \"Done!\", IDOK,"},                         // alike
        {"CONTROL \"Select &all\", IDC_SELECT_ALL,", "CONTROL \"Select &all types\", IDC_SELECT_ALL,"},  // alike
        {"CONTROL \"&Order\", IDC_ORDER,", "CONTROL \"Buy a licence\", IDC_ORDER,"},    // no longer alike
    });
    ASSERT_TRUE(changed.program.ok);
    std::string updated, error;
    lng::UpdateTally tally;
    ASSERT_TRUE(lng::UpdateFile(file, changed.program.texts, &updated, &tally, &error)) << error;
    // Done and Select &all are close enough to their new texts to be matched. Buy a licence has
    // too little in common with &Order, so the one counts as new and the other as gone.
    EXPECT_EQ(tally.review, 2u);
    EXPECT_EQ(tally.added, 1u);
    EXPECT_EQ(tally.gone, 1u);
    const struct {
        const char* english;
        const char* context;
        const char* was;
    } reviewed[] = {{"Done!", "DONEDLG", "Done"}, {"Select &all types", "SETUPDLG", "Select &all"}};
    for (const auto& r : reviewed) {
        std::string entry = ";" + lng::KeyOf(r.english, r.context, 1) + "=\"" +
                            lng::EscapeForFile(Translated(file, r.was, r.context)) + "\"";
        size_t at = updated.find(entry);
        ASSERT_NE(at, std::string::npos) << r.english << "\n" << updated;
        // Searches backwards from the entry, since the note stands above it, and expects the old
        // English in it.
        EXPECT_NE(updated.rfind(std::string(lng::kReviewNote) + "\"" + r.was + "\"", at), std::string::npos);
        EXPECT_EQ(Translated(updated, r.english, r.context), r.english) << "shown in English until reviewed";
    }
    size_t gone = updated.find("; ---- Entries whose English text is gone");
    ASSERT_NE(gone, std::string::npos);
    EXPECT_NE(updated.find(";" + lng::KeyOf("&Order", "DONEDLG", 1), gone), std::string::npos);
    EXPECT_NE(updated.find(";" + lng::KeyOf("Buy a licence", "DONEDLG", 1) + "=\"Buy a licence\""), std::string::npos);
    for (const lng::Finding& f : lng::CheckFile(updated, changed.program.texts))
        EXPECT_NE(f.sort, lng::Finding::kFault) << f.line << ": " << f.message;
    remove(changed.path.c_str());
}

TEST(LngtoolUpdate, CommandRewritesTheFileAndKeepsTheOldOne)
{
    ChangedProgram changed = ChangeProgram({{"CONTROL \"Done\", IDOK,", "CONTROL \"Finish\", IDOK,"}});
    ASSERT_TRUE(changed.program.ok);
    const std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    std::string lng = TempPath("update.lng");
    WriteBytes(lng, german);
    ToolRun r = RunTool("update " + changed.path + " " + lng + " -I " + kRoot);
    EXPECT_EQ(r.status, 0) << r.output;
    // 93 and 1 make up the 94 entries of the German file, scaling and direction entries included.
    EXPECT_NE(r.output.find("93 kept, 1 marked for review, 0 new, 0 gone"), std::string::npos) << r.output;
    EXPECT_EQ(ReadBytes(lng + ".bak"), german);
    std::string expected, error;
    lng::UpdateTally tally;
    ASSERT_TRUE(lng::UpdateFile(german, changed.program.texts, &expected, &tally, &error));
    // The command has to write the same bytes as the library call, so what the tests above show
    // for UpdateFile holds for the command's file too.
    EXPECT_EQ(ReadBytes(lng), expected);
    ToolRun check = RunTool("check " + changed.path + " " + lng + " -I " + kRoot);
    EXPECT_EQ(check.status, 0) << "a text marked for review alone does not fail the check:\n" << check.output;
    EXPECT_NE(check.output.find("1 text not translated yet, which the program shows in English, 1 of them marked "
                                "for review"),
              std::string::npos)
        << check.output;
    // Run again with the program's real script, where Finish is gone and Done is back. The file
    // that the first run left must be accepted as input.
    r = RunTool("update " + kProgramScript + " " + lng);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(RunTool("update " + lng + " " + kProgramScript).status, 2) << "the script comes first";
    remove(lng.c_str());
    remove((lng + ".bak").c_str());
    remove(changed.path.c_str());
}

// ---------------------------------------------------------------------------

TEST(LngtoolModule, ScriptHasTheTranslationsTheScaledLayoutAndOnlyTheModulesResources)
{
    ASSERT_TRUE(TheProgram().ok);
    std::string out, error;
    ASSERT_TRUE(lng::WriteModuleScript(TheProgram().script, ReadBytes(kRoot + "/translations/de/uninstall.lng"), 1252,
                                       &out, &error))
        << error;
    EXPECT_NE(out.find("CAPTION \"Quonzel-Einrichtung\""), std::string::npos);
    // Each value is multiplied by its percentage and cut to a whole number: 16 * 1.12 = 17.92
    // gives 17, 119 * 1.06 = 126.14 gives 126, 108 * 1.12 = 120.96 gives 120, and 14 * 1.06 =
    // 14.84 stays 14. The two octal escapes are the umlaut's bytes in UTF-8.
    EXPECT_NE(out.find("CONTROL \"Alle &ausw\\303\\244hlen\", IDC_SELECT_ALL, QZ_BUTTON_CLASS, QZ_BUTTON, 17, 126, 120, 14"),
              std::string::npos)
        << "texts translated, coordinates scaled by 112*106, every other token kept";
    // The dialog's size is scaled, 331 to 370 and 228 to 241, but its position is not: 53, 46 is
    // the same in the Hebrew script below, which scales nothing.
    EXPECT_NE(out.find("SETUPDLG DIALOG 53, 46, 370, 241"), std::string::npos);
    EXPECT_NE(out.find("CONTEXTITEMS DIALOG 42, 45, 279, 188"), std::string::npos);
    EXPECT_NE(out.find("IDS_UNINSTALL_DONE    \"Deinstallation abgeschlossen\""), std::string::npos);
    EXPECT_NE(out.find("KVXICON ICON \"res/kvx.ico\""), std::string::npos);
    EXPECT_NE(out.find("#define QZ_CHECK"), std::string::npos);
    EXPECT_NE(out.find("Entpacken\"\" im Kontextmen\\303\\274"), std::string::npos);
    for (const char* gone : {"DELICON ICON", "RT_MANIFEST", "VERSIONINFO", "#pragma code_page(1252)", "LANGUAGE LANG_ENGLISH",
                             "Quonzel Setup", "RTL DIALOG"})
        EXPECT_EQ(out.find(gone), std::string::npos) << gone;

    EXPECT_EQ(out.find("#pragma code_page(65001)"), out.find('\n', out.find("*/")) + 1) << "texts in UTF-8";
    std::string hebrew;
    ASSERT_TRUE(lng::WriteModuleScript(TheProgram().script, ReadBytes(kRoot + "/translations/he/uninstall.lng"),
                                       1255, &hebrew, &error));
    EXPECT_NE(hebrew.find("RTL DIALOG 0, 0, 10, 10"), std::string::npos);
    EXPECT_NE(hebrew.find("SETUPDLG DIALOG 53, 46, 331, 228"), std::string::npos) << "100*100 keeps the layout";
    // He and tav of the caption, in UTF-8.
    EXPECT_NE(hebrew.find("CAPTION \"\\327\\224\\327\\252\\327\\247\\327\\240\\327\\252 Quonzel\""), std::string::npos);
}

TEST(LngtoolModule, CodePageComesFromTheHeaderAndItsBytesAreChecked)
{
    EXPECT_EQ(lng::DeclaredCodePage(ReadBytes(kRoot + "/translations/de/uninstall.lng")), 1252);
    EXPECT_EQ(lng::DeclaredCodePage(ReadBytes(kRoot + "/translations/he/uninstall.lng")), 1255);
    // 0 means that no code page is declared; a placeholder in place of the number counts as that
    // too.
    EXPECT_EQ(lng::DeclaredCodePage("Code page: <yours>\n***messages**\n"), 0);
    EXPECT_EQ(lng::DeclaredCodePage("***messages**\nCode page: 1252\n"), 0) << "only the header counts";
    std::string utf8;
    ASSERT_TRUE(lng::ToUtf8("\xE0\xFA", 1255, &utf8));
    EXPECT_EQ(utf8, "\xD7\x90\xD7\xAA");
    ASSERT_TRUE(lng::ToUtf8("\xE4", 1252, &utf8));
    EXPECT_EQ(utf8, "\xC3\xA4");
    size_t bad = 0;
    // bad receives the offset of the first byte that is no character. a and b are at 0 and 1, so
    // FF is at 2.
    EXPECT_FALSE(lng::ToUtf8("ab\xFF", 1255, &utf8, &bad));
    EXPECT_EQ(bad, 2u);
    // A byte the named code page lacks is a finding on its line.
    std::string file = CompleteFile();
    file.insert(0, "Code page: 1252\r\n");
    EXPECT_TRUE(lng::CheckFile(file, TheProgram().texts).empty());
    size_t at = file.find("[Done]");
    // The byte goes in behind the bracket. at itself has not moved, so counting the line feeds
    // before it gives the line of the entry.
    file.insert(at + 1, "\x81");
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += file[i] == '\n';
    std::map<int, std::string> by = ByLine(lng::CheckFile(file, TheProgram().texts));
    ASSERT_TRUE(by.count(line));
    EXPECT_NE(by[line].find("the byte 0x81 is no character of code page 1252"), std::string::npos) << by[line];
    std::string out = TempPath("nocodepage.rc");
    ToolRun r = RunTool("module " + kProgramScript + " " + kRoot + "/native/lngtool/fixtures/clean-no-codepage.lng -o " + out);
    // The texts cannot be converted to UTF-8 without knowing their code page. The command stops
    // with 2, as for a usage error, since the user can give the code page as an option.
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("does not say its code page"), std::string::npos) << r.output;
}

TEST(LngtoolModule, CommandRefusesAFileWithFindings)
{
    std::string out = TempPath("module.rc");
    // Removed first, so that an empty read after the command can only mean that this run wrote
    // nothing.
    remove(out.c_str());
    // The fixture declares no code page, so one is given on the command line. The refusal then
    // comes from the findings, with exit code 1, and not from the unknown code page, with 2.
    ToolRun r = RunTool("module " + kProgramScript + " " + kRoot + "/native/lngtool/fixtures/broken.lng -o " + out +
                        " --codepage 1252");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no module script made"), std::string::npos) << r.output;
    EXPECT_TRUE(ReadBytes(out).empty());
    r = RunTool("module " + kProgramScript + " " + kRoot + "/translations/de/uninstall.lng -o " + out);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(ReadBytes(out).find("Quonzel-Einrichtung"), std::string::npos);
    remove(out.c_str());
    // Without -o the command has no place to write to, which is a usage error although the
    // language file is in order.
    EXPECT_EQ(RunTool("module " + kProgramScript + " " + kRoot + "/translations/de/uninstall.lng").status, 2);
}

// A change of an English text never breaks the build of a shipped module:
// the texts not translated yet keep their English, and the count is a warning.
TEST(LngtoolModule, UntranslatedTextsKeepTheirEnglish)
{
    std::string half = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    for (const char* key : {"adb98b19", "981282e8"}) {  // DONEDLG "Done", SETUPDLG "Select &all"
        size_t at = half.find(std::string("\n") + key + "=\"");
        ASSERT_NE(at, std::string::npos) << key;
        // A ; before the key turns the entry into a comment, the same state in which the skeleton
        // leaves a text that is still to be done.
        half.insert(at + 1, ";");
    }
    std::string lng = TempPath("half.lng"), out = TempPath("half.rc");
    WriteBytes(lng, half);
    ToolRun r = RunTool("module " + kProgramScript + " " + lng + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(lng + ": warning: 2 texts not translated yet, kept in English in the module"),
              std::string::npos)
        << r.output;
    std::string script = ReadBytes(out);
    EXPECT_NE(script.find("CONTROL \"Done\", IDOK,"), std::string::npos);
    EXPECT_NE(script.find("CONTROL \"Select &all\", IDC_SELECT_ALL,"), std::string::npos);
    EXPECT_NE(script.find("CAPTION \"Quonzel-Einrichtung\""), std::string::npos);
    ToolRun check = RunTool("check " + kProgramScript + " " + lng);
    EXPECT_EQ(check.status, 0) << check.output;
    // There are still 94 entries: the two behind a ; are counted with the others and reported as
    // untranslated.
    EXPECT_NE(check.output.find(lng + ": no findings, 2 untranslated, 94 entries checked"), std::string::npos)
        << check.output;
    remove(lng.c_str());
    remove(out.c_str());
}

// ---------------------------------------------------------------------------
// The PO road: export-po and import-po through gettext's own library.

bool HaveMsgfmt()
{
    return system("msgfmt --version >/dev/null 2>&1") == 0;
}

// gettext's msgfmt --check accepts the file (where gettext is installed).
void ExpectMsgfmtAccepts(const std::string& po)
{
    // Where gettext's programs are not installed this returns without a failure, and the PO file
    // is then checked only by what the calling test does with it.
    if (!HaveMsgfmt()) return;
    std::string command = "msgfmt --check -o /dev/null " + po + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::string said;
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) said.append(b, n);
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
}

// Every entry of a file: key, value as written, commented out, review note, gone.
std::set<std::string> EntriesOf(const std::string& bytes)
{
    lng::EntryFile file;
    std::set<std::string> out;
    // A file that cannot be read as entries gives an empty set. Each string joins what has to
    // survive a round trip, namely the place among the gone texts, the line and the note, so one
    // comparison covers all three.
    if (!lng::ReadEntries(bytes, TheProgram().texts, &file)) return out;
    for (const lng::FileEntry& e : file.entries)
        out.insert((e.gone ? "gone " : "") + e.line + (e.note.empty() ? "" : " [" + e.note + "]"));
    return out;
}

TEST(LngtoolPo, ExportThenImportGivesTheSameEntries)
{
    ASSERT_TRUE(TheProgram().ok);
    const std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng");
    // A German file after an English edit: a text marked for review, one gone, the translator's notes.
    ChangedProgram changed = ChangeProgram({{"CONTROL \"Done\", IDOK,", "CONTROL \"Finish\", IDOK,"}, {kOrderLine, ""}});
    ASSERT_TRUE(changed.program.ok);
    std::string updated, error;
    lng::UpdateTally tally;
    ASSERT_TRUE(lng::UpdateFile(german, changed.program.texts, &updated, &tally, &error));
    ASSERT_TRUE(lng::UpdateFile(updated, TheProgram().texts, &updated, &tally, &error));
    std::string noted = german;
    // The 2 steps over the CR LF that the search begins with, so the comment gets a line of its
    // own above the one that names control 5121.
    noted.insert(noted.find("\r\n; SETUPDLG control 5121:") + 2,
                 FromUtf8("; Rücksprache mit dem Team: \"alle\" klein\r\n", 1252));
    std::string japanese = "Language: Japanese\r\nCode page: 932\r\nTranslator: Quonzel team\r\n***messages**\r\n"
                           "; DONEDLG control 1: \"Done\"\r\nadb98b19=\"" + FromUtf8("完了 能 表示", 932) + "\"\r\n"
                           "; SETUPDLG control 5121: \"Select &all\"\r\n981282e8=\"" +
                           FromUtf8("すべて選択(&A) ソ\\\\", 932) + "\"\r\n";
    // sameBytes is set where the language file comes back byte for byte. For the other files only
    // the entries and what the program shows for them have to agree.
    const struct {
        const char* what;
        std::string lng;
        int codePage;
        bool sameBytes;
    } cases[] = {
        {"German sample", german, 1252, true},
        {"Hebrew sample", ReadBytes(kRoot + "/translations/he/uninstall.lng"), 1255, true},
        {"skeleton", lng::MakeTemplate(TheProgram().texts), 1252, true},
        {"review and gone", updated, 1252, false},
        {"translator's comment", noted, 1252, true},
        {"Japanese, second bytes 0x5C", japanese, 932, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string po = TempPath("round.po");
        std::vector<lng::Finding> refused;
        ASSERT_TRUE(lng::ExportPo(TheProgram().texts, 1252, c.lng, c.codePage, po, &error, &refused)) << error;
        ExpectMsgfmtAccepts(po);
        std::string back;
        std::vector<lng::Finding> problems;
        ASSERT_TRUE(lng::ImportPo(TheProgram().texts, 1252, po, 0, &back, &error, &problems)) << error;
        if (c.sameBytes) EXPECT_EQ(back, c.lng);
        // The loop goes through the entries from before: the import may add some, such as texts
        // the file did not have, but it may not lose one.
        std::set<std::string> before = EntriesOf(c.lng), after = EntriesOf(back);
        for (const std::string& e : before)
            if (e.find("=\"") != std::string::npos) EXPECT_TRUE(after.count(e)) << "lost: " << e;
        // What the program shows is the same for every text.
        // (A dialog without a scaling entry gets 100*100, which scales nothing.)
        for (const lng::ProgramText& t : TheProgram().texts) {
            const char* context = t.context.empty() ? nullptr : t.context.c_str();
            // Translated reads byte by byte, the Japanese file too. Both sides are read in the
            // same way, so the comparison still holds.
            std::string was = Translated(c.lng, t.english.c_str(), context, t.kind);
            if (t.sort == lng::ProgramText::kScale && was.empty()) was = "100*100";
            EXPECT_EQ(Translated(back, t.english.c_str(), context, t.kind), was) << t.key;
        }
        remove(po.c_str());
    }
}

TEST(LngtoolPo, TheFileSaysWhatATranslatorNeeds)
{
    ChangedProgram changed = ChangeProgram({{"CONTROL \"Done\", IDOK,", "CONTROL \"Finish\", IDOK,"}});
    ASSERT_TRUE(changed.program.ok);
    std::string german = ReadBytes(kRoot + "/translations/de/uninstall.lng"), updated, error;
    // Put in behind the CR LF, so the note has a line of its own. Both update and the export then
    // have to carry it along to the text it stands above.
    german.insert(german.find("\r\n; SETUPDLG control 5121:") + 2, FromUtf8("; Rücksprache\r\n", 1252));
    lng::UpdateTally tally;
    ASSERT_TRUE(lng::UpdateFile(german, changed.program.texts, &updated, &tally, &error));
    // One text not translated yet.
    const std::string key = lng::KeyOf("Ho&me page", "DONEDLG", 1);
    size_t at = updated.find("\n" + key + "=\"");
    ASSERT_NE(at, std::string::npos);
    // Turns the entry into one not translated yet: behind a ; and with the English as its value.
    updated.replace(at + 1, updated.find("\r\n", at + 1) - at - 1, ";" + key + "=\"Ho&me page\"");
    std::string lng = TempPath("says.lng"), po = TempPath("says.po");
    WriteBytes(lng, updated);
    ToolRun r = RunTool("export-po " + changed.path + " " + lng + " -o " + po + " -I " + kRoot);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string text = ReadBytes(po);
    // An untranslated text must have an empty msgstr and not the English, or a PO editor would
    // show it as done. A text marked for review becomes fuzzy, with the former English in its #|
    // line, so that an editor can set it beside the new one.
    for (const char* piece : {
             "msgctxt \"DONEDLG\"\nmsgid \"Ho&me page\"\nmsgstr \"\"\n",            // untranslated: empty
             "#, fuzzy\n#| msgid \"Done\"\nmsgctxt \"DONEDLG\"\nmsgid \"Finish\"\nmsgstr \"Fertig\"\n",  // for review
             "# Rücksprache\n",                                                    // the translator's comment, UTF-8
             "#. SETUPDLG control 5121\n",                                         // the tool's notes
             "#. %s: the program's full path",
             "#, c-format\nmsgctxt \"message 5106\"\nmsgid \"You should delete %s manually\"\n",
             "msgctxt \"SETUPDLG size\"\nmsgid \"100*100\"\nmsgstr \"112*106\"\n",
             "\"Content-Type: text/plain; charset=UTF-8\\n\"",
             "\"X-Lngtool-Code-Page: 1252\\n\"",
             "\"Language: de\\n\"",
             "msgstr \"Quonzel verknüpfen mit\"\n",
         })
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text.substr(0, 3000);
    ExpectMsgfmtAccepts(po);
    remove(lng.c_str());
    remove(po.c_str());
    remove(changed.path.c_str());
}

// The PO editor keeps Last-Translator; a PO file made elsewhere (no
// language file header in its comment) gets the skeleton's, filled in.
TEST(LngtoolPo, HeaderFieldsReachTheLanguageFilesHeader)
{
    std::string po = TempPath("header.po"), out = TempPath("header.lng");
    ToolRun r = RunTool("export-po " + kProgramScript + " " + kRoot + "/translations/de/uninstall.lng -o " + po);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string text = ReadBytes(po);
    size_t at = text.find("\"Last-Translator: ");
    ASSERT_NE(at, std::string::npos);
    // The replaced part ends before the \n and the quote. In the PO file that \n is two
    // characters, a backslash and an n, so the header field keeps its end.
    text.replace(at, text.find("\\n\"", at) - at, "\"Last-Translator: Anna Beispiel <anna@example.org>");
    WriteBytes(po, text);
    r = RunTool("import-po " + kProgramScript + " " + po + " -o " + out);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(ReadBytes(out).find("\r\nTranslator: Anna Beispiel <anna@example.org>\r\n"), std::string::npos);
    // A PO file as another program might make it: a few header fields and two texts, without the
    // comment that holds a language file's header. The fields alone have to supply language, code
    // page and translator.
    WriteBytes(po, "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Last-Translator: Anna\\n\"\n"
                   "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"X-Lngtool-Code-Page: 1252\\n\"\n\n"
                   "msgctxt \"DONEDLG\"\nmsgid \"Done\"\nmsgstr \"Fertig\"\n\n"
                   "msgctxt \"SETUPDLG\"\nmsgid \"Select &all\"\nmsgstr \"Alle &auswählen\"\n");
    r = RunTool("import-po " + kProgramScript + " " + po + " -o " + out);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string lng = ReadBytes(out);
    EXPECT_NE(lng.find("\r\nLanguage:   de\r\nCode page:  1252\r\nTranslator: Anna\r\n"), std::string::npos) << lng;
    EXPECT_EQ(Translated(lng, "Done", "DONEDLG"), "Fertig");
    // The umlaut is C3 A4 in the PO file and must be the single byte E4 in the language file.
    EXPECT_EQ(Translated(lng, "Select &all", "SETUPDLG"), "Alle &ausw\xE4hlen");
    ToolRun check = RunTool("check " + kProgramScript + " " + out);
    // The other texts of the program are absent from this PO file. They are left untranslated,
    // which does not fail the check.
    EXPECT_EQ(check.status, 0) << check.output;
    remove(po.c_str());
    remove(out.c_str());
}

TEST(LngtoolPo, ImportRefusesWhatTheCodePageLacksAndBrokenFiles)
{
    std::string po = TempPath("refuse.po"), out = TempPath("refuse.lng");
    ToolRun r = RunTool("export-po " + kProgramScript + " " + kRoot + "/translations/de/uninstall.lng -o " + po);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string text = ReadBytes(po);
    size_t at = text.find("msgid \"Done\"\nmsgstr \"Fertig\"");
    ASSERT_NE(at, std::string::npos);
    // Taken at msgid, where at points, and not at the msgstr below it that holds the character:
    // that is the line the tool is expected to name.
    int line = 1 + (int)std::count(text.begin(), text.begin() + (long)at, '\n');
    // The check mark added to the translation exists in Unicode but has no byte in code page 1252,
    // so there is no way to write it to the language file.
    text.replace(at, strlen("msgid \"Done\"\nmsgstr \"Fertig\""), "msgid \"Done\"\nmsgstr \"Fertig \xE2\x9C\x93\"");
    WriteBytes(po, text);
    remove(out.c_str());
    r = RunTool("import-po " + kProgramScript + " " + po + " -o " + out);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(po + ":" + std::to_string(line) + ": the translation of DONEDLG \"Done\" holds \"\xE2\x9C\x93\", "
                                 "which code page 1252 lacks"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(ReadBytes(out).empty()) << "nothing written";
    // A file gettext cannot read: its own message with the line.
    WriteBytes(po, "msgid \"a\"\nmsgstr \"b\"\nmsgid \"unterminated\n");
    r = RunTool("import-po " + kProgramScript + " " + po + " -o " + out);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(po + ":3:"), std::string::npos) << r.output;
    EXPECT_TRUE(ReadBytes(out).empty());
    remove(po.c_str());
}

}  // namespace
