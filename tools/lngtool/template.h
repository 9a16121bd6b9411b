// The skeleton of a language file made from the program's texts, and the
// lines of it that the update and the PO import write again.
#pragma once
#include <string>
#include <vector>

#include "tools/lngtool/lngfile.h"

namespace lng {

// A complete skeleton: header, marker, and for each text a comment with
// its dialog, place and English text above the entry, which is commented
// out with the English as its value, so that the program shows the English
// text until the translator writes the translation and deletes the ";"
// (the scaling entries say 100*100, the direction entry LTR).
std::string MakeTemplate(const std::vector<ProgramText>& texts);

// The comment line above a text's entry, without its line break:
// ; SETUPDLG control 5121: "Select &all"
std::string CommentLine(const ProgramText& t);

// The entry of a text not translated yet: commented out, the English as
// its value (the live default for the scaling and direction entries).
std::string UntranslatedEntry(const ProgramText& t);

// "; ---- Dialog SETUPDLG ----": the title of the part a text stands in.
std::string SectionLine(const ProgramText& t);

}  // namespace lng
