#!/usr/bin/env bash
# scripts/check-po.py fails on what would hurt a user: a translation that drops a
# placeholder, two captions of the main window on one accelerator (the link's
# among them), a catalogue not in UTF-8; a missing message is listed and fails
# only with --complete. Each fault is made in a copy of po/'s German catalogue.
# Usage: check_po_test.sh PROJECT-FOLDER
set -uo pipefail
root=${1:?usage: $0 PROJECT-FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# copy_with SED-SCRIPT: a fresh copy of po/ whose de.po the script changed ('\&' an ampersand).
copy_with() {
  rm -rf "$work/po" && cp -r "$root/po" "$work/po"
  sed -i "$1" "$work/po/de.po"
  cmp -s "$root/po/de.po" "$work/po/de.po" && { echo "the change '$1' matched nothing"; exit 2; }
}

# expect STATUS OUTPUT-PATTERN [OPTION]: the check's exit status and a line it prints.
expect() {
  local status=$1 pattern=$2 output got
  shift 2
  output=$(python3 "$root/scripts/check-po.py" "$@" "$work" 2>&1)
  got=$?
  [ "$got" = "$status" ] || fail "exit status $got, expected $status, for: $pattern"
  grep -qE -- "$pattern" <<<"$output" || fail "no line matching '$pattern' in:
$output"
}

copy_with 's/^msgstr "Das Lesen der Quelldatei ist fehlgeschlagen: %s"$/msgstr "Lesen fehlgeschlagen"/'
expect 1 "^de: msgfmt refuses the catalogue"

copy_with 's/^msgstr "Ziel&datei"$/msgstr "\&Zieldatei"/'
expect 1 "^de: the main window's captions MSG_DEST_GROUP, MSG_LINK all mark 'z'"

copy_with 's/^msgstr "Quelldatei a&uswählen"$/msgstr "Quelldatei \&auswählen"/; s/^msgstr "Zieldatei aus&wählen"$/msgstr "Zieldatei \&Auswählen"/'
expect 1 "^de: the main window's captions MSG_BROWSE_SOURCE, MSG_BROWSE_DEST all mark 'a'"

copy_with 's/charset=UTF-8/charset=ISO-8859-1/'
expect 1 "^de: the catalogue is in ISO-8859-1, not UTF-8"

copy_with 's/^msgstr "Trotzdem entschlüsseln?"$/msgstr ""/'
expect 0 "^de: 1 of [0-9]+ messages missing, shown in English: MSG_DECRYPT_ANYWAY$"
expect 1 "^de: 1 of [0-9]+ messages missing" --complete

((failures == 0)) && echo "the translation checks fail where they should"
