#!/usr/bin/env python3
"""The demo's registry check on small exports in regedit's own format: what
it must report, what Wine changes by itself, what uninstall leaves by design."""
import io
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "regsnap.py")
HEADER = "Windows Registry Editor Version 5.00\r\n\r\n"
CLASSES = "HKEY_LOCAL_MACHINE\\Software\\Classes"

# A registry as a fresh prefix has it, plus another program owning .zip.
BASE = {
    CLASSES + "\\.zip": ['@="OtherArc.Zip"', '"Content Type"="application/zip"'],
    CLASSES + "\\.zip\\ShellNew": ['"NullFile"=""', '"ItemName"="@C:\\\\x.exe,-101"'],
    CLASSES + "\\*\\shellex\\ContextMenuHandlers": [],
    CLASSES + "\\folder\\shellex\\DragDropHandlers": [],
    CLASSES + "\\OtherArc.Zip": ['@="OtherArc ZIP archive"',
                                '"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\',
                                '  14,15,16'],
    "HKEY_LOCAL_MACHINE\\Hardware\\DEVICEMAP\\VIDEO": ['"MaxObjectNumber"=dword:00000000'],
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager": ['"ProtectionMode"=dword:00000001'],
    "HKEY_CURRENT_USER\\Software\\Wine": [],
}


def export(keys):
    text = HEADER + "".join("[%s]\r\n%s\r\n" % (k, "".join(v + "\r\n" for v in vals)) for k, vals in keys.items())
    return text.encode("utf-16")


def changed(**edits):
    """BASE with keys replaced (a list), added, or removed (None)."""
    keys = dict(BASE)
    for k, v in edits.items():
        keys.pop(k, None)
        if v is not None:
            keys[k] = v
    return keys


class RegSnap(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, keys):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(export(keys))
        return path

    def run_tool(self, *args):
        r = subprocess.run([sys.executable, SCRIPT] + list(args), capture_output=True, text=True)
        return r.returncode, r.stdout

    def leftovers(self, after, before=BASE):
        return self.run_tool("leftovers", self.write("before.reg", before), self.write("after.reg", after))

    def assertReports(self, after, *expected):
        rc, out = self.leftovers(after)
        self.assertEqual(rc, 1, out)
        for line in expected:
            self.assertIn(line, out)

    def assertNothingLeft(self, after, before=BASE):
        rc, out = self.leftovers(after, before)
        self.assertEqual(rc, 0, out)
        self.assertTrue(out.startswith("nothing left"), out)
        return out

    def test_the_same_registry_has_nothing_left(self):
        self.assertNothingLeft(BASE)

    def test_what_wine_changes_by_itself_is_counted_not_reported(self):
        out = self.assertNothingLeft(changed(**{
            "HKEY_LOCAL_MACHINE\\Hardware\\DEVICEMAP\\VIDEO": ['"MaxObjectNumber"=dword:00000001'],
            "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\{3a38}": ['"x"="y"'],
            "HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters": []}))
        self.assertIn("4 changes Wine made on its own", out)  # a value, a key with its value, a key

    def test_every_kind_of_difference_is_reported(self):
        cases = [
            ("a value lost", changed(**{CLASSES + "\\.zip\\ShellNew": ['"NullFile"=""']}),
             '- HKCR\\.zip\\ShellNew "ItemName"="@C:\\\\x.exe,-101"'),
            ("a key lost", changed(**{CLASSES + "\\.zip\\ShellNew": None}), "- HKCR\\.zip\\ShellNew  (key lost)"),
            ("data changed", changed(**{CLASSES + "\\.zip": ['@=""', '"Content Type"="application/zip"']}),
             '~ HKCR\\.zip @: "OtherArc.Zip" -> ""'),
            ("type changed", changed(**{CLASSES + "\\.zip": ['@=hex(2):4f,00,00,00', '"Content Type"="application/zip"']}),
             '~ HKCR\\.zip @: "OtherArc.Zip" -> hex(2):4f,00,00,00'),
            ("data differ in letter case", changed(**{CLASSES + "\\.zip": ['@="otherarc.zip"', '"Content Type"="application/zip"']}),
             '~ HKCR\\.zip @'),
            ("an empty key added", changed(**{CLASSES + "\\.zip\\ShellNew\\Extra": []}),
             "+ HKCR\\.zip\\ShellNew\\Extra  (key added)"),
            ("a hex value's second line", changed(**{CLASSES + "\\OtherArc.Zip": [
                '@="OtherArc ZIP archive"', '"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\',
                '  14,15,17']}), '~ HKCR\\OtherArc.Zip "Blob"'),
            ("files to delete at restart", changed(**{
                "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager": [
                    '"ProtectionMode"=dword:00000001', '"PendingFileRenameOperations"=hex(7):00,00']}),
             '+ HKLM\\System\\CurrentControlSet\\Control\\Session Manager "PendingFileRenameOperations"'),
            ("a product key of the user", changed(**{"HKEY_CURRENT_USER\\Software\\Quonzel": []}),
             "+ HKCU\\Software\\Quonzel  (key added)"),
        ]
        for name, after, line in cases:
            with self.subTest(name):
                self.assertReports(after, line)

    def test_key_and_value_names_compare_without_letter_case(self):
        keys = changed(**{CLASSES + "\\.zip": None, CLASSES + "\\.ZIP": ['@="OtherArc.Zip"', '"CONTENT TYPE"="application/zip"']})
        self.assertNothingLeft(keys)

    def test_empty_handler_name_keys_are_left_by_design(self):
        shared = ["*\\shellex\\ContextMenuHandlers", "folder\\shellex\\ContextMenuHandlers",
                  "folder\\shellex\\DragDropHandlers", "Drive\\shellex\\DragDropHandlers",
                  "Directory\\shellex\\ContextMenuHandlers", "Directory\\shellex\\DragDropHandlers"]
        before = dict(BASE, **{CLASSES + "\\" + k: [] for k in shared})
        after = dict(before, **{CLASSES + "\\%s\\%s" % (k, n): [] for k in shared for n in ("Quonzel", "Quonzel32")})
        out = self.assertNothingLeft(after, before)
        self.assertIn("12 keys left by design", out)

    def test_handler_keys_that_keep_a_value_or_sit_elsewhere_are_reported(self):
        cases = [
            ("still holding the class id", CLASSES + "\\*\\shellex\\ContextMenuHandlers\\Quonzel",
             ['@="{3F7A2C91-5DB0-4E8A-B1C4-6E2D9A0F5C37}"']),
            ("under the product's own class", CLASSES + "\\exefile\\shellex\\PropertySheetHandlers\\Quonzel", []),
            ("another name", CLASSES + "\\*\\shellex\\ContextMenuHandlers\\QuonzelX", []),
            ("a kind of handler never registered there", CLASSES + "\\*\\shellex\\DragDropHandlers\\Quonzel", []),
            ("a key made to hold one", CLASSES + "\\Drive\\shellex\\DragDropHandlers", []),
        ]
        for name, key, values in cases:
            with self.subTest(name):
                self.assertReports(changed(**{key: values}), "+ " + key.replace(CLASSES, "HKCR"))

    def test_the_32_bit_classes_count_once(self):
        link = "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes\\CLSID\\{X}"
        rc, out = self.leftovers(changed(**{CLASSES + "\\Wow6432Node\\CLSID\\{X}": [], link: []}))
        self.assertEqual(rc, 1, out)
        self.assertIn("1 differences", out)
        self.assertIn("HKCR(32-bit)\\CLSID\\{X}", out)

    def test_takeover_names_each_previous_owner(self):
        after = changed(**{
            CLASSES + "\\.zip": ['@="Quonzel.ZIP"'],
            CLASSES + "\\.zip\\ShellNew": ['"FileName"="C:\\\\Q\\\\zipblank.dat"'],
            CLASSES + "\\.kvx": ['@="Quonzel"'],
            CLASSES + "\\.k00": ['@="Quonzel"'],
            CLASSES + "\\.k01": ['@="Quonzel"'],
            CLASSES + "\\.k02": ['@="Quonzel"']})
        rc, out = self.run_tool("takeover", self.write("b.reg", BASE), self.write("a.reg", after), ".iso")
        self.assertEqual(rc, 0, out)
        rows = [" ".join(l.split()) for l in out.splitlines()[1:]]
        self.assertIn("OtherArc.Zip, New menu Quonzel.ZIP, New menu .zip", rows)
        self.assertIn("none Quonzel .kvx .k00 ... .k02 (3)", rows)

    def test_takeover_of_nothing_fails(self):
        rc, _ = self.run_tool("takeover", self.write("b.reg", BASE), self.write("a.reg", BASE))
        self.assertEqual(rc, 1)


if __name__ == "__main__":
    unittest.main()
