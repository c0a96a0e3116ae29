#!/usr/bin/env bash
# Writes a made-up observed file and standards file for the run in RUN (a
# run folder whose tables flowcsv and qualcsv have written), as runstats
# reads them: COUNT observations (default 200) of Flow and Vel (half) and
# DO, Temp, TP, NIT and SS (half), taken at evenly spread rows of the tables
# with the values moved by a few percent, the times in both forms the file
# takes (a day with its fraction, a calendar date and time), and ten
# standards.
#
#   tools/observations.sh RUN [COUNT] [OBSERVED] [STANDARDS]
#   (defaults: observed.csv and standards.csv in RUN)
set -euo pipefail
run=$1
count=${2:-200}
observed=${3:-$run/observed.csv}
standards=${4:-$run/standards.csv}
hyd=$(ls "$run"/*_hyd.csv | head -n 1)
quality=$(ls "$run"/*w.csv | head -n 1)

# sample FILE N DATE_COLUMN REACH_COLUMN NAME:COLUMN...: N rows spread over
# the file, each giving one observation per name (in turn).
sample() {
  local file=$1 n=$2 date=$3 reach=$4
  shift 4
  awk -F, -v n="$n" -v date="$date" -v reach="$reach" -v names="$*" '
    BEGIN {
      split("1 32 60 91 121 152 182 213 244 274 305 335 366", start, " ")
      k = split(names, spec, " ")
    }
    NR == 1 { next }
    { rows[NR] = $0 }
    END {
      total = NR - 1; step = total / n; if (step < 1) step = 1
      for (i = 0; i < n && i * step < total; i++) {
        line = rows[2 + int(i * step)]
        split(line, cell, ",")
        for (c in cell) gsub(/ /, "", cell[c])
        split(spec[1 + i % k], named, ":")
        # The value moved by -6 % to +6 %, the same way on every machine.
        factor = 1 + ((i * 37) % 13 - 6) / 100
        value = cell[named[2]] * factor
        t = cell[date]
        if (i % 2 == 0) {
          day = int(t + 1e-9); minutes = int((t - day) * 1440 + 0.5)
          if (minutes == 1440) { day++; minutes = 0 }
          for (m = 1; m < 13 && start[m + 1] <= day; m++) ;
          time = sprintf("2026-%02d-%02dT%02d:%02d", m, day - start[m] + 1, int(minutes / 60), minutes % 60)
        } else {
          time = t
        }
        printf "%s,%s,%s,%.6g\r\n", cell[reach], time, named[1], value
      }
    }' "$file"
}

{
  printf 'reach,time,variable,value\r\n'
  sample "$hyd" $((count / 2)) 3 4 Flow:5 Vel:7
  sample "$quality" $((count - count / 2)) 4 5 DO:12 Temp:13 TP:10 NIT:8 SS:9
} >"$observed"

printf '%s\r\n' "variable,op,limit,reach" "DO,<,5," "DO,<,6," "DO,<,7,1" "Temp,>,20," "Temp,>=,22,2" \
  "Flow,<,10," "Flow,>,50," "Vel,>,1," "TP,>,0.1," "NIT,>,1.5," >"$standards"
