#include "util/logtext.h"

#include <string.h>

#include "util/text.h"

const char kLogByteOrderMark[3] = {'\xEF', '\xBB', '\xBF'};

namespace {

const char kCutMark[] = "...";
const size_t kLineEndRoom = sizeof kCutMark - 1 + 2;  // "..." and CR LF always fit

bool Put(LogLine& line, const char* bytes, size_t count)
{
    if (line.Cut) return false;
    if (line.Length + count > kLogLineSize - kLineEndRoom) {
        line.Cut = true;
        return false;
    }
    memcpy(line.Text + line.Length, bytes, count);
    line.Length += count;
    return true;
}

}  // namespace

void StartLogLine(LogLine& line)
{
    line.Length = 0;
    line.Cut = false;
}

void AppendLogText(LogLine& line, const char* text) { (void)Put(line, text, strlen(text)); }

void AppendLogCodePoint(LogLine& line, unsigned long c)
{
    char bytes[4];
    if (c < 0x20 || c == 0x7F) {
        static const char kDigits[] = "0123456789abcdef";
        char escaped[4] = {'\\', 'x', kDigits[(c >> 4) & 15], kDigits[c & 15]};
        (void)Put(line, escaped, sizeof escaped);
        return;
    }
    if (c > 0x10FFFF) c = 0xFFFD;
    static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    size_t n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    for (size_t i = n - 1; i > 0; --i, c >>= 6) bytes[i] = (char)(0x80 | (c & 0x3F));
    bytes[0] = (char)(c | kLead[n]);
    (void)Put(line, bytes, n);
}

void AppendLogNumber(LogLine& line, unsigned long value)
{
    char digits[24];
    size_t n = 0;
    do {
        digits[sizeof digits - 1 - n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    (void)Put(line, digits + sizeof digits - n, n);
}

void AppendLogHex(LogLine& line, const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* b = (const unsigned char*)bytes;
    for (size_t i = 0; i < count; ++i) {
        char pair[2] = {kDigits[b[i] >> 4], kDigits[b[i] & 15]};
        if (!Put(line, pair, sizeof pair)) return;
    }
}

void EndLogLine(LogLine& line)
{
    if (line.Cut) {
        memcpy(line.Text + line.Length, kCutMark, sizeof kCutMark - 1);
        line.Length += sizeof kCutMark - 1;
    }
    line.Text[line.Length++] = '\r';
    line.Text[line.Length++] = '\n';
}

bool FormatLogFileName(char* dst, size_t size, const LogTime& t, int serial)
{
    char suffix[16] = "";
    if (serial > 1 && !FormatText(suffix, sizeof suffix, " (%d)", serial)) return false;
    return FormatText(dst, size, "Quonzel uninstall %04d-%02d-%02d %02d.%02d.%02d%s.log", t.Year, t.Month, t.Day,
                      t.Hour, t.Minute, t.Second, suffix);
}
