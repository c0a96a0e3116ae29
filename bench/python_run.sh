#!/usr/bin/env bash
# read_run on the big real-looking run (100 reaches over the whole year)
# against flowcsv, qualcsv and ecocsv writing their CSV tables of it
# (make bench-python-run [PAIRS=11]).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root/${BENCH_BUILD:-build/release}" && pwd)
cmake --build "$build" --target recio_codec rungen flowcsv qualcsv ecocsv >/dev/null
runs_dir="$build/bench-runs"
rungen="$build/tools/rungen"
source "$root/bench/bench_runs.sh"
generate large-real 100 real
exec /usr/bin/python3 "$root/bench/python_run.py" "$build" "$runs_dir/large-real" "${PAIRS:-11}"
