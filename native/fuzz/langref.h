// The language file read the plain way, from the description of its format
// and not from the program's code: which body a file gives and which value a
// key finds in it. The fuzzer holds the program's lookups against this.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace langref {

const char kMarker[] = "***messages**";
const size_t kMarkerLength = 13;
const size_t kLastMarkerStart = 64 * 8176;  // 64 blocks of 8192 bytes, each 16 before the last one's end
const size_t kBodyMax = 65536;
const size_t kLastLineMax = 255;
const char kFormFeed = '\x0C';

// The CRC-32 of ZIP and PNG, one bit at a time.
inline uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return ~crc;
}

// "%08x" of the CRC-32 of the kind's prefix, the context and the text.
inline std::string Key(const std::string& text, const char* context, int kind)
{
    std::string hashed = kind == 0 ? "s" : "$";
    if (context) hashed += context;
    hashed += text;
    char key[9];
    snprintf(key, sizeof key, "%08x", (unsigned)Crc32(hashed));
    return key;
}

// The body starts at the first marker that begins at most at kLastMarkerStart
// and at least 16 bytes before the end of the file; false when there is none.
inline bool FindBody(const std::string& file, std::string* raw)
{
    for (size_t m = 0; m + 16 <= file.size() && m <= kLastMarkerStart; ++m) {
        if (file.compare(m, kMarkerLength, kMarker) == 0) {
            *raw = file.substr(m, kBodyMax);
            return true;
        }
    }
    return false;
}

// Shift-JIS (code page 932): lead bytes 0x81-0x9F and 0xE0-0xFC, second
// bytes from 0x40.
inline bool IsLead932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Escapes resolved, raw line ends made form feeds, cut at a NUL; in code
// page 932 a lead byte and its second byte are one character, never an escape.
inline std::string ProcessBody(const std::string& raw, bool japanese = false)
{
    std::string body;
    for (size_t j = 0; j < raw.size(); ++j) {
        char c = raw[j];
        if (c == 0) break;
        if (japanese && IsLead932((unsigned char)c) && j + 1 < raw.size() && (unsigned char)raw[j + 1] >= 0x40) {
            body += c;
            body += raw[++j];
            continue;
        }
        if (c == '\\' && j + 1 < raw.size()) {
            const std::string from = "n\"\\rt", to = "\n\"\\\r\t";
            size_t e = from.find(raw[j + 1]);
            if (e != std::string::npos) {
                body += to[e];
                ++j;
                continue;
            }
        }
        body += (c == '\r' || c == '\n') ? kFormFeed : c;
    }
    return body;
}

// The byte at i of the body, which ends in its terminator.
inline char At(const std::string& body, size_t i) { return i < body.size() ? body[i] : 0; }

inline bool StartsWithKey(const std::string& body, size_t p, const std::string& key)
{
    for (size_t i = 0; i < 8; ++i)
        if (At(body, p + i) != key[i]) return false;
    return true;
}

// The value of the line at p: from its eleventh byte through the next form
// feed (the last line: at most 255 bytes), cut at the last double quote.
inline std::string ValueAt(const std::string& body, size_t p)
{
    size_t start = p + 10 < body.size() ? p + 10 : body.size();
    size_t feed = body.find(kFormFeed, start);
    std::string value = feed != std::string::npos ? body.substr(start, feed + 1 - start)
                                                  : body.substr(start, kLastLineMax);
    size_t quote = value.rfind('"');
    if (quote != std::string::npos) value.erase(quote);
    return value;
}

// Every value the key may give (two indexed lines with the key: either), or
// none. Indexed lines (not the first, not starting in the last eight bytes)
// match by their first eight bytes; when none does, the first line of the
// body with the key, '=' and '"' does.
inline std::vector<std::string> Values(const std::string& body, const std::string& key)
{
    std::vector<std::string> values;
    for (size_t p = 1; p + 9 <= body.size(); ++p)
        if (body[p - 1] == kFormFeed && body[p] != kFormFeed && StartsWithKey(body, p, key))
            values.push_back(ValueAt(body, p));
    if (!values.empty()) return values;
    for (size_t p = 0; p < body.size();) {
        if (StartsWithKey(body, p, key) && At(body, p + 8) == '=' && At(body, p + 9) == '"') {
            values.push_back(ValueAt(body, p));
            break;
        }
        while (p < body.size() && body[p] != kFormFeed) ++p;
        while (p < body.size() && body[p] == kFormFeed) ++p;
    }
    return values;
}

}  // namespace langref
