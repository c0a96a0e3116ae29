#!/usr/bin/env bash
# The benchmarks' file of 1,000,000 rows of the layout
# (I6, 1X, I4, 8F10.3, 2E12.4), 116 MB, made once: bench/rows_1m.sh DIR
# leaves DIR/rows.txt (the same bytes each time).
set -euo pipefail
data=$1
mkdir -p "$data"
if [ ! -f "$data/rows.txt" ]; then
  echo "Generating $data/rows.txt ..."
  awk 'BEGIN { srand(7); for (i = 0; i < 1000000; i++) {
      printf "%6d %4d", i % 999999, int(rand() * 9999)
      for (k = 0; k < 8; k++) printf "%10.3f", (rand() - 0.5) * 200000
      for (k = 0; k < 2; k++) printf "%12.4E", (rand() - 0.5) * 10 ^ (int(rand() * 60) - 30)
      printf "\n" } }' >"$data/rows.txt.part"
  mv "$data/rows.txt.part" "$data/rows.txt"
fi
