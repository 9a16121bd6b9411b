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
