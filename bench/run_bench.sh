#!/usr/bin/env bash
# The end-to-end benchmark behind `make bench` and `make bench-instructions`.
#
#   bench/run_bench.sh [--instructions] [BUILD] [JOBS]     BUILD: build/release
#
# BUILD holds the programs that are measured. A tree of this checkout (or a
# new folder) is configured and built here first; a build tree of another
# checkout of this repo (an older build, say) is measured as it stands. The
# helpers (rungen, io_floor, timed_run) always come from this checkout's tree
# BENCH_TOOLS (default build/release), and so do the runs, generated once
# into BENCH_TOOLS/bench-runs and made anew when rungen changes: the same
# bytes for every build measured.
#
# Two runs of the same size, 100 reaches over the whole year: "bench", the
# default sample run, and "real", the same run with --real-looking fields.
#   default         times each program on both runs over BENCH_RUNS runs
#                   (default 5), each run paired with the I/O floor
#                   (io_floor: the same input bytes read and the same output
#                   bytes written in large blocks, no formatting), and prints
#                   per program and run the median wall time, output MB/s,
#                   peak resident memory and the median of the program/floor
#                   ratios of the pairs;
#   --instructions  counts instructions with callgrind at two run sizes of
#                   each kind and prints the difference divided by the
#                   difference in rows, so that start-up drops out.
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
tools=${BENCH_TOOLS:-build/release}
# layoutcsv is measured twice on ecocsv's input: through a row layout like
# ecocsv's ("layoutcsv") and with its plain CSV rows ("layoutcsv-plain").
programs=(flowcsv qualcsv ecocsv met layoutcsv layoutcsv-plain)
binaries=(flowcsv qualcsv ecocsv met layoutcsv)
eco_layout="(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)"
eco_row_layout="(2(I4, ','), 28(F10.3, ','), 4(E10.3, ','), E10.3)"
# BENCH_PROGRAMS="ecocsv layoutcsv" measures those only.
if [ -n "${BENCH_PROGRAMS:-}" ]; then read -ra programs <<<"$BENCH_PROGRAMS"; fi
wanted() { [[ " ${programs[*]} " == *" $1 "* ]]; }

# ------------------------------------------------------------------ build

# configure_and_build DIR TARGET...: the release tree DIR of this checkout.
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >"$dir.bench-config.log" 2>&1 ||
    { cat "$dir.bench-config.log"; exit 1; }
  rm -f "$dir.bench-config.log"
  cmake --build "$dir" -j "$jobs" --target "$@" >"$dir.bench-build.log" 2>&1 ||
    { cat "$dir.bench-build.log"; exit 1; }
  rm -f "$dir.bench-build.log"
}

# The source folder a build tree was configured from (empty for a new folder).
source_of() {
  sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true
}

mkdir -p "$tools"
tools=$(cd "$tools" && pwd)
echo "Building the helpers in $tools ..."
configure_and_build "$tools" rungen io_floor timed_run
own=$(source_of "$build")
if [ -z "$own" ] || [ "$(cd "$own" && pwd -P)" = "$(pwd -P)" ]; then
  echo "Building the programs in $build ..."
  mkdir -p "$build"
  configure_and_build "$build" "${binaries[@]}"
else
  echo "Measuring the programs of $build as built (from $own)"
fi
build=$(cd "$build" && pwd)
for program in "${binaries[@]}"; do
  [ -x "$build/$program/$program" ] || { echo "no $build/$program/$program" >&2; exit 1; }
done
program_exe() { echo "$build/${1%-plain}/${1%-plain}"; }
# program_args PROGRAM: its command line's arguments, in the array args.
program_args() {
  args=()
  case $1 in
    layoutcsv) args=(--layout "$eco_layout" --row-layout "$eco_row_layout" ecol97c.csv -o layout.csv) ;;
    layoutcsv-plain) args=(--layout "$eco_layout" ecol97c.csv -o layout-plain.csv) ;;
  esac
}
rungen="$tools/tools/rungen"
timer="$tools/bench/timed_run"
floor="$tools/bench/io_floor"

# ------------------------------------------------------------------ runs

runs_dir="$tools/bench-runs"
source bench/bench_runs.sh
for kind in "${kinds[@]}"; do generate "large$(suffix_of "$kind")" 100 "$kind"; done

# The files each program reads and writes.
inputs_of() {
  case $1 in
    flowcsv) echo "Filename.dat run01.inp RUN01.16" ;;
    qualcsv) echo "Filename.dat RUN01.25 RUN01.50 RUN01.54 RUN01.55 run01.inp" ;;
    ecocsv) echo "Filename.dat run01.inp ecol97c.csv" ;;
    layoutcsv*) echo "ecol97c.csv" ;;
    met) echo "met_answers.txt met1.prn met2.prn met3.prn met4.prn met5.prn" ;;
  esac
}
outputs_of() {
  case $1 in
    flowcsv) echo "DEMO_01_hyd.csv" ;;
    qualcsv) echo "DEMO_01w.csv DEMO_01b.csv" ;;
    ecocsv) echo "DEMO_01e.csv" ;;
    layoutcsv) echo "layout.csv" ;;
    layoutcsv-plain) echo "layout-plain.csv" ;;
    met) echo "temp.met" ;;
  esac
}
# Targets: the program/floor ratio and instructions per row.
ratio_target() { if [ "$1" = met ]; then echo 1.5; else echo 3; fi; }
instruction_target() {
  case $1 in
    flowcsv) echo 1000 ;;
    qualcsv) echo 2500 ;;
    ecocsv) echo 6000 ;;
    met) echo 20000 ;;
    layoutcsv) echo "1.5x ecocsv" ;;
    layoutcsv-plain) echo "-" ;;
  esac
}
rss_target_kib=16384

# Runs a program once in DIR (met with its answers; temp.met is created new).
run_program() {
  local program=$1 dir=$2
  (
    cd "$dir"
    if [ "$program" = met ]; then
      rm -f temp.met
      "$timer" -i met_answers.txt "$(program_exe met)"
    else
      program_args "$program"
      "$timer" "$(program_exe "$program")" "${args[@]}"
    fi
  )
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ------------------------------------------------------------------ timing

# time_one PROGRAM KIND: one table row.
time_one() {
  local program=$1 kind=$2 dir result status bytes=0 out floor_args=() k=0
  dir="$runs_dir/large$(suffix_of "$kind")"
  # One warm-up run: the files in the page cache, the output sizes known.
  result=$(run_program "$program" "$dir")
  status=${result##* }
  if [ "$status" -gt 4 ]; then
    echo "$program: exit status $status on the $kind run" >&2
    return
  fi
  for out in $(outputs_of "$program"); do
    local size
    size=$(wc -c <"$dir/$out")
    bytes=$((bytes + size))
    floor_args+=(-o "floor_out.$k" "$size")
    k=$((k + 1))
  done
  local walls=() floors=() ratios=() rsses=() wall rss fwall
  for ((i = 0; i < runs; i++)); do
    read -r wall rss status < <(run_program "$program" "$dir")
    # shellcheck disable=SC2046
    read -r fwall _ _ < <(cd "$dir" && "$timer" "$floor" "${floor_args[@]}" $(inputs_of "$program"))
    walls+=("$wall")
    floors+=("$fwall")
    rsses+=("$rss")
    ratios+=("$(awk -v a="$wall" -v b="$fwall" 'BEGIN { print a / b }')")
  done
  rm -f "$dir"/floor_out.*
  local mwall mfloor mratio maxrss
  mwall=$(printf '%s\n' "${walls[@]}" | median)
  mfloor=$(printf '%s\n' "${floors[@]}" | median)
  mratio=$(printf '%s\n' "${ratios[@]}" | median)
  maxrss=$(printf '%s\n' "${rsses[@]}" | sort -n | tail -1)
  awk -v p="$program" -v kind="$kind" -v b="$bytes" -v w="$mwall" -v m="$maxrss" -v f="$mfloor" \
    -v r="$mratio" -v l="$(ratio_target "$program")" -v ml="$rss_target_kib" 'BEGIN {
    printf "%-15s %-5s %9.1f %9.1f %8.1f %8.1f %8.1f %7.2fx %7s  %-6s %-6s\n",
      p, kind, b / 1e6, w * 1000, b / 1e6 / w, m / 1024, f * 1000, r, "<= " l "x",
      (r <= l) ? "met" : "MISSED", (m < ml) ? "met" : "MISSED" }'
}

time_all() {
  echo
  echo "Wall time: median of $runs runs, each paired with the I/O floor on the same bytes"
  echo "Programs: $build"
  echo "Runs: bench (the default sample run) and real (--real-looking), 100 reaches, days 1-365"
  echo
  printf '%-15s %-5s %9s %9s %8s %8s %8s %8s %7s  %-6s %-6s\n' program run 'out MB' 'wall ms' \
    'MB/s' 'RSS MiB' 'floor ms' ratio target time 'RSS'
  local program kind
  for program in "${programs[@]}"; do
    for kind in "${kinds[@]}"; do time_one "$program" "$kind"; done
  done
  echo
  echo "out MB: bytes written (10^6); MB/s: of those bytes; RSS: the largest peak resident size"
  echo "of the runs (target under 16 MiB); ratio: median of program/floor over the pairs."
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
    program_args "$program"
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$(program_exe "$program")" \
      "${args[@]}" <"$stdin" >/dev/null 2>"$log" || true
  )
  awk '/Collected :/ { print $NF }' "$log"
  rm -f "$log"
}

count_all() {
  if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed: no instruction counts" >&2
    exit 0
  fi
  local kind suffix
  for kind in "${kinds[@]}"; do
    suffix=$(suffix_of "$kind")
    generate "half$suffix" 50 "$kind"
    met_run "met500$suffix" "large$suffix" 500
    met_run "met1000$suffix" "large$suffix" 1000
  done
  echo
  echo "Instructions (callgrind) at the margin between two run sizes: (I2 - I1) / (rows2 - rows1)"
  echo "Programs: $build"
  echo
  printf '%-15s %-5s %-22s %14s %14s %10s %8s  %s\n' program run 'what is counted' 'small run' \
    'large run' 'instr/row' target ''
  # program, what, small run, small rows, large run, large rows
  local program what small small_rows big big_rows i1 i2 target
  local -A ecocsv_per=()
  while read -r program what small small_rows big big_rows; do
    wanted "$program" || continue
    for kind in "${kinds[@]}"; do
      suffix=$(suffix_of "$kind")
      i1=$(instructions "$runs_dir/$small$suffix" "$program")
      i2=$(instructions "$runs_dir/$big$suffix" "$program")
      if [ -z "$i1" ] || [ -z "$i2" ]; then
        echo "$program: callgrind gave no count on the $kind run" >&2
        continue
      fi
      per=$(awk -v i1="$i1" -v i2="$i2" -v r1="$small_rows" -v r2="$big_rows" \
        'BEGIN { printf "%.0f", (i2 - i1) / (r2 - r1) }')
      [ "$program" = ecocsv ] && ecocsv_per[$kind]=$per
      # layoutcsv's target: 1.5 times ecocsv's figure on the same run.
      case $program in
        layoutcsv) target=$(awk -v e="${ecocsv_per[$kind]:-0}" 'BEGIN { printf "%.0f", 1.5 * e }') ;;
        layoutcsv-plain) target="" ;;
        *) target=$(instruction_target "$program") ;;
      esac
      awk -v p="$program" -v kind="$kind" -v w="${what//_/ }" -v i1="$i1" -v i2="$i2" \
        -v per="$per" -v t="$target" 'BEGIN {
        printf "%-15s %-5s %-22s %14.0f %14.0f %10.0f %8s  %s\n", p, kind, w, i1, i2, per,
          (t == "") ? "-" : "<= " t, (t == "") ? "" : (per <= t + 0) ? "met" : "MISSED" }'
    done
  done <<EOF
flowcsv CSV_row half $((365 * 12 * 50)) large $((365 * 12 * 100))
qualcsv CSV_line_(w_and_b) half $((1464 * 2 * 50)) large $((1464 * 2 * 99))
ecocsv CSV_row half $((1464 * 50)) large $((1464 * 100))
met data_line met500 500 met1000 1000
layoutcsv CSV_row half $((1464 * 50)) large $((1464 * 100))
layoutcsv-plain CSV_row half $((1464 * 50)) large $((1464 * 100))
EOF
  echo
  echo "Runs of 50 and 100 reaches; met's are the five .prn files cut to 500 and 1000 data lines."
  echo "layoutcsv reads ecocsv's ecol97c.csv through the same layout and writes it through a row"
  echo "layout like ecocsv's (target: 1.5 times ecocsv's figure) or as plain CSV (layoutcsv-plain)."
}

if [ "$mode" = instructions ]; then count_all; else time_all; fi
