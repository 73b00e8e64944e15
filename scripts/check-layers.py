#!/usr/bin/env python3
"""Fails when a project include breaks the rule table of layers.txt.

Usage: scripts/check-layers.py [ROOT]   (ROOT: the project's folder, default: this
script's parent). Every #include "..." of a .h, .cpp or .inc file under a folder
that the table names is checked; an include of a project header (its first path
component is a folder of the table, or it lies beside the including file) must be
of the file's own folder or one its line allows. Prints each break as
FILE:LINE: FOLDER may not include HEADER, and exits 1 when there is any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                table[line[0]] = line[2:]
    return table


def allowed(table, folder, header):
    layer = header.split("/", 1)[0]
    if layer == folder:
        return True
    for entry in table[folder]:
        if entry == "*" or entry == layer or entry == header:
            return True
    return False


def project_header(table, root, source, header):
    """The include as a path from the root, or None when it is not the project's."""
    if header.split("/", 1)[0] in table:
        return header
    beside = os.path.join(os.path.dirname(source), header)
    if os.path.exists(os.path.join(root, beside)):
        return os.path.normpath(beside)
    return None


def breaks(root):
    table = read_table(os.path.join(root, "layers.txt"))
    found = []
    for folder in table:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                source = os.path.relpath(os.path.join(dirpath, name), root)
                with open(os.path.join(root, source), encoding="utf-8") as f:
                    for number, text in enumerate(f, 1):
                        match = INCLUDE.match(text)
                        if not match:
                            continue
                        header = project_header(table, root, source, match.group(1))
                        if header and not allowed(table, folder, header):
                            found.append(f"{source}:{number}: {folder} may not include {header}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = breaks(root)
    for line in found:
        print(line)
    if found:
        sys.stdout.flush()
        print(f"{len(found)} include(s) break layers.txt", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
