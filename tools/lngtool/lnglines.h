// The joints of the language-file tools, private to tools/lngtool: the
// marker and the header lines, a text described for a finding, and the
// file's line numbers of the program's processed body.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "lang/langbody.h"
#include "tools/lngtool/lngfile.h"

namespace lng {

extern const char kMarker[];

// The start of the header's line that begins with name ("code page:",
// any case), or npos.
size_t FindHeaderLine(const std::string& bytes, const char* name);
size_t FindCodePageLine(const std::string& bytes);

// A text in quotes, escaped as in the file, cut after 60 characters.
std::string Shorten(const std::string& text);

// "SETUPDLG \"Select &all\"", "message 5106 ...": a text as a finding names it.
std::string Describe(const ProgramText& t);

// Editor line numbers: a line ends at LF, or at a CR not followed by LF.
class LineMap {
public:
    explicit LineMap(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
                breaks_.push_back(i);
        }
    }
    int LineOf(size_t offset) const
    {
        return 1 + (int)(std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin());
    }
    // The bytes of line (from 1), without its line break.
    std::string Line(const std::string& bytes, int line) const
    {
        if (line < 1 || (size_t)line > breaks_.size() + 1) return std::string();
        size_t begin = line == 1 ? 0 : breaks_[(size_t)line - 2] + 1;
        size_t end = (size_t)line <= breaks_.size() ? breaks_[(size_t)line - 1] : bytes.size();
        if (end > begin && bytes[end - 1] == '\r') --end;
        return bytes.substr(begin, end > begin ? end - begin : 0);
    }

private:
    std::vector<size_t> breaks_;
};

// The file's line of each line of the processed body. Each raw CR, LF or
// form feed of the body became one form feed of the processed body, in
// order (no second byte of a character is one of them).
class BodyLines {
public:
    BodyLines() : lines_(std::string()) {}
    BodyLines(const std::string& bytes, const LanguageResources& res) : lines_(bytes)
    {
        marker_ = bytes.find(kMarker);
        if (marker_ == std::string::npos) marker_ = 0;
        size_t bodyEnd = std::min(bytes.size(), marker_ + (size_t)kBodyMax);
        size_t stop = bytes.find('\0', marker_);
        if (stop == std::string::npos || stop > bodyEnd) stop = bodyEnd;
        nulStop_ = stop < bodyEnd ? stop : std::string::npos;
        for (size_t i = marker_; i < stop; ++i)
            if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\f') rawBreaks_.push_back(i);
        for (int p = 0; p < res.TextLength; ++p)
            if (res.Text[p] == kFormFeed) formFeeds_.push_back((size_t)p);
    }

    // The file line of the processed body's offset p.
    int LineOf(size_t p) const
    {
        size_t k = std::lower_bound(formFeeds_.begin(), formFeeds_.end(), p) - formFeeds_.begin();
        if (k == 0 || formFeeds_.size() != rawBreaks_.size()) return lines_.LineOf(marker_);
        return lines_.LineOf(rawBreaks_[k - 1] + 1);
    }

    // Where a NUL ends the body early, or npos.
    size_t NulStop() const { return nulStop_; }

private:
    LineMap lines_;
    size_t marker_ = 0, nulStop_ = std::string::npos;
    std::vector<size_t> rawBreaks_, formFeeds_;
};

}  // namespace lng
