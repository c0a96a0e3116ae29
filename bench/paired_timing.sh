# The timing the paired-ratio scripts share, sourced by runstats_ratio.sh,
# runview_floor.sh and runview_ratio.sh.
# shellcheck shell=bash

seconds() { # the wall time of one run of the command, in microseconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))"
}

# median VALUES...: the middle one (of an even count, the lower middle).
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
