#include "tools/lngtool/lngfile.h"

#include <string.h>
#include <strings.h>

#include <map>

#include "lang/langkey.h"
#include "res/resource.h"
#include "tools/lngtool/lnglines.h"
#include "util/chars.h"

namespace lng {

const char kMarker[] = "***messages**";

std::string Shorten(const std::string& text)
{
    std::string e = EscapeForFile(text);
    if (e.size() > 60) e = e.substr(0, 57) + "...";
    return "\"" + e + "\"";
}

std::string Describe(const ProgramText& t)
{
    switch (t.sort) {
    case ProgramText::kScale: return "the scaling entry of " + t.context;
    case ProgramText::kDirection: return "the direction entry";
    default: break;
    }
    if (t.kind == 0) return "message " + std::to_string(t.id) + " " + Shorten(t.english);
    if (t.role == rc::kCaption) return t.context + " caption " + Shorten(t.english);
    return t.context + " " + Shorten(t.english);
}

size_t FindHeaderLine(const std::string& bytes, const char* name)
{
    size_t end = bytes.find(kMarker);
    if (end == std::string::npos) end = bytes.size();
    size_t n = strlen(name);
    for (size_t start = 0; start < end;) {
        if (end - start > n && strncasecmp(bytes.c_str() + start, name, n) == 0) return start;
        size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string::npos || stop >= end) break;
        start = bytes.find_first_not_of("\r\n", stop);
        if (start == std::string::npos) break;
    }
    return std::string::npos;
}

size_t FindCodePageLine(const std::string& bytes)
{
    return FindHeaderLine(bytes, "code page:");
}

std::string KeyOf(const std::string& text, const std::string& context, int kind)
{
    char key[9];
    FormatKey(ComputeTextKey(text.c_str(), context.empty() ? nullptr : context.c_str(), kind), key);
    return key;
}

std::string EscapeForFile(const std::string& text, const bool* leadBytes)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i + 1 < text.size() && IsDoubleByteChar(leadBytes, c, text[i + 1])) {
            out += c;
            out += text[++i];  // a second byte 0x5C is no backslash
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

std::vector<ProgramText> ProgramTexts(const rc::Script& script, std::vector<std::string>* errors)
{
    std::vector<ProgramText> out;
    std::map<std::string, size_t> byKey;
    auto add = [&](const ProgramText& t) {
        auto it = byKey.find(t.key);
        if (it != byKey.end()) {
            const ProgramText& o = out[it->second];
            if (o.kind != t.kind || o.context != t.context || o.english != t.english)
                errors->push_back(t.where + ": " + Describe(t) + " has the same key " + t.key + " as " + Describe(o) +
                                  ": one translation would serve both");
            return;
        }
        byKey[t.key] = out.size();
        out.push_back(t);
    };
    for (const std::string& d : script.dialogs) {
        int labels = 0;
        ProgramText scale;
        scale.sort = ProgramText::kScale;
        scale.context = d;
        scale.key = KeyOf("", d, 1);
        scale.buffer = kScaleBuffer;
        add(scale);
        for (int pass = 0; pass < 2; ++pass) {  // the caption first
            for (const rc::Text& x : script.texts) {
                if (x.kind != 1 || x.context != d || (x.role == rc::kCaption) != (pass == 0)) continue;
                ProgramText t;
                t.context = d;
                t.english = x.text;
                t.id = x.id;
                t.role = x.role;
                t.where = x.where;
                t.key = KeyOf(x.text, d, 1);
                t.place = x.role == rc::kCaption      ? "caption"
                          : x.id == IDC_STATIC_NOID || x.id == -1 ? "label " + std::to_string(++labels)
                                                        : "control " + std::to_string(x.id);
                add(t);
            }
        }
    }
    std::vector<const rc::Text*> messages;
    for (const rc::Text& x : script.texts)
        if (x.kind == 0) messages.push_back(&x);
    std::stable_sort(messages.begin(), messages.end(), [](const rc::Text* a, const rc::Text* b) { return a->id < b->id; });
    for (const rc::Text* x : messages) {
        ProgramText t;
        t.kind = 0;
        t.english = x->text;
        t.id = x->id;
        t.role = rc::kMessage;
        t.where = x->where;
        t.buffer = kMessageBuffer;
        t.key = KeyOf(x->text, std::string(), 0);
        t.place = "message " + std::to_string(x->id);
        add(t);
    }
    ProgramText direction;
    direction.sort = ProgramText::kDirection;
    direction.context = "LTR";
    direction.english = "LTR";
    direction.key = KeyOf("LTR", "LTR", 1);
    direction.buffer = kDirectionBuffer;
    add(direction);
    return out;
}

const char kReviewNote[] = "; review: the English was ";

bool HasMarker(const std::string& bytes)
{
    return bytes.find(kMarker) != std::string::npos;
}

int DeclaredCodePage(const std::string& bytes)
{
    size_t i = FindCodePageLine(bytes);
    if (i == std::string::npos) return 0;
    i += 10;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    int value = 0;
    size_t digits = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && value < 100000) value = value * 10 + (bytes[i++] - '0');
    return i > digits ? value : 0;
}

}  // namespace lng
