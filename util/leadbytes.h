// The ANSI code page's lead bytes and the walkers that step by character.
#pragma once
#include <windows.h>

// Looks up the ANSI code page's lead bytes for the walkers (NextChar and
// what uses it); done once at start-up.
void LoadLeadByteTable();
// The 256 lead-byte flags of a double-byte ANSI code page; NULL for a
// single-byte one.
const bool* LeadByteFlags();
// One character on: two bytes for a lead byte of a multi-byte code page.
const char* NextChar(const char* p);
char* NextChar(char* p);
const char* LastChar(const char* s);
