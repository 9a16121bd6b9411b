#include "tools/lngtool/update.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <set>

#include "tools/lngtool/template.h"

namespace lng {

namespace {

const char kMarker[] = "***messages**";
}  // namespace

// ReadOld finds the block by this exact line. If it changes, the title in an existing file is
// dropped like a section title and the block below it is read as ordinary entries.
const char kGoneTitle[] = "; ---- Entries whose English text is gone: the program skips them ----";

namespace {

bool IsLowerHex(const std::string& s, size_t at, size_t n)
{
    if (s.size() < at + n) return false;
    for (size_t k = at; k < at + n; ++k)
        if (!((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'a' && s[k] <= 'f'))) return false;
    return true;
}

// key="value" or ;key="value": the key, the value and whether it is commented out.
bool ParseEntry(const std::string& line, FileEntry* e)
{
    size_t at = line.size() > 0 && line[0] == ';' ? 1 : 0;
    if (line.size() < at + 10 || line[at + 8] != '=' || line[at + 9] != '"') return false;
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

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A line meant as an entry, commented out or not: a run of hex digits and
// "=" near its start ("; SETUPDLG ..." and the translator's notes are none).
bool LooksLikeEntry(const std::string& line)
{
    size_t i = 0;
    if (i < line.size() && line[i] == ';') ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t digits = i;
    while (i < line.size() && IsHexDigit(line[i])) ++i;
    if (i - digits < 6 || i - digits > 10) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i < line.size() && line[i] == '=';
}

// What keeps update from reading an entry-like line as an entry, or empty.
std::string WhyUnreadable(const std::string& line, const FileEntry* parsed)
{
    if (parsed) {
        size_t at = parsed->commented ? 1 : 0;
        for (char c : parsed->key)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return "the key " + parsed->key + " is no key of eight lowercase hexadecimal digits";
        if (line.rfind('"') == at + 9)
            return "the entry has no closing double quote: update would lose its text; end it with \"";
        return std::string();
    }
    size_t at = !line.empty() && line[0] == ';' ? 1 : 0;
    if (line.size() > at && (line[at] == ' ' || line[at] == '\t'))
        return "the key must stand at the very start of the line";
    size_t eq = line.find('=');
    std::string key = line.substr(at, eq - at);
    size_t end = key.find_last_not_of(" \t");
    if (end + 1 < key.size()) return "a blank stands between the key and \"=\"";
    if (key.size() != 8) return "the key " + key + " has " + std::to_string(key.size()) + " digits, not eight";
    for (char c : key)
        if (c >= 'A' && c <= 'F') return "the key " + key + " is written in uppercase";
    if (eq + 1 < line.size() && (line[eq + 1] == ' ' || line[eq + 1] == '\t'))
        return "a blank stands between \"=\" and the quote";
    return "the text must begin with a double quote right after \"=\"";
}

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

}  // namespace

bool ReadEntries(const std::string& bytes, const std::vector<ProgramText>& texts, EntryFile* f)
{
    std::set<std::string> written;  // the comment lines the tool writes itself
    for (const ProgramText& t : texts)
        if (t.sort != ProgramText::kText) written.insert(CommentLine(t));
    size_t marker = bytes.find(kMarker);
    if (marker == std::string::npos) return false;
    size_t lineEnd = bytes.find_first_of("\r\n", marker);
    if (lineEnd == std::string::npos) lineEnd = bytes.size();
    f->eol = bytes.compare(lineEnd, 2, "\r\n") == 0 || lineEnd == bytes.size() ? "\r\n" : "\n";
    size_t bodyStart = std::min(bytes.size(), lineEnd + (bytes.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1));
    f->header = bytes.substr(0, lineEnd) + f->eol;
    std::vector<std::string> headerLines, lines;
    SplitBody(bytes.substr(0, bodyStart), &headerLines);
    SplitBody(bytes.substr(bodyStart), &lines);
    int number = (int)headerLines.size();
    FileEntry pending;
    bool inGone = false;
    for (const std::string& line : lines) {
        ++number;
        FileEntry e;
        std::string where, english;
        bool parsed = ParseEntry(line, &e);
        if ((parsed || LooksLikeEntry(line)) && !(inGone && !parsed)) {
            std::string why = WhyUnreadable(line, parsed ? &e : nullptr);
            if (!why.empty()) {
                Finding finding;
                finding.line = number;
                finding.message = why;
                f->unreadable.push_back(finding);
                continue;
            }
        }
        if (line == kGoneTitle) {
            inGone = true;
        } else if (line.empty() || line.compare(0, 7, "; ---- ") == 0 || written.count(line)) {
            // blank lines and section titles are written anew
        } else if (parsed) {
            e.where = pending.where;
            e.english = pending.english;
            e.note = pending.note;
            e.others = pending.others;
            e.number = number;
            e.gone = inGone;
            f->entries.push_back(e);
            pending = FileEntry();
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
    f->trailing = pending.others;
    return true;
}

namespace {

// How alike two texts are, from 0 to 1: twice their longest common
// subsequence of bytes over their lengths, the measure msgmerge's fuzzy
// matching is near.
double Similarity(const std::string& a, const std::string& b)
{
    if (a.empty() && b.empty()) return 1;
    std::vector<size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            next[j] = a[i - 1] == b[j - 1] ? row[j - 1] + 1 : std::max(row[j], next[j - 1]);
        std::swap(row, next);
    }
    return 2.0 * (double)row[b.size()] / (double)(a.size() + b.size());
}

// The dialog (or "message") a comment's place names, and whether it names
// the control by its id: the earlier template wrote "SETUPDLG" alone, and a
// control without an id is a "label" counted in its dialog.
bool PlaceWithoutId(const std::string& where, std::string* group)
{
    size_t blank = where.find(' ');
    *group = where.substr(0, blank);
    if (blank == std::string::npos) return true;
    return where.compare(blank + 1, 6, "label ") == 0;
}

const double kSimilarEnough = 0.6;  // msgmerge's threshold for a fuzzy match

class Updater {
public:
    Updater(const std::vector<ProgramText>& texts, EntryFile& old, UpdateTally* tally)
        : texts_(texts), old_(old), tally_(tally)
    {
        for (const ProgramText& t : texts) current_.insert(t.key);
    }

    std::string Run()
    {
        MatchAll();
        std::string section;
        for (const ProgramText& t : texts_) {
            std::string title = SectionLine(t);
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
    enum How { kByKey, kByPlace, kBySimilarity };
    struct Match {
        FileEntry* entry;
        How how;
    };

    void Line(const std::string& s) { out_ += s + old_.eol; }

    // A translation before the skeleton's English; a live entry before a
    // commented one, and both before one from the block of gone texts, which
    // a text that comes back revives (the earlier update wrote such a text
    // anew untranslated, its translation still in the block).
    FileEntry* ByKey(const std::string& key)
    {
        FileEntry* found = nullptr;
        auto rank = [](const FileEntry& e) {
            if (!Translated(e)) return 3 + (e.commented ? 1 : 0);
            return e.gone ? 2 : e.commented ? 1 : 0;
        };
        for (FileEntry& e : old_.entries)
            if (!e.used && e.key == key && (!found || rank(e) < rank(*found))) found = &e;
        return found;
    }

    // An entry of the same dialog and place whose English is no text of the program any more.
    FileEntry* ByPlace(const ProgramText& t)
    {
        if (t.place.empty()) return nullptr;
        for (FileEntry& e : old_.entries)
            if (!e.used && !e.gone && !current_.count(e.key) && e.where == WhereOf(t)) return &e;
        return nullptr;
    }

    static bool Untranslated(const FileEntry& e) { return e.commented && e.note.empty() && e.value == e.english; }
    // A translation worth keeping: not the skeleton's English, not the earlier skeleton's empty text.
    static bool Translated(const FileEntry& e) { return !Untranslated(e) && !e.value.empty(); }

    // Exact keys first, then places, then, for the texts left, the most
    // alike English of the same dialog among entries whose comment names
    // no control id, best pairs first.
    void MatchAll()
    {
        std::vector<const ProgramText*> left;
        for (const ProgramText& t : texts_)
            if (FileEntry* e = ByKey(t.key)) Take(t, e, kByKey);
        for (const ProgramText& t : texts_)
            if (!matches_.count(&t))
                if (FileEntry* e = ByPlace(t)) Take(t, e, kByPlace);
        struct Pair {
            double score;
            const ProgramText* text;
            FileEntry* entry;
        };
        std::vector<Pair> pairs;
        for (const ProgramText& t : texts_) {
            if (matches_.count(&t) || t.sort != ProgramText::kText) continue;
            const std::string group = t.kind == 0 ? "message" : t.context;
            for (FileEntry& e : old_.entries) {
                std::string g;
                if (e.used || e.gone || current_.count(e.key) || !Translated(e) || !PlaceWithoutId(e.where, &g) ||
                    g != group)
                    continue;
                double score = Similarity(e.english, EscapeForFile(t.english));
                if (score >= kSimilarEnough) pairs.push_back({score, &t, &e});
            }
        }
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.score > b.score; });
        for (const Pair& p : pairs)
            if (!matches_.count(p.text) && !p.entry->used) Take(*p.text, p.entry, kBySimilarity);
    }

    void Take(const ProgramText& t, FileEntry* e, How how)
    {
        e->used = true;
        matches_[&t] = {e, how};
    }

    void WriteReview(const ProgramText& t, const FileEntry& e)
    {
        Line(CommentLine(t));
        Line(kReviewNote + std::string("\"") + e.english + "\"; check the translation, then delete the ; "
             "before the entry");
        Line(";" + t.key + "=\"" + e.value + "\"");
        ++tally_->review;
    }

    void Write(const ProgramText& t)
    {
        auto m = matches_.find(&t);
        const FileEntry* e = m == matches_.end() ? nullptr : m->second.entry;
        if (e)
            for (const std::string& o : e->others) Line(o);
        if (e && m->second.how == kByKey && e->gone) {
            // Back from the block of gone texts: as it was before it went.
            Line(CommentLine(t));
            if (!e->note.empty()) Line(e->note);
            Line(e->note.empty() && e->commented ? e->line.substr(1) : e->line);
            ++tally_->revived;
            return;
        }
        if (e && m->second.how == kByKey) {
            Line(CommentLine(t));
            if (e->commented && !e->note.empty()) Line(e->note);
            Line(e->commented && Untranslated(*e) ? UntranslatedEntry(t) : e->line);
            ++tally_->kept;
            return;
        }
        if (e && Translated(*e)) {
            WriteReview(t, *e);
            return;
        }
        Line(CommentLine(t));
        Line(UntranslatedEntry(t));
        ++tally_->added;
    }

    // Translations of texts the program no longer has, for reference: those
    // of the block already, as they stood, then the newly gone ones, each
    // with its review note when it had one, so that it comes back as it went.
    void WriteGone()
    {
        std::vector<std::string> lines;
        for (int pass = 0; pass < 2; ++pass) {
            for (FileEntry& e : old_.entries) {
                if (e.used || e.gone != (pass == 0) || (!e.gone && !Translated(e))) continue;
                for (const std::string& o : e.others) lines.push_back(o);
                if (!e.where.empty()) lines.push_back("; " + e.where + ": \"" + e.english + "\"");
                if (!e.note.empty()) lines.push_back(e.note);
                lines.push_back(e.commented ? e.line : ";" + e.line);
                if (!e.gone) ++tally_->gone;
            }
        }
        for (const std::string& o : old_.trailing) lines.push_back(o);
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        if (lines.empty()) return;
        Line("");
        Line(kGoneTitle);
        for (const std::string& l : lines) Line(l);
    }

    const std::vector<ProgramText>& texts_;
    EntryFile& old_;
    UpdateTally* tally_;
    std::set<std::string> current_;
    std::map<const ProgramText*, Match> matches_;
    std::string out_;
};

}  // namespace

bool UpdateFile(const std::string& bytes, const std::vector<ProgramText>& texts, std::string* out,
                UpdateTally* tally, std::string* error, std::vector<Finding>* refused)
{
    EntryFile old;
    if (refused) refused->clear();
    if (!ReadEntries(bytes, texts, &old)) {
        *error = "the file has no marker line ***messages**: it is no language file to update";
        return false;
    }
    if (!old.unreadable.empty()) {
        if (refused) *refused = old.unreadable;
        *error = std::to_string(old.unreadable.size()) + " line" + (old.unreadable.size() == 1 ? "" : "s") +
                 " read as no entry: mend " + (old.unreadable.size() == 1 ? "it" : "them") +
                 " and run update again; the file is unchanged";
        return false;
    }
    *tally = UpdateTally();
    Updater updater(texts, old, tally);
    *out = updater.Run();
    return true;
}

}  // namespace lng
