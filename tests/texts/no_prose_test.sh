#!/usr/bin/env bash
# cli/ and ui/ hold no text for a reader outside the catalogue, and the check
# fails on planted prose (and on an allowed literal that is gone), naming the
# file and the line, while what reads like prose only in a comment, an include
# or a name passes.
set -euo pipefail
root=$1
check=$root/scripts/check-texts.py

python3 "$check" "$root"

planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
mkdir -p "$planted/cli" "$planted/ui"
cat >"$planted/cli/planted.cpp" <<'SOURCE'
#include "cli/a header with blanks.h"
// A comment may say anything: "Done." and "cannot read".
/* So may "this one", over
   "two lines". */
const char* const apszNames[] = {"--to-dir", "xdg-open", "zeltacrypt", "%1$s (%2$s)", "ZeltaWisp", "Type", "\n"};
const char cQuote = '"';
const char* pszProblem = "cannot open \"the\" file";
const char* pszPrompt = "Password:";
const char* pszRaw = R"(raw words)";
const char* pszPiece = " failed";
SOURCE
if out=$(python3 "$check" "$planted" 2>/dev/null); then
  echo "the check passed a front end with prose in its literals" >&2
  exit 1
fi
expected='cli/planted.cpp:7: "cannot open "the" file"
cli/planted.cpp:8: "Password:"
cli/planted.cpp:9: "raw words"
cli/planted.cpp:10: " failed"
ui/crypt_dlg_batch.cpp: "<p style='"'"'white-space:pre'"'"'>" is allowed but not found: take it out of ALLOWED
ui/link_targets.cpp: "[Desktop Entry]" is allowed but not found: take it out of ALLOWED'
if [[ $out != "$expected" ]]; then
  printf 'the check reported\n%s\ninstead of\n%s\n' "$out" "$expected" >&2
  exit 1
fi
echo "no prose in the front ends; planted prose is caught"
