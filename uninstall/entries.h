// The entries of the installation list, read once and kept with the state
// the removal passes left them in, so that no pass touches again what an
// earlier one finished.
#pragma once

enum EntryState {
    kEntryPending,      // not tried yet, or a file that may be freed later
    kEntryFolder,       // a folder that was not empty yet
    kEntryDeleteOnly,   // in use and dealt with: later passes only retry the delete
    kEntryDone,         // removed, renamed or not there: never touched again
};

struct EntryBlock;

struct EntryList {
    EntryBlock* First;
    EntryBlock* Last;
};

struct Entry {
    unsigned char* State;
    const char* Name;  // as listed, relative to the installation folder
};

// Appends a name of length bytes (without its end) in its first state;
// false when no memory is left.
bool AddEntry(EntryList& list, const char* name, unsigned length, unsigned char state);
void FreeEntries(EntryList& list);

// Walks the entries not done yet, in list order: true while entry holds one.
struct EntryCursor {
    EntryBlock* Block;
    unsigned Offset;
};
EntryCursor FirstEntry(const EntryList& list);
bool NextOpenEntry(EntryCursor& cursor, Entry& entry);
