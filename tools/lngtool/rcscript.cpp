/*
 * Turns a resource script into lists of texts and of byte ranges to change, in two passes over one
 * Script. Reader lexes the root file and, at each quoted #include, the file it names, so that the
 * tokens of all files form one stream while macros and includes are noted on the way. Parser then
 * walks that stream by recursive descent and fills in the texts, the dialogs and the edits of the
 * source each token came from. Edits are offsets into Source::content, so they hold only for the
 * content as read. The first thing that cannot be read adds a message to Script::errors and ends
 * the reading.
 */
#include "tools/lngtool/rcscript.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace rc {

namespace {

// The end of the message with which Statement refuses a resource type; a type that Statement
// learns to read belongs in this list.
const char kReadStatements[] = "lngtool reads DIALOG, STRINGTABLE, LANGUAGE, VERSIONINFO and resources named by a file";

enum TokenType { kString, kNumber, kIdent, kPunct };

// The stream mixes files, so a token keeps its origin: begin and end are byte offsets into the
// content of Script::sources[source], end being one past the last byte. For a string the range
// takes in both quotes though text does not, so an edit covers the whole literal. Doubled quotes
// and backslashes in text are still as written; DecodeLiteral resolves them.
struct Token {
    TokenType type;
    std::string text;  // a string's body between its quotes
    size_t begin, end;
    int source;
    int line;
};

bool SameWord(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// Binary mode keeps carriage returns, so the offsets in tokens and edits are those of the bytes on
// disk. fread gives 0 both at the end and on an error; ferror tells the two apart, and after an
// error out may hold part of the file.
bool ReadWholeFile(const std::string& path, std::string* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool FileExists(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// "res/app.rc" gives "res" and "app.rc" gives ".". "/app.rc" gives an empty string, which still
// works because FindInclude puts a slash before the name it looks for.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r") + 1 - b);
}

// ---------------------------------------------------------------------------
// Tokens, and the directives #include, #define and #pragma.

class Reader {
public:
    Reader(Script& script, const std::vector<std::string>& includeDirs) : script_(script), dirs_(includeDirs) {}

    // Reads and lexes one file with all it includes; *index becomes its place in script_.sources.
    // A file included twice in a row is lexed twice and gets two sources, each with its own edits
    // and tokens.
    bool Lex(const std::string& path, int* index)
    {
        Source source;
        source.path = path;
        if (!ReadWholeFile(path, &source.content)) {
            script_.errors.push_back(path + ": cannot read the file");
            return false;
        }
        // open_ holds the paths from the root down to the file being lexed, so a path is refused
        // only while it is still open. Without this a file that names itself would recurse without
        // end.
        for (const std::string& open : open_) {
            if (open == path) {
                script_.errors.push_back(path + ": includes itself");
                return false;
            }
        }
        *index = (int)script_.sources.size();
        script_.sources.push_back(source);
        open_.push_back(path);
        bool ok = LexSource(*index);
        open_.pop_back();
        return ok;
    }

    std::vector<Token> tokens;

private:
    bool Error(int source, int line, const std::string& message)
    {
        script_.errors.push_back(script_.sources[source].path + ":" + std::to_string(line) + ": " + message);
        return false;
    }

    bool LexSource(int index)
    {
        // A copy, not a reference: an #include adds to script_.sources, which may move its
        // elements while this loop is still reading. For the same reason a source is reached by
        // its index each time.
        const std::string content = script_.sources[index].content;
        size_t n = content.size();
        size_t pos = 0;
        int line = 1;
        // A # starts a directive only when nothing but blanks stands before it on its line;
        // elsewhere it becomes an ordinary punctuation token.
        bool lineStart = true;
        while (pos < n) {
            char c = content[pos];
            if (c == '\n') {
                ++line;
                ++pos;
                lineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos;
                continue;
            }
            if (lineStart && c == '#') {
                if (!Directive(index, content, &pos, line)) return false;
                continue;
            }
            lineStart = false;
            if (content.compare(pos, 2, "//") == 0) {
                while (pos < n && content[pos] != '\n') ++pos;
                continue;
            }
            if (content.compare(pos, 2, "/*") == 0) {
                size_t close = content.find("*/", pos + 2);
                size_t stop = close == std::string::npos ? n : close + 2;
                for (size_t k = pos; k < stop; ++k)
                    if (content[k] == '\n') ++line;
                pos = stop;
                continue;
            }
            Token t;
            t.begin = pos;
            t.source = index;
            t.line = line;
            if (c == '"') {
                size_t k = pos + 1;
                bool closed = false;
                // A doubled quote is stepped over as a pair, so "a""b" is one literal with the
                // body a""b.
                while (k < n && content[k] != '\n') {
                    if (content[k] == '"') {
                        if (k + 1 < n && content[k + 1] == '"') {
                            k += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    // A backslash takes the next character with it, so \" does not close the
                    // string. Before a line feed it moves one step only, so the loop stops there
                    // and the string is refused as unclosed.
                    k += (content[k] == '\\' && k + 1 < n && content[k + 1] != '\n') ? 2 : 1;
                }
                if (!closed) return Error(index, line, "string without its closing quote");
                t.type = kString;
                t.text = content.substr(pos + 1, k - pos - 1);
                pos = k + 1;
            } else if (isalnum((unsigned char)c) || c == '_') {
                size_t k = pos;
                while (k < n && (isalnum((unsigned char)content[k]) || content[k] == '_')) ++k;
                t.type = isdigit((unsigned char)c) ? kNumber : kIdent;
                t.text = content.substr(pos, k - pos);
                pos = k;
                if (t.text == "L" && pos < n && content[pos] == '"')
                    return Error(index, line, "wide strings (L\"...\") are not read: write \"...\"");
            } else {
                t.type = kPunct;
                t.text = std::string(1, c);
                ++pos;
            }
            t.end = pos;
            tokens.push_back(t);
            // Directives give no tokens: a header of #defines stays an #include.
            script_.sources[index].hasResources = true;
        }
        return true;
    }

    // One directive line; its line feed stays for the lexer.
    bool Directive(int index, const std::string& content, size_t* pos, int line)
    {
        size_t begin = *pos;
        size_t end = content.find('\n', begin);
        if (end == std::string::npos) end = content.size();
        *pos = end;
        std::string text = content.substr(begin + 1, end - begin - 1);
        size_t cut = text.find("//");
        if (cut != std::string::npos) text.erase(cut);
        // Each comment becomes one blank, so the words on both sides of it stay apart. The search
        // goes on from the same place, which now holds that blank.
        for (size_t c = text.find("/*"); c != std::string::npos; c = text.find("/*", c)) {
            size_t close = text.find("*/", c + 2);
            text.replace(c, close == std::string::npos ? std::string::npos : close + 2 - c, " ");
        }
        text = Trim(text);
        if (!text.empty() && text.back() == '\\')
            return Error(index, line, "a directive continued on the next line is not read");
        size_t we = 0;
        while (we < text.size() && (isalnum((unsigned char)text[we]) || text[we] == '_')) ++we;
        std::string word = text.substr(0, we);
        std::string rest = Trim(text.substr(we));
        if (word.empty() && rest.empty()) return true;  // a lone #
        if (word == "define") {
            size_t e = 0;
            while (e < rest.size() && (isalnum((unsigned char)rest[e]) || rest[e] == '_')) ++e;
            std::string name = rest.substr(0, e);
            if (name.empty()) return Error(index, line, "#define without a name");
            // Only a bracket directly after the name means arguments: #define A (1) is accepted
            // and stores "(1)".
            if (e < rest.size() && rest[e] == '(')
                return Error(index, line, "#define " + name + "(...): macros with arguments are not read");
            // The value is stored unresolved, so it may name a macro that is defined later. A
            // second #define of the same name replaces the first.
            script_.macros[name] = Trim(rest.substr(e));
            return true;
        }
        if (word == "pragma") {
            // The module's script names its own code page.
            if (rest.compare(0, 9, "code_page") == 0) {
                // The range runs from the # up to the line feed but not over it, so a drop leaves
                // the line break in place.
                Edit drop;
                drop.what = Edit::kDrop;
                drop.begin = begin;
                drop.end = end;
                script_.sources[index].edits.push_back(drop);
            }
            return true;
        }
        if (word == "include") {
            if (rest.empty() || rest[0] == '<') return true;  // system headers
            size_t close = rest.find('"', 1);
            if (rest[0] != '"' || close == std::string::npos) return Error(index, line, "cannot read #include " + rest);
            std::string name = rest.substr(1, close - 1);
            std::string found = FindInclude(script_.sources[index].path, name);
            if (found.empty()) return Error(index, line, "cannot find the included file " + name);
            int child = -1;
            // Lexing the file at this point puts its tokens between those before and after the
            // directive, as if its content stood here.
            if (!Lex(found, &child)) return false;
            script_.sources[index].includes.push_back({begin, end, child});
            return true;
        }
        return Error(index, line, "#" + word + " is not read: lngtool reads #include, #define and #pragma");
    }

    std::string FindInclude(const std::string& from, const std::string& name)
    {
        if (!name.empty() && name[0] == '/') return FileExists(name) ? name : std::string();
        std::string folder = FolderOf(from);
        if (FileExists(folder + "/" + name)) return folder + "/" + name;
        for (const std::string& d : dirs_)
            if (FileExists(d + "/" + name)) return d + "/" + name;
        // Scripts name their includes from the top of the source tree.
        for (std::string up = folder + "/.."; up.size() < folder.size() + 64; up += "/..") {
            // Each round adds three characters and the limit is 64 more than the folder, so at
            // most 21 folders up are tried. The limit also ends the search at the top of the file
            // system, where /.. leads nowhere new.
            if (FileExists(up + "/" + name)) return up + "/" + name;
        }
        return std::string();
    }

    Script& script_;
    std::vector<std::string> dirs_;
    std::vector<std::string> open_;
};

// ---------------------------------------------------------------------------
// The resource statements.

class Parser {
public:
    // i_ is the index of the next token to read: a statement method starts with it on the
    // statement's first token and, on success, leaves it after the last one. The tokens are held
    // by reference, so the Reader that owns them has to outlive the Parser.
    Parser(Script& script, const std::vector<Token>& tokens) : s_(script), t_(tokens) {}

    bool Run()
    {
        while (i_ < t_.size()) {
            if (!Statement()) return false;
        }
        return true;
    }

private:
    struct Arg {
        size_t first, last;  // token indexes, inclusive
    };

    // Null past the end, where IsPunct and IsWord are false, so callers can look ahead without
    // checking the length first.
    const Token* At(size_t k) const { return k < t_.size() ? &t_[k] : nullptr; }
    bool IsPunct(size_t k, char c) const { return At(k) && t_[k].type == kPunct && t_[k].text[0] == c; }
    bool IsWord(size_t k, const char* w) const { return At(k) && t_[k].type == kIdent && SameWord(t_[k].text, w); }

    bool Fail(size_t k, const std::string& message)
    {
        // An index past the end is reported at the last token. There is one, because Run enters a
        // statement only while tokens are left.
        const Token& t = t_[k < t_.size() ? k : t_.size() - 1];
        s_.errors.push_back(s_.sources[t.source].path + ":" + std::to_string(t.line) + ": " + message);
        return false;
    }
    std::string Where(size_t k) const { return s_.sources[t_[k].source].path + ":" + std::to_string(t_[k].line); }
    void Drop(size_t first, size_t last)
    {
        // A statement that spans files is left alone; none of the program's does.
        if (t_[first].source != t_[last].source) return;
        Edit e;
        e.what = Edit::kDrop;
        e.begin = t_[first].begin;
        e.end = t_[last].end;
        s_.sources[t_[first].source].edits.push_back(e);
    }

    // One value: names, numbers (with a sign) or a string, joined by "|".
    bool Value(Arg* a)
    {
        // The range in a is inclusive and i_ stops behind it: in WS_CHILD | WS_VISIBLE, 10 the
        // value is three tokens and i_ rests on the comma. A minus belongs to the value, so -1 is
        // two tokens.
        a->first = i_;
        for (;;) {
            if (IsPunct(i_, '-')) ++i_;
            const Token* t = At(i_);
            if (!t) return Fail(i_, "the script ends inside a statement");
            if (t->type == kPunct)
                return Fail(i_, "\"" + t->text + "\" is not read here: lngtool reads values that are names, numbers "
                                "or strings joined by |");
            ++i_;
            if (!IsPunct(i_, '|')) break;
            ++i_;
        }
        a->last = i_ - 1;
        return true;
    }
    // Exactly count values separated by commas.
    bool Values(size_t count, std::vector<Arg>* args, const std::string& mismatch)
    {
        for (size_t k = 0; k < count; ++k) {
            if (k > 0) {
                if (!IsPunct(i_, ',')) return Fail(i_, mismatch);
                ++i_;
            }
            Arg a;
            if (!Value(&a)) return false;
            args->push_back(a);
        }
        // A comma here means more values than count; without this test the next statement would
        // start in the middle of this one.
        if (IsPunct(i_, ',')) return Fail(i_, mismatch + ": more values are not read");
        return true;
    }
    // i_ has to stand on a BEGIN, which lifts depth to 1. Nested blocks raise it further, and the
    // loop ends behind the END that brings it back to 0: BEGIN BEGIN END END gives 1, 2, 1, 0.
    bool SkipBlock()
    {
        int depth = 0;
        do {
            if (!At(i_)) return Fail(i_, "BEGIN without END");
            if (IsWord(i_, "BEGIN")) ++depth;
            if (IsWord(i_, "END")) --depth;
            ++i_;
        } while (depth > 0);
        return true;
    }

    // True for a single number token. A signed number has two tokens and a #defined name is no
    // number token, so both are refused where a coordinate is wanted.
    bool IsNumber(const Arg& a) const { return a.first == a.last && t_[a.first].type == kNumber; }
    bool ArgHasWord(const Arg& a, const char* w) const
    {
        for (size_t k = a.first; k <= a.last; ++k)
            if (IsWord(k, w)) return true;
        return false;
    }
    // The tokens are joined without blanks, so - and 1 become -1, which ValueOf can read. A | B
    // becomes A|B, which cannot be a macro's name and so has no value.
    std::string ArgText(const Arg& a) const
    {
        std::string out;
        for (size_t k = a.first; k <= a.last; ++k) out += t_[k].text;
        return out;
    }

    // A number, or a name #defined as one (or as another such name).
    bool ValueOf(const std::string& text, long* value, int depth = 0) const
    {
        // The limit of 16 steps ends the search when names are #defined as each other.
        if (text.empty() || depth > 16) return false;
        if (isdigit((unsigned char)text[0]) || (text[0] == '-' && text.size() > 1)) {
            char* end = nullptr;
            *value = strtol(text.c_str(), &end, 0);
            // Base 0 lets strtol read 0x10 as 16 and 010 as 8. Characters left over, as in 100L,
            // make the text no number.
            return *end == 0;
        }
        auto m = s_.macros.find(text);
        return m != s_.macros.end() && ValueOf(m->second, value, depth + 1);
    }

    // Decodes one string token, adds it to texts, then adds the edit that ties the literal's range
    // to that entry by its index. An empty text gets neither, so its literal stays as written.
    bool AddText(size_t tokenIndex, int kind, Role role, const std::string& context, long id)
    {
        std::string text;
        if (!DecodeLiteral(t_[tokenIndex].text, &text))
            return Fail(tokenIndex, "an escape lngtool does not read: it reads \\r \\n \\t \\\\ \\\" and octal "
                                    "ones; write \"\" for a quote");
        if (text.empty()) return true;  // the program looks up no empty text
        Text x;
        x.kind = kind;
        x.role = role;
        x.context = context;
        x.text = text;
        x.id = id;
        x.where = Where(tokenIndex);
        s_.texts.push_back(x);
        Edit e;
        e.what = Edit::kText;
        e.begin = t_[tokenIndex].begin;
        e.end = t_[tokenIndex].end;
        e.text = (int)s_.texts.size() - 1;
        s_.sources[t_[tokenIndex].source].edits.push_back(e);
        return true;
    }
    void AddCoordinate(const Arg& a, Edit::What what, const std::string& dialog)
    {
        Edit e;
        e.what = what;
        e.dialog = dialog;
        e.begin = t_[a.first].begin;
        e.end = t_[a.last].end;
        s_.sources[t_[a.first].source].edits.push_back(e);
    }

    bool Statement()
    {
        size_t first = i_;
        if (IsWord(i_, "LANGUAGE")) {
            ++i_;
            std::vector<Arg> args;
            if (!Values(2, &args, "LANGUAGE takes two values")) return false;
            Drop(first, i_ - 1);
            return true;
        }
        if (IsWord(i_, "STRINGTABLE")) return StringTable();
        const Token* name = At(i_);
        const Token* type = At(i_ + 1);
        // The missing type is tested first: a token at i_ + 1 implies one at i_, so name is not
        // null in the tests that follow.
        if (!type || (name->type != kIdent && name->type != kNumber) || type->type != kIdent)
            return Fail(i_, "a resource statement was expected here");
        if (IsWord(i_ + 1, "DIALOG")) return Dialog();
        if (IsWord(i_ + 1, "VERSIONINFO")) return VersionInfo();
        if (!At(i_ + 2) || t_[i_ + 2].type != kString) return Fail(i_ + 1, type->text + " is not read: " + kReadStatements);
        // A resource read from a file: a module carries only the dialog icon.
        i_ += 3;
        if (!(IsWord(first + 1, "ICON") && name->text == "KVXICON")) Drop(first, i_ - 1);
        return true;
    }

    // The fixed information up to the block, then the block: left out of a module.
    bool VersionInfo()
    {
        size_t first = i_;
        i_ += 2;
        while (!IsWord(i_, "BEGIN")) {
            if (!At(i_)) return Fail(first, "VERSIONINFO without BEGIN");
            ++i_;
        }
        if (!SkipBlock()) return false;
        Drop(first, i_ - 1);
        return true;
    }

    bool StringTable()
    {
        size_t first = i_++;
        if (!IsWord(i_, "BEGIN")) return Fail(i_, "STRINGTABLE is followed by BEGIN: options are not read");
        ++i_;
        while (!IsWord(i_, "END")) {
            if (!At(i_)) return Fail(first, "STRINGTABLE without END");
            Arg id;
            if (!Value(&id)) return false;
            if (IsPunct(i_, ',')) ++i_;
            if (!At(i_) || t_[i_].type != kString) return Fail(i_, "a string was expected after the id");
            long value = 0;
            // An id without a value is an error here, unlike a control's: a message has no dialog
            // as its context, so the id is what tells it apart.
            if (!ValueOf(ArgText(id), &value)) return Fail(id.first, "unknown string id " + ArgText(id));
            if (!AddText(i_, 0, kMessage, std::string(), value)) return false;
            ++i_;
        }
        ++i_;
        return true;
    }

    bool Dialog()
    {
        size_t first = i_;
        std::string name = t_[i_].text;
        i_ += 2;
        std::vector<Arg> box;
        if (!Values(4, &box, "dialog " + name + " without x, y, width and height")) return false;
        for (const Arg& a : box)
            if (!IsNumber(a)) return Fail(a.first, "the position and size of dialog " + name + " are plain numbers");
        // s_.dialogs also holds the names from scripts read earlier into the same Script, so a
        // dialog repeated in another root is refused as well.
        for (const std::string& d : s_.dialogs)
            if (d == name) return Fail(first, "dialog " + name + " is defined twice");
        s_.dialogs.push_back(name);
        AddCoordinate(box[2], Edit::kWidth, name);
        AddCoordinate(box[3], Edit::kHeight, name);
        while (!IsWord(i_, "BEGIN")) {
            if (!At(i_)) return Fail(first, "dialog " + name + " without BEGIN");
            // option keeps the keyword's index while i_ moves on to its values, so a branch can
            // still report an error at the keyword.
            size_t option = i_++;
            std::vector<Arg> args;
            if (IsWord(option, "CAPTION")) {
                if (!At(i_) || t_[i_].type != kString) return Fail(option, "CAPTION without its text");
                if (!AddText(i_, 1, kCaption, name, -1)) return false;
                ++i_;
            } else if (IsWord(option, "STYLE")) {
                if (!Values(1, &args, "STYLE takes one value")) return false;
            } else if (IsWord(option, "FONT")) {
                if (!Values(2, &args, "FONT takes a size and a name")) return false;
            } else if (IsPunct(option, '{')) {
                return Fail(option, "{ is not read: lngtool reads BEGIN and END");
            } else {
                return Fail(option, t_[option].text + " is not read in a dialog: lngtool reads STYLE, CAPTION and FONT");
            }
        }
        ++i_;
        while (!IsWord(i_, "END")) {
            if (!At(i_)) return Fail(first, "dialog " + name + " without END");
            if (!Control(name)) return false;
        }
        ++i_;
        return true;
    }

    bool Control(const std::string& dialog)
    {
        size_t k = i_;
        if (!IsWord(k, "CONTROL"))
            return Fail(k, t_[k].text + " is not read in a dialog: lngtool reads CONTROL statements (text, id, "
                                        "class, style, x, y, width, height)");
        ++i_;
        std::vector<Arg> a;
        if (!Values(8, &a, "CONTROL takes text, id, class, style, x, y, width and height")) return false;
        // The text has to be one string token because its range becomes one edit; "A" | "B" passes
        // Value but is refused here.
        if (a[0].first != a[0].last || t_[a[0].first].type != kString) return Fail(k, "the text of a CONTROL is a string");
        for (size_t c = 4; c < 8; ++c)
            if (!IsNumber(a[c])) return Fail(a[c].first, "the position and size of a control are plain numbers");
        // A static icon or bitmap names a resource: no text.
        if (!ArgHasWord(a[3], "SS_ICON") && !ArgHasWord(a[3], "SS_BITMAP")) {
            // An id that cannot be resolved is no error here: a name without a #define leaves id
            // at 0, and the text is still added.
            long id = 0;
            (void)ValueOf(ArgText(a[1]), &id);
            if (!AddText(a[0].first, 1, kControl, dialog, id)) return false;
        }
        // kWidth stands for the horizontal direction and kHeight for the vertical one, so x is
        // recorded like a width and y like a height.
        AddCoordinate(a[4], Edit::kWidth, dialog);
        AddCoordinate(a[5], Edit::kHeight, dialog);
        AddCoordinate(a[6], Edit::kWidth, dialog);
        AddCoordinate(a[7], Edit::kHeight, dialog);
        return true;
    }

    Script& s_;
    const std::vector<Token>& t_;
    size_t i_ = 0;
};

}  // namespace

bool DecodeLiteral(const std::string& body, std::string* text)
{
    // Decoding goes into out first, so *text is unchanged when the result is false.
    std::string out;
    size_t i = 0, n = body.size();
    while (i < n) {
        char c = body[i++];
        if (c == '"') {
            if (i < n && body[i] == '"') ++i;  // "" inside a literal
            out += '"';
            continue;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= n) return false;
        char e = body[i++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        default: {
            // Octal: how a module's script carries its bytes.
            if (e < '0' || e > '7') return false;
            int v = e - '0';
            // At most three digits belong to one escape: \1234 runs through 1, 10 and 83, which is
            // the byte S, and the 4 stays as text.
            for (int digits = 1; digits < 3 && i < n && body[i] >= '0' && body[i] <= '7'; ++digits)
                v = v * 8 + (body[i++] - '0');
            out += (char)v;
        }
        }
    }
    // The cut comes after the decoding, so an escape behind the NUL still has to be one that can
    // be read.
    size_t nul = out.find('\0');
    if (nul != std::string::npos) out.erase(nul);
    *text = out;
    return true;
}

std::string EncodeLiteral(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"') {
            out += "\"\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            char octal[8];
            // Three digits each time, so that a digit after the escape is not taken into it: byte
            // 1 followed by 2 gives \0012, which reads back as \001 and 2, while \12 would be a
            // line feed. Byte 0xE9 gives \351.
            snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

bool ReadScript(Script& script, const std::string& path, const std::vector<std::string>& includeDirs)
{
    // The dialog ids of windows.h, which is not read.
    static const char* const ids[] = {"IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO", "IDCLOSE", "IDHELP"};
    // The position gives the value, from 1 for IDOK to 9 for IDHELP, so the order of the list
    // matters. A name already in the macros keeps its value, and a #define in the script replaces
    // the one set here.
    for (int i = 0; i < 9; ++i)
        if (!script.macros.count(ids[i])) script.macros[ids[i]] = std::to_string(i + 1);
    Reader reader(script, includeDirs);
    int root = -1;
    // The Script may hold errors from an earlier call, so this one is judged by the errors added
    // from here on, not by an empty list.
    size_t errors = script.errors.size();
    if (!reader.Lex(path, &root)) return false;
    script.roots.push_back(root);
    // Parsing starts when all files are lexed, because the tokens and macros have to be complete:
    // an id may be #defined below the statement that uses it.
    Parser parser(script, reader.tokens);
    return parser.Run() && script.errors.size() == errors;
}

}  // namespace rc
