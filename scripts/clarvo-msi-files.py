#!/usr/bin/env python3
"""Writes the WiX fragment of the installer's files: one folder element per folder of the portable
folder under INSTALLDIR, one component per file, and a RemoveFolder for each folder so that the
uninstall leaves no empty folder behind in the user's profile. Reads relative file names on stdin.
Component GUIDs are derived from the file names: the same file keeps its component from build to
build, as Windows Installer expects."""
import sys
import uuid
from xml.sax.saxutils import quoteattr

NAMESPACE = uuid.UUID("6f1d2a57-3c0e-4b8e-9a51-0c2b7d4e8f10")


def ident(prefix, text):
    return prefix + uuid.uuid5(NAMESPACE, text).hex[:24]


def main():
    files = [line.strip() for line in sys.stdin if line.strip()]
    tree = {}
    for f in files:
        node = tree
        for part in f.split("/")[:-1]:
            node = node.setdefault(part, {})
    out = ['<?xml version="1.0" encoding="utf-8"?>',
           '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">', "  <Fragment>"]
    components = []

    def folder_id(path):
        return "INSTALLDIR" if not path else ident("d", path)

    def emit(node, path, depth):
        pad = "  " * depth
        for name in sorted(node):
            sub = f"{path}/{name}" if path else name
            out.append(f'{pad}<Directory Id="{folder_id(sub)}" Name={quoteattr(name)}>')
            emit(node[name], sub, depth + 1)
            out.append(f"{pad}</Directory>")

    out.append('    <DirectoryRef Id="INSTALLDIR">')
    emit(tree, "", 3)
    out.append("    </DirectoryRef>")
    folders = {""}
    for f in files:
        parts = f.split("/")
        for i in range(1, len(parts)):
            folders.add("/".join(parts[:i]))
    for f in files:
        folder = "/".join(f.split("/")[:-1])
        cid = ident("c", f)
        components.append(cid)
        out.append(f'    <DirectoryRef Id="{folder_id(folder)}">')
        out.append(f'      <Component Id="{cid}" Guid="{uuid.uuid5(NAMESPACE, "component:" + f)}" Win64="yes">')
        source = "$(var.SourceDir)/" + f
        out.append(f'        <File Id="{ident("f", f)}" Source={quoteattr(source)} KeyPath="yes"/>')
        out.append("      </Component>")
        out.append("    </DirectoryRef>")
    # The folders themselves, removed at uninstall: one component in each (wixl's RemoveFolder takes
    # the folder of its component), kept by a value of the program's install key.
    for folder in sorted(folders):
        cid = ident("k", folder or ".")
        components.append(cid)
        out.append(f'    <DirectoryRef Id="{folder_id(folder)}">')
        out.append(f'      <Component Id="{cid}" Guid="{uuid.uuid5(NAMESPACE, "folder:" + folder)}" Win64="yes">')
        out.append(f'        <RemoveFolder Id="{ident("r", folder or ".")}" On="uninstall"/>')
        out.append(f'        <RegistryValue Root="HKCU" Key="Software\\Tolvar\\clarvo\\Install" Name="{cid}" '
                   'Type="integer" Value="1" KeyPath="yes"/>')
        out.append("      </Component>")
        out.append("    </DirectoryRef>")
    out.append('    <ComponentGroup Id="ProgramFiles">')
    out.extend(f'      <ComponentRef Id="{c}"/>' for c in components)
    out.append("    </ComponentGroup>")
    out.append("  </Fragment>")
    out.append("</Wix>")
    print("\n".join(out))


if __name__ == "__main__":
    main()
