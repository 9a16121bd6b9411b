/*
 * Turns the program's texts into the lines of a language file, each text giving a comment line and
 * an entry, grouped under titles. MakeTemplate strings these together in the order of the texts;
 * update calls the same three helpers for the lines it writes anew. ReadEntries parses their
 * output back, so their punctuation is a format, not mere wording.
 */
#include "tools/lngtool/template.h"

namespace lng {

std::string CommentLine(const ProgramText& t)
{
    switch (t.sort) {
    // ReadEntries drops this line and the direction's only when they match byte for byte;
    // reworded, the old line would be kept as a translator's comment beside the new one.
    case ProgramText::kScale: return "; " + t.context + ": size in percent of the English dialog, width*height";
    case ProgramText::kDirection: return "; LTR for left to right, RTL to mirror every dialog";
    default: break;
    }
    // Must equal WhereOf in update.cpp, which finds an entry by its place.
    std::string where = t.kind == 0 ? t.place : t.context + " " + t.place;
    return "; " + where + ": \"" + EscapeForFile(t.english) + "\"";
}

std::string UntranslatedEntry(const ProgramText& t)
{
    switch (t.sort) {
    case ProgramText::kScale: return t.key + "=\"100*100\"";
    case ProgramText::kDirection: return t.key + "=\"LTR\"";
    // No blank after the ";": ParseEntry expects the key there. Value and comment escape the
    // English alike, which is how update recognises an untouched entry.
    default: return ";" + t.key + "=\"" + EscapeForFile(t.english) + "\"";
    }
}

std::string SectionLine(const ProgramText& t)
{
    std::string title = t.sort == ProgramText::kDirection ? "Direction"
                        : t.kind == 0                     ? "Messages"
                                                          : "Dialog " + t.context;
    // ReadEntries skips lines by the prefix "; ---- ".
    return "; ---- " + title + " ----";
}

std::string MakeTemplate(const std::vector<ProgramText>& texts)
{
    // The header must not quote the marker itself, since the first occurrence ends it.
    std::string out =
        "Language file of the Quonzel setup and uninstall program (uninstall.lng)\r\n"
        "Language:   <your language>\r\n"
        "Code page:  <the Windows code page this file is saved in, e.g. 1252>\r\n"
        "Translator: <your name>\r\n"
        "\r\n"
        "Each entry below the marker line is commented out with the English text\r\n"
        "as its value, and the program shows the English text: write the\r\n"
        "translation between the quotes, then delete the \";\" at the start of the\r\n"
        "line. The comment line above an entry names its dialog (or message) and\r\n"
        "gives the English text. Leave the eight digits before \"=\" as they are.\r\n"
        "Inside a text write \\\" for a double quote, \\\\ for a backslash, \\r\\n for\r\n"
        "a line break, \\t for a tab. Keep one & in a text that has one: it marks\r\n"
        "the keyboard shortcut. The scaling entry of a dialog makes it wider and\r\n"
        "taller in percent (width*height, e.g. 115*100); the direction entry is\r\n"
        "LTR or RTL. Everything above the marker line below is ignored. Check the\r\n"
        "file, and bring it up to date when the program's English changes, with\r\n"
        "    lngtool check res/uninstall.rc translations/xx/uninstall.lng\r\n"
        "    lngtool update res/uninstall.rc translations/xx/uninstall.lng\r\n"
        "\r\n"
        "***messages**\r\n";
    std::string section;
    for (const ProgramText& t : texts) {
        // A title is written whenever it changes, so a dialog's texts must be adjacent or its
        // title repeats.
        std::string title = SectionLine(t);
        if (title != section) {
            out += "\r\n" + title + "\r\n";
            section = title;
        }
        out += CommentLine(t) + "\r\n" + UntranslatedEntry(t) + "\r\n";
    }
    return out;
}

}  // namespace lng
