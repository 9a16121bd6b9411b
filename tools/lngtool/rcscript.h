// Reading the program's resource script in the subset it is written in:
// #include, #define of a name, #pragma; LANGUAGE, resources named by a
// file (ICON, RT_MANIFEST ...), VERSIONINFO, STRINGTABLE, and DIALOG with
// STYLE, CAPTION, FONT and CONTROL statements. Anything else is refused
// with its line, so that a new kind of statement is noticed, not misread.
// Gives the dialog captions and control texts (with their dialog's name),
// the string table, and the places in the script where each text and each
// dialog coordinate stands, so that a language module can be written from
// the same templates.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace rc {

enum Role { kCaption, kControl, kMessage };

// One text of the program as it sees it at run time.
struct Text {
    int kind = 1;         // 0 message, 1 dialog text
    Role role = kControl;
    std::string context;  // the dialog's name; empty for messages
    std::string text;     // bytes in the script's code page, escapes resolved
    long id = 0;          // string id, control id; -1 for a caption
    std::string where;    // "file:line"
};

// A place in a source that a language module changes.
struct Edit {
    enum What { kText, kWidth, kHeight, kDrop };
    size_t begin = 0, end = 0;  // byte range in the source
    What what = kText;
    int text = -1;              // index into Script::texts for kText
    std::string dialog;         // dialog of a kWidth/kHeight coordinate (a plain number)
};

struct Source {
    std::string path;
    std::string content;
    std::vector<Edit> edits;
    // #include lines: [begin, end) of the line and the source it names.
    struct Include {
        size_t begin, end;
        int source;
    };
    std::vector<Include> includes;
    bool hasResources = false;  // holds resource statements, not only definitions
};

struct Script {
    std::vector<Source> sources;
    std::vector<Text> texts;
    std::vector<std::string> dialogs;  // in the order of the script
    std::map<std::string, std::string> macros;
    std::vector<std::string> errors;   // "file:line: message"
    std::vector<int> roots;            // the sources named on the command line
};

// Reads a script and what it includes (quoted includes only; angle
// brackets name system headers, which hold no texts). Include files are
// looked for beside the including file, in includeDirs, then in the
// folders above the including file. Returns false with errors filled in.
bool ReadScript(Script& script, const std::string& path, const std::vector<std::string>& includeDirs);

// Decodes the body of a resource-script string literal (between its
// quotes) as windres does: "" and \" are a quote, \r \n \t \\ and octal
// escapes their bytes; a NUL ends the text, as the control then shows it.
// False for any other escape, which lngtool does not read.
bool DecodeLiteral(const std::string& body, std::string* text);

// Writes bytes as a resource-script string literal with its quotes: a
// quote doubled, control characters and bytes from 0x80 as octal escapes.
std::string EncodeLiteral(const std::string& bytes);

}  // namespace rc
