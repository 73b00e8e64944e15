#!/usr/bin/env bash
# Installs the programs of a build folder into a scratch folder and checks them
# with hardening-check (Debian's devscripts): any protection reported missing
# fails the check.
#
#   scripts/check-hardening.sh [BUILD_DIR]      (default: build)
#
# Two protections need a second look on x86-64:
# - Control-flow protection (CET) marks a program only when every object linked
#   into it is marked, the C library's start files included. Where those carry
#   no marking (Debian 12, for one), no program built here can show it; then
#   every object compiled into the programs must carry the marking instead,
#   and hardening-check is told not to look for it.
# - hardening-check recognises only the probing loop of stack clash protection
#   and says "unknown" for a program whose frames are probed page by page
#   without a loop; then the probes themselves are looked for.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
readonly kCetMarking='x86 feature: IBT, SHSTK'
# The greps below read their whole input (-c, not -q): under pipefail a reader
# that stops early would fail the pipe.

command -v hardening-check >/dev/null ||
  { echo "hardening-check is missing (Debian package devscripts)" >&2; exit 2; }
[[ -f $build/CMakeCache.txt ]] || { echo "$build is not a build folder" >&2; exit 2; }

# True when the C library's start files that the build's compiler links carry the CET marking.
start_files_marked() {
  local cxx file
  cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  for file in Scrt1.o crti.o crtn.o; do
    readelf -n "$("$cxx" -print-file-name="$file")" 2>/dev/null | grep -c "$kCetMarking" >/dev/null || return 1
  done
}

# Prints the objects compiled into the programs (with Ninja), else every object of the build folder.
program_objects() {
  local targets=(zeltacrypt-cli)
  if [[ -x $build/zeltacrypt ]]; then targets+=(zeltacrypt); fi
  if [[ -f $build/build.ninja ]]; then
    ninja -C "$build" -t inputs "${targets[@]}" | sed -n "s|^\(.*\.o\)\$|$build/\1|p"
  else
    find "$build" -path '*/CMakeScratch' -prune -o -path '*/CMakeFiles/*.dir/*' -name '*.o' -print
  fi
}

# Checks that the programs have compiled objects and that each carries the CET marking.
objects_marked() {
  local object unmarked=() count=0
  while IFS= read -r object; do
    count=$((count + 1))
    readelf -n "$object" | grep -c "$kCetMarking" >/dev/null || unmarked+=("$object")
  done < <(program_objects)
  ((count)) || { echo "no compiled objects in $build"; return 1; }
  ((${#unmarked[@]} == 0)) && return 0
  echo "${#unmarked[@]} of $count objects of the programs built without control-flow protection, such as:"
  printf '  %s\n' "${unmarked[@]:0:5}"
  return 1
}

# Checks that a program probes each page of its large stack frames (an OR of 0 into the new top).
has_stack_probes() {
  objdump -d "$1" | grep -cE 'orq? +\$0x0,\(%rsp\)' >/dev/null
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
programs=("$stage"/bin/*)
[[ -x ${programs[0]} ]] || { echo "$build installs no program" >&2; exit 1; }
programs=("${programs[@]##*/}")

status=0
options=()
if [[ $(uname -m) != x86_64 ]]; then
  echo "control-flow protection: hardening-check knows it on x86 only; not checked"
  options+=(--nocfprotection)
elif ! start_files_marked; then
  if objects_marked; then
    echo "control-flow protection: every object compiled into the programs is marked; the C library's start files are not, so the programs cannot be"
  else
    status=1
  fi
  options+=(--nocfprotection)
fi

for program in "${programs[@]}"; do
  # Run from the scratch folder, so that the report names the program, not the folder.
  report=$(cd "$stage/bin" && hardening-check "${options[@]}" "$program") || status=1
  echo "$report"
  if [[ $(uname -m) == x86_64 ]] && grep -q 'Stack clash protection: unknown' <<<"$report"; then
    if has_stack_probes "$stage/bin/$program"; then
      echo " Stack clash protection: yes (frames probed page by page)"
    else
      echo " Stack clash protection: no, no stack probes found"
      status=1
    fi
  fi
done
exit $status
