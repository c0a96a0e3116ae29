#!/usr/bin/env bash
# Runs flowcsv, qualcsv, ecocsv and met of two builds of this repo on the same
# inputs and compares what they do byte for byte: every file in the folder
# after the run (the files written, and the inputs as left behind), standard
# output, standard error and the exit status.
#
#   tools/compare_builds.sh OLD_BUILD NEW_BUILD
#
# The inputs: sample runs from rungen, default and --real-looking, with
# several seeds and sizes (3 to 100 reaches, a whole year, one month, other
# first days and months, 1 to 5 .prn files, other prefixes and run codes),
# and failure fixtures made from a small run: missing files, files cut
# short, bad characters, Infinity/Inf/NaN and other number forms, LF line
# ends, met's answers refused or cut short, an existing temp.met.
#
# Each program runs once per build in the same scratch folder, with the same
# standard input (met's answers from a file, so it never waits for Enter).
# Prints one line per case and a summary; exits 1 when any case differs (the
# scratch folder is then kept to look at), 2 on wrong use.
#
#   CASES=REGEX   runs only the cases whose names match
#   KEEP=1        keeps the scratch folder with every case
#   RUNGEN=EXE    the rungen that makes the runs (default: NEW_BUILD's); it
#                 must know --real-looking
set -uo pipefail

usage="usage: tools/compare_builds.sh OLD_BUILD NEW_BUILD"
if [ $# -ne 2 ]; then
  echo "$usage" >&2
  exit 2
fi
programs=(flowcsv qualcsv ecocsv met)
builds=()
for dir in "$1" "$2"; do
  for program in "${programs[@]}"; do
    if [ ! -x "$dir/$program/$program" ]; then
      echo "compare_builds: no $dir/$program/$program" >&2
      exit 2
    fi
  done
  builds+=("$(cd "$dir" && pwd)")
done
rungen=${RUNGEN:-${builds[1]}/tools/rungen}
rungen_help=$("$rungen" --help 2>/dev/null)
if [[ $rungen_help != *--real-looking* ]]; then
  echo "compare_builds: $rungen is not a rungen that knows --real-looking (set RUNGEN)" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/compare-builds.XXXXXX")
keep=${KEEP:-0}
trap '[ "$keep" = 1 ] || rm -rf "$scratch"' EXIT
fixtures="$scratch/fixtures"
work="$scratch/run" # every program runs here, whichever build
mkdir -p "$fixtures"
start=$SECONDS
cases=0
differing=0

# ---------------------------------------------------------------- running

# The files a program never reads: left out of its folder to save copying.
unread_by() {
  case $1 in
    flowcsv) echo "RUN??.25 RUN??.50 RUN??.54 RUN??.55 ecol97c.csv met?.prn" ;;
    qualcsv) echo "RUN??.16 ecol97c.csv met?.prn" ;;
    ecocsv) echo "RUN??.16 RUN??.25 RUN??.50 RUN??.54 RUN??.55 met?.prn" ;;
    met) echo "RUN??.16 RUN??.25 RUN??.50 RUN??.54 RUN??.55 ecol97c.csv" ;;
  esac
}

# run_in BUILD PROGRAM FIXTURE STDIN RESULT: the program on a fresh copy of
# the fixture in $work; the folder, console and status end up in RESULT.
run_in() {
  local build=$1 program=$2 fixture=$3 stdin=$4 result=$5 file skip pattern files=()
  rm -rf "$work"
  mkdir -p "$work" "$result"
  for file in "$fixture"/*; do
    [ -e "$file" ] || continue
    skip=0
    for pattern in $(unread_by "$program"); do
      # shellcheck disable=SC2053
      [[ ${file##*/} == $pattern ]] && skip=1
    done
    [ "$skip" = 1 ] || files+=("$file")
  done
  [ ${#files[@]} -eq 0 ] || cp -p "${files[@]}" "$work/"
  (cd "$work" && timeout 120 "$build/$program/$program" <"$stdin" >"$result/stdout" 2>"$result/stderr")
  echo $? >"$result/status"
  mv "$work" "$result/folder"
}

# compare NAME PROGRAM FIXTURE [STDIN]: one case, one line.
compare() {
  local name=$1 program=$2 fixture="$fixtures/$3" stdin=${4:-} case_dir what=() side
  [[ $name =~ ${CASES:-.} ]] || return 0
  if [ -z "$stdin" ]; then
    stdin=/dev/null
    [ "$program" = met ] && stdin="$fixture/met_answers.txt"
  fi
  cases=$((cases + 1))
  case_dir="$scratch/cases/$name.$program"
  run_in "${builds[0]}" "$program" "$fixture" "$stdin" "$case_dir/old"
  run_in "${builds[1]}" "$program" "$fixture" "$stdin" "$case_dir/new"
  cmp -s "$case_dir/old/status" "$case_dir/new/status" ||
    what+=("exit $(cat "$case_dir/old/status") -> $(cat "$case_dir/new/status")")
  for side in stdout stderr; do
    cmp -s "$case_dir/old/$side" "$case_dir/new/$side" || what+=("$side")
  done
  while read -r line; do
    what+=("$line")
  done < <(diff -rq "$case_dir/old/folder" "$case_dir/new/folder" 2>&1 |
    sed -e "s#$case_dir/\(old\|new\)/folder#\1#g" \
      -e 's|^Files old/\(.*\) and new/.* differ$|\1|' -e 's|^Only in \([^:]*\): |only in \1: |')
  if [ ${#what[@]} -eq 0 ]; then
    printf 'same     %-28s %-8s exit %s\n' "$name" "$program" "$(cat "$case_dir/old/status")"
    [ "$keep" = 1 ] || rm -rf "$case_dir"
  else
    differing=$((differing + 1))
    local joined
    joined=$(printf '%s; ' "${what[@]}")
    printf 'DIFFERS  %-28s %-8s %s\n' "$name" "$program" "${joined%; }"
  fi
}

# every NAME FIXTURE [PROGRAM...]: the case for each program (default: all).
every() {
  local name=$1 fixture=$2 program
  shift 2
  [ $# -gt 0 ] || set -- "${programs[@]}"
  for program in "$@"; do compare "$name" "$program" "$fixture"; done
}

# ---------------------------------------------------------------- fixtures

# generate NAME RUNGEN_OPTION...: a sample run.
generate() {
  local name=$1
  shift
  "$rungen" --dir "$fixtures/$name" "$@" >/dev/null || {
    echo "compare_builds: rungen $* failed" >&2
    exit 2
  }
}

# derive NAME FROM: a copy of fixture FROM to change.
derive() {
  cp -r "$fixtures/$2" "$fixtures/$1"
}

# put FILE LINE COLUMN TEXT [LINE COLUMN TEXT]...: TEXT over the characters
# from COLUMN (1-based) of line LINE; every other byte stays.
put() {
  local file=$1
  shift
  local edits=""
  while [ $# -ge 3 ]; do
    edits+="$1"$'\037'"$2"$'\037'"$3"$'\036'
    shift 3
  done
  awk -v edits="$edits" 'BEGIN {
      RS = "\n"; ORS = "\n"
      n = split(edits, list, "\036")
      for (i = 1; i < n; ++i) {
        split(list[i], e, "\037")
        line[i] = e[1]; column[i] = e[2]; text[i] = e[3]
      }
    }
    {
      for (i = 1; i < n; ++i)
        if (line[i] == FNR) $0 = substr($0, 1, column[i] - 1) text[i] substr($0, column[i] + length(text[i]))
      print
    }' "$file" >"$file.new" && mv "$file.new" "$file"
}

# cut_at FILE PERCENT: the file cut to PERCENT of its bytes, mid-line.
cut_at() {
  local size
  size=$(wc -c <"$1")
  head -c $((size * $2 / 100 + 7)) "$1" >"$1.new" && mv "$1.new" "$1"
}

# Places of real fields in the small base run (4 reaches, run code 01), one
# per text: value k goes into day block k of RUN01.16 (the flow of reach 1),
# step block k of RUN01.25 (DO of reach 1) and RUN01.50 (NOD of reach 2),
# record k of ecol97c.csv (F10.1, F10.5 and E10.3 columns) and data line k of
# met1.prn and met2.prn.
with_fields() {
  local dir="$fixtures/$1" k=0 text
  shift
  local f16=() f25=() f50=() eco=() met1=() met2=()
  for text in "$@"; do
    if [ ${#text} -ne 10 ]; then
      echo "compare_builds: \"$text\" is not 10 characters" >&2
      exit 2
    fi
    k=$((k + 1))
    f16+=($((10 * (k - 1) + 2)) 4 "$text")
    f25+=($((4 * (k - 1) + 2)) 7 "$text")
    f50+=($((8 * (k - 1) + 3)) 17 "$text")
    eco+=("$k" 19 "$text" "$k" $((49 + 10 * (k % 24))) "$text" "$k" 299 "$text")
    met1+=($((k + 1)) $((11 + 10 * (k % 23))) "$text")
    met2+=($((k + 1)) $((1 + 10 * (k % 24))) "$text")
  done
  put "$dir/RUN01.16" "${f16[@]}"
  put "$dir/RUN01.25" "${f25[@]}"
  put "$dir/RUN01.50" "${f50[@]}"
  put "$dir/ecol97c.csv" "${eco[@]}"
  put "$dir/met1.prn" "${met1[@]}"
  put "$dir/met2.prn" "${met2[@]}"
}

echo "Comparing ${builds[0]} (old) with ${builds[1]} (new)"

# Sample runs: default and real-looking, small and medium.
generate default-s1 --seed 1 --reaches 3
generate real-s2 --seed 2 --reaches 3 --real-looking
generate default-s3-year --seed 3 --reaches 30 --first-day 1 --months 12 --prn-files 3
generate real-s4-year --seed 4 --reaches 30 --first-day 1 --months 12 --prn-files 4 --real-looking
generate default-s5-dec-100 --seed 5 --reaches 100 --first-day 335 --months 1 --prn-files 1
generate real-s6-dec-100 --seed 6 --reaches 100 --first-day 335 --months 1 --prn-files 2 \
  --real-looking
generate real-s7-march --seed 7 --reaches 12 --first-day 60 --months 6 --prefix RIVR \
  --run-code 07 --real-looking
generate default-s8-jan --seed 8 --reaches 1 --first-day 1 --months 1 --prefix ABCD --run-code 42
for run in default-s1 real-s2 default-s3-year real-s4-year default-s5-dec-100 real-s6-dec-100 \
  real-s7-march default-s8-jan; do
  every "$run" "$run"
done

# Failure fixtures, from a small run.
generate base --seed 21 --reaches 4

derive no-filename-dat base
rm "$fixtures/no-filename-dat/Filename.dat"
every no-filename-dat no-filename-dat flowcsv qualcsv ecocsv

derive no-model-file base
rm "$fixtures/no-model-file/"{RUN01.16,RUN01.54,ecol97c.csv,met3.prn}
every no-model-file no-model-file

derive model-file-cut base
cut_at "$fixtures/model-file-cut/RUN01.16" 60
cut_at "$fixtures/model-file-cut/RUN01.50" 40
cut_at "$fixtures/model-file-cut/ecol97c.csv" 50
cut_at "$fixtures/model-file-cut/met2.prn" 30
every model-file-cut model-file-cut

derive bad-character base
with_fields bad-character "  12.3x5  " "  1,234.5 " "   1.2.3  " "  --1.0   " "  1.0E+0x " \
  "    abc   " $'  1.5\t    '
every bad-character bad-character

derive infinity-word base
with_fields infinity-word "  Infinity" " -Infinity" "  infinity" "Infinity  " " +INFINITY"
every infinity-word infinity-word

derive inf-nan base
with_fields inf-nan "       Inf" "      -Inf" "      +inf" "       NaN" "      -nan" "  Inf     " \
  "NaN       " "       INF"
every inf-nan inf-nan

# Number forms the readers take: exponent letters and bare-sign exponents,
# implied decimals, blanks inside, only a sign, too many digits, underflow,
# overflow, halfway cases of 32-bit rounding.
derive number-forms base
with_fields number-forms "  1.5E+02 " "  1.5D+02 " "   1.5+02 " "   1.5-02 " "     12345" \
  "   -0.0000" "        .5" "   1.25e1 " "    +1.25 " "   1.2 3  " "         -" "  1.5E 02 " \
  "  1.5Q+02 " " 1.5E+020 " " 0.1E-45  " " 0.9E+39  " "9999999999" "16777217.0" "  .1E-37  " \
  "0.99999999" "1.0000001 " "  1.E5    " "  -.e2    " "    1.5e  " " 3.4028235" \
  "  +  1.0  " "0000012.50" "     1.5E+" "123456789." "  5.0E-324"
every number-forms number-forms

derive lf-only base
for file in "$fixtures/lf-only/"*; do
  tr -d '\r' <"$file" >"$file.new" && mv "$file.new" "$file"
done
every lf-only lf-only

# The run input file: missing (with nothing, or its lines, on the console),
# or its name blank in Filename.dat (then asked for on the console).
derive no-run-input base
mv "$fixtures/no-run-input/run01.inp" "$fixtures/no-run-input.inp"
every no-run-input no-run-input flowcsv qualcsv ecocsv
for program in flowcsv qualcsv ecocsv; do
  compare no-run-input-console "$program" no-run-input "$fixtures/no-run-input.inp"
done
derive blank-run-input-name base
# Line 3: the year in columns 1-8, columns 18-57 blank.
{
  head -n 2 "$fixtures/base/Filename.dat"
  printf '%8s%49s\r\n' 1997 ''
} >"$fixtures/blank-run-input-name/Filename.dat"
printf 'run01.inp\n' >"$fixtures/blank-run-input-name.answer"
for program in flowcsv qualcsv ecocsv; do
  compare blank-run-input-name "$program" blank-run-input-name \
    "$fixtures/blank-run-input-name.answer"
done

# met: an existing temp.met, counts it refuses, answers cut short.
derive met-existing-temp base
printf 'an older merge\r\n' >"$fixtures/met-existing-temp/temp.met"
every met-existing-temp met-existing-temp met
for count in 0 6 -1 x; do
  printf '%s\nmet1.prn\n' "$count" >"$fixtures/met-count-$count.answers"
  compare "met-refused-count-$count" met base "$fixtures/met-count-$count.answers"
done
printf '3\nmet1.prn\nmet2.prn\n' >"$fixtures/met-answers-cut.answers"
compare met-answers-cut met base "$fixtures/met-answers-cut.answers"

echo
echo "$cases cases, $((cases - differing)) the same, $differing differing ($((SECONDS - start)) s)"
[ "$differing" -eq 0 ] || keep=1
[ "$keep" = 1 ] && echo "What each build left: $scratch/cases/<case>.<program>/{old,new}"
[ "$differing" -eq 0 ]
