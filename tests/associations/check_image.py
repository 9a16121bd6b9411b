#!/usr/bin/env python3
"""The program's image holds both templates with their first byte zero, so
that no complete archive signature stands in it."""
import sys

image = open(sys.argv[1], "rb").read()
native_tail = b"vx!\x1a\x07\x00\xcf\x90\x73\x00\x00\x0d\x00" + bytes(6)
zip_tail = b"K\x05\x06" + bytes(18)
failures = []
if b"Kvx!\x1a\x07" in image:
    failures.append("complete native signature in the image")
if b"PK\x05\x06" in image:
    failures.append("complete ZIP signature in the image")
if b"\x00" + native_tail not in image:
    failures.append("native template not held with a zero first byte")
if b"\x00" + zip_tail not in image:
    failures.append("ZIP template not held with a zero first byte")
for f in failures:
    print("FAIL:", f)
print("image checked:", "failed" if failures else "ok")
sys.exit(1 if failures else 0)
