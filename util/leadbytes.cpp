#include "util/leadbytes.h"

// Lead bytes of the ANSI code page, looked up once so that the walkers
// below never call into the system per character.
namespace {
struct LeadByteTable {
    bool Loaded;
    bool MultiByte;
    bool Lead[256];
};
LeadByteTable TheLeadByteTable;  // all zero until LoadLeadByteTable
}  // namespace

void LoadLeadByteTable()
{
    CPINFO info;
    info.MaxCharSize = 1;
    (void)GetCPInfo(CP_ACP, &info);
    TheLeadByteTable.MultiByte = info.MaxCharSize > 1u;
    for (int b = 0; b < 256; ++b) TheLeadByteTable.Lead[b] = IsDBCSLeadByte((BYTE)b) != 0;
    TheLeadByteTable.Loaded = true;
}

const bool* LeadByteFlags()
{
    if (!TheLeadByteTable.Loaded) LoadLeadByteTable();
    return TheLeadByteTable.MultiByte ? TheLeadByteTable.Lead : NULL;
}

const char* NextChar(const char* p)
{
    // Code that runs without the program's start-up (a test) looks it up here.
    if (!TheLeadByteTable.Loaded) LoadLeadByteTable();
    // A lead byte right before the terminator stands alone: stepping two
    // bytes would walk past the end of the string.
    if (TheLeadByteTable.MultiByte && TheLeadByteTable.Lead[(unsigned char)*p] && p[1] != 0) return p + 2;
    return p + 1;
}

char* NextChar(char* p) { return const_cast<char*>(NextChar(const_cast<const char*>(p))); }

const char* LastChar(const char* s)
{
    const char* last = s;
    for (const char* p = s; *p; p = NextChar(p)) last = p;
    return last;
}
