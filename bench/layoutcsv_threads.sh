#!/usr/bin/env bash
# layoutcsv on a file of 1,000,000 rows of the layout
# (I6, 1X, I4, 8F10.3, 2E12.4), 116 MB, made once under the build folder:
# paired runs, the two sides of each pair run by turns (the one that goes
# first alternating), the median of the pair ratios, each side's median
# wall time and peak memory, and whether both wrote the same table.
#
#   bench/layoutcsv_threads.sh [BASE_LAYOUTCSV]     (make bench-layoutcsv)
#
# Pairs: 2 threads against 1; standard output (to a file) against -o; and,
# with BASE_LAYOUTCSV (another build's program), this build against it.
# A benchmark, never a test: nothing here fails on a figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BENCH_BUILD:-build/release}
new=$build/layoutcsv/layoutcsv
base=${1:-}
pairs=${PAIRS:-11}
timer=$build/bench/timed_run
cmake --build "$build" --target layoutcsv timed_run >/dev/null
layout="(I6, 1X, I4, 8F10.3, 2E12.4)"
data=$build/bench-runs/rows-1m
bash "$root/bench/rows_1m.sh" "$data"
cd "$data"

# side NAME: one timed run of the named side; prints "seconds KiB".
side() {
  case $1 in
    threads1) "$root/$timer" "$root/$new" --threads 1 --layout "$layout" rows.txt -o t1.csv ;;
    threads2) "$root/$timer" "$root/$new" --threads 2 --layout "$layout" rows.txt -o t2.csv ;;
    stdout) "$root/$timer" /bin/sh -c "exec \"$root/$new\" --threads 2 --layout \"$layout\" rows.txt >stdout.csv" ;;
    output) "$root/$timer" "$root/$new" --threads 2 --layout "$layout" rows.txt -o output.csv ;;
    new) "$root/$timer" "$root/$new" --layout "$layout" rows.txt -o new.csv ;;
    base) if "$base" --help | grep -q -- '--output'; then
        "$timer_abs" "$base" --layout "$layout" rows.txt -o base.csv
      else
        "$timer_abs" "$base" --layout "$layout" rows.txt base.csv
      fi ;;
  esac | awk '{ print $1, $2 }'
}
timer_abs=$root/$timer
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair A B OUT_A OUT_B: the table row for A against B.
pair() {
  local a=$1 b=$2 ta tb ratios="" times_a="" times_b="" mem_a="" mem_b=""
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then ta=$(side "$a"); tb=$(side "$b"); else tb=$(side "$b"); ta=$(side "$a"); fi
    times_a+="${ta% *}"$'\n'; times_b+="${tb% *}"$'\n'
    mem_a+="${ta#* }"$'\n'; mem_b+="${tb#* }"$'\n'
    ratios+=$(awk -v x="${ta% *}" -v y="${tb% *}" 'BEGIN { printf "%.4f", x / y }')$'\n'
  done
  local same=same
  cmp -s "$3" "$4" || same=DIFFER
  printf '%-9s %-9s %8.3f %8.3f %8.3f %9s %9s %s\n' "$a" "$b" \
    "$(printf '%s' "$times_a" | median)" "$(printf '%s' "$times_b" | median)" \
    "$(printf '%s' "$ratios" | median)" \
    "$(printf '%s' "$mem_a" | median)" "$(printf '%s' "$mem_b" | median)" "$same"
}

echo "$pairs pairs on $(nproc) cores; $(wc -l <rows.txt) rows, $(wc -c <rows.txt) bytes"
printf '%-9s %-9s %8s %8s %8s %9s %9s %s\n' A B "A s" "B s" "A/B" "A KiB" "B KiB" table
pair threads2 threads1 t2.csv t1.csv
pair stdout output stdout.csv output.csv
if [ -n "$base" ]; then pair new base new.csv base.csv; fi
rm -f t1.csv t2.csv stdout.csv output.csv new.csv base.csv
