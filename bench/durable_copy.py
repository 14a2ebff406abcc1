#!/usr/bin/python3
"""The durable-copy floor: each file read whole, written to NAME_copy.EXT beside it and flushed
to disk (fsync) before the next one starts. Any metadata remover that writes cleaned copies has to
do at least this much I/O. Usage: durable_copy.py FOLDER"""
import os
import sys

folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    stem, ext = os.path.splitext(name)
    if ext.lower() not in (".jpg", ".jpeg", ".png"):
        continue
    with open(os.path.join(folder, name), "rb") as src:
        data = src.read()
    with open(os.path.join(folder, stem + "_copy" + ext), "wb") as dst:
        dst.write(data)
        dst.flush()
        os.fsync(dst.fileno())
