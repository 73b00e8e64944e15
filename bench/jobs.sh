#!/usr/bin/env bash
# Speed of the file jobs through the command line, each row side by side with its
# anchor on the same file of random bytes (page cache warm), the two commands
# alternating, medians of several runs. Every output is decrypted back and compared
# with the source. Exits non-zero when a target is missed or an output is wrong.
#
#   bench/jobs.sh                 # 1 GiB file, 5 runs per command, 4 GiB memory check
#   bench/jobs.sh -s 64 -r 3 -S 0 # a quick look: 64 MiB, 3 runs, no 4 GiB file
#   ZELTACRYPT_BLOWFISH_PATH=avx2 bench/jobs.sh -m 2 -W   # method 2 on one vector path
#
# Options:
#   -s MIB   size of the test file in MiB (default 1024)
#   -r N     runs of each command per row (default 5)
#   -S MIB   size of the sparse file for the memory check (default 4096; 0 skips it)
#   -c CLI   command-line program to time (default: build it in build-release/)
#   -d DIR   folder for the test files (default /var/tmp); needs about 4 x the size
#            free, and the size of the sparse file again for its output
#   -m LIST  methods to time, e.g. "2" (default "0 1 2")
#   -W       no window rows (they need the window and its benchmark built, which the
#            default build here does; with -c they are skipped unless -w names it)
#   -w PROG  the window's job timer (bench_window_job) to use with -c
# Needs GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."

nSizeMib=1024
nRuns=5
nSparseMib=4096
strCli=""
strBase=/var/tmp
strWindow=""
bWindow=1
strMethods="0 1 2"
while getopts "s:r:S:c:d:w:m:Wh" opt; do
  case $opt in
    s) nSizeMib=$OPTARG ;;
    r) nRuns=$OPTARG ;;
    S) nSparseMib=$OPTARG ;;
    c) strCli=$OPTARG ;;
    d) strBase=$OPTARG ;;
    w) strWindow=$OPTARG ;;
    m) strMethods=$OPTARG ;;
    W) bWindow=0 ;;
    *) sed -n '2,26p' "$0"; exit 2 ;;
  esac
done

# Targets: time ratio against the anchor of the row, and peak memory.
readonly kTargetMethod0=1.25
readonly kTargetMethod1=4.00
readonly kTargetMethod2=1.50
readonly kTargetWindow=1.10
readonly kMemoryLimitKib=$((16 * 1024))

if [[ -z $strCli ]]; then
  strTargets=(zeltacrypt-cli)
  if ((bWindow)); then strTargets+=(bench_window_job); fi
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTA_BUILD_UI=$((bWindow ? 1 : 0)) \
        -DZELTA_BUILD_BENCH=$((bWindow ? 1 : 0)) >/dev/null
  cmake --build build-release --target "${strTargets[@]}" -j 2 >/dev/null
  strCli=$PWD/build-release/zeltacrypt-cli
  if ((bWindow)); then strWindow=$PWD/build-release/bench_window_job; fi
fi
if [[ -z $strWindow ]]; then bWindow=0; fi
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }
# The anchor of every row, run as "bash -c ANCHOR _ IN OUT": the machine's storage limit.
readonly kAnchorCopy='cp "$1" "$2" && sync "$2"'

work=$(mktemp -d "$strBase/zeltacrypt-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ZELTACRYPT_PASSWORD="bench password"
nFailures=0

echo "making ${nSizeMib} MiB of random bytes in $work"
head -c $((nSizeMib * 1024 * 1024)) /dev/urandom >"$work/src"
cat "$work/src" >/dev/null  # warm the page cache

# Runs one command under GNU time (for its peak memory); appends "seconds maxrss_kib"
# to the file $1, the seconds from the shell's clock, which has finer steps.
timed() {
  local strLog=$1; shift
  local tStart=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null
  local tEnd=$EPOCHREALTIME
  echo "$(awk -v a="$tStart" -v b="$tEnd" 'BEGIN { printf "%.3f", b - a }') $(tail -1 "$work/rss")" >>"$strLog"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

rows=()
# One row: the command and its anchor alternately, nRuns times each.
#   row NAME TARGET ANCHOR IN OUT -- CLI-ARGUMENTS...
row() {
  local strName=$1 strTarget=$2 strAnchor=$3 strIn=$4 strOut=$5; shift 6
  local strLog="$work/$strName.log" strAnchorLog="$work/$strName.anchor.log"
  : >"$strLog"; : >"$strAnchorLog"
  for ((k = 0; k < nRuns; k++)); do
    timed "$strAnchorLog" bash -c "$strAnchor" _ "$strIn" "$work/anchor.out"
    rm -f "$work/anchor.out"
    rm -f "$strOut"
    timed "$strLog" "$strCli" "$@" -q "$strIn" "$strOut"
  done
  local tJob tAnchor nRss
  tJob=$(cut -d' ' -f1 "$strLog" | median)
  tAnchor=$(cut -d' ' -f1 "$strAnchorLog" | median)
  nRss=$(cut -d' ' -f2 "$strLog" | sort -n | tail -1)
  local strRatio strVerdict
  strRatio=$(awk -v a="$tJob" -v b="$tAnchor" 'BEGIN { printf "%.2f", a / b }')
  if awk -v r="$strRatio" -v t="$strTarget" 'BEGIN { exit !(r <= t) }'; then strVerdict=ok; else strVerdict=MISSED; nFailures=$((nFailures + 1)); fi
  if ((nRss > kMemoryLimitKib)); then strVerdict="$strVerdict, memory MISSED"; nFailures=$((nFailures + 1)); fi
  rows+=("$(printf '%-26s %9s %9s %7s %7s %9s  %s' "$strName" "$tJob" "$tAnchor" "$strRatio" "<= $strTarget" \
              "$((nRss / 1024)) MiB" "$strVerdict")")
}

# The decrypted output must be the source again.
check_round_trip() {
  if cmp -s "$work/src" "$1"; then
    echo "  $2: decrypts back to the source"
  else
    echo "  $2: OUTPUT DIFFERS FROM THE SOURCE" >&2
    nFailures=$((nFailures + 1))
  fi
}

for row in "0 1 $kTargetMethod0" "1 1 $kTargetMethod1" "2 1 $kTargetMethod2" "2 2 $kTargetMethod2" \
            "2 3 $kTargetMethod2"; do
  read -r nMethod nType strTarget <<<"$row"
  [[ " $strMethods " == *" $nMethod "* ]] || continue
  strAnchor=$kAnchorCopy
  strTag="m$nMethod-t$nType"
  echo "timing method $nMethod, type $nType"
  row "encrypt -m $nMethod -t $nType" "$strTarget" "$strAnchor" "$work/src" "$work/$strTag.enc" -- \
      encrypt -m "$nMethod" -t "$nType"
  row "decrypt -m $nMethod -t $nType" "$strTarget" "$strAnchor" "$work/$strTag.enc" "$work/$strTag.dec" -- \
      decrypt -m "$nMethod" -t "$nType"
  check_round_trip "$work/$strTag.dec" "$strTag"
  rm -f "$work/$strTag.enc" "$work/$strTag.dec"
done

# A job from the window against the same job from the command line, alternately.
# The window's timer runs from the button to the completion message; the command
# line's time is its whole run, start-up included.
window_row() {
  local nMethod=$1 nType=$2
  local strLog="$work/window.log" strCliLog="$work/window.cli.log"
  : >"$strLog"; : >"$strCliLog"
  for ((k = 0; k < nRuns; k++)); do
    rm -f "$work/window.enc"
    # Qt's start-up notes on stderr are kept aside; they are shown when the timer fails.
    "$strWindow" encrypt "$nMethod" "$nType" "$work/src" "$work/window.enc" >>"$strLog" 2>"$work/window.err" ||
      { cat "$work/window.err" >&2; exit 1; }
    rm -f "$work/window.enc"
    timed "$strCliLog" "$strCli" encrypt -q -m "$nMethod" -t "$nType" "$work/src" "$work/window.enc"
  done
  # The window's output must be the command line's, byte for byte.
  cp "$work/window.enc" "$work/window.cli.enc"
  "$strWindow" encrypt "$nMethod" "$nType" "$work/src" "$work/window.enc" >/dev/null 2>"$work/window.err" ||
    { cat "$work/window.err" >&2; exit 1; }
  if ! cmp -s "$work/window.enc" "$work/window.cli.enc"; then
    echo "  window output differs from the command line's" >&2
    nFailures=$((nFailures + 1))
  fi
  rm -f "$work/window.enc" "$work/window.cli.enc"
  local tWindow tCli strRatio strVerdict=ok
  tWindow=$(median <"$strLog")
  tCli=$(cut -d' ' -f1 "$strCliLog" | median)
  strRatio=$(awk -v a="$tWindow" -v b="$tCli" 'BEGIN { printf "%.2f", a / b }')
  if ! awk -v r="$strRatio" -v t="$kTargetWindow" 'BEGIN { exit !(r <= t) }'; then
    strVerdict=MISSED; nFailures=$((nFailures + 1))
  fi
  rows+=("$(printf '%-26s %9s %9s %7s %7s %9s  %s' "window encrypt -m $nMethod -t $nType" "$tWindow" "$tCli" \
              "$strRatio" "<= $kTargetWindow" "" "$strVerdict (anchor: the command line)")")
}

if ((bWindow)); then
  for row in "0 1" "2 2"; do
    read -r nMethod nType <<<"$row"
    echo "timing the window, method $nMethod, type $nType"
    window_row "$nMethod" "$nType"
  done
fi

# Peak memory must not grow with the file: the same job on a sparse file of nSparseMib.
memory=()
if ((nSparseMib > 0)); then
  truncate -s $((nSparseMib * 1024 * 1024)) "$work/sparse"
  for nMethod in $strMethods; do
    echo "memory: method $nMethod on the ${nSparseMib} MiB sparse file"
    : >"$work/sparse.log"
    timed "$work/sparse.log" "$strCli" encrypt -q -m "$nMethod" "$work/sparse" "$work/sparse.enc"
    rm -f "$work/sparse.enc"
    nRss=$(cut -d' ' -f2 "$work/sparse.log")
    strVerdict=ok
    if ((nRss > kMemoryLimitKib)); then strVerdict=MISSED; nFailures=$((nFailures + 1)); fi
    memory+=("$(printf 'encrypt -m %s, %s MiB file: peak %s KiB (<= %s KiB)  %s' "$nMethod" "$nSparseMib" "$nRss" \
                 "$kMemoryLimitKib" "$strVerdict")")
  done
fi

echo
echo "${nSizeMib} MiB random file, median of $nRuns runs each, commands alternating with their anchors"
echo "anchor of every row: $kAnchorCopy"
printf '%-26s %9s %9s %7s %7s %9s  %s\n' "row" "time s" "anchor s" "ratio" "target" "peak mem" "verdict"
printf '%s\n' "${rows[@]}"
if ((${#memory[@]} > 0)); then printf '%s\n' "${memory[@]}"; fi
if ((!bWindow)); then echo "no window rows: the window's job timer was not built or not given"; fi
if ((nFailures > 0)); then
  echo "$nFailures target(s) missed or output(s) wrong" >&2
  exit 1
fi
echo "all targets met"
