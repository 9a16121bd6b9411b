#!/usr/bin/env python3
"""Checks the New-menu templates written under Wine with readers that share
nothing with the program: Python's zipfile and zlib, and Info-ZIP's unzip."""
import os
import subprocess
import sys
import zipfile
import zlib

folder = sys.argv[1]
zip_path = os.path.join(folder, "zipblank.dat")
kvx_path = os.path.join(folder, "kvxblank.dat")
failures = []

with open(zip_path, "rb") as f:
    data = f.read()
if data != b"PK\x05\x06" + bytes(18):
    failures.append("zipblank.dat bytes: %r" % data)
with zipfile.ZipFile(zip_path) as z:
    if z.namelist() != [] or z.testzip() is not None:
        failures.append("zipblank.dat is not an empty archive: %r" % z.namelist())
listing = subprocess.run(["unzip", "-l", zip_path], capture_output=True, text=True)
# unzip reports an empty archive with its own warning and exit code 1.
if "zipfile is empty" not in listing.stdout + listing.stderr:
    failures.append("unzip -l: rc %d %s %s" % (listing.returncode, listing.stdout, listing.stderr))

with open(kvx_path, "rb") as f:
    kvx = f.read()
if len(kvx) != 20 or kvx[:7] != b"Kvx!\x1a\x07\x00":
    failures.append("kvxblank.dat bytes: %r" % kvx)
else:
    check = kvx[7] | (kvx[8] << 8)
    if check != zlib.crc32(kvx[9:20]) & 0xFFFF:
        failures.append("kvxblank.dat check value %04x, CRC-32 %08x" % (check, zlib.crc32(kvx[9:20])))
    if kvx[9:] != b"\x73\x00\x00\x0d\x00" + bytes(6):
        failures.append("kvxblank.dat header: %r" % kvx[9:])

for f in failures:
    print("FAIL:", f)
print("templates checked:", "failed" if failures else "ok")
sys.exit(1 if failures else 0)
