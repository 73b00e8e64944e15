#!/usr/bin/env python3
"""Fails when the front ends hold text for a reader that is not in the catalogue.

Usage: scripts/check-texts.py [ROOT]   (ROOT: the project's folder, default: this
script's parent). Every string literal of a .h, .cpp or .inc file under cli/ and
ui/ (comments and #include lines left out) that reads like English prose is
reported as FILE:LINE: "LITERAL", and the script exits 1 when there is any. Text
a user reads belongs in res/messages.txt, so that it can be translated there;
ALLOWED below names the few literals that look like prose but are not (an entry
that matches no literal any more is reported too).

Prose is two words of letters with blanks between them (the second may open
with a quote or a bracket), a capitalised word followed by a full stop, a
colon, a comma, a semicolon or a mark ("Done.", "Password:"), a word followed
by a colon and a blank, as a label is ("variant: "), or a word with a blank
before it at the start or after it at the end, a piece of a sentence to be
glued to others (" failed").
"""
import os
import re
import sys

FOLDERS = ("cli", "ui")

# (file, literal as it stands in the source): literals that look like prose but
# are no text for a reader. Keep it short: each one is a promise.
ALLOWED = {
    # The group header of a .desktop file, read from a dropped link.
    ("ui/link_targets.cpp", "[Desktop Entry]"),
    # The markup that keeps each source on a line of its own in a tooltip.
    ("ui/crypt_dlg_batch.cpp", "<p style='white-space:pre'>"),
}

PROSE = re.compile(
    r"[A-Za-z]+[ \t\n]+[\"'(\[]*[A-Za-z]+"  # two words
    r"|\b[A-Z][a-z]+[.:,;!?]"  # a capitalised word and a stop or mark
    r"|\b[A-Za-z]{2,}:[ \t]"  # a label
    r"|^[ \t]+[A-Za-z]{2,}|[A-Za-z]{2,}[ \t]+$"  # a piece of a sentence
)
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "'": "'", "\\": "\\"}
RAW_START = re.compile(r'R"([^(\s]*)\(')


def unescaped(body):
    """The literal's text with its simple escapes read, the others kept as written."""
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), body)


def literals(text):
    """(line, body) of each string literal of a C++ source, comments and #include lines left out."""
    found = []
    i, line, size = 0, 1, len(text)
    at_line_start = True
    while i < size:
        c = text[i]
        if c == "\n":
            line += 1
            at_line_start = True
            i += 1
            continue
        if at_line_start and c == "#" and re.match(r"#\s*include\b", text[i:]):
            i = text.find("\n", i)
            i = size if i < 0 else i
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = size if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = size if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif RAW_START.match(text, i):
            match = RAW_START.match(text, i)
            close = ")" + match.group(1) + '"'
            end = text.find(close, match.end())
            end = size if end < 0 else end
            found.append((line, text[match.end():end]))
            line += text.count("\n", i, end)
            i = end + len(close)
        elif c in "\"'":
            j = i + 1
            while j < size and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                found.append((line, unescaped(text[i + 1:j])))
            i = j + 1
        else:
            i += 1
    return found


def prose_literals(root):
    found = []
    allowed_seen = set()
    for folder in FOLDERS:
        for dirpath, dirnames, names in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                source = os.path.relpath(os.path.join(dirpath, name), root)
                with open(os.path.join(root, source), encoding="utf-8") as f:
                    text = f.read()
                for number, body in literals(text):
                    if not PROSE.search(body):
                        continue
                    if (source, body) in ALLOWED:
                        allowed_seen.add((source, body))
                        continue
                    shown = body.encode("unicode_escape").decode("ascii")
                    found.append(f'{source}:{number}: "{shown}"')
    # An entry that no longer matches would let the same words back in unseen.
    for source, body in sorted(ALLOWED - allowed_seen):
        found.append(f'{source}: "{body}" is allowed but not found: take it out of ALLOWED')
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = prose_literals(root)
    for line in found:
        print(line)
    if found:
        sys.stdout.flush()
        print(f"{len(found)} literal(s) of text for a reader in code: give each a message in res/messages.txt",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
