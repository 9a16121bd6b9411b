#include "tools/lngtool/rcscript.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace rc {

namespace {

enum TokenType { kString, kNumber, kIdent, kPunct };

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

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// ---------------------------------------------------------------------------
// Integer expressions of the preprocessor and of resource ids.

class Evaluator {
public:
    Evaluator(const Script& script, bool undefinedIsZero) : script_(script), undefinedIsZero_(undefinedIsZero) {}

    bool Evaluate(const std::string& text, long* value, int depth = 0)
    {
        if (depth > 32) return false;
        std::vector<std::string> saved;
        saved.swap(tokens_);
        size_t savedPos = pos_;
        Split(text);
        pos_ = 0;
        bool ok = Conditional(value, depth) && pos_ == tokens_.size();
        tokens_.swap(saved);
        pos_ = savedPos;
        return ok;
    }

private:
    void Split(const std::string& s)
    {
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = (unsigned char)s[i];
            if (isspace(c)) {
                ++i;
            } else if (isalnum(c) || c == '_') {
                size_t j = i;
                while (j < s.size() && (isalnum((unsigned char)s[j]) || s[j] == '_')) ++j;
                tokens_.push_back(s.substr(i, j - i));
                i = j;
            } else {
                static const char* const pairs[] = {"<<", ">>", "&&", "||", "==", "!=", "<=", ">="};
                std::string t(1, (char)c);
                for (const char* p : pairs)
                    if (s.compare(i, 2, p) == 0) t = p;
                tokens_.push_back(t);
                i += t.size();
            }
        }
    }
    const std::string* Peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    bool Accept(const char* t)
    {
        if (Peek() && *Peek() == t) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Conditional(long* v, int d)
    {
        if (!Binary(v, 0, d)) return false;
        if (Accept("?")) {
            long a, b;
            if (!Conditional(&a, d) || !Accept(":") || !Conditional(&b, d)) return false;
            *v = *v ? a : b;
        }
        return true;
    }
    static int Precedence(const std::string& op)
    {
        static const struct {
            const char* op;
            int level;
        } table[] = {{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6},
                     {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
                     {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
        for (const auto& e : table)
            if (op == e.op) return e.level;
        return 0;
    }
    bool Binary(long* v, int minLevel, int d)
    {
        if (!Unary(v, d)) return false;
        for (;;) {
            const std::string* op = Peek();
            int level = op ? Precedence(*op) : 0;
            if (level == 0 || level <= minLevel) return true;
            std::string o = *op;
            ++pos_;
            long r;
            if (!Binary(&r, level, d)) return false;
            long l = *v;
            if (o == "||") *v = l || r;
            else if (o == "&&") *v = l && r;
            else if (o == "|") *v = l | r;
            else if (o == "^") *v = l ^ r;
            else if (o == "&") *v = l & r;
            else if (o == "==") *v = l == r;
            else if (o == "!=") *v = l != r;
            else if (o == "<") *v = l < r;
            else if (o == ">") *v = l > r;
            else if (o == "<=") *v = l <= r;
            else if (o == ">=") *v = l >= r;
            else if (o == "<<") *v = (r < 0 || r > 62) ? 0 : (long)((unsigned long)l << r);
            else if (o == ">>") *v = (r < 0 || r > 62) ? 0 : l >> r;
            else if (o == "+") *v = (long)((unsigned long)l + (unsigned long)r);
            else if (o == "-") *v = (long)((unsigned long)l - (unsigned long)r);
            else if (o == "*") *v = (long)((unsigned long)l * (unsigned long)r);
            else if (r == 0) return false;
            else if (o == "/") *v = (l == -l - 1 && r == -1) ? l : l / r;
            else *v = (r == -1) ? 0 : l % r;
        }
    }
    bool Unary(long* v, int d)
    {
        const std::string* t = Peek();
        if (!t) return false;
        if (*t == "-" || *t == "+" || *t == "~" || *t == "!" || SameWord(*t, "NOT")) {
            std::string op = *t;
            ++pos_;
            if (!Unary(v, d)) return false;
            if (op == "-") *v = (long)(0ul - (unsigned long)*v);
            else if (op == "~" || SameWord(op, "NOT")) *v = ~*v;
            else if (op == "!") *v = !*v;
            return true;
        }
        if (Accept("(")) return Conditional(v, d) && Accept(")");
        std::string word = *t;
        ++pos_;
        unsigned char c = (unsigned char)word[0];
        if (isdigit(c)) {
            std::string digits = word;
            while (!digits.empty() && strchr("uUlL", digits.back())) digits.pop_back();
            char* end = nullptr;
            errno = 0;
            unsigned long long n = strtoull(digits.c_str(), &end, 0);
            if (digits.empty() || *end || errno) return false;
            *v = (long)n;
            return true;
        }
        if (!(isalpha(c) || c == '_')) return false;
        if (word == "defined") {
            bool paren = Accept("(");
            const std::string* name = Peek();
            if (!name) return false;
            *v = script_.macros.count(*name) ? 1 : 0;
            ++pos_;
            return !paren || Accept(")");
        }
        auto m = script_.macros.find(word);
        if (m != script_.macros.end()) {
            Evaluator inner(script_, undefinedIsZero_);
            return inner.Evaluate(m->second, v, d + 1);
        }
        if (!undefinedIsZero_) return false;
        *v = 0;
        return true;
    }

    const Script& script_;
    bool undefinedIsZero_;
    std::vector<std::string> tokens_;
    size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Lexing with the preprocessor's directives.

class Reader {
public:
    Reader(Script& script, const std::vector<std::string>& includeDirs) : script_(script), dirs_(includeDirs) {}

    bool Lex(const std::string& path, int* index)
    {
        Source source;
        source.path = path;
        if (!ReadWholeFile(path, &source.content)) {
            script_.errors.push_back(path + ": cannot read the file");
            return false;
        }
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
    struct Condition {
        bool active;  // this branch is being read
        bool taken;   // a branch of this #if was read already
        bool outer;   // the enclosing region is read
    };

    bool Active() const { return conditions_.empty() || (conditions_.back().active && conditions_.back().outer); }

    void Error(int source, int line, const std::string& message)
    {
        script_.errors.push_back(script_.sources[source].path + ":" + std::to_string(line) + ": " + message);
    }

    bool LexSource(int index)
    {
        const std::string content = script_.sources[index].content;
        size_t n = content.size();
        size_t pos = 0;
        int line = 1;
        bool lineStart = true;
        size_t depth = conditions_.size();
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
                if (!Directive(index, content, &pos, &line)) return false;
                continue;
            }
            lineStart = false;
            if (!Active()) {
                while (pos < n && content[pos] != '\n') ++pos;
                continue;
            }
            if (c == '/' && pos + 1 < n && content[pos + 1] == '/') {
                while (pos < n && content[pos] != '\n') ++pos;
                continue;
            }
            if (c == '/' && pos + 1 < n && content[pos + 1] == '*') {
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
            if (c == '"' || (c == 'L' && pos + 1 < n && content[pos + 1] == '"')) {
                size_t q = pos + (c == 'L' ? 1 : 0);
                size_t k = q + 1;
                bool closed = false;
                while (k < n) {
                    if (content[k] == '"') {
                        if (k + 1 < n && content[k + 1] == '"') {
                            k += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (content[k] == '\n') break;
                    k += (content[k] == '\\' && k + 1 < n && content[k + 1] != '\n') ? 2 : 1;
                }
                if (!closed) {
                    Error(index, line, "string without its closing quote");
                    return false;
                }
                t.type = kString;
                t.text = content.substr(q + 1, k - q - 1);
                pos = k + 1;
            } else if (isdigit((unsigned char)c)) {
                size_t k = pos;
                while (k < n && (isalnum((unsigned char)content[k]) || content[k] == '_')) ++k;
                t.type = kNumber;
                t.text = content.substr(pos, k - pos);
                pos = k;
            } else if (isalpha((unsigned char)c) || c == '_') {
                size_t k = pos;
                while (k < n && (isalnum((unsigned char)content[k]) || content[k] == '_')) ++k;
                t.type = kIdent;
                t.text = content.substr(pos, k - pos);
                pos = k;
            } else {
                t.type = kPunct;
                t.text = std::string(1, c);
                ++pos;
            }
            t.end = pos;
            tokens.push_back(t);
        }
        if (conditions_.size() != depth) {
            Error(index, line, "#if without #endif");
            return false;
        }
        return true;
    }

    // Reads one directive line (with its continuations) and acts on it.
    bool Directive(int index, const std::string& content, size_t* pos, int* line)
    {
        size_t begin = *pos;
        int firstLine = *line;
        std::string text;
        size_t k = *pos + 1;
        while (k < content.size() && content[k] != '\n') {
            if (content[k] == '\\' && (content.compare(k + 1, 1, "\n") == 0 || content.compare(k + 1, 2, "\r\n") == 0)) {
                k = content.find('\n', k) + 1;
                ++*line;
                text += ' ';
                continue;
            }
            text += content[k++];
        }
        size_t end = k;  // the line's LF stays for the lexer
        *pos = end;
        // Comments end where the directive's own words end.
        size_t cut = text.find("//");
        if (cut != std::string::npos) text.erase(cut);
        for (size_t c = text.find("/*"); c != std::string::npos; c = text.find("/*", c)) {
            size_t close = text.find("*/", c + 2);
            text.replace(c, close == std::string::npos ? std::string::npos : close + 2 - c, " ");
        }
        size_t w = text.find_first_not_of(" \t");
        if (w == std::string::npos) return true;  // a lone #
        size_t we = w;
        while (we < text.size() && (isalnum((unsigned char)text[we]) || text[we] == '_')) ++we;
        std::string word = text.substr(w, we - w);
        std::string rest = text.substr(we);
        size_t r0 = rest.find_first_not_of(" \t\r");
        rest = r0 == std::string::npos ? std::string() : rest.substr(r0);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();

        if (word == "if" || word == "ifdef" || word == "ifndef") {
            bool outer = Active();
            bool value = false;
            if (outer) {
                if (word == "if") {
                    long v = 0;
                    Evaluator e(script_, true);
                    if (!e.Evaluate(rest, &v)) {
                        Error(index, firstLine, "cannot evaluate #if " + rest);
                        return false;
                    }
                    value = v != 0;
                } else {
                    std::string name = rest.substr(0, rest.find_first_of(" \t"));
                    value = script_.macros.count(name) != 0;
                    if (word == "ifndef") value = !value;
                }
            }
            conditions_.push_back({value, value, outer});
            return true;
        }
        if (word == "elif" || word == "else") {
            if (conditions_.empty()) {
                Error(index, firstLine, "#" + word + " without #if");
                return false;
            }
            Condition& c = conditions_.back();
            bool value = false;
            if (c.outer && !c.taken) {
                if (word == "else") {
                    value = true;
                } else {
                    long v = 0;
                    Evaluator e(script_, true);
                    if (!e.Evaluate(rest, &v)) {
                        Error(index, firstLine, "cannot evaluate #elif " + rest);
                        return false;
                    }
                    value = v != 0;
                }
            }
            c.active = value;
            c.taken = c.taken || value;
            return true;
        }
        if (word == "endif") {
            if (conditions_.empty()) {
                Error(index, firstLine, "#endif without #if");
                return false;
            }
            conditions_.pop_back();
            return true;
        }
        if (!Active()) return true;
        if (word == "define") {
            size_t e = 0;
            while (e < rest.size() && (isalnum((unsigned char)rest[e]) || rest[e] == '_')) ++e;
            std::string name = rest.substr(0, e);
            if (name.empty()) {
                Error(index, firstLine, "#define without a name");
                return false;
            }
            // Function-like macros are kept by name only: no id is written as one.
            std::string body = (e < rest.size() && rest[e] == '(') ? std::string() : rest.substr(e);
            size_t b0 = body.find_first_not_of(" \t");
            script_.macros[name] = b0 == std::string::npos ? std::string() : body.substr(b0);
            return true;
        }
        if (word == "undef") {
            script_.macros.erase(rest.substr(0, rest.find_first_of(" \t")));
            return true;
        }
        if (word == "pragma") {
            if (rest.compare(0, 9, "code_page") == 0) {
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
            if (rest[0] != '"' || close == std::string::npos) {
                Error(index, firstLine, "cannot read #include " + rest);
                return false;
            }
            std::string name = rest.substr(1, close - 1);
            std::string found = FindInclude(script_.sources[index].path, name);
            if (found.empty()) {
                Error(index, firstLine, "cannot find the included file " + name);
                return false;
            }
            int child = -1;
            if (!Lex(found, &child)) return false;
            script_.sources[index].includes.push_back({begin, end, child});
            return true;
        }
        return true;  // #error, #line and the like say nothing about texts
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
            if (FileExists(up + "/" + name)) return up + "/" + name;
        }
        return std::string();
    }

    Script& script_;
    std::vector<std::string> dirs_;
    std::vector<std::string> open_;
    std::vector<Condition> conditions_;
};

// ---------------------------------------------------------------------------
// The resource statements.

class Parser {
public:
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

    const Token* At(size_t k) const { return k < t_.size() ? &t_[k] : nullptr; }
    bool IsPunct(size_t k, char c) const { return At(k) && t_[k].type == kPunct && t_[k].text[0] == c; }
    bool IsWord(size_t k, const char* w) const { return At(k) && t_[k].type == kIdent && SameWord(t_[k].text, w); }
    bool IsBegin(size_t k) const { return IsWord(k, "BEGIN") || IsPunct(k, '{'); }
    bool IsEnd(size_t k) const { return IsWord(k, "END") || IsPunct(k, '}'); }

    bool Fail(size_t k, const std::string& message)
    {
        const Token& t = t_[k < t_.size() ? k : t_.size() - 1];
        s_.errors.push_back(s_.sources[t.source].path + ":" + std::to_string(t.line) + ": " + message);
        return false;
    }
    std::string Where(size_t k) const
    {
        return s_.sources[t_[k].source].path + ":" + std::to_string(t_[k].line);
    }
    void Mark(size_t first, size_t last)
    {
        for (size_t k = first; k <= last && k < t_.size(); ++k) s_.sources[t_[k].source].hasResources = true;
    }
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

    // One expression; i_ moves past it.
    bool Expression()
    {
        if (!Primary()) return false;
        for (;;) {
            const Token* t = At(i_);
            if (!t || t->type != kPunct || !strchr("|&+-*/^%<>", t->text[0])) return true;
            char op = t->text[0];
            ++i_;
            if ((op == '<' || op == '>') && IsPunct(i_, op)) ++i_;
            if (!Primary()) return false;
        }
    }
    bool Primary()
    {
        const Token* t = At(i_);
        if (!t) return Fail(i_, "the script ends inside a statement");
        if (t->type == kPunct && (t->text[0] == '-' || t->text[0] == '~' || t->text[0] == '!' || t->text[0] == '+')) {
            ++i_;
            return Primary();
        }
        if (IsWord(i_, "NOT")) {
            ++i_;
            return Primary();
        }
        if (IsPunct(i_, '(')) {
            ++i_;
            if (!Expression()) return false;
            if (!IsPunct(i_, ')')) return Fail(i_, "missing )");
            ++i_;
            return true;
        }
        if (t->type == kPunct) return Fail(i_, "unexpected \"" + t->text + "\"");
        ++i_;
        return true;
    }
    // Comma-separated expressions (empty ones allowed, as in "1,,2").
    bool Arguments(std::vector<Arg>* args)
    {
        for (;;) {
            if (IsPunct(i_, ',')) {
                args->push_back({i_, i_ - 1});  // empty
            } else {
                size_t first = i_;
                if (!Expression()) return false;
                args->push_back({first, i_ - 1});
            }
            if (!IsPunct(i_, ',')) return true;
            ++i_;
        }
    }
    bool SkipBlock()
    {
        int depth = 0;
        do {
            if (!At(i_)) return Fail(i_, "BEGIN without END");
            if (IsBegin(i_)) ++depth;
            if (IsEnd(i_)) --depth;
            ++i_;
        } while (depth > 0);
        return true;
    }

    bool IsLiteralString(const Arg& a) const { return a.first == a.last && t_[a.first].type == kString; }
    bool ArgHasWord(const Arg& a, const char* w) const
    {
        for (size_t k = a.first; k <= a.last && a.first <= a.last; ++k)
            if (IsWord(k, w)) return true;
        return false;
    }
    std::string ArgText(const Arg& a) const
    {
        std::string out;
        for (size_t k = a.first; k <= a.last && a.first <= a.last; ++k) {
            if (!out.empty()) out += ' ';
            out += t_[k].text;
        }
        return out;
    }

    void AddText(size_t tokenIndex, int kind, Role role, const std::string& context, long id)
    {
        std::string text = DecodeLiteral(t_[tokenIndex].text);
        if (text.empty()) return;  // the program looks up no empty text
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
    }
    void AddCoordinate(const Arg& a, Edit::What what, const std::string& dialog)
    {
        if (a.first > a.last) return;
        Edit e;
        e.what = what;
        e.dialog = dialog;
        e.literal = a.first == a.last && t_[a.first].type == kNumber;
        e.begin = t_[a.first].begin;
        e.end = t_[a.last].end;
        if (t_[a.first].source == t_[a.last].source) s_.sources[t_[a.first].source].edits.push_back(e);
    }
    long IdOf(const Arg& a) const
    {
        long v = 0;
        if (a.first > a.last || !EvaluateExpression(s_, ArgText(a), &v)) return 0;
        return v;
    }

    bool Statement()
    {
        size_t first = i_;
        if (IsWord(i_, "LANGUAGE")) {
            ++i_;
            std::vector<Arg> args;
            if (!Arguments(&args) || args.size() != 2) return Fail(first, "LANGUAGE takes two values");
            Mark(first, i_ - 1);
            Drop(first, i_ - 1);
            return true;
        }
        if (IsWord(i_, "STRINGTABLE")) return StringTable();
        const Token* name = At(i_);
        const Token* type = At(i_ + 1);
        if (!type || name->type == kPunct) return Fail(i_, "a resource statement was expected here");
        if (IsWord(i_ + 1, "DIALOG") || IsWord(i_ + 1, "DIALOGEX")) return Dialog();
        // Any other resource: a file name, or a block.
        i_ += 2;
        bool keep = IsWord(first + 1, "ICON") && name->text == "KVXICON";
        for (;;) {
            if (!At(i_)) return Fail(first, "resource statement without its file or block");
            if (t_[i_].type == kString) {
                ++i_;
                break;
            }
            if (IsBegin(i_)) {
                if (!SkipBlock()) return false;
                break;
            }
            ++i_;
        }
        Mark(first, i_ - 1);
        if (!keep) Drop(first, i_ - 1);
        return true;
    }

    bool StringTable()
    {
        size_t first = i_;
        ++i_;
        while (At(i_) && !IsBegin(i_)) ++i_;  // memory options, LANGUAGE, VERSION
        if (!At(i_)) return Fail(first, "STRINGTABLE without BEGIN");
        ++i_;
        while (!IsEnd(i_)) {
            if (!At(i_)) return Fail(first, "STRINGTABLE without END");
            size_t idFirst = i_;
            if (!Expression()) return false;
            Arg id{idFirst, i_ - 1};
            if (IsPunct(i_, ',')) ++i_;
            if (!At(i_) || t_[i_].type != kString) return Fail(i_, "a string was expected after the id");
            long value = 0;
            if (!EvaluateExpression(s_, ArgText(id), &value)) return Fail(idFirst, "unknown string id " + ArgText(id));
            AddText(i_, 0, kMessage, std::string(), value);
            ++i_;
        }
        ++i_;
        Mark(first, i_ - 1);
        return true;
    }

    bool Dialog()
    {
        size_t first = i_;
        std::string name = t_[i_].type == kString ? DecodeLiteral(t_[i_].text) : t_[i_].text;
        i_ += 2;
        static const char* const memory[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"};
        for (bool more = true; more;) {
            more = false;
            for (const char* m : memory)
                if (IsWord(i_, m)) {
                    ++i_;
                    more = true;
                }
        }
        std::vector<Arg> box;
        if (!Arguments(&box) || box.size() < 4) return Fail(first, "dialog " + name + " without x, y, width and height");
        for (const std::string& d : s_.dialogs)
            if (d == name) return Fail(first, "dialog " + name + " is defined twice");
        s_.dialogs.push_back(name);
        AddCoordinate(box[2], Edit::kWidth, name);
        AddCoordinate(box[3], Edit::kHeight, name);
        while (!IsBegin(i_)) {
            if (!At(i_)) return Fail(first, "dialog " + name + " without BEGIN");
            size_t option = i_;
            ++i_;
            if (IsWord(option, "CAPTION")) {
                if (!At(i_) || t_[i_].type != kString) return Fail(option, "CAPTION without its text");
                AddText(i_, 1, kCaption, name, -1);
                ++i_;
            } else if (IsWord(option, "STYLE") || IsWord(option, "EXSTYLE") || IsWord(option, "FONT") ||
                       IsWord(option, "LANGUAGE") || IsWord(option, "CHARACTERISTICS") || IsWord(option, "VERSION") ||
                       IsWord(option, "MENU") || IsWord(option, "CLASS")) {
                std::vector<Arg> args;
                if (!Arguments(&args)) return false;
            } else {
                return Fail(option, "unknown dialog statement " + t_[option].text);
            }
        }
        ++i_;
        while (!IsEnd(i_)) {
            if (!At(i_)) return Fail(first, "dialog " + name + " without END");
            if (!Control(name)) return false;
        }
        ++i_;
        Mark(first, i_ - 1);
        return true;
    }

    bool Control(const std::string& dialog)
    {
        size_t k = i_;
        if (At(k)->type != kIdent) return Fail(k, "a control statement was expected here");
        std::string word = t_[k].text;
        ++i_;
        std::vector<Arg> a;
        if (!Arguments(&a)) return false;
        if (IsBegin(i_) && !SkipBlock()) return false;  // creation data of DIALOGEX
        static const char* const textControls[] = {"LTEXT", "RTEXT", "CTEXT", "PUSHBUTTON", "DEFPUSHBUTTON",
                                                   "PUSHBOX", "CHECKBOX", "AUTOCHECKBOX", "STATE3", "AUTO3STATE",
                                                   "RADIOBUTTON", "AUTORADIOBUTTON", "GROUPBOX", "USERBUTTON"};
        static const char* const plainControls[] = {"EDITTEXT", "COMBOBOX", "LISTBOX", "SCROLLBAR", "BEDIT", "HEDIT", "IEDIT"};
        size_t coords = 0;  // index of the x argument
        bool hasText = false;
        if (SameWord(word, "CONTROL")) {
            if (a.size() < 8) return Fail(k, "CONTROL needs text, id, class, style, x, y, width and height");
            // A static icon or bitmap names a resource: no text.
            hasText = !ArgHasWord(a[3], "SS_ICON") && !ArgHasWord(a[3], "SS_BITMAP");
            coords = 4;
        } else if (SameWord(word, "ICON")) {
            if (a.size() < 4) return Fail(k, "ICON needs name, id, x and y");
            AddCoordinate(a[2], Edit::kWidth, dialog);
            AddCoordinate(a[3], Edit::kHeight, dialog);
            if (a.size() >= 6) {
                AddCoordinate(a[4], Edit::kWidth, dialog);
                AddCoordinate(a[5], Edit::kHeight, dialog);
            }
            return true;
        } else {
            bool known = false;
            for (const char* w : textControls)
                if (SameWord(word, w)) known = hasText = true, coords = 2;
            for (const char* w : plainControls)
                if (SameWord(word, w)) known = true, coords = 1;
            if (!known) return Fail(k, "unknown control statement " + word);
            if (a.size() < coords + 4) return Fail(k, word + " needs its id, x, y, width and height");
        }
        if (hasText && IsLiteralString(a[0])) AddText(a[0].first, 1, kControl, dialog, IdOf(a[1]));
        AddCoordinate(a[coords], Edit::kWidth, dialog);
        AddCoordinate(a[coords + 1], Edit::kHeight, dialog);
        AddCoordinate(a[coords + 2], Edit::kWidth, dialog);
        AddCoordinate(a[coords + 3], Edit::kHeight, dialog);
        return true;
    }

    Script& s_;
    const std::vector<Token>& t_;
    size_t i_ = 0;
};

}  // namespace

bool EvaluateExpression(const Script& script, const std::string& expression, long* value)
{
    Evaluator e(script, false);
    return e.Evaluate(expression, value);
}

std::string DecodeLiteral(const std::string& body)
{
    std::string out;
    size_t i = 0, n = body.size();
    while (i < n) {
        char c = body[i++];
        if (c == '"' && i < n && body[i] == '"') {
            out += '"';
            ++i;
        } else if (c == '\\' && i < n) {
            char e = body[i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'a':  // windres makes \a a backspace too
            case 'b': out += '\b'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'x':
            case 'X': {
                int v = 0, digits = 0;
                while (digits < 2 && i < n && isxdigit((unsigned char)body[i])) {
                    char h = body[i++];
                    v = v * 16 + (isdigit((unsigned char)h) ? h - '0' : (tolower((unsigned char)h) - 'a' + 10));
                    ++digits;
                }
                out += (char)v;
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0', digits = 1;
                    while (digits < 3 && i < n && body[i] >= '0' && body[i] <= '7') {
                        v = v * 8 + (body[i++] - '0');
                        ++digits;
                    }
                    out += (char)v;
                } else {
                    out += '\\';
                    out += e;
                }
            }
        } else {
            out += c;
        }
    }
    size_t nul = out.find('\0');
    if (nul != std::string::npos) out.erase(nul);
    return out;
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
    script.macros["RC_INVOKED"] = "1";
    script.macros["_WIN32"] = "1";
    // The dialog ids of windows.h, which is not read.
    static const char* const ids[] = {"IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO", "IDCLOSE", "IDHELP"};
    for (int i = 0; i < 9; ++i)
        if (!script.macros.count(ids[i])) script.macros[ids[i]] = std::to_string(i + 1);
    Reader reader(script, includeDirs);
    int root = -1;
    size_t errors = script.errors.size();
    if (!reader.Lex(path, &root)) return false;
    script.roots.push_back(root);
    Parser parser(script, reader.tokens);
    return parser.Run() && script.errors.size() == errors;
}

}  // namespace rc
