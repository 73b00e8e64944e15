#!/usr/bin/env bash
# The MIME type of encrypted files as the desktop sees it: the XML is well
# formed, shared-mime-info's own tool takes it and gives *.enc (in any case of
# letters) the type at the low weight with its comment, in German too, and the
# desktop entry claims that type.
# Usage: mime_type_test.sh build/dist/zeltacrypt.mime.xml build/dist/zeltacrypt.desktop
#   (as the build merges the translations into dist/zeltacrypt.mime.xml.in and
#   res/zeltacrypt.desktop.in)
set -euo pipefail
xml=${1:?usage: $0 MIME-XML DESKTOP-ENTRY}
entry=${2:?usage: $0 MIME-XML DESKTOP-ENTRY}
type=application/x-zelta-encrypted

xmllint --noout "$xml"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
database=$data/mime
mkdir -p "$database/packages"
cp "$xml" "$database/packages/zeltacrypt.xml"
# It warns on stderr about what it does not understand, and still succeeds
# (and about a database outside the XDG data folders, hence those variables).
XDG_DATA_HOME=$data XDG_DATA_DIRS=$data update-mime-database "$database" 2>"$data/warnings"
if [ -s "$data/warnings" ]; then
  echo "FAIL: update-mime-database warned:"; cat "$data/warnings"; exit 1
fi

failures=0
expect_line() {
  local file=$1 line=$2
  grep -qxF -- "$line" "$database/$file" || { echo "FAIL: $file lacks '$line'"; failures=$((failures + 1)); }
}
expect_line globs2 "10:$type:*.enc"
expect_line types "$type"
expect_line generic-icons "$type:application-x-generic"
grep -qF '<comment>Zelta encrypted file</comment>' "$database/application/x-zelta-encrypted.xml" ||
  { echo "FAIL: the type has no comment"; failures=$((failures + 1)); }
grep -qE '<comment xml:lang="de">[^<]+</comment>' "$database/application/x-zelta-encrypted.xml" ||
  { echo "FAIL: the type has no German comment"; failures=$((failures + 1)); }

grep -qxF "MimeType=$type;" "$entry" || { echo "FAIL: $entry does not claim $type"; failures=$((failures + 1)); }
grep -qxF 'Exec=zeltacrypt --files %F' "$entry" || { echo "FAIL: $entry does not hand over every chosen file"; failures=$((failures + 1)); }

((failures == 0)) && echo "the MIME type checks passed"
