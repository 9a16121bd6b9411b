#!/usr/bin/env python3
"""Writes the seed language files of the fuzzer's corpus."""
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)
M = b"***messages**"
seeds = {
    "rtl.lng": b"; Hebrew\r\n" + M + b"\r\n50a17ae8=\"RTL\"\r\n",
    "scale.lng": M + b"\n9b889d24=\" 90* 80\"\nadb98b19=\"Fertig\"\n",
    "escapes.lng": M + b"\r\nadb98b19=\"a\\\"b\\\\c\\nd\\re\\tf\\q\\\r\n29b544f7=\"say \"hi\" now\"\r\n",
    "noquote.lng": M + b"\r\nadb98b19=\"abc\r\n29b544f7=\"last line without break",
    "lastline.lng": M + b"\nadb98b19=\"" + b"x" * 300 + b"\"",
    "border.lng": b"x" * 8185 + M + b"\n" + b"adb98b19=\"Fertig\"\n" * 10,
    "cr-ff.lng": M + b"\r\r\x0c\x0cadb98b19=\"F\"\r\x00adb98b19=\"G\"",
    "backslash-end.lng": M + b"\nadb98b19=\"ab\\",
    # 932: characters whose second byte is a backslash, a lead byte before a
    # quote, a line end and the body's end.
    "japanese.lng": M + b"\r\nadb98b19=\"\x94\x5C\"\r\n29b544f7=\"\x95\x5C\\\"\x83\x5C\x94\"\r\n"
                    + b"981282e8=\"\x8F\x5C\\n\x94\r\n50a17ae8=\"\x94",
}
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)
shutil.copy(os.path.join(here, "..", "..", "tests", "lang", "fixtures", "uninstall.lng"),
            os.path.join(corpus, "german.lng"))
