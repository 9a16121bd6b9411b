// The lines of the run's log as UTF-8 text in a fixed buffer, and the log's
// file name. Free of windows.h.
#pragma once
#include <stddef.h>

enum { kLogLineSize = 4096 };

// The byte order mark that starts every log file.
extern const char kLogByteOrderMark[3];

struct LogLine {
    char Text[kLogLineSize];
    size_t Length;
    bool Cut;  // a part did not fit: the line ends with "..." instead
};

void StartLogLine(LogLine& line);
// ASCII or UTF-8 text as it is.
void AppendLogText(LogLine& line, const char* text);
// One character; controls as \xNN, so that a value cannot break the line.
void AppendLogCodePoint(LogLine& line, unsigned long codePoint);
void AppendLogNumber(LogLine& line, unsigned long value);
void AppendLogHex(LogLine& line, const void* bytes, size_t count);
// Ends the line with CR LF; a line cut on the way keeps what fit and "...".
void EndLogLine(LogLine& line);

// UTF-16 code units (WCHAR on Windows, char16_t in the native tests): a
// surrogate pair as one character, a lone surrogate as U+FFFD.
template <class Unit> void AppendLogUtf16(LogLine& line, const Unit* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        unsigned long u = (unsigned long)text[i] & 0xFFFF;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length) {
            unsigned long low = (unsigned long)text[i + 1] & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendLogCodePoint(line, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendLogCodePoint(line, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
}

struct LogTime {
    int Year, Month, Day, Hour, Minute, Second;
};
// "Quonzel uninstall 2026-12-21 20.30.05.log"; serial 2 and up adds " (2)"
// before the extension. False when it does not fit into size bytes.
bool FormatLogFileName(char* dst, size_t size, const LogTime& time, int serial);
