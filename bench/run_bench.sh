#!/usr/bin/env bash
# The end-to-end benchmark behind `make bench` and `make bench-instructions`.
#
#   bench/run_bench.sh [--instructions] [BUILD] [JOBS]     BUILD: build/release
#
# Builds the release tree, generates large sample runs once (kept in
# BUILD/bench-runs, made anew when rungen changes), then:
#   default         times each program over BENCH_RUNS runs (default 5), each
#                   run paired with the I/O floor (io_floor: the same input
#                   bytes read and the same output bytes written in large
#                   blocks, no formatting), and prints per program the median
#                   wall time, output MB/s, peak resident memory and the
#                   median of the program/floor ratios of the pairs;
#   --instructions  counts instructions with callgrind at two run sizes and
#                   prints the difference divided by the difference in rows,
#                   so that start-up drops out.
# A benchmark, not a test: a missed target is shown, never an exit status.
set -euo pipefail

mode="time"
if [ "${1:-}" = "--instructions" ]; then
  mode="instructions"
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build/release}
jobs=${2:-2}
runs=${BENCH_RUNS:-5}

# ------------------------------------------------------------------ build

echo "Building the release tree in $build ..."
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >"$build.bench-config.log" 2>&1 ||
  { cat "$build.bench-config.log"; exit 1; }
rm -f "$build.bench-config.log"
cmake --build "$build" -j "$jobs" --target flowcsv qualcsv ecocsv met rungen io_floor timed_run \
  >"$build.bench-build.log" 2>&1 || { cat "$build.bench-build.log"; exit 1; }
rm -f "$build.bench-build.log"
build=$(cd "$build" && pwd)
bin() { echo "$build/$1/$2"; }
rungen=$(bin tools rungen)
timer=$(bin bench timed_run)
floor=$(bin bench io_floor)

# ------------------------------------------------------------------ runs

runs_dir="$build/bench-runs"
mkdir -p "$runs_dir"

# generate NAME REACHES: a run of REACHES reaches over the whole year (first
# day 1, 12 months) with five .prn files, unless it is there and current.
generate() {
  local dir="$runs_dir/$1" stamp="$runs_dir/$1/.generated"
  if [ -f "$stamp" ] && [ "$stamp" -nt "$rungen" ]; then return; fi
  echo "Generating $1 ($2 reaches, days 1-365) ..."
  rm -rf "$dir"
  "$rungen" --dir "$dir" --seed 1 --reaches "$2" --first-day 1 --months 12 --prn-files 5 >/dev/null
  touch "$stamp"
}

# met_run NAME LINES: the large run's .prn files cut to LINES data lines
# (met then ends at the end of the first file, the same way at any size).
met_run() {
  local dir="$runs_dir/$1" stamp="$runs_dir/$1/.generated"
  if [ -f "$stamp" ] && [ "$stamp" -nt "$runs_dir/large/.generated" ]; then return; fi
  rm -rf "$dir"
  mkdir -p "$dir"
  for k in 1 2 3 4 5; do head -n $(($2 + 1)) "$runs_dir/large/met$k.prn" >"$dir/met$k.prn"; done
  cp "$runs_dir/large/met_answers.txt" "$dir/"
  touch "$stamp"
}

generate large 100
large="$runs_dir/large"

# The files each program reads and writes.
inputs_of() {
  case $1 in
    flowcsv) echo "Filename.dat run01.inp RUN01.16" ;;
    qualcsv) echo "Filename.dat RUN01.25 RUN01.50 RUN01.54 RUN01.55 run01.inp" ;;
    ecocsv) echo "Filename.dat run01.inp ecol97c.csv" ;;
    met) echo "met_answers.txt met1.prn met2.prn met3.prn met4.prn met5.prn" ;;
  esac
}
outputs_of() {
  case $1 in
    flowcsv) echo "DEMO_01_hyd.csv" ;;
    qualcsv) echo "DEMO_01w.csv DEMO_01b.csv" ;;
    ecocsv) echo "DEMO_01e.csv" ;;
    met) echo "temp.met" ;;
  esac
}
# Runs a program once in DIR (met with its answers; temp.met is created new).
run_program() {
  local program=$1 dir=$2
  (
    cd "$dir"
    if [ "$program" = met ]; then
      rm -f temp.met
      "$timer" -i met_answers.txt "$(bin met met)"
    else
      "$timer" "$(bin "$program" "$program")"
    fi
  )
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ------------------------------------------------------------------ timing

time_all() {
  echo
  echo "Wall time: median of $runs runs, each paired with the I/O floor on the same bytes"
  echo "(targets: flowcsv, qualcsv, ecocsv within 3x of the floor, met within 2x; peak RSS under 16 MiB)"
  echo
  printf '%-8s %10s %9s %10s %9s %9s %10s %8s  %s\n' program 'output MB' 'wall ms' 'output MB/s' \
    'RSS MiB' 'floor ms' 'floor RSS' ratio targets
  local program
  for program in flowcsv qualcsv ecocsv met; do
    local result wall rss status bytes=0 out floor_args=() targets limit
    # One warm-up run: the files in the page cache, the output sizes known.
    result=$(run_program "$program" "$large")
    status=${result##* }
    if [ "$status" -gt 4 ]; then
      echo "$program: exit status $status on the large run" >&2
      continue
    fi
    local k=0
    for out in $(outputs_of "$program"); do
      local size
      size=$(wc -c <"$large/$out")
      bytes=$((bytes + size))
      floor_args+=(-o "floor_out.$k" "$size")
      k=$((k + 1))
    done
    local walls=() floors=() ratios=() rsses=() floor_rsses=()
    for ((i = 0; i < runs; i++)); do
      read -r wall rss status < <(run_program "$program" "$large")
      local fwall frss
      # shellcheck disable=SC2046
      read -r fwall frss _ < <(cd "$large" && "$timer" "$floor" "${floor_args[@]}" $(inputs_of "$program"))
      walls+=("$wall")
      floors+=("$fwall")
      rsses+=("$rss")
      floor_rsses+=("$frss")
      ratios+=("$(awk -v a="$wall" -v b="$fwall" 'BEGIN { print a / b }')")
    done
    rm -f "$large"/floor_out.*
    local mwall mfloor mratio maxrss maxfrss
    mwall=$(printf '%s\n' "${walls[@]}" | median)
    mfloor=$(printf '%s\n' "${floors[@]}" | median)
    mratio=$(printf '%s\n' "${ratios[@]}" | median)
    maxrss=$(printf '%s\n' "${rsses[@]}" | sort -n | tail -1)
    maxfrss=$(printf '%s\n' "${floor_rsses[@]}" | sort -n | tail -1)
    limit=3
    [ "$program" = met ] && limit=2
    targets=$(awk -v r="$mratio" -v l="$limit" -v m="$maxrss" 'BEGIN {
      printf "%s time (%dx), %s RSS", (r <= l) ? "met" : "MISSED", l, (m < 16384) ? "met" : "MISSED" }')
    awk -v p="$program" -v b="$bytes" -v w="$mwall" -v m="$maxrss" -v f="$mfloor" \
      -v fm="$maxfrss" -v r="$mratio" -v t="$targets" 'BEGIN {
      printf "%-8s %10.1f %9.1f %10.1f %9.1f %9.1f %10.1f %7.2fx  %s\n",
        p, b / 1e6, w * 1000, b / 1e6 / w, m / 1024, f * 1000, fm / 1024, r, t }'
  done
  echo
  echo "output MB: bytes written (10^6); RSS: largest peak resident size of the runs."
}

# ------------------------------------------------------------ instructions

# instructions DIR PROGRAM: instructions of one run under callgrind.
instructions() {
  local dir=$1 program=$2 log
  log=$(mktemp)
  (
    cd "$dir"
    local stdin=/dev/null
    if [ "$program" = met ]; then
      rm -f temp.met
      stdin=met_answers.txt
    fi
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$(bin "$program" "$program")" \
      <"$stdin" >/dev/null 2>"$log" || true
  )
  awk '/Collected :/ { print $NF }' "$log"
  rm -f "$log"
}

count_all() {
  if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed: no instruction counts" >&2
    exit 0
  fi
  generate half 50
  met_run met500 500
  met_run met1000 1000
  echo
  echo "Instructions (callgrind) at the margin between two run sizes: (I2 - I1) / (rows2 - rows1)"
  echo
  printf '%-8s %-26s %14s %14s %10s %8s  %s\n' program 'what is counted' 'small run' 'large run' \
    'instr/row' target ''
  # program, what, small dir, small rows, large dir, large rows, target
  while read -r program what small small_rows big big_rows target; do
    local i1 i2
    i1=$(instructions "$runs_dir/$small" "$program")
    i2=$(instructions "$runs_dir/$big" "$program")
    if [ -z "$i1" ] || [ -z "$i2" ]; then
      echo "$program: callgrind gave no count" >&2
      continue
    fi
    awk -v p="$program" -v w="${what//_/ }" -v i1="$i1" -v i2="$i2" -v r1="$small_rows" \
      -v r2="$big_rows" -v t="$target" 'BEGIN {
      per = (i2 - i1) / (r2 - r1)
      printf "%-8s %-26s %14.0f %14.0f %10.0f %8d  %s\n", p, w, i1, i2, per, t, (per <= t) ? "met" : "MISSED" }'
  done <<EOF
flowcsv CSV_row half $((365 * 12 * 50)) large $((365 * 12 * 100)) 1000
qualcsv CSV_line_(w_and_b) half $((1464 * 2 * 50)) large $((1464 * 2 * 99)) 2500
ecocsv CSV_row half $((1464 * 50)) large $((1464 * 100)) 6000
met data_line met500 500 met1000 1000 20000
EOF
  echo
  echo "met's runs are its five .prn files cut to 500 and 1000 data lines."
}

if [ "$mode" = instructions ]; then count_all; else time_all; fi
