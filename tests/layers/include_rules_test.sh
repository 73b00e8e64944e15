#!/usr/bin/env bash
# The project's includes keep layers.txt, and the check fails on a planted
# include that breaks it: a front end reaching into the pipeline.
set -euo pipefail
root=$1
check=$root/scripts/check-layers.py

python3 "$check" "$root"

planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
cp "$root/layers.txt" "$planted/"
mkdir -p "$planted/cli" "$planted/pipeline" "$planted/jobs"
: >"$planted/pipeline/read_ahead.h"
: >"$planted/jobs/jobs.h"
printf '#include "jobs/jobs.h"\n#include "pipeline/read_ahead.h"\n' >"$planted/cli/planted.cpp"
if out=$(python3 "$check" "$planted" 2>&1); then
  echo "the check passed a front end that includes pipeline/read_ahead.h" >&2
  exit 1
fi
grep -qx 'cli/planted.cpp:2: cli may not include pipeline/read_ahead.h' <<<"$out" || {
  echo "the check did not name the planted include: $out" >&2
  exit 1
}
echo "include rules hold; a planted break is caught"
