#!/usr/bin/env bash
# The demo behind `make demo`: builds the programs, generates a small sample
# run in BUILD/demo-run (made anew each time), runs flowcsv, qualcsv, ecocsv,
# met and layoutcsv there, shows what each one wrote, runs runstats on
# made-up observations and standards (tools/observations.sh), and ends with
# runview's page of the run and its path. A program that fails is shown with its last
# console lines and the demo goes on; the demo then exits 1.
#
#   tools/demo.sh [BUILD] [JOBS]      BUILD defaults to build/release
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build/release}
jobs=${2:-2}
mkdir -p "$build"
build=$(cd "$build" && pwd)
run="$build/demo-run"
log="$build/demo-build.log"

if [ -t 1 ]; then width=$(tput cols 2>/dev/null || echo 100); else width=${COLUMNS:-100}; fi
[ "$width" -ge 40 ] 2>/dev/null || width=100

heading() { printf '\n== %s ==\n' "$*"; }

# Bytes as B, kB or MB.
size() {
  local bytes
  bytes=$(wc -c <"$1")
  awk -v b="$bytes" 'BEGIN {
    if (b < 1000) printf "%d B", b;
    else if (b < 1000000) printf "%.1f kB", b / 1000;
    else printf "%.1f MB", b / 1000000 }'
}

# Size, row count and first rows of an output file.
show_file() {
  local file=$1 lines
  if [ ! -f "$run/$file" ]; then
    printf '%s: not written\n' "$file"
    return
  fi
  lines=$(wc -l <"$run/$file")
  printf '%s  %s, %d rows after the header line\n' "$file" "$(size "$run/$file")" $((lines - 1))
  head -n 3 "$run/$file" | tr -d '\r' | cut -c "1-$((width - 4))" | sed 's/^/    /'
}

meaning() {
  case $1 in
  0) echo "no error" ;;
  4) echo "warnings" ;;
  8) echo "errors" ;;
  12) echo "a serious error ended the run" ;;
  16) echo "an unrecoverable error ended the run" ;;
  127) echo "program not built" ;;
  *) echo "ended abnormally" ;;
  esac
}

declare -A status
# Runs a program in the run folder (with the arguments after its input),
# its console kept in <program>.console.
run_program() {
  local program=$1 input=$2 exe="$build/$1/$1" start end code=0
  shift 2
  start=$(date +%s%N)
  if [ -x "$exe" ]; then
    (cd "$run" && "$exe" "$@" <"$input" >"$program.console" 2>&1) || code=$?
  else
    code=127
  fi
  end=$(date +%s%N)
  status[$program]=$code
  heading "$program: exit $code ($(meaning "$code")), $(((end - start) / 1000000)) ms"
  if [ "$code" -ne 0 ] && [ -f "$run/$program.console" ]; then
    echo "last console lines:"
    tail -n 8 "$run/$program.console" | tr -d '\r' | cut -c "1-$((width - 4))" | sed 's/^/    /'
  fi
}

heading "Building the programs (release, in ${build#"$root"/})"
# The demo needs no test tools: without GoogleTest the tree is configured
# without its tests (make test configures them back).
demo_options=
if ! [ -e /usr/include/gtest/gtest.h ]; then demo_options=-DRECIO_TESTS=OFF; fi
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release $demo_options &&
  cmake --build "$build" -j "$jobs" --target flowcsv qualcsv ecocsv met layoutcsv runview runstats rungen; } >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "The build failed; the whole log is in $log."
  exit 1
fi
echo "done (log: ${log#"$root"/})"

heading "Generating a sample run"
rm -rf "$run"
"$build/tools/rungen" --dir "$run" --seed 1 --reaches 5 --first-day 152 --months 4
line="files:"
for f in Filename.dat run01.inp RUN01.16 RUN01.25 RUN01.50 RUN01.54 RUN01.55 ecol97c.csv \
  met1.prn met2.prn met3.prn met4.prn met5.prn met_answers.txt; do
  item=" $f ($(size "$run/$f"))"
  if [ $((${#line} + ${#item})) -ge "$width" ]; then
    echo "$line"
    line="      "
  fi
  line+=$item
done
echo "$line"

run_program flowcsv /dev/null
show_file DEMO_01_hyd.csv

run_program qualcsv /dev/null
show_file DEMO_01w.csv
show_file DEMO_01b.csv
echo "maxima printed on the console:"
grep 'Max\.' "$run/qualcsv.console" 2>/dev/null | tr -d '\r' | sed 's/^/  /' || echo "    (none)"

run_program ecocsv /dev/null
show_file DEMO_01e.csv

run_program met "$run/met_answers.txt"
echo "answers typed for met: $(tr '\n' ' ' <"$run/met_answers.txt")"
show_file temp.met

# layoutcsv on the first .prn file, its header line passed over and its
# names taken for the CSV's header.
names=$(head -n 1 "$run/met1.prn" | tr -d '\r' | awk '{ $1 = $1; gsub(/ /, ","); print }')
run_program layoutcsv /dev/null --layout "(I3, 1X, I3, I3, 23F10.3)" --skip 1 --names "$names" \
  met1.prn -o met1.csv
show_file met1.csv

# The run against made-up observations (the tables' values moved by a few
# percent) and ten standards.
bash "$root/tools/observations.sh" "$run" 200
run_program runstats /dev/null --observed observed.csv --standards standards.csv
echo "observed.csv: 200 observations made up from the tables; standards.csv: 10 standards"
show_file DEMO_01_skill.csv
show_file DEMO_01_standards.csv
sed -n '/^ Skill/,/^ Note/p' "$run/runstats.console" 2>/dev/null | tr -d '\r' | sed 's/^ */    /' || true

# The page of the run: every table as charts, opened from disk.
run_program runview /dev/null
page="$run/DEMO_01_view.html"
if [ -f "$page" ]; then
  echo "DEMO_01_view.html  $(size "$page"): the run's flows, quality, ecology and meteorology as charts"
  tr -d '\r' <"$run/runview.console" | sed 's/^ */    /'
fi

heading "Summary"
worst=0
for program in flowcsv qualcsv ecocsv met layoutcsv runstats runview; do
  printf '    %-9s exit %s\n' "$program" "${status[$program]}"
  [ "${status[$program]}" -eq 0 ] || worst=1
done
echo "Everything is in ${run#"$root"/} (each program's console in <program>.console)."
if [ "$worst" -ne 0 ]; then
  echo "Some programs did not exit 0: see their console lines above."
  exit 1
fi
echo
echo "The run's page, to open in a browser:"
echo "  $page"
echo "  file://$page"
