#!/usr/bin/env bash
# Every long option that zeltacrypt-cli --help names is in its manual page
# and in its bash completion, so that a new option is not forgotten there.
# Usage: options_documented_test.sh ZELTACRYPT-CLI MANUAL-PAGE COMPLETION-SCRIPT
set -euo pipefail
cli=$1 manual=$2 completion=$3

options=$("$cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[[ $options ]] || { echo "no options found in --help"; exit 1; }
failures=0
count=0
for option in $options; do
  count=$((count + 1))
  # The manual page writes each dash as \-.
  grep -qF -- "${option//-/\\-}" "$manual" || { echo "FAIL: $option is not in $manual"; failures=$((failures + 1)); }
  grep -qwF -- "$option" "$completion" || { echo "FAIL: $option is not in $completion"; failures=$((failures + 1)); }
done
echo "$((count - failures)) passed, $failures failed"
((failures == 0))
