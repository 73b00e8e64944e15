#!/usr/bin/env bash
# Both programs name their licence after their version, and every place that
# states the licence states the same one: LICENSE, the package's copyright
# file and the AppStream metadata.
# Usage: version_licence_test.sh PROJECT-FOLDER VERSION ZELTACRYPT-CLI [ZELTACRYPT]
set -uo pipefail
root=${1:?usage: $0 PROJECT-FOLDER VERSION ZELTACRYPT-CLI [ZELTACRYPT]}
version=${2:?}
shift 2

licence_lines='License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.'

# The notice as English speaks it: the programs follow the locale.
export LC_ALL=C
unset LANGUAGE

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$@"; do
  expected="$(basename "$program") $version
$licence_lines"
  got=$("$program" --version) || fail "$program --version exited with $?"
  [ "$got" = "$expected" ] || fail "$program --version printed:
$got
expected:
$expected"
done

head -n 2 "$root/LICENSE" | tr -s ' ' | grep -qxF ' Version 3, 29 June 2007' ||
  fail "LICENSE is not the text of the GPL, version 3"
grep -qxF 'License: GPL-3+' "$root/dist/copyright" || fail "dist/copyright names another licence"
grep -qF '/usr/share/common-licenses/GPL-3' "$root/dist/copyright" || fail "dist/copyright does not point at the full text"
grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$root/dist/org.example.zelta_crypt.metainfo.xml.in" ||
  fail "the AppStream metadata names another licence"

((failures == 0)) && echo "the licence is named the same everywhere"
