// uninstall.lng as the translator's tools see it: the texts of the program
// that a file may translate, their keys, the file's escapes and header.
// The skeleton is made in template.h, the check in check.h, a language
// module's script in modulescript.h; their lookups go through the
// program's own loader (lang/langbody.h), so what the tools report is what
// the program would show.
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

// The first line of the note above an entry whose English changed.
extern const char kReviewNote[];

struct Finding {
    // A fault; a text without its translation yet; a warning, which does
    // not stop a module from being made.
    // ... or a fault the file accepts deliberately (see kAcceptNote in check.h), which
    // stops nothing and is only counted.
    enum Sort { kFault, kUntranslated, kWarning, kAccepted };
    int line = 0;  // 0: about the file as a whole
    std::string message;
    Sort sort = kFault;
    std::string name;  // of a fault a file may accept ("same-shortcut"), or empty
    bool review = false;  // untranslated: its English changed, the old translation awaits review
};

// The file holds the marker line, so it is a language file.
bool HasMarker(const std::string& bytes);

// The code page the file's header names ("Code page: 1252"), or 0.
int DeclaredCodePage(const std::string& lngBytes);

// Text in the language file's escapes (\" \\ \n \r \t), on one line;
// the characters of leadBytes' code page (NULL: single-byte) stay whole.
std::string EscapeForFile(const std::string& text, const bool* leadBytes = nullptr);

// The key of a text, as the program computes it.
std::string KeyOf(const std::string& text, const std::string& context, int kind);

}  // namespace lng
