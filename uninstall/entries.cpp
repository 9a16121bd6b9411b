#include "uninstall/entries.h"

#include <windows.h>
#include <string.h>

// Records packed one after another: the state byte, the name, its zero.
enum { kBlockBytes = 64 * 1024 - 64 };

struct EntryBlock {
    EntryBlock* Next;
    unsigned Used;
    unsigned char Data[kBlockBytes];
};

bool AddEntry(EntryList& list, const char* name, unsigned length, unsigned char state)
{
    unsigned record = length + 2;
    if (record > kBlockBytes) return false;
    EntryBlock* b = list.Last;
    if (!b || kBlockBytes - b->Used < record) {
        b = (EntryBlock*)HeapAlloc(GetProcessHeap(), 0, sizeof(EntryBlock));
        if (!b) return false;
        b->Next = NULL;
        b->Used = 0;
        if (list.Last)
            list.Last->Next = b;
        else
            list.First = b;
        list.Last = b;
    }
    unsigned char* p = b->Data + b->Used;
    p[0] = state;
    memcpy(p + 1, name, length);
    p[1 + length] = 0;
    b->Used += record;
    return true;
}

void FreeEntries(EntryList& list)
{
    while (list.First) {
        EntryBlock* next = list.First->Next;
        HeapFree(GetProcessHeap(), 0, list.First);
        list.First = next;
    }
    list.Last = NULL;
}

EntryCursor FirstEntry(const EntryList& list)
{
    EntryCursor c = {list.First, 0};
    return c;
}

bool NextOpenEntry(EntryCursor& cursor, Entry& entry)
{
    while (cursor.Block) {
        EntryBlock* b = cursor.Block;
        while (cursor.Offset < b->Used) {
            unsigned char* p = b->Data + cursor.Offset;
            const char* name = (const char*)p + 1;
            cursor.Offset += (unsigned)strlen(name) + 2;
            if (*p != kEntryDone) {
                entry.State = p;
                entry.Name = name;
                return true;
            }
        }
        cursor.Block = b->Next;
        cursor.Offset = 0;
    }
    return false;
}
