/*
 * Rebuilds a language file around the program's present texts while keeping the translations
 * already in it. ReadOld splits the old bytes into the header, the entries with the comment lines
 * above them, and the closing block of gone entries. Updater writes the texts in their given
 * order, looks for an old entry by key and then by place, and marks what it takes as used;
 * translated entries left unused go to the closing block. Those marks stay set, so an Updater is
 * run once on a freshly read OldFile.
 */
#include "tools/lngtool/update.h"

#include <string.h>

#include <algorithm>
#include <set>

namespace lng {

namespace {

const char kMarker[] = "***messages**";
// ReadOld finds the block by this exact line. If it changes, the title in an existing file is
// dropped like a section title and the block below it is read as ordinary entries.
const char kGoneTitle[] = "; ---- Entries whose English text is gone: the program skips them ----";

// One entry of the old file with the comment lines that belonged to it.
struct OldEntry {
    std::string key;
    std::string line;     // as written
    std::string value;    // between the quotes, escapes kept
    bool commented = false;
    std::string where;    // from its comment line: "SETUPDLG control 5121", "message 5106"
    std::string english;  // from its comment line, escapes kept
    std::string note;     // its review note, if any
    std::vector<std::string> others;  // the translator's own lines above it
    bool used = false;
};

bool IsLowerHex(const std::string& s, size_t at, size_t n)
{
    if (s.size() < at + n) return false;
    for (size_t k = at; k < at + n; ++k)
        if (!((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'a' && s[k] <= 'f'))) return false;
    return true;
}

// key="value" or ;key="value": the key, the value and whether it is commented out.
bool ParseEntry(const std::string& line, OldEntry* e)
{
    // at steps over the ; of a commented entry. In 0a1b2c3d="Open" the = is at 8 and the opening
    // quote at 9; with the last quote at 14 the value has 14 - 0 - 10 = 4 characters.
    size_t at = line.size() > 0 && line[0] == ';' ? 1 : 0;
    if (line.size() < at + 10 || line[at + 8] != '=' || line[at + 9] != '"') return false;
    // A commented line needs a key of lower-case hex digits, or a translator's remark could pass
    // for an entry. An active key may hold anything but a space, a tab or a ;.
    if (at == 1 && !IsLowerHex(line, 1, 8)) return false;
    if (at == 0 && line.find_first_of(" \t;") < 8) return false;
    size_t close = line.rfind('"');
    e->key = line.substr(at, 8);
    e->line = line;
    e->value = close > at + 9 ? line.substr(at + 10, close - at - 10) : std::string();
    e->commented = at == 1;
    return true;
}

// ; <where>: "<English>"
bool ParseComment(const std::string& line, std::string* where, std::string* english)
{
    // The first match ends the place, so the English may contain the same characters again. The
    // length test makes sure that the closing quote is not the opening one.
    size_t colon = line.find(": \"");
    if (line.compare(0, 2, "; ") != 0 || colon == std::string::npos || line.back() != '"' || line.size() < colon + 4)
        return false;
    *where = line.substr(2, colon - 2);
    *english = line.substr(colon + 3, line.size() - colon - 4);
    return true;
}

std::string WhereOf(const ProgramText& t)
{
    // ByPlace compares this with the place read from a comment line, so both have to be written in
    // the same form.
    return t.kind == 0 ? t.place : t.context + " " + t.place;
}

struct OldFile {
    std::string header;  // up to and with the marker line
    std::string eol;
    std::vector<OldEntry> entries;
    std::vector<std::string> gone;  // the old block of gone entries, line by line
};

void SplitBody(const std::string& body, std::vector<std::string>* lines)
{
    // CR LF, LF and CR each end a line. "a\r\n\r\nb\r\n" gives a, an empty line and b: the last
    // line end adds nothing.
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find_first_of("\r\n", start);
        if (end == std::string::npos) end = body.size();
        lines->push_back(body.substr(start, end - start));
        start = end;
        if (start < body.size() && body[start] == '\r') ++start;
        if (start < body.size() && body[start] == '\n') ++start;
    }
}

bool ReadOld(const std::string& bytes, const std::vector<ProgramText>& texts, OldFile* f)
{
    // These lines are written anew with their texts; if they were not known here, they could be
    // kept as the translator's own and appear twice.
    std::set<std::string> written;  // the comment lines the tool writes itself
    for (const ProgramText& t : texts)
        if (t.sort != ProgramText::kText) written.insert(CommentLine(t));
    size_t marker = bytes.find(kMarker);
    if (marker == std::string::npos) return false;
    size_t lineEnd = bytes.find_first_of("\r\n", marker);
    if (lineEnd == std::string::npos) lineEnd = bytes.size();
    f->eol = bytes.compare(lineEnd, 2, "\r\n") == 0 || lineEnd == bytes.size() ? "\r\n" : "\n";
    // When the file stops at the marker, lineEnd + 1 lies past the end and substr would throw;
    // std::min prevents that.
    size_t bodyStart = std::min(bytes.size(), lineEnd + (bytes.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1));
    f->header = bytes.substr(0, lineEnd) + f->eol;
    std::vector<std::string> lines;
    SplitBody(bytes.substr(bodyStart), &lines);
    OldEntry pending;
    bool inGone = false;
    for (const std::string& line : lines) {
        // Lines below the title are carried over unparsed, so the entries among them take no part
        // in the matching.
        if (inGone) {
            f->gone.push_back(line);
            continue;
        }
        OldEntry e;
        std::string where, english;
        // Tested before the section titles, because this title begins like one and would be
        // dropped with them.
        if (line == kGoneTitle) {
            inGone = true;
        } else if (line.empty() || line.compare(0, 7, "; ---- ") == 0 || written.count(line)) {
            // blank lines and section titles are written anew
        } else if (ParseEntry(line, &e)) {
            e.where = pending.where;
            e.english = pending.english;
            e.note = pending.note;
            e.others = pending.others;
            f->entries.push_back(e);
            pending = OldEntry();
        } else if (line.compare(0, strlen(kReviewNote), kReviewNote) == 0) {
            pending.note = line;
        } else if (ParseComment(line, &where, &english)) {
            pending.where = where;
            pending.english = english;
        } else {
            pending.others.push_back(line);
        }
    }
    // Lines after the last entry stay with the file.
    for (const std::string& line : pending.others) f->gone.insert(f->gone.begin(), line);
    return true;
}

class Updater {
public:
    Updater(const std::vector<ProgramText>& texts, OldFile& old, UpdateTally* tally)
        : texts_(texts), old_(old), tally_(tally)
    {
        for (const ProgramText& t : texts) current_.insert(t.key);
    }

    std::string Run()
    {
        std::string section;
        for (const ProgramText& t : texts_) {
            std::string title = SectionLine(t);
            // A title is written at each change, so the texts of one section have to stand
            // together in texts_.
            if (title != section) {
                out_ += old_.eol + title + old_.eol;
                section = title;
            }
            Write(t);
        }
        WriteGone();
        return old_.header + out_;
    }

private:
    void Line(const std::string& s) { out_ += s + old_.eol; }

    OldEntry* ByKey(const std::string& key)
    {
        OldEntry* found = nullptr;
        // The first unused entry with the key is taken, unless it is commented out and an active
        // one follows: then the active one wins.
        for (OldEntry& e : old_.entries)
            if (!e.used && e.key == key && (!found || (found->commented && !e.commented))) found = &e;
        return found;
    }

    // An entry of the same dialog and place whose English is no text of the program any more.
    OldEntry* ByPlace(const ProgramText& t)
    {
        if (t.place.empty()) return nullptr;
        // An entry whose key is still current is passed over, because it belongs to the text with
        // that key.
        for (OldEntry& e : old_.entries)
            if (!e.used && !current_.count(e.key) && e.where == WhereOf(t)) return &e;
        return nullptr;
    }

    // Such an entry still holds the English as its value, so it can be rewritten or left out
    // without losing a translation.
    static bool Untranslated(const OldEntry& e) { return e.commented && e.note.empty() && e.value == e.english; }

    void Write(const ProgramText& t)
    {
        if (OldEntry* e = ByKey(t.key)) {
            e->used = true;
            for (const std::string& o : e->others) Line(o);
            Line(CommentLine(t));
            // Once the translator has removed the ; before the entry, the note is no longer
            // written.
            if (e->commented && !e->note.empty()) Line(e->note);
            Line(e->commented && Untranslated(*e) ? UntranslatedEntry(t) : e->line);
            ++tally_->kept;
            return;
        }
        // The old translation moves to the new key, commented out under a note that quotes the old
        // English; the next update finds it by key and counts it as kept. An untranslated entry
        // has nothing to move, so only the lines in others are kept and the text is added as new.
        if (OldEntry* e = ByPlace(t)) {
            e->used = true;
            for (const std::string& o : e->others) Line(o);
            if (!Untranslated(*e)) {
                Line(CommentLine(t));
                Line(kReviewNote + std::string("\"") + e->english + "\"; check the translation, then delete the ; "
                     "before the entry");
                Line(";" + t.key + "=\"" + e->value + "\"");
                ++tally_->review;
                return;
            }
        }
        Line(CommentLine(t));
        Line(UntranslatedEntry(t));
        ++tally_->added;
    }

    // Translations of texts the program no longer has, for reference.
    void WriteGone()
    {
        std::vector<std::string> lines = old_.gone;
        for (OldEntry& e : old_.entries) {
            if (e.used || Untranslated(e)) continue;
            for (const std::string& o : e.others) lines.push_back(o);
            if (!e.where.empty()) lines.push_back("; " + e.where + ": \"" + e.english + "\"");
            // An entry that was active gets a ; so that the program skips it.
            lines.push_back(e.commented ? e.line : ";" + e.line);
            ++tally_->gone;
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        if (lines.empty()) return;
        Line("");
        Line(kGoneTitle);
        for (const std::string& l : lines) Line(l);
    }

    const std::vector<ProgramText>& texts_;
    OldFile& old_;
    UpdateTally* tally_;
    std::set<std::string> current_;
    std::string out_;
};

}  // namespace

bool UpdateFile(const std::string& bytes, const std::vector<ProgramText>& texts, std::string* out,
                UpdateTally* tally, std::string* error)
{
    OldFile old;
    if (!ReadOld(bytes, texts, &old)) {
        *error = "the file has no marker line ***messages**: it is no language file to update";
        return false;
    }
    *tally = UpdateTally();
    // The Updater refers to old and marks its entries, so old has to live until Run returns. Each
    // text raises exactly one of kept, review and added, which together give the number of texts.
    Updater updater(texts, old, tally);
    *out = updater.Run();
    return true;
}

}  // namespace lng
