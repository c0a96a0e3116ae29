#!/usr/bin/env bash
# Instructions per field of each edit benchmark of BUILD's recio_bench, under
# callgrind: each benchmark run 2,000 and 20,000 times, the difference in
# instructions divided by 18,000, so that setting up its values drops out. A
# benchmark, never a test.
#
#   bench/edit_instructions.sh BUILD [FILTER]
set -euo pipefail
build=${1:?usage: bench/edit_instructions.sh BUILD [FILTER]}
filter=${2:-BM_}
bench="$build/bench/recio_bench"
names=$("$bench" --benchmark_list_tests=true --benchmark_filter="$filter" | sed 's|/.*||')
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# count NAME N: the instructions of N runs of benchmark NAME.
count() {
  RECIO_BENCH_ITERATIONS=$2 valgrind --tool=callgrind --callgrind-out-file="$tmp/out" \
    "$bench" --benchmark_filter="^$1(/|\$)" >/dev/null 2>&1
  callgrind_annotate "$tmp/out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
}

printf '%-28s %12s\n' benchmark instr/field
for name in $names; do
  i1=$(count "$name" 2000)
  i2=$(count "$name" 20000)
  printf '%-28s %12.1f\n' "$name" "$(echo "($i2 - $i1) / 18000" | bc -l)"
done
