#!/usr/bin/env bash
# Every long option that zeltacrypt-cli --help names is in its manual page, as
# an entry of its own there (a tagged paragraph, .TP), and in its bash
# completion, so that a new option is not forgotten there; and the manual page
# names every value of ZELTACRYPT_BLOWFISH_PATH that the program reads.
# Usage: options_documented_test.sh ZELTACRYPT-CLI MANUAL-PAGE COMPLETION-SCRIPT BLOWFISH-PATHS-SOURCE
set -euo pipefail
cli=$1 manual=$2 completion=$3 paths_source=$4

options=$("$cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[[ $options ]] || { echo "no options found in --help"; exit 1; }
failures=0
count=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The lines that follow a .TP: the tags of the manual page's entries.
tags=$(awk 'tagged { print; tagged = 0 } /^\.TP/ { tagged = 1 }' "$manual")
for option in $options; do
  count=$((count + 1))
  # The manual page writes each dash as \-.
  grep -qF -- "${option//-/\\-}" "$manual" || fail "$option is not in $manual"
  grep -qE -- "${option//-/\\\\-}( |\"|\$)" <<<"$tags" || fail "$option has no entry (.TP) of its own in $manual"
  grep -qwF -- "$option" "$completion" || fail "$option is not in $completion"
done

# The names in the table that the variable is read against, e.g. {BlowfishPath::Avx2, "avx2"}.
paths=$(grep -oE 'BlowfishPath::[A-Za-z0-9]+, "[a-z0-9]+"' "$paths_source" | grep -oE '"[a-z0-9]+"' | tr -d '"')
[[ $paths ]] || { echo "no path names found in $paths_source"; exit 1; }
section=$(awk '/^\.B ZELTACRYPT_BLOWFISH_PATH/ { on = 1; next } on && /^\.(TP|SH)/ { exit } on' "$manual")
for path in $paths; do
  count=$((count + 1))
  grep -qw -- "$path" <<<"$section" || fail "ZELTACRYPT_BLOWFISH_PATH=$path is not in $manual"
done
echo "$((count - failures)) passed, $failures failed"
((failures == 0))
