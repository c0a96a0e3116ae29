#!/usr/bin/env bash
# runview's time against flowcsv's on the same run, as a paired ratio: the
# two are run alternately PAIRS times (default 11) in RUN (a run folder
# whose tables flowcsv, qualcsv, ecocsv and met have written) and the median
# of the pairs' ratios is printed, with each program's median wall time and
# runview's page size.
#
#   bash bench/runview_ratio.sh BUILD RUN [PAIRS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/paired_timing.sh
source "$root/bench/paired_timing.sh"
build=$(cd "$1" && pwd)
run=$(cd "$2" && pwd)
pairs=${3:-11}
cd "$run"
ratios=() flows=() views=()
for ((i = 0; i < pairs; i++)); do
  flow=$(seconds "$build/flowcsv/flowcsv")
  view=$(seconds "$build/runview/runview")
  flows+=("$flow")
  views+=("$view")
  ratios+=("$(awk -v v="$view" -v f="$flow" 'BEGIN { printf "%.4f", v / f }')")
done
page=$(ls -- *_view.html | head -n 1)
printf 'pairs %d: flowcsv %.3f s, runview %.3f s (medians), runview/flowcsv %s (median of the pair ratios); %s %d bytes\n' \
  "$pairs" "$(awk -v u="$(median "${flows[@]}")" 'BEGIN { print u / 1e6 }')" \
  "$(awk -v u="$(median "${views[@]}")" 'BEGIN { print u / 1e6 }')" "$(median "${ratios[@]}")" \
  "$page" "$(wc -c <"$page")"
