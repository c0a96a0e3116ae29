"""read_run against the three extractors on one run, paired: each pair runs
flowcsv, qualcsv and ecocsv one after the other (their CSV tables written in
a copy of the run) and read_run in this process (the package imported
before), in an order drawn anew each pair; the figure is the median of the
pairs' ratios read_run / programs. A benchmark, never a test: a missed
target is shown, not an exit status."""

import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build, run, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])
sys.path.insert(0, f"{build}/python")
import recio  # noqa: E402

scratch = tempfile.mkdtemp(prefix="read-run-bench.")
shutil.copytree(run, f"{scratch}/run", ignore=shutil.ignore_patterns("*.csv", "temp.met"))
shutil.copy(f"{run}/ecol97c.csv", f"{scratch}/run/ecol97c.csv")
folder = f"{scratch}/run"


def programs():
    start = time.perf_counter()
    for name in ("flowcsv", "qualcsv", "ecocsv"):
        subprocess.run([f"{build}/{name}/{name}"], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def reading(threads):
    def read():
        start = time.perf_counter()
        tables = recio.read_run(folder, threads=threads)
        elapsed = time.perf_counter() - start
        assert len(tables["hydraulics"]) == 365 * 100 * 12
        return elapsed
    return read


def paired(name, read):
    ratios, read_times, program_times = [], [], []
    read()  # the files in the page cache, as for the programs
    programs()
    for _ in range(pairs):
        order = [("read", read), ("programs", programs)]
        random.shuffle(order)
        took = {key: f() for key, f in order}
        ratios.append(took["read"] / took["programs"])
        read_times.append(took["read"])
        program_times.append(took["programs"])
    ratio = statistics.median(ratios)
    print(f"{name:<24} {statistics.median(read_times):7.3f} s   programs "
          f"{statistics.median(program_times):7.3f} s   ratio {ratio:5.3f}   "
          f"{'ok' if ratio <= 1 else 'MISSED'} (target: at most 1)")


print(f"read_run of {run} against flowcsv + qualcsv + ecocsv, {pairs} pairs")
paired("read_run", reading(None))
paired("read_run, threads=1", reading(1))
shutil.rmtree(scratch)
