// libFuzzer on the inside-the-folder name check against a small model of
// how Windows reads a relative name: the ANSI text becomes characters (in
// a double-byte code page a lead byte and a valid trail byte are one, a
// lead byte without one may be dropped), the characters split at '\' and
// '/', "." and ".." are taken as they stand, and trailing dots and blanks
// are dropped from a component. Whatever the check lets through must, in
// the model, name something below the folder.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "util/listline.h"

namespace {

// Lead bytes and trail bytes of a code page like 932.
bool IsModelLead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }
bool IsModelTrail(unsigned char c) { return c >= 0x40 && c <= 0xfc && c != 0x7f; }

enum Char { kOther, kDot, kBlank, kSeparator, kUnsafe };

// The characters Windows sees; a lead byte with no trail byte is dropped,
// which is the reading that brings a name nearest to "..".
std::vector<Char> ReadCharacters(const char* name, bool dbcs)
{
    std::vector<Char> out;
    for (const unsigned char* p = (const unsigned char*)name; *p;) {
        if (dbcs && IsModelLead(*p)) {
            if (IsModelTrail(p[1])) {
                out.push_back(kOther);
                p += 2;
            } else {
                ++p;
            }
            continue;
        }
        unsigned char c = *p++;
        if (c == '\\' || c == '/') out.push_back(kSeparator);
        else if (c == '.') out.push_back(kDot);
        else if (c == ' ') out.push_back(kBlank);
        else if (c == ':' || c < 0x20 || strchr("*?<>\"", c)) out.push_back(kUnsafe);
        else out.push_back(kOther);
    }
    return out;
}

// True when the model puts the name strictly below the folder at its end
// and never above the folder on the way.
bool ModelIsBelow(const char* name, bool dbcs)
{
    std::vector<Char> chars = ReadCharacters(name, dbcs);
    if (chars.empty() || chars[0] == kSeparator) return false;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= chars.size(); ++i) {
        if (i < chars.size() && chars[i] == kUnsafe) return false;
        if (i < chars.size() && chars[i] != kSeparator) continue;
        std::vector<Char> c(chars.begin() + start, chars.begin() + i);
        start = i + 1;
        size_t dots = 0;
        for (Char x : c) dots += x == kDot;
        // Trailing dots and blanks go.
        size_t kept = c.size();
        while (kept > 0 && (c[kept - 1] == kDot || c[kept - 1] == kBlank)) --kept;
        bool exactlyDots = dots == c.size();
        if (exactlyDots && dots == 2) --depth;          // ".."
        else if (kept == 0 && dots >= 2) --depth;       // what ".. ", "..." become at worst
        else if (kept > 0) ++depth;                     // a name
        // ".", blanks, an empty component: the same folder
        if (depth < 0) return false;
    }
    return depth >= 1;
}

bool ModelLeadBytes[256];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (!ModelLeadBytes[0x81])
        for (int b = 0; b < 256; ++b) ModelLeadBytes[b] = IsModelLead((unsigned char)b);
    bool dbcs = data[0] & 1;
    std::string name((const char*)data + 1, size - 1);
    name = name.c_str();  // up to the first zero byte, as the list reader hands it over
    if (IsNameInsideFolder(name.c_str(), dbcs ? ModelLeadBytes : nullptr) && !ModelIsBelow(name.c_str(), dbcs)) abort();
    return 0;
}
