#!/usr/bin/env python3
"""Writes po/zeltacrypt.pot, the template every translation starts from.

Usage: scripts/update-pot.py [--check] [ROOT]   (ROOT: the project's folder,
default: this script's parent)

The template holds every message of res/messages.txt but the web address and
the link caption (MSG_HOME_PAGE, MSG_LINK, which stay as they are in every
language), each with its MSG_ name as msgctxt and, as extracted comments, the
catalogue's comments for its group and for itself and notes on what a
translation must keep (placeholders, the accelerator, names, options). Then the
texts of the desktop's files, taken from their templates by xgettext: the
desktop entry, the AppStream metainfo, the MIME type's comment and the file
managers' actions. The result goes through msgcat, so that it is laid out as
gettext's own tools lay it out, and carries no creation date, so that the same
sources always give the same file.

--check writes nothing: it exits 1, with a diff, when po/zeltacrypt.pot is not
what the sources give (./test.sh and ctest run it so).
"""
import difflib
import os
import re
import subprocess
import sys
import tempfile

POT = "po/zeltacrypt.pot"
CATALOGUE = "res/messages.txt"
LEFT_OUT = {"MSG_HOME_PAGE", "MSG_LINK"}

# (template, xgettext's options): the desktop's files that carry texts a user reads.
DESKTOP_TEMPLATES = [
    ("res/zeltacrypt.desktop.in", ["-L", "Desktop", "-k", "-kGenericName", "-kComment", "-kKeywords"]),
    ("dist/file-manager/dolphin/zeltacrypt-encrypt.desktop.in", ["-L", "Desktop", "-k", "-kName"]),
    ("dist/file-manager/dolphin/zeltacrypt-decrypt.desktop.in", ["-L", "Desktop", "-k", "-kName"]),
    ("dist/file-manager/caja/zeltacrypt-encrypt.desktop.in", ["-L", "Desktop", "-k", "-kName", "-kTooltip"]),
    ("dist/file-manager/caja/zeltacrypt-decrypt.desktop.in", ["-L", "Desktop", "-k", "-kName", "-kTooltip"]),
    ("dist/file-manager/nemo/zeltacrypt-encrypt.nemo_action.in", ["-L", "Desktop", "-k", "-kName", "-kComment"]),
    ("dist/file-manager/nemo/zeltacrypt-decrypt.nemo_action.in", ["-L", "Desktop", "-k", "-kName", "-kComment"]),
    ("dist/file-manager/nautilus/zeltacrypt.py.in", ["-L", "Python", "-kN_"]),
    ("dist/org.example.zelta_crypt.metainfo.xml.in", ["--its=po/its/metainfo.its"]),
    ("dist/zeltacrypt.mime.xml.in", ["--its=po/its/mime.its"]),
]

HEADER = r'''# The texts of Zelta Crypt: both programs, the desktop entry, the AppStream
# metainfo, the MIME type and the file managers' actions.
# This file is distributed under the same license as Zelta Crypt
# (GPL-3.0-or-later). Written by scripts/update-pot.py: do not edit; see
# docs/translating.md.
#
#, fuzzy
msgid ""
msgstr ""
"Project-Id-Version: zeltacrypt\n"
"Report-Msgid-Bugs-To: https://zelta-crypt.example.org/\n"
"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
"Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
"Language-Team: LANGUAGE <LL@li.org>\n"
"Language: \n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
'''

MESSAGE = re.compile(r'^(\d+)\s+([A-Z][A-Z0-9_]*)\s+"(.*)"\s*$')
GOES_ON = re.compile(r'^\s+"(.*)"\s*$')
PLACEHOLDER = re.compile(r"%(?:[1-9]\$)?[sd]")
ESCAPES = {'"': '"', "\\": "\\", "n": "\n", "t": "\t"}

ACCELERATOR_NOTE = ("The letter after '&' is the caption's keyboard accelerator (Alt and that letter): "
                    "mark one letter of the translation with '&', one that no other caption of the "
                    "window takes; where the language's letters are not on the keyboard, add it in "
                    "brackets, as \"(&S)\". \"&&\" is an ampersand.")
CLAUSE_NOTE = ("The command line's form of {0}: it stands between a file's name and the system's "
               "reason (\"FILE: this text: reason\"), so word it as a part of a sentence in your "
               "language (in English without the capital and the full stop).")
PLACEHOLDER_NOTE = "Keep every placeholder ({0}); a translation may put numbered ones in another order."
PERCENT_NOTE = "\"%%\" is a percent sign."
NAME_NOTE = "\"Zelta Crypt\" and \"Zelta\" are names: keep them as they are."
TYPE_NOTE = "\"Type\" with a number names a cipher type as the window's list shows it: keep it in English."
COMMAND_NOTE = ("Options (--to-dir, -t), commands (encrypt, decrypt, info, check), program names, "
                "variables (ZELTACRYPT_PASSWORD) and the words in capitals that stand for an "
                "argument (SOURCE, FILE, DIR) are typed as they are: keep them.")
LINES_NOTE = ("Printed on a terminal as it stands: keep the line ends (\\n) and keep each line "
              "within 79 columns.")
FILTER_NOTE = ("Pairs of a description and its patterns, each part ending in '|', the whole in "
               "'||': translate the descriptions only, and keep the patterns (*, *.enc) and every '|'.")


def unescaped(text):
    return re.sub(r"\\(.)", lambda m: ESCAPES[m.group(1)], text)


def read_catalogue(path):
    """The messages in the file's order: (name, text, comments), the comments those of the
    group (the block after a blank line) and the one right above the message."""
    messages = []
    group, above, block = [], [], []
    after_blank = True
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                block, after_blank = [], True
                continue
            if line.startswith("#"):
                block.append(line[1:].strip())
                continue
            goes_on = GOES_ON.match(line)
            if goes_on:
                messages[-1][1] += unescaped(goes_on.group(1))
                continue
            match = MESSAGE.match(line)
            if not match:
                sys.exit(f"{path}: cannot read the line {line!r}")
            if after_blank:
                group, above = block, []
            else:
                above = block
            block, after_blank = [], False
            messages.append([match.group(2), unescaped(match.group(3)), (group, above)])
    return messages


def joined(lines):
    """Comment lines as one paragraph."""
    return " ".join(line for line in lines if line)


def comment_lines(comment, width=79):
    """An extracted comment as "#." lines that fit the width, each paragraph on lines of its own."""
    lines, line = [], "#."
    for word in comment.split():
        if len(line) + 1 + len(word) > width and line != "#.":
            lines.append(line)
            line = "#."
        line += " " + word
    return lines + [line]


def notes(name, text):
    """What a translator must keep, as the text shows it."""
    found = []
    if name.endswith("_CLAUSE"):
        found.append(CLAUSE_NOTE.format(name[: -len("_CLAUSE")]))
    placeholders = sorted(set(PLACEHOLDER.findall(text)))
    if placeholders:
        found.append(PLACEHOLDER_NOTE.format(", ".join(placeholders)))
    if "%%" in text:
        found.append(PERCENT_NOTE)
    if re.search(r"&[^&]", text.replace("&&", "")):
        found.append(ACCELERATOR_NOTE)
    if name == "MSG_FILE_FILTER":
        found.append(FILTER_NOTE)
    if "Zelta" in text:
        found.append(NAME_NOTE)
    if re.search(r"\bTypes? (\d|%)", text):
        found.append(TYPE_NOTE)
    if re.search(r"(^|[\s(])--?[a-zA-Z]|zeltacrypt|ZELTACRYPT_|\b[A-Z]{3,}\b", text) and name.startswith(
            ("MSG_CLI_", "MSG_WINDOW_")):
        found.append(COMMAND_NOTE)
    if "\n" in text and name.startswith(("MSG_CLI_", "MSG_WINDOW_", "MSG_LICENSE")):
        found.append(LINES_NOTE)
    return found


def po_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    parts = escaped.split("\n")
    lines = [part + "\\n" for part in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    if len(lines) == 1:
        return f'"{lines[0]}"'
    return '""\n' + "\n".join(f'"{line}"' for line in lines)


def catalogue_entries(root):
    entries = []
    for name, text, (group, above) in read_catalogue(os.path.join(root, CATALOGUE)):
        if name in LEFT_OUT:
            continue
        comments = [c for c in (joined(group), joined(above)) if c] + notes(name, text)
        lines = [line for comment in comments for line in comment_lines(comment)]
        lines.append(f"#: {CATALOGUE}")
        if PLACEHOLDER.search(text):
            lines.append("#, c-format")
        lines.append(f'msgctxt "{name}"')
        lines.append(f"msgid {po_string(text)}")
        lines.append('msgstr ""')
        entries.append("\n".join(lines))
    return entries


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{result.stderr}")
    return result.stdout


def desktop_pots(root, folder):
    """One template of xgettext's for each of the desktop's files."""
    pots = []
    for index, (template, options) in enumerate(DESKTOP_TEMPLATES):
        pot = os.path.join(folder, f"desktop-{index}.pot")
        run(["xgettext", "--from-code=UTF-8", "--add-comments=Translators:", "--add-location=file",
             *options, "-o", pot, template], root)
        if os.path.exists(pot):
            pots.append(pot)
    return pots


def template_text(root):
    with tempfile.TemporaryDirectory() as folder:
        messages = os.path.join(folder, "messages.pot")
        with open(messages, "w", encoding="utf-8") as f:
            f.write(HEADER + "\n" + "\n\n".join(catalogue_entries(root)) + "\n")
        merged = os.path.join(folder, "merged.pot")
        run(["msgcat", "--use-first", "--to-code=UTF-8", "-o", merged, messages, *desktop_pots(root, folder)],
            root)
        with open(merged, encoding="utf-8") as f:
            return f.read()


def main():
    arguments = [a for a in sys.argv[1:] if a != "--check"]
    check = len(arguments) != len(sys.argv) - 1
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    text = template_text(root)
    path = os.path.join(root, POT)
    if check:
        with open(path, encoding="utf-8") as f:
            committed = f.read()
        if committed != text:
            sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), text.splitlines(True), POT,
                                                       "from the sources"))
            print(f"{POT} is out of date: run scripts/update-pot.py")
            return 1
        print(f"{POT} is up to date")
        return 0
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
