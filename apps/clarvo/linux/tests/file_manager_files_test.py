#!/usr/bin/env python3
"""The right-click entries' files as the desktop tools read them: desktop-file-validate for the
Dolphin service menu (whose format KDE takes from a desktop entry, with MimeType and Actions on a
Service: the only complaints allowed), xmllint for Thunar's actions, and for every file: both
entries, the program and its option, the chosen files, and all sixteen languages.
Usage: file_manager_files_test.py FOLDER"""
import configparser
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

folder = sys.argv[1]
languages = ["ru", "id", "cs", "de", "es", "fr", "it", "nl", "pl", "pt", "sv", "tr", "zh", "ja", "ko"]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what, flush=True)


def entries(path, group):
    parser = configparser.RawConfigParser(delimiters=("=",), interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser[group] if parser.has_section(group) else {}


def translated(section, key, path):
    for lang in languages:
        check(section.get("%s[%s]" % (key, lang), "") not in ("", section.get(key)), "%s: %s[%s]" % (path, key, lang))


dolphin = os.path.join(folder, "clarvo-remove-metadata.desktop")
result = subprocess.run(["desktop-file-validate", dolphin], capture_output=True, text=True)
allowed = ('key "MimeType" is present in group "Desktop Entry", but the type is "Service"',
           'key "Actions" is present in group "Desktop Entry", but the type is "Service"')
for line in (result.stdout + result.stderr).splitlines():
    check(any(a in line for a in allowed), "desktop-file-validate: " + line)
top = entries(dolphin, "Desktop Entry")
check(top.get("X-KDE-ServiceTypes") == "KonqPopupMenu/Plugin", "a Dolphin service menu")
check("inode/directory" in top.get("MimeType", "") and "image/heic" in top.get("MimeType", ""), "photos and folders")
translated(top, "X-KDE-Submenu", dolphin)
for action, option in (("saveCleanCopies", "--save-clean-copies"), ("replaceOriginals", "--replace-originals")):
    section = entries(dolphin, "Desktop Action " + action)
    check(section.get("Exec") == "clarvo %s -- %%F" % option, "%s runs %s" % (action, option))
    translated(section, "Name", dolphin)
check(entries(dolphin, "Desktop Action saveCleanCopies").get("Name") == "Save clean copies", "entry name")
check(entries(dolphin, "Desktop Action replaceOriginals").get("Name", "").startswith("Replace originals ("),
      "the entry that replaces says what it does")

for name, option in (("clarvo-save-clean-copies.nemo_action", "--save-clean-copies"),
                     ("clarvo-replace-originals.nemo_action", "--replace-originals")):
    path = os.path.join(folder, name)
    section = entries(path, "Nemo Action")
    check(section.get("Exec") == "clarvo %s -- %%F" % option, name + " Exec")
    check(section.get("Selection") == "notnone", name + " needs a selection")
    check("inode/directory" in section.get("Mimetypes", ""), name + " takes folders")
    check(section.get("Dependencies") == "clarvo;", name + " shows only where clarvo is installed")
    translated(section, "Name", path)

thunar = os.path.join(folder, "thunar-uca.xml")
check(subprocess.run(["xmllint", "--noout", thunar]).returncode == 0, "xmllint " + thunar)
actions = ET.parse(thunar).getroot().findall("action")
check(len(actions) == 2, "two Thunar actions")
for action, option in zip(actions, ("--save-clean-copies", "--replace-originals")):
    check(action.findtext("command") == "clarvo %s -- %%F" % option, "Thunar " + option)
    check(action.find("directories") is not None and action.find("image-files") is not None, "photos and folders")
    langs = {n.get("{http://www.w3.org/XML/1998/namespace}lang") for n in action.findall("name")}
    check(set(languages) <= langs, "Thunar names in every language")

print("ok" if not failures else "%d failed" % len(failures))
sys.exit(1 if failures else 0)
