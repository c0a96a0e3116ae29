#!/usr/bin/env bash
# runstats' time against flowcsv's on the big real-looking run (100 reaches,
# days 1-365, made by bench/bench_runs.sh), as a paired ratio: the run's
# tables made once by flowcsv, qualcsv, ecocsv and met, 10,000 observations
# and 10 standards made by tools/observations.sh; then flowcsv and runstats
# run alternately PAIRS times (default 21) and the median of the pairs'
# ratios printed, with each program's median wall time.
#
#   bash bench/runstats_ratio.sh [BUILD] [PAIRS]    BUILD: build/release
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
pairs=${2:-21}
# shellcheck source=bench/large_run.sh
source "$root/bench/large_run.sh"
cd "$run"
bash "$root/tools/observations.sh" . 10000 runstats-observed.csv runstats-standards.csv
echo "observations: $(($(wc -l <runstats-observed.csv) - 1)), standards: $(($(wc -l <runstats-standards.csv) - 1))"
# runstats' tables go to a folder of their own, so that the run stays as
# the other benchmarks expect it (runview reads a run's runstats tables).
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

ratios=() flows=() stats=()
for ((i = 0; i < pairs; i++)); do
  flow=$(seconds "$build/flowcsv/flowcsv")
  stat=$(seconds "$build/runstats/runstats" --observed runstats-observed.csv \
    --standards runstats-standards.csv -o "$out")
  flows+=("$flow")
  stats+=("$stat")
  ratios+=("$(awk -v s="$stat" -v f="$flow" 'BEGIN { printf "%.4f", s / f }')")
done
"$build/runstats/runstats" --observed runstats-observed.csv --standards runstats-standards.csv \
  -o "$out" >runstats.console 2>&1 || true
printf 'pairs %d: flowcsv %.4f s, runstats %.4f s (medians), runstats/flowcsv %s (median of the pair ratios)\n' \
  "$pairs" "$(awk -v u="$(median "${flows[@]}")" 'BEGIN { print u / 1e6 }')" \
  "$(awk -v u="$(median "${stats[@]}")" 'BEGIN { print u / 1e6 }')" "$(median "${ratios[@]}")"
