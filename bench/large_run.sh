# The big real-looking run (100 reaches, days 1-365) that runstats_ratio.sh
# and runview_floor.sh measure on, generated and its tables made unless they
# are current. Sourced with $root and $build set; sets $rungen, $runs_dir
# and $run, and brings the functions of bench_runs.sh and paired_timing.sh.
# shellcheck shell=bash
rungen=$build/tools/rungen
runs_dir=$build/bench-runs
# shellcheck source=bench/bench_runs.sh
source "$root/bench/bench_runs.sh"
# shellcheck source=bench/paired_timing.sh
source "$root/bench/paired_timing.sh"
generate large-real 100 real
run=$runs_dir/large-real
tables "$run"
