#!/usr/bin/env bash
# The paired comparison behind `make bench-vs`: the programs of this build
# and of a base build, run by turns on the same sample runs, the user's
# clock as the measure.
#
#   bench/bench_vs.sh BASE [NEW] [JOBS]
#
# BASE is a commit of this repository (built into build/base-<commit>) or a
# build folder; NEW a build folder (default build/release, built here). For
# each program (layoutcsv where the base has it) on both sample runs (100
# reaches over the year, default and real-looking fields), PAIRS pairs
# (default 11), runview last on the tables the others wrote (its page is not
# compared: it changes as the page does), and layoutcsv once more writing to standard output (a file)
# rather than through -o, whose flush to disk before the rename is most of
# its time: in each pair both builds run once, the one that goes first
# taking turns, and the pair's ratio is the new time over the base time.
# Prints the median of each build's times and the median of the pair
# ratios, and checks that both builds wrote the same bytes. A benchmark,
# never a test: a missed target is shown, never an exit status.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
base=${1:?usage: bench/bench_vs.sh BASE [NEW] [JOBS]}
new=${2:-build/release}
jobs=${3:-2}
pairs=${PAIRS:-11}
tools=${BENCH_TOOLS:-build/release}

build_programs() { # DIR SOURCE: the release programs of SOURCE in DIR
  local dir=$1 source=$2
  mkdir -p "$dir"
  cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DRECIO_TESTS=OFF -DRECIO_BENCH=OFF \
    >"$dir.log" 2>&1 || { cat "$dir.log"; exit 1; }
  for program in flowcsv qualcsv ecocsv met layoutcsv runview; do
    cmake --build "$dir" -j "$jobs" --target "$program" >>"$dir.log" 2>&1 || true
  done
}

echo "Building the helpers and the new programs ..."
cmake -S . -B "$tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools" -j "$jobs" --target rungen timed_run >/dev/null
if [ "$(cd "$new" 2>/dev/null && pwd -P)" = "$(cd "$tools" && pwd -P)" ] || [ ! -d "$new" ]; then
  cmake --build "$new" -j "$jobs" --target flowcsv qualcsv ecocsv met layoutcsv runview >/dev/null
fi
if [ -d "$base" ]; then
  base_dir=$(cd "$base" && pwd)
else
  commit=$(git rev-parse --short=12 "$base^{commit}")
  base_dir=$root/build/base-$commit
  if [ ! -x "$base_dir/flowcsv/flowcsv" ]; then
    echo "Building the base, $commit ..."
    rm -rf "$base_dir-src"
    git worktree add --detach "$base_dir-src" "$commit" >/dev/null 2>&1
    build_programs "$base_dir" "$base_dir-src"
    git worktree remove --force "$base_dir-src"
  fi
fi
new_dir=$(cd "$new" && pwd)
rungen="$tools/tools/rungen"
timer="$(cd "$tools" && pwd)/bench/timed_run"
runs_dir="$(cd "$tools" && pwd)/bench-runs"
source bench/bench_runs.sh
for kind in "${kinds[@]}"; do generate "large$(suffix_of "$kind")" 100 "$kind"; done

eco_layout="(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)"
programs=(${BENCH_VS_PROGRAMS:-flowcsv qualcsv ecocsv met})
[ -z "${BENCH_VS_PROGRAMS:-}" ] && [ -x "$base_dir/layoutcsv/layoutcsv" ] && programs+=(layoutcsv layoutcsv-stdout)
[ -z "${BENCH_VS_PROGRAMS:-}" ] && [ -x "$base_dir/runview/runview" ] && [ -x "$new_dir/runview/runview" ] && programs+=(runview)
outputs_of() {
  case $1 in
    flowcsv) echo "DEMO_01_hyd.csv" ;;
    qualcsv) echo "DEMO_01w.csv DEMO_01b.csv" ;;
    ecocsv) echo "DEMO_01e.csv" ;;
    met) echo "temp.met" ;;
    layoutcsv) echo "layout.csv" ;;
    layoutcsv-stdout) echo "layout-stdout.csv" ;;
    runview) ;;
  esac
}

# run BUILD PROGRAM DIR: one timed run; prints its wall seconds.
run() {
  local build=$1 program=$2 dir=$3 exe=$1/$2/$2 args=() out=()
  if [ "$program" = layoutcsv-stdout ]; then
    exe=$1/layoutcsv/layoutcsv
    args=(--layout "$eco_layout" ecol97c.csv)
    out=(-o layout-stdout.csv)
  elif [ "$program" = runview ]; then
    args=(-o view.html)
  elif [ "$program" = layoutcsv ]; then
    # The form of its command line: files and -o, or the earlier IN OUT.
    if "$exe" --help | grep -q -- '--output'; then
      args=(--layout "$eco_layout" ecol97c.csv -o layout.csv)
    else
      args=(--layout "$eco_layout" ecol97c.csv layout.csv)
    fi
  fi
  (
    cd "$dir"
    rm -f temp.met
    if [ "$program" = met ]; then "$timer" -i met_answers.txt "$exe"; else "$timer" "${out[@]}" "$exe" "${args[@]}"; fi
  ) | awk '{ print $1 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo
echo "new: $new_dir"
echo "base: $base_dir"
printf '%-16s %-5s %10s %10s %11s %s\n' program run "new s" "base s" "new/base" "outputs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for program in "${programs[@]}"; do
  for kind in "${kinds[@]}"; do
    dir="$runs_dir/large$(suffix_of "$kind")"
    # The outputs of each build, once, then compared.
    same=same
    [ -z "$(outputs_of "$program")" ] && same=-
    if [ "$program" = runview ] && [ ! -f "$dir/DEMO_01_hyd.csv" ]; then
      for tables in flowcsv qualcsv ecocsv met; do run "$new_dir" "$tables" "$dir" >/dev/null; done
    fi
    run "$base_dir" "$program" "$dir" >/dev/null
    for out in $(outputs_of "$program"); do cp "$dir/$out" "$scratch/base-$out"; done
    run "$new_dir" "$program" "$dir" >/dev/null
    for out in $(outputs_of "$program"); do cmp -s "$dir/$out" "$scratch/base-$out" || same=DIFFER; done
    : >"$scratch/new" && : >"$scratch/base" && : >"$scratch/ratio"
    for i in $(seq 1 "$pairs"); do
      if [ $((i % 2)) = 1 ]; then
        t_new=$(run "$new_dir" "$program" "$dir")
        t_base=$(run "$base_dir" "$program" "$dir")
      else
        t_base=$(run "$base_dir" "$program" "$dir")
        t_new=$(run "$new_dir" "$program" "$dir")
      fi
      echo "$t_new" >>"$scratch/new"
      echo "$t_base" >>"$scratch/base"
      awk -v a="$t_new" -v b="$t_base" 'BEGIN { printf "%.6f\n", a / b }' >>"$scratch/ratio"
    done
    printf '%-16s %-5s %10.3f %10.3f %10.3fx %s\n' "$program" "$kind" "$(median <"$scratch/new")" \
      "$(median <"$scratch/base")" "$(median <"$scratch/ratio")" "$same"
  done
done
echo "($pairs pairs each; new/base: the median of the pair ratios)"
