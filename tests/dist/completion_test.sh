#!/usr/bin/env bash
# The bash completion of zeltacrypt-cli, asked as bash asks it: each row is a
# command line being typed (the cursor at its end) and the words offered.
# Usage: completion_test.sh dist/zeltacrypt-cli.bash
set -uo pipefail
source "${1:?usage: $0 COMPLETION-SCRIPT}"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch report.pdf report.pdf.enc 'my notes.txt' -- -odd && mkdir archive

failures=0
rows=0
expect() {
  local line=$1 expected=$2
  rows=$((rows + 1))
  # As bash splits the line: at blanks, and at "=" (of COMP_WORDBREAKS), which
  # becomes a word of its own.
  read -r -a COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zeltacrypt_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line' offered '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

expect 'zeltacrypt-cli ' 'check|decrypt|encrypt|info'
expect 'zeltacrypt-cli de' 'decrypt'
expect 'zeltacrypt-cli -q ' 'check|decrypt|encrypt|info'
expect 'zeltacrypt-cli encrypt -t ' '1|10|11|12|13|14|15|2|3|4|5|6|7|8|9'
expect 'zeltacrypt-cli encrypt --type 1' '1|10|11|12|13|14|15'
expect 'zeltacrypt-cli decrypt -m ' '0|1|2'
expect 'zeltacrypt-cli encrypt --f' '--force|--force-overwrite'
expect 'zeltacrypt-cli encrypt --pass' '--password-encoding|--password-file'
expect 'zeltacrypt-cli encrypt --password-encoding CP125' 'CP1250|CP1251|CP1252|CP1253|CP1254|CP1255|CP1256|CP1257|CP1258'
expect 'zeltacrypt-cli --password-encoding CP932 ' 'check|decrypt|encrypt|info'
expect 'zeltacrypt-cli info --' '--|--help|--quiet|--version'
expect 'zeltacrypt-cli encrypt -t 3 rep' 'report.pdf|report.pdf.enc'
expect 'zeltacrypt-cli encrypt -p my' 'my notes.txt'
expect 'zeltacrypt-cli decrypt -- -o' '-odd'
expect 'zeltacrypt-cli info report.pdf.' 'report.pdf.enc'
expect 'zeltacrypt-cli decrypt -d a' 'archive'
expect 'zeltacrypt-cli decrypt --to-dir ' 'archive'
expect 'zeltacrypt-cli encrypt -d archive rep' 'report.pdf|report.pdf.enc'
expect 'zeltacrypt-cli encrypt --force-' '--force-overwrite'
expect 'zeltacrypt-cli check --' '--|--help|--password-file|--quiet|--version'
# Values after "=", and short options clustered with one that takes a value:
# neither the value nor the folder may pass for the command.
expect 'zeltacrypt-cli encrypt --type=' '1|10|11|12|13|14|15|2|3|4|5|6|7|8|9'
expect 'zeltacrypt-cli encrypt --type=1' '1|10|11|12|13|14|15'
expect 'zeltacrypt-cli decrypt --method=' '0|1|2'
expect 'zeltacrypt-cli encrypt --password-encoding=CP93' 'CP932|CP936'
expect 'zeltacrypt-cli decrypt --to-dir=' 'archive'
expect 'zeltacrypt-cli decrypt --to-dir=ar' 'archive'
expect 'zeltacrypt-cli --type=3 ' 'check|decrypt|encrypt|info'
expect 'zeltacrypt-cli --to-dir=archive de' 'decrypt'
expect 'zeltacrypt-cli -qd ' 'archive'
expect 'zeltacrypt-cli -qd archive ' 'check|decrypt|encrypt|info'
expect 'zeltacrypt-cli -qd archive encrypt rep' 'report.pdf|report.pdf.enc'
expect 'zeltacrypt-cli encrypt -qt ' '1|10|11|12|13|14|15|2|3|4|5|6|7|8|9'
expect 'zeltacrypt-cli -qt3 ' 'check|decrypt|encrypt|info'

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "$rows passed, 0 failed"
