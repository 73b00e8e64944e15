#!/usr/bin/env python3
"""Checks the translations of po/ as translators' tools would, and lists what is missing.

Usage: scripts/check-po.py [--complete] [ROOT]   (ROOT: the project's folder,
default: this script's parent)

For every language of po/LINGUAS:
- msgfmt --check --check-accelerators=& takes its catalogue: the header, the
  placeholders of every c-format text (the same ones, their order free), and
  one accelerator in a translated caption that has one;
- the catalogue is UTF-8 (the programs carry UTF-8 and convert it);
- the captions that share the main window mark different accelerators (letters
  as the keyboard gives them, case left aside), translated or not;
- the messages of po/zeltacrypt.pot that it does not translate (empty, fuzzy,
  absent, or translated from an English text that has changed since) are
  listed: the programs show those in English. --complete fails on any.

Exits 1 when a check fails; missing messages alone fail only with --complete.
"""
import os
import re
import subprocess
import sys
import unicodedata

POT = "po/zeltacrypt.pot"

# The captions of the main window that mark an accelerator: they share one
# window, so each must take its own key. MSG_LINK is the web address, the same
# in every language.
MAIN_WINDOW_CAPTIONS = [
    "MSG_SOURCE_GROUP", "MSG_BROWSE_SOURCE", "MSG_DEST_GROUP", "MSG_BROWSE_DEST", "MSG_RUN_AFTER",
    "MSG_PASSWORD_LABEL", "MSG_TYPE_LABEL", "MSG_METHOD0", "MSG_METHOD1", "MSG_METHOD2", "MSG_ENCRYPT",
    "MSG_DECRYPT", "MSG_CLOSE", "MSG_LINK", "MSG_ABOUT_LINK",
]
LINK_CAPTION = "&zelta-crypt.example.org"

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}


def unquoted(text):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), text)


def read_po(path):
    """{(msgctxt or None, msgid): (msgstr, flags)} of a catalogue's live entries, its header left out."""
    entries = {}
    entry, field = {}, None

    def finish():
        if "msgid" in entry and entry["msgid"] != "":
            entries[(entry.get("msgctxt"), entry["msgid"])] = (entry.get("msgstr", ""), entry.get("flags", set()))

    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#~") or not line.strip():
                if line.startswith("#~") or entry:
                    finish()
                    entry, field = {}, None
                continue
            if line.startswith("#,"):
                if "msgid" in entry:
                    finish()
                    entry, field = {}, None
                entry["flags"] = {flag.strip() for flag in line[2:].split(",")}
                continue
            if line.startswith("#"):
                continue
            match = re.match(r'^(msgctxt|msgid|msgstr)\s+"(.*)"$', line)
            if match:
                if match.group(1) in ("msgctxt", "msgid") and "msgstr" in entry:
                    finish()
                    entry = {}
                field = match.group(1)
                entry[field] = unquoted(match.group(2))
            elif line.startswith('"') and field:
                entry[field] += unquoted(line[1:-1])
    finish()
    return entries


def header_charset(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        match = re.search(r'"Content-Type: text/plain; charset=([^\\"]+)', f.read())
    return match.group(1) if match else None


def accelerator(caption):
    """The key a caption's '&' marks, as the keyboard gives it; None when it marks none."""
    match = re.search(r"&([^&])", caption.replace("&&", ""))
    return unicodedata.normalize("NFC", match.group(1)).casefold() if match else None


def clashing_accelerators(texts):
    """Captions of the main window whose accelerators clash: {key: [names]}."""
    by_key = {}
    for name in MAIN_WINDOW_CAPTIONS:
        key = accelerator(texts[name])
        if key is not None:
            by_key.setdefault(key, []).append(name)
    return {key: names for key, names in by_key.items() if len(names) > 1}


def languages(root):
    with open(os.path.join(root, "po", "LINGUAS"), encoding="utf-8") as f:
        return [word for line in f if not line.startswith("#") for word in line.split()]


def msgfmt_problems(path):
    result = subprocess.run(["msgfmt", "--check", "--check-accelerators=&", "-o", os.devnull, path],
                            capture_output=True, text=True)
    return result.stderr.strip() if result.returncode != 0 else None


def check_language(root, language, template, complete):
    """Prints what is wrong with one language; returns whether it passes."""
    path = os.path.join(root, "po", language + ".po")
    if not os.path.exists(path):
        print(f"{language}: po/{language}.po is missing")
        return False
    passed = True
    problems = msgfmt_problems(path)
    if problems:
        print(f"{language}: msgfmt refuses the catalogue:\n{problems}")
        passed = False
    charset = header_charset(path)
    if charset is None or charset.upper().replace("_", "-") != "UTF-8":
        print(f"{language}: the catalogue is in {charset}, not UTF-8")
        passed = False
    catalogue = read_po(path)
    translated = {key: msgstr for key, (msgstr, flags) in catalogue.items() if msgstr and "fuzzy" not in flags}
    missing = [key for key in template if key not in translated]
    texts = {context: translated.get((context, msgid), msgid) for context, msgid in template if context}
    texts["MSG_LINK"] = LINK_CAPTION
    for key, names in sorted(clashing_accelerators(texts).items()):
        print(f"{language}: the main window's captions {', '.join(names)} all mark '{key}' as their accelerator")
        passed = False
    if missing:
        shown = "all of them" if len(missing) == len(template) else ", ".join(
            context or repr(msgid[:40]) for context, msgid in missing)
        print(f"{language}: {len(missing)} of {len(template)} messages missing, shown in English: {shown}")
        passed = passed and not complete
    else:
        print(f"{language}: complete")
    return passed


def main():
    arguments = [a for a in sys.argv[1:] if a != "--complete"]
    complete = len(arguments) != len(sys.argv) - 1
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    template = read_po(os.path.join(root, POT))
    english = {context: msgid for context, msgid in template if context}
    english["MSG_LINK"] = LINK_CAPTION
    failed = []
    if clashing_accelerators(english):
        print("English: the main window's captions mark the same accelerator twice")
        failed.append("en")
    for language in languages(root):
        if not check_language(root, language, template, complete):
            failed.append(language)
    if failed:
        print("translations that fail the checks: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
