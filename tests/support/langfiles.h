// Language files for the tests, as a table: each case is a whole file and
// one lookup in it. Free of windows.h, shared by the native and Wine tests.
#pragma once
#include <string>
#include <vector>

#include "lang/langkey.h"

namespace langfiles {

// Builds whole language files in memory and pairs each with one lookup and its expected result. A
// text, its context and its kind give an 8-character key; Entry puts it before a quoted value, and
// Filler moves a marker or entry to an exact offset. FileCases assembles these pieces into the
// table. Where the lookup finds no entry, the text itself is expected back.
inline std::string KeyOf(const char* text, const char* context, int kind)
{
    char key[9];
    FormatKey(ComputeTextKey(text, context, kind), key);
    return key;
}

// One entry line without its line break.
inline std::string Entry(const char* text, const char* context, int kind, const std::string& value)
{
    return KeyOf(text, context, kind) + "=\"" + value + "\"";
}

inline std::string Marker() { return "***messages**"; }

// Filler that cannot hold a marker or an entry.
inline std::string Filler(size_t size)
{
    // Every 64th byte is a line feed, at offsets 63, 127 and so on. The result is exactly size
    // bytes long, which the boundary cases depend on.
    std::string s;
    s.reserve(size);
    while (s.size() < size) s += (s.size() % 64 == 63) ? '\n' : 'x';
    return s;
}

struct Case {
    std::string name;
    std::string file;
    // Neither pointer is owned, so both must outlive the case; the table passes literals, or a
    // null context for messages.
    const char* text;
    const char* context;
    int kind;
    bool recognised;       // a body is loaded
    std::string expected;  // what the lookup gives
};

inline std::vector<Case> FileCases()
{
    const std::string done = Entry("Done", "DONEDLG", 1, "Fertig");
    const std::string key = KeyOf("Done", "DONEDLG", 1);
    const std::string head = "; German translation\r\n" + Marker() + " version 1\r\n";
    std::vector<Case> cases;
    auto add = [&](const std::string& name, const std::string& file, bool recognised, const std::string& expected) {
        cases.push_back({name, file, "Done", "DONEDLG", 1, recognised, expected});
    };

    add("Found", head + done + "\r\n", true, "Fertig");
    add("TwoLeadingAsterisks", "**messages**\r\n" + done + "\r\n", false, "Done");
    add("CapitalM", "***Messages**\r\n" + done + "\r\n", false, "Done");
    add("NoMarker", "; nothing\r\n" + done + "\r\n", false, "Done");
    add("Empty", "", false, "Done");
    // The marker has 13 characters, so with its line break the file is 15 bytes long, one short of
    // 16.
    add("ShorterThan16", Marker() + "\r\n", false, "Done");
    // 13 marker bytes and "abc" make 16 up to the file's end, which is enough; the next case has
    // 15 and is not recognised.
    add("Marker16BeforeEnd", Filler(100) + Marker() + "abc", true, "Done");
    add("Marker15BeforeEnd", Filler(100) + Marker() + "ab", false, "Done");
    // This is the last offset at which a marker counts; one byte further on, the next case expects
    // none.
    add("MarkerAt523264", Filler(523264) + Marker() + "\n" + done + "\n", true, "Fertig");
    add("MarkerAt523265", Filler(523265) + Marker() + "\n" + done + "\n", false, "Done");
    // From 8185 the marker runs to 8197, across 8192. From 8177 it ends at 8189, but 16 bytes
    // counted from its start reach one byte past that border.
    add("MarkerAcrossBlockBorder", Filler(8185) + Marker() + "\n" + done + "\n", true, "Fertig");
    add("MarkerAtBlockOverlap", Filler(8177) + Marker() + "\n" + done + "\n", true, "Fertig");
    {
        // The entry's line break is the body's last byte.
        std::string start = Marker() + "\n";
        std::string line = done + "\n";
        // The 64K count from the marker: 14 bytes of start, 65503 of filler, a line feed and the
        // 18-byte entry line make 65536.
        std::string file = start + Filler(65536 - start.size() - line.size() - 1) + "\n" + line + "rest\n";
        add("EntryEndsAt64K", file, true, "Fertig");
        // Here the entry begins at offset 65536, the first byte outside the body.
        std::string after = start + Filler(65536 - start.size() - 1) + "\n" + line;
        add("EntryBeyond64K", after, true, "Done");
        // The entry begins at 65525, leaving 11 bytes: the 8-character key, the equals sign, the
        // opening quote and "F".
        std::string cut = start + Filler(65536 - start.size() - 12) + "\n" + line;
        add("EntryCutBy64K", cut, true, "F");
    }
    add("CrLf", head + "; a\r\n" + done + "\r\nb\r\n", true, "Fertig");
    add("Lf", "; x\n" + Marker() + "\n; a\n" + done + "\nb\n", true, "Fertig");
    add("CrOnly", Marker() + "\r; a\r" + done + "\rb\r", true, "Fertig");
    add("BlankLines", Marker() + "\r\n\r\n\n\n" + done + "\r\n\r\n\r\n", true, "Fertig");
    add("FormFeedEndsLine", Marker() + "\f" + done + "\f", true, "Fertig");
    add("UppercaseKey", head + "ADB98B19=\"Fertig\"\r\n", true, "Done");
    add("KeyOnMarkerLine", Marker() + " " + done + "\r\n", true, "Done");
    add("SpaceBeforeKey", head + " " + done + "\r\n", true, "Done");
    // The explicit length 7 keeps the zero byte inside the string; a plain literal would stop
    // there. Entries behind that byte are not found.
    add("EntryAfterNul", head + std::string("; x\0y\r\n", 7) + done + "\r\n", true, "Done");
    add("Escapes", head + Entry("Done", "DONEDLG", 1, "a\\\"b\\\\c\\nd\\re\\tf") + "\r\n", true,
        "a\"b\\c\nd\re\tf");
    // A backslash before a character that forms no known escape stays in the value.
    add("LoneBackslash", head + Entry("Done", "DONEDLG", 1, "x\\qy\\ z") + "\r\n", true, "x\\qy\\ z");
    add("BackslashEndsBody", head + key + "=\"ab\\", true, "ab\\");
    add("InnerQuote", head + Entry("Done", "DONEDLG", 1, "say \"hi\" now") + "\r\n", true, "say \"hi\" now");
    add("EscapedQuoteAtEnd", head + Entry("Done", "DONEDLG", 1, "end\\\"") + "\r\n", true, "end\"");
    add("NoClosingQuote", head + key + "=\"abc\r\nnext\r\n", true, "abc\f");
    add("LastLineWithoutBreak", head + done, true, "Fertig");
    // A last line without a break is limited: of 300 characters 255 remain. The next case fits
    // exactly, with 254 characters and the closing quote.
    add("LastLineCutAt255", head + key + "=\"" + std::string(300, 'x') + "\"", true, std::string(255, 'x'));
    add("LastLine254AndQuote", head + key + "=\"" + std::string(254, 'x') + "\"", true, std::string(254, 'x'));
    // The cut leaves 100 x, a quote and 154 y. The last quote still present ends the value, so the
    // y are dropped.
    add("LastLineCutAt255BeforeQuoteCut", head + key + "=\"" + std::string(100, 'x') + "\"" + std::string(200, 'y') + "\"",
        true, std::string(100, 'x'));
    // With a line break behind it, the same kind of line is not cut at 255.
    add("LongValueWithBreak", head + key + "=\"" + std::string(400, 'x') + "\"\r\n", true, std::string(400, 'x'));
    add("EmptyValue", head + key + "=\"\"\r\n", true, "");
    {
        std::string many = head;
        // Each line takes 14 bytes, so 3000 of them put the wanted entry about 42000 bytes into
        // the body, still within 64K. The second batch leaves out head, so the marker occurs once.
        for (int i = 0; i < 3000; ++i) many += Entry(("text " + std::to_string(i)).c_str(), "DONEDLG", 1, "v") + "\r\n";
        add("AmongManyEntries", many + done + "\r\n" + many.substr(head.size()), true, "Fertig");
    }
    cases.push_back({"MessageKind", head + Entry("Uninstall completed", nullptr, 0, "Deinstallation beendet") + "\r\n",
                     "Uninstall completed", nullptr, 0, true, "Deinstallation beendet"});
    // The same text stored under kind 1 is not found with kind 0, because the kind is part of the
    // key.
    cases.push_back({"MessageKeyIsNotDialogKey", head + Entry("Uninstall completed", nullptr, 1, "falsch") + "\r\n",
                     "Uninstall completed", nullptr, 0, true, "Uninstall completed"});
    cases.push_back({"ScalingEntry", head + Entry("", "SETUPDLG", 1, "120*110") + "\r\n", "", "SETUPDLG", 1, true,
                     "120*110"});
    return cases;
}

}  // namespace langfiles
