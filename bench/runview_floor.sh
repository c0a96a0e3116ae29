#!/usr/bin/env bash
# runview's time on the big real-looking run (100 reaches, days 1-365, made
# by bench/bench_runs.sh) with a baseline (the same run of another seed),
# 10,000 observations and 10 standards (tools/observations.sh) and runstats'
# outputs of them, against the floor of that work: reading every input the
# page is made of and writing as many bytes as the page holds (cat of the
# inputs, then the page's size written). The two run alternately PAIRS
# times (default 11); the median of the pairs' ratios is printed, with each
# median wall time and the page's size.
#
#   bash bench/runview_floor.sh [BUILD] [PAIRS]    BUILD: build/release
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
pairs=${2:-11}
# shellcheck source=bench/large_run.sh
source "$root/bench/large_run.sh"
base=$runs_dir/large-real-baseline
if ! [ -f "$base/.generated" ] || [ "$base/.generated" -ot "$rungen" ]; then
  rm -rf "$base"
  "$rungen" --dir "$base" --seed 2 --reaches 100 --first-day 1 --months 12 --prn-files 5 \
    --real-looking >/dev/null
  touch "$base/.generated"
fi
tables "$base"
cd "$run"
bash "$root/tools/observations.sh" . 10000 observed.csv runview-standards.csv
"$build/runstats/runstats" --observed observed.csv --standards runview-standards.csv \
  --baseline "$base" >/dev/null 2>&1 || true
view=("$build/runview/runview" --baseline "$base")
"${view[@]}" >/dev/null
page=DEMO_01_view.html
size=$(wc -c <"$page")
inputs=(Filename.dat DEMO_01_hyd.csv DEMO_01w.csv DEMO_01b.csv DEMO_01e.csv temp.met observed.csv
  DEMO_01_skill.csv DEMO_01_standards.csv DEMO_01_compare.csv "$base"/Filename.dat
  "$base"/DEMO_01_hyd.csv "$base"/DEMO_01w.csv "$base"/DEMO_01b.csv "$base"/DEMO_01e.csv
  "$base"/temp.met)
floor() { cat "${inputs[@]}" >/dev/null && head -c "$size" /dev/zero >floor.out; }
ratios=() floors=() views=()
for ((i = 0; i < pairs; i++)); do
  f=$(seconds floor)
  v=$(seconds "${view[@]}")
  floors+=("$f")
  views+=("$v")
  ratios+=("$(awk -v v="$v" -v f="$f" 'BEGIN { printf "%.4f", v / f }')")
done
rm -f floor.out
printf 'pairs %d: floor %.3f s, runview %.3f s (medians), runview/floor %s (median of the pair ratios); %s %d bytes\n' \
  "$pairs" "$(awk -v u="$(median "${floors[@]}")" 'BEGIN { print u / 1e6 }')" \
  "$(awk -v u="$(median "${views[@]}")" 'BEGIN { print u / 1e6 }')" "$(median "${ratios[@]}")" \
  "$page" "$size"
