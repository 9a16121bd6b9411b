#include "uninstall/entries.h"

#include <windows.h>
#include <string.h>

// Records packed one after another: the state byte, the name, its zero.
enum { kBlockBytes = 64 * 1024 - 64 };

struct EntryBlock {
    EntryBlock* next;
    unsigned used;
    unsigned char data[kBlockBytes];
};

bool AddEntry(EntryList& list, const char* name, unsigned length, unsigned char state)
{
    unsigned record = length + 2;
    if (record > kBlockBytes) return false;
    EntryBlock* b = list.last;
    if (!b || kBlockBytes - b->used < record) {
        b = (EntryBlock*)HeapAlloc(GetProcessHeap(), 0, sizeof(EntryBlock));
        if (!b) return false;
        b->next = NULL;
        b->used = 0;
        if (list.last)
            list.last->next = b;
        else
            list.first = b;
        list.last = b;
    }
    unsigned char* p = b->data + b->used;
    p[0] = state;
    memcpy(p + 1, name, length);
    p[1 + length] = 0;
    b->used += record;
    return true;
}

void FreeEntries(EntryList& list)
{
    while (list.first) {
        EntryBlock* next = list.first->next;
        HeapFree(GetProcessHeap(), 0, list.first);
        list.first = next;
    }
    list.last = NULL;
}

EntryCursor FirstEntry(const EntryList& list)
{
    EntryCursor c = {list.first, 0};
    return c;
}

bool NextOpenEntry(EntryCursor& cursor, Entry& entry)
{
    while (cursor.block) {
        EntryBlock* b = cursor.block;
        while (cursor.offset < b->used) {
            unsigned char* p = b->data + cursor.offset;
            const char* name = (const char*)p + 1;
            cursor.offset += (unsigned)strlen(name) + 2;
            if (*p != kEntryDone) {
                entry.state = p;
                entry.name = name;
                return true;
            }
        }
        cursor.block = b->next;
        cursor.offset = 0;
    }
    return false;
}
