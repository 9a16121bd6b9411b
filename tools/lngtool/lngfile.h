// The translator's side of uninstall.lng: the skeleton made from the
// program's resource scripts, the check of a translation against them, and
// the resource script of a language module with the file's translations.
// Lookups go through the program's own loader (lang/langbody.h), so what
// the tool reports is what the program would show.
#pragma once
#include <string>
#include <vector>

#include "lang/textlimits.h"
#include "tools/lngtool/rcscript.h"

namespace lng {

// The program's own buffers (lang/textlimits.h): what does not fit is cut.
enum {
    kMessageBuffer = kMessageSize,
    kDialogTextBuffer = kDialogTextSize,
    kScaleBuffer = kScaleEntrySize,
    kDirectionBuffer = kDirectionSize,
};

// One entry the program may look up.
struct ProgramText {
    enum Sort { kText, kScale, kDirection };
    Sort sort = kText;
    std::string key;      // eight lowercase hex digits
    int kind = 1;
    std::string context;  // dialog name, "LTR", or empty for messages
    std::string english;
    long id = 0;          // message id; -1 caption; control id
    rc::Role role = rc::kControl;
    size_t buffer = kDialogTextBuffer;  // the program's buffer for the value
    std::string where;                  // "file:line" in the script
    // What finds the text again when its English changes: "caption",
    // "control 5121", "label 2" (the second text of a control without an
    // id), "message 5106"; empty for the scaling and direction entries.
    std::string place;
};

// Every entry of the program once, in the order of the template: per
// dialog its scaling entry, caption and controls; the messages by id; the
// direction entry. Two different texts with one key go into errors.
std::vector<ProgramText> ProgramTexts(const rc::Script& script, std::vector<std::string>* errors);

// A complete skeleton: header, marker, and for each text a comment with
// its dialog, place and English text above the entry, which is commented
// out with the English as its value, so that the program shows the English
// text until the translator writes the translation and deletes the ";"
// (the scaling entries say 100*100, the direction entry LTR).
std::string MakeTemplate(const std::vector<ProgramText>& texts);

// The comment line above a text's entry, without its line break:
// ; SETUPDLG control 5121: "Select &all"
std::string CommentLine(const ProgramText& t);

// The entry of a text not translated yet: commented out, the English as
// its value (the live default for the scaling and direction entries).
std::string UntranslatedEntry(const ProgramText& t);

// "; ---- Dialog SETUPDLG ----": the title of the part a text stands in.
std::string SectionLine(const ProgramText& t);

// The first line of the note above an entry whose English changed.
extern const char kReviewNote[];

struct Finding {
    // A fault; a text without its translation yet; a warning, which does
    // not stop a module from being made.
    // ... or a fault the file accepts deliberately (see kAcceptNote), which
    // stops nothing and is only counted.
    enum Sort { kFault, kUntranslated, kWarning, kAccepted };
    int line = 0;  // 0: about the file as a whole
    std::string message;
    Sort sort = kFault;
    std::string name;  // of a fault a file may accept ("same-shortcut"), or empty
    bool review = false;  // untranslated: its English changed, the old translation awaits review
};

// A fault with a name is accepted by the comment line "; accept: <name>"
// among the comment lines right above its entry, or, for the whole file, by
// the header line "Accept: <name>" (several names with commas between).
extern const char kAcceptNote[];

struct CheckOptions {
    int codePage = 0;           // 0: the one the header names
    bool moduleBeside = false;  // a kvxlng.dll lies beside the file
};

// Everything in a language file that the program would not show as the
// translator meant it, by line (those about the whole file last).
std::vector<Finding> CheckFile(const std::string& bytes, const std::vector<ProgramText>& texts,
                               const CheckOptions& options = CheckOptions());

// The file holds the marker line, so it is a language file.
bool HasMarker(const std::string& bytes);

// The resource script of a language module: the program's scripts with
// every text replaced by its translation from the file, each dialog and
// its controls scaled by the file's scaling entry, resources other than the
// dialogs, the string table and KVXICON left out, and an "RTL" dialog when
// the file asks for right-to-left layout. The module's code page and
// LANGUAGE come from the script that includes the result.
// The texts are written in UTF-8 (code page 65001 for windres, whose own
// conversion of stateful code pages such as 1255 garbles texts), converted
// from the file's code page, whose characters the file is read by. A
// translation that is no text of the code page fails with the file's line
// of its entry in *errorLine (0: about the file as a whole).
bool WriteModuleScript(const rc::Script& script, const std::string& lngBytes, int codePage, std::string* out,
                       std::string* error, int* errorLine = nullptr);

// The code page the file's header names ("Code page: 1252"), or 0.
int DeclaredCodePage(const std::string& lngBytes);

// Converts text of a Windows code page to UTF-8; false for a byte the code
// page lacks (its offset in *bad) or a code page iconv does not know.
bool ToUtf8(const std::string& text, int codePage, std::string* out, size_t* bad = nullptr);

// Converts UTF-8 text to a Windows code page; false for a character the
// code page lacks (the offset of its first byte in *bad).
bool FromUtf8(const std::string& utf8, int codePage, std::string* out, size_t* bad = nullptr);

// Offsets of every byte of text that is no character of the code page;
// false for a code page iconv does not know.
bool FindUndefinedBytes(const std::string& text, int codePage, std::vector<size_t>* bad);

// Text in the language file's escapes (\" \\ \n \r \t), on one line;
// the characters of leadBytes' code page (NULL: single-byte) stay whole.
std::string EscapeForFile(const std::string& text, const bool* leadBytes = nullptr);

// The key of a text, as the program computes it.
std::string KeyOf(const std::string& text, const std::string& context, int kind);

}  // namespace lng
