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
    size_t kept = 0, review = 0, added = 0, gone = 0;
};

// The language file rewritten for texts: the header up to the marker line
// is kept as it is, the entries follow in the order of the template, each
// below its comment line. False, with the reason, for a file without marker.
bool UpdateFile(const std::string& bytes, const std::vector<ProgramText>& texts, std::string* out,
                UpdateTally* tally, std::string* error);

}  // namespace lng
