# The sample runs the benchmarks measure, sourced by run_bench.sh and
# bench_vs.sh: generated once into $runs_dir with $rungen, and made anew
# when rungen changes, so that every build measured reads the same bytes.
# shellcheck shell=bash
mkdir -p "$runs_dir"
kinds=(bench real)

# generate NAME REACHES KIND: a run of REACHES reaches over the whole year
# (first day 1, 12 months) with five .prn files, real-looking for KIND real,
# unless it is there and current.
generate() {
  local dir="$runs_dir/$1" stamp="$runs_dir/$1/.generated" options=()
  if [ -f "$stamp" ] && [ "$stamp" -nt "$rungen" ]; then return; fi
  [ "$3" = real ] && options=(--real-looking)
  echo "Generating $1 ($2 reaches, days 1-365${options:+, real-looking}) ..."
  rm -rf "$dir"
  "$rungen" --dir "$dir" --seed 1 --reaches "$2" --first-day 1 --months 12 --prn-files 5 \
    "${options[@]}" >/dev/null
  touch "$stamp"
}

# met_run NAME FROM LINES: the .prn files of run FROM cut to LINES data lines
# (met then ends at the end of the first file, the same way at any size).
met_run() {
  local dir="$runs_dir/$1" stamp="$runs_dir/$1/.generated"
  if [ -f "$stamp" ] && [ "$stamp" -nt "$runs_dir/$2/.generated" ]; then return; fi
  rm -rf "$dir"
  mkdir -p "$dir"
  for k in 1 2 3 4 5; do head -n $(($3 + 1)) "$runs_dir/$2/met$k.prn" >"$dir/met$k.prn"; done
  cp "$runs_dir/$2/met_answers.txt" "$dir/"
  touch "$stamp"
}

# tables DIR: the tables of the run in DIR, written by $build's flowcsv,
# qualcsv, ecocsv and met unless they are there and newer than the run.
tables() {
  if ! [ -f "$1/DEMO_01w.csv" ] || [ "$1/DEMO_01w.csv" -ot "$1/.generated" ]; then
    (cd "$1" && for program in flowcsv qualcsv ecocsv; do "$build/$program/$program" >/dev/null; done &&
      "$build/met/met" <met_answers.txt >/dev/null)
  fi
}

# The runs of kind real are named as those of kind bench, with "-real".
suffix_of() { if [ "$1" = real ]; then echo -real; fi; }
