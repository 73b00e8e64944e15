#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
#
#   fuzz/run.sh [OPTIONS] [SECONDS] [TARGET...]     SECONDS per target (default 20)
#
#   --keep            keep the work corpus in build-fuzz/fuzz/work/corpus/TARGET/ and
#                     go on from it next time (else each run starts from the seeds)
#   --corpus DIR      the same, with the work corpus in DIR/TARGET/
#   --parallel N      run N targets at a time (default 1; 2 takes both cores here)
#   --merge           afterwards, add to fuzz/corpus/TARGET/ the inputs of the work
#                     corpus that reach coverage its seeds do not (libFuzzer -merge=1)
#   --fast            fuzz with UndefinedBehaviorSanitizer alone (build-fuzz-fast/), at
#                     about twice the executions per second; afterwards every input of
#                     the work corpus runs once more under AddressSanitizer too
#
# The seeds of fuzz/corpus/ are read, never changed (except by --merge). A target
# that fails leaves the input under build-fuzz/fuzz/artifacts/TARGET/; the script
# prints the command that replays it and exits with 1.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
work="$build/fuzz/work"
corpus_root=""
parallel=1
merge=0
fuzz_build=$build
while (($#)); do
  case $1 in
    --keep) corpus_root="$work/corpus"; shift ;;
    --corpus) corpus_root=${2:?--corpus needs a folder}; shift 2 ;;
    --parallel) parallel=${2:?--parallel needs a number}; shift 2 ;;
    --merge) merge=1; shift ;;
    --fast) fuzz_build=build-fuzz-fast; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz/run.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
seconds=${1:-20}
shift || true
jobs=${ZELTA_JOBS:-2}

# configure_and_build DIR ADDRESS_SANITIZER(ON|OFF)
configure_and_build() {
  CXX=clang++ cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTA_BUILD_FUZZ=ON \
    -DZELTA_SANITIZE=ON -DZELTA_SANITIZE_ADDRESS="$2" -DZELTA_BUILD_UI=OFF -DZELTA_BUILD_BENCH=OFF >/dev/null
  cmake --build "$1" --target zelta_fuzz_all -j "$jobs"
}
configure_and_build "$build" ON
[ "$fuzz_build" = "$build" ] || configure_and_build "$fuzz_build" OFF

if (($# == 0)); then
  mapfile -t targets <"$build/fuzz/targets.txt"
else
  targets=("$@")
fi

# A run frees a few MiB at most (a batch of method 2 chunks is one), so a 16 MiB
# quarantine still holds every block freed in the run and catches its use after
# free. The default 256 MiB sends each run's allocations to fresh pages, whose
# faults cost a tenth of the executions.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The trailer's magic words and header fields help every target that reads trailers.
dictionary_for() {
  case $1 in
    fuzz_message_decoder|fuzz_catalogue) ;;
    *) echo "-dict=fuzz/trailer.dict" ;;
  esac
}

# Runs one target; its summary line goes to $work/TARGET.summary.
run_target() {
  local target=$1
  local corpus artifacts="$build/fuzz/artifacts/$target/" log="$work/$target.log"
  if [ -n "$corpus_root" ]; then
    corpus="$corpus_root/$target"
  else
    corpus="$work/corpus-fresh/$target"
    rm -rf "$corpus"
  fi
  mkdir -p "$corpus" "$artifacts"
  # Slower inputs are tried less often (-entropic_scale_per_exec_time): an input
  # that crosses a chunk edge costs a hundred small ones.
  local seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  local status=ok started=$SECONDS shown=$log
  # New inputs go to the first folder only: the seeds stay as they are.
  if ! "$fuzz_build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
       -entropic_scale_per_exec_time=1 -print_final_stats=1 $(dictionary_for "$target") \
       -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    status=FAILED
  fi
  local elapsed=$((SECONDS - started))
  # What the fast build kept, once more with AddressSanitizer: a memory error on
  # the paths it reached still shows. -runs=0 runs the corpus and stops.
  if [ "$fuzz_build" != "$build" ] && [ "$status" = ok ] &&
     ! "$build/fuzz/$target" -runs=0 -timeout=20 -rss_limit_mb=2560 -artifact_prefix="$artifacts" \
       "$corpus" >"$work/$target.replay.log" 2>&1; then
    status=FAILED
    shown="$work/$target.replay.log"
  fi
  local execs last cov ft corp rate
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  rate=$(( ${execs:-0} / (elapsed > 0 ? elapsed : 1) ))
  printf '%-24s %-6s execs %-10s %7s/s  %5ss  cov %-5s ft %-6s corpus %s\n' \
    "$target" "$status" "${execs:-?}" "$rate" "$elapsed" "${cov:-?}" "${ft:-?}" "${corp:-?}" >"$work/$target.summary"
  if [ "$status" = FAILED ]; then
    tail -n 60 "$shown"
    echo "replay: $build/fuzz/$target $artifacts<input>"
  fi
  if ((merge)) && [ "$status" = ok ]; then
    mkdir -p "fuzz/corpus/$target"
    "$build/fuzz/$target" -merge=1 $(dictionary_for "$target") "fuzz/corpus/$target" "$corpus" \
      >"$work/$target.merge.log" 2>&1 || { echo "merging $target failed: see $work/$target.merge.log"; }
  fi
}

mkdir -p "$work"
rm -f "$work"/*.summary
running=0
for target in "${targets[@]}"; do
  echo "== fuzz $target for ${seconds}s"
  run_target "$target" &
  running=$((running + 1))
  if ((running >= parallel)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=()
for target in "${targets[@]}"; do
  cat "$work/$target.summary"
  grep -q ' FAILED ' "$work/$target.summary" && failed+=("$target")
done
if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
