// Bringing a translation up to date with the program's English texts:
// entries whose English is unchanged stay as they are, an entry whose
// English changed keeps its translation commented out below a review note
// (found again by its dialog and place), new texts come in untranslated,
// and entries whose text is gone move into a comment block at the end.
#pragma once
#include <string>
#include <vector>

#include "tools/lngtool/lngfile.h"

namespace lng {

// One entry of a language file with the comment lines that belong to it.
struct FileEntry {
    std::string key;
    std::string line;     // as written
    std::string value;    // between the quotes, escapes kept
    bool commented = false;
    std::string where;    // from its comment line: "SETUPDLG control 5121", "message 5106"
    std::string english;  // from its comment line, escapes kept
    std::string note;     // its review note, if any
    std::vector<std::string> others;  // the translator's own lines above it
    int number = 0;     // its line in the file
    bool gone = false;  // it stood in the block of gone texts
    bool used = false;
};

// A language file read entry by entry.
struct EntryFile {
    std::string header;  // up to and with the marker line
    std::string eol;
    std::vector<FileEntry> entries;  // those of the block of gone texts too, marked gone
    std::vector<std::string> trailing;  // the translator's lines after the last entry
    std::vector<Finding> unreadable;    // lines that look like entries but are none
};

// The title of the block of texts that are gone.
extern const char kGoneTitle[];

// Reads the entries of a language file (texts: the program's, whose own
// comment lines are no translator's); false for a file without marker.
bool ReadEntries(const std::string& bytes, const std::vector<ProgramText>& texts, EntryFile* f);

struct UpdateTally {
    size_t kept = 0, review = 0, added = 0, gone = 0, revived = 0;
};

// The language file rewritten for texts: the header up to the marker line
// is kept as it is, the entries follow in the order of the template, each
// below its comment line. A text that comes back is revived from the block
// of gone texts; a changed text whose comment names no control id (the
// earlier skeleton's, a label) is found by the most alike English of its
// dialog and marked for review. False, with the reason, for a file without
// marker, and for one with lines that look like entries but cannot be read
// as such (each in *refused, with its line): the file is left unchanged.
bool UpdateFile(const std::string& bytes, const std::vector<ProgramText>& texts, std::string* out,
                UpdateTally* tally, std::string* error, std::vector<Finding>* refused = nullptr);

}  // namespace lng
