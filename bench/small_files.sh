#!/usr/bin/env bash
# Many small files: a tree of N files encrypted with -r into --to-dir, side by
# side with its anchor, cp -r of the same tree followed by sync -f (the copy made
# as durable as the job makes its outputs). The two alternate, medians of several
# runs, each into a fresh folder. Every output is decrypted back and compared.
# Exits non-zero when the target is missed or an output is wrong.
#
#   bench/small_files.sh               # 3,000 files of 4 KiB, 5 runs each
#   bench/small_files.sh -n 300 -r 3   # a quick look
#
# Options:
#   -n N     files in the tree, 100 to a folder (default 3000)
#   -k KIB   size of each file in KiB (default 4)
#   -r N     runs of each command (default 5)
#   -c CLI   command-line program to time (default: build it in build-release/)
#   -d DIR   folder for the trees (default /var/tmp)
set -euo pipefail
cd "$(dirname "$0")/.."

nFiles=3000
nKib=4
nRuns=5
strCli=""
strBase=/var/tmp
while getopts "n:k:r:c:d:h" opt; do
  case $opt in
    n) nFiles=$OPTARG ;;
    k) nKib=$OPTARG ;;
    r) nRuns=$OPTARG ;;
    c) strCli=$OPTARG ;;
    d) strBase=$OPTARG ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done

# Target: the job's median against the copy's median.
readonly kTarget=3.00

if [[ -z $strCli ]]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTA_BUILD_UI=0 -DZELTA_BUILD_BENCH=0 >/dev/null
  cmake --build build-release --target zeltacrypt-cli -j 2 >/dev/null
  strCli=build-release/zeltacrypt-cli
fi

strWork=$(mktemp -d "$strBase/zelta-small-files.XXXXXX")
trap 'rm -rf "$strWork"' EXIT
export ZELTACRYPT_PASSWORD=bench

# The tree: folders of 100 files each, random bytes.
for ((i = 0; i < nFiles; i++)); do
  strFolder="$strWork/tree/part$((i / 100))"
  ((i % 100 == 0)) && mkdir -p "$strFolder"
  head -c $((nKib * 1024)) /dev/urandom >"$strFolder/file$i"
done
sync -f "$strWork"

# Seconds one command takes, to the millisecond.
TimeOf() {
  local nStart nEnd
  nStart=$(date +%s%N)
  "$@"
  nEnd=$(date +%s%N)
  echo "scale=3; ($nEnd - $nStart) / 1000000000" | bc
}

Median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

CopyAndSync() { cp -r "$strWork/tree" "$1" && sync -f "$1"; }
EncryptTree() { mkdir "$1" && "$strCli" encrypt -q -r -d "$1" "$strWork/tree"; }

aCopy=()
aJob=()
for ((run = 0; run < nRuns; run++)); do
  rm -rf "$strWork/copy" "$strWork/enc"
  sync -f "$strWork"
  aCopy+=("$(TimeOf CopyAndSync "$strWork/copy")")
  aJob+=("$(TimeOf EncryptTree "$strWork/enc")")
done

# Every output decrypts back to its source.
mkdir "$strWork/dec"
"$strCli" decrypt -q -r -d "$strWork/dec" "$strWork/enc/tree"
diff -r "$strWork/tree" "$strWork/dec/tree" >/dev/null || { echo "outputs differ from their sources" >&2; exit 1; }

fCopy=$(printf '%s\n' "${aCopy[@]}" | Median)
fJob=$(printf '%s\n' "${aJob[@]}" | Median)
fRatio=$(echo "scale=2; $fJob / $fCopy" | bc)
printf '%d files of %d KiB, median of %d runs\n' "$nFiles" "$nKib" "$nRuns"
printf '  cp -r + sync -f       %8.3f s   (%s)\n' "$fCopy" "${aCopy[*]}"
printf '  encrypt -r --to-dir   %8.3f s   (%s)\n' "$fJob" "${aJob[*]}"
printf '  ratio                 %8.2f     (target <= %s)\n' "$fRatio" "$kTarget"
if (($(echo "$fRatio > $kTarget" | bc))); then
  echo "target missed" >&2
  exit 1
fi
