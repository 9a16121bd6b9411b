#!/usr/bin/env python3
"""Writes the seed inputs of the uninstall fuzzer's corpus: installation
lists, wininit.ini texts and three zero-separated paths for the script."""
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)
seeds = {
    "list.txt": b"Quonzel.exe\r\nkvxext.dll\r\nHelp\\quonzel.chm\r\nHelp\r\n",
    "list-escapes.txt": b"..\\outside\r\nC:\\abs\r\n\\root\r\nsub\\..\\x\r\n. .\\y\r\nok\\. . .\r\nstream:x\r\n",
    "list-long.txt": b"a" * 70 + b"\nshort\n" + b"b\x00c\n",
    "list-lf-cr.txt": b"one\ntwo\r\n\r\nthree\rfour",
    "wininit.txt": b"[Settings]\r\nx=1\r\n[rename]\r\nNUL=C:\\OLD.TMP\r\n\r\n[Other]\r\n",
    "wininit-last.txt": b"[Rename]\r\nNUL=C:\\A.TMP",
    "wininit-none.txt": b"; nothing here\n",
    "paths.bin": b"C:\\Program Files\\Quonzel\\uninstall.exe\x00C:\\Program Files\\Quonzel\x00C:\\TEMP\\Uninstall_Kvx_0000ABCD.Bat",
    "paths-percent.bin": b"C:\\100%\\u.exe\x00C:\\100%\x00C:\\T\\%TEMP%.bat",
}
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)
