#!/usr/bin/env bash
# A round trip through the command line on a file just over 4 GiB, for methods
# 0 and 2: the encrypted file must carry the large trailer, and decrypting it must
# give back the source's exact bytes (compared by MD5 digest). Skips (exit 77)
# when the disk has less than three times the file's size free: the source, the
# encrypted file and the result exist at the same time.
#
#   large_round_trip.sh CLI [FOLDER]     FOLDER: where to work (default $TMPDIR or /tmp)
set -euo pipefail

cli=$1
parent=${2:-${TMPDIR:-/tmp}}
# Just over 4 GiB and not a multiple of 8, so that method 2 pads its last block.
size=$(((1 << 32) + 4099))
need=$((3 * size))
free=$(df --output=avail -B1 "$parent" | tail -n 1 | tr -d ' ')
if ((free < need)); then
  echo "SKIPPED: the 4 GiB round trip needs $((need >> 20)) MiB free in $parent, there are $((free >> 20)) MiB"
  exit 77
fi

work=$(mktemp -d "$parent/zelta-large-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZELTACRYPT_PASSWORD='a large file'

# One field of the info command's report, e.g. "data length".
info_field() {
  "$cli" info "$1" | sed -n "s/^ *$2: *\([^ ]*\).*/\1/p"
}

fail() {
  echo "FAILED: $*"
  exit 1
}

started=$SECONDS
# Random bytes repeated with a period that does not divide 4 GiB, so that data
# read from below 4 GiB in place of the bytes above it cannot pass the check.
period=$(((64 << 20) + 1))
head -c "$period" /dev/urandom >"$work/block"
{
  for ((k = 0; k < size / period; ++k)); do cat "$work/block"; done
  head -c $((size % period)) "$work/block"
} >"$work/source"
rm -f "$work/block"
expected=$(md5sum <"$work/source" | cut -d' ' -f1)
echo "source of $size bytes made in $((SECONDS - started)) s"

for method in 0 2; do
  started=$SECONDS
  "$cli" encrypt -q -m "$method" -t 5 "$work/source" "$work/encrypted" || fail "method $method: encrypting"
  data=$size
  ((method == 2)) && data=$((1 + (size + 7) / 8 * 8))
  [ "$(info_field "$work/encrypted" variant)" = large ] || fail "method $method: no large trailer"
  [ "$(info_field "$work/encrypted" "data length")" = "$data" ] || fail "method $method: recorded data length"
  trailer=$(info_field "$work/encrypted" "trailer length")
  [ "$(stat -c %s "$work/encrypted")" = $((data + trailer)) ] || fail "method $method: encrypted size"

  "$cli" decrypt -q -m "$method" -t 5 "$work/encrypted" "$work/result" || fail "method $method: decrypting"
  rm -f "$work/encrypted"
  actual=$(md5sum <"$work/result" | cut -d' ' -f1)
  rm -f "$work/result"
  [ "$actual" = "$expected" ] || fail "method $method: the result's digest differs from the source's"
  echo "method $method: 4 GiB round trip in $((SECONDS - started)) s, trailer of $trailer bytes"
done
