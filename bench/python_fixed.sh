#!/usr/bin/env bash
# The Python package's benchmark (make bench-python): read_fixed and
# write_fixed on the 1,000,000-row file against pandas, vroom and layoutcsv.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root/${BENCH_BUILD:-build/release}" && pwd)
cmake --build "$build" --target recio_codec layoutcsv >/dev/null
bash "$root/bench/rows_1m.sh" "$build/bench-runs/rows-1m"
exec /usr/bin/python3 "$root/bench/python_fixed.py" "$build" "$build/bench-runs/rows-1m/rows.txt"
