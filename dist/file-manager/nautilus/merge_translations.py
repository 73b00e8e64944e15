#!/usr/bin/env python3
"""Writes the Nautilus extension with its labels' translations in it.

Usage: merge_translations.py TEMPLATE OUTPUT PO-FOLDER

The template marks each label N_("..."); its line "TRANSLATIONS = {}" becomes
the table of every language of PO-FOLDER/LINGUAS that translates a label:
{language: {English label: translation}}. Each catalogue is compiled by msgfmt
(which refuses a broken one) and read with Python's gettext, so that a fuzzy or
empty entry counts as untranslated, as it does everywhere else.
"""
import gettext
import os
import pprint
import re
import subprocess
import sys
import tempfile

LABEL = re.compile(r'N_\("((?:[^"\\]|\\.)*)"\)')
TABLE_LINE = "TRANSLATIONS = {}\n"


def languages(po_folder):
    with open(os.path.join(po_folder, "LINGUAS"), encoding="utf-8") as f:
        return [word for line in f if not line.startswith("#") for word in line.split()]


def translations(po_folder, labels):
    table = {}
    with tempfile.TemporaryDirectory() as folder:
        for language in languages(po_folder):
            compiled = os.path.join(folder, language + ".mo")
            subprocess.run(["msgfmt", "-o", compiled, os.path.join(po_folder, language + ".po")], check=True)
            with open(compiled, "rb") as f:
                catalogue = gettext.GNUTranslations(f)
            found = {label: catalogue.gettext(label) for label in labels if catalogue.gettext(label) != label}
            if found:
                table[language] = found
    return table


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: merge_translations.py TEMPLATE OUTPUT PO-FOLDER")
    template, output, po_folder = sys.argv[1:]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    if text.count(TABLE_LINE) != 1:
        sys.exit(f"{template}: no single line {TABLE_LINE.strip()!r} to fill")
    labels = [label.encode("latin-1", "backslashreplace").decode("unicode_escape") for label in LABEL.findall(text)]
    table = "TRANSLATIONS = " + pprint.pformat(translations(po_folder, labels), width=100) + "\n"
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write(text.replace(TABLE_LINE, table))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
