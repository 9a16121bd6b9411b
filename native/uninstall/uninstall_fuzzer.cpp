// libFuzzer on the list-line reader, the name check, the wininit.ini writer
// and the script text: no fault under the sanitizers, and their promises hold.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "util/listline.h"
#include "uninstall/restart.h"
#include "uninstall/script.h"

static bool HasDotsComponent(const char* name)
{
    std::string s(name);
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\\' || s[i] == '/') {
            std::string c = s.substr(start, i - start);
            if (c == ".." || c == "...") return true;
            start = i + 1;
        }
    }
    return false;
}

static void CheckListLines(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    FILE* f = fmemopen((void*)data, size, "rb");
    if (!f) return;
    char line[64];
    for (int guard = 0; guard < 100000; ++guard) {
        ListLineKind k = ReadListLine(f, line, sizeof line);
        if (k == kListEnd) break;
        size_t n = strnlen(line, sizeof line);
        if (n >= sizeof line || memchr(line, '\n', n)) abort();
        if (k == kListLineSkipped && n != 0) abort();
        if (k == kListLineRead && IsNameInsideFolder(line, nullptr)) {
            if (strchr(line, ':') || line[0] == '\\' || line[0] == '/' || line[0] == 0) abort();
            if (HasDotsComponent(line)) abort();
        }
    }
    fclose(f);
}

static void CheckRenameEntry(const uint8_t* data, size_t size)
{
    static const char kName[] = "C:\\X.TMP";
    static const char kLine[] = "NUL=C:\\X.TMP\r\n";
    size_t room = size + 64;
    char* out = (char*)malloc(room);
    size_t outLength = 0;
    if (!AddRenameEntry((const char*)data, size, kName, out, room, &outLength)) abort();
    if (outLength >= room || out[outLength] != 0) abort();
    // The text is kept whole; one piece holding the new line is added.
    size_t p = 0;
    while (p < size && out[p] == (char)data[p]) ++p;
    size_t q = 0;
    while (q < size - p && out[outLength - 1 - q] == (char)data[size - 1 - q]) ++q;
    if (p + q != size) abort();
    std::string added(out + p, outLength - q - p);
    if (added.find(kLine) == std::string::npos) abort();
    // Too small an output is refused, never overrun.
    if (outLength > 0 && AddRenameEntry((const char*)data, size, kName, out, outLength, &outLength)) abort();
    free(out);
}

static void CheckScript(const uint8_t* data, size_t size)
{
    // Three paths from the input, split at its zero bytes.
    std::string parts[3];
    int part = 0;
    for (size_t i = 0; i < size && part < 3; ++i) {
        if (data[i] == 0) ++part;
        else parts[part] += (char)data[i];
    }
    static char script[24 * 1024];
    for (size_t room : {sizeof script, (size_t)(size % 300)}) {
        bool ok = (size & 1) ? BuildNtRemovalScript(script, room, parts[0].c_str(), parts[1].c_str(), parts[2].c_str())
                             : BuildNinexRemovalScript(script, room, parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
        if (room == 0) continue;
        size_t n = strnlen(script, room);
        if (n >= room) abort();
        if (!ok && n != 0) abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckListLines(data, size);
    CheckRenameEntry(data, size);
    CheckScript(data, size);
    return 0;
}
