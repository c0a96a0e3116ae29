"""read_fixed and write_fixed on the file of 1,000,000 rows of
(I6, 1X, I4, 8F10.3, 2E12.4): paired ratios against pandas.read_fwf (the
same columns and dtypes), R's vroom::vroom_fwf(..., altrep = FALSE) and
layoutcsv, and read_fixed's peak memory against the DataFrame's own bytes.
A benchmark, never a test: nothing here fails on a figure.

    python3 bench/python_fixed.py BUILD ROWS_FILE
    (PAIRS, PANDAS_PAIRS: the pairs of each comparison)
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

build, rows_file = sys.argv[1], os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(build, "python"))
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

import recio  # noqa: E402

LAYOUT = "(I6, 1X, I4, 8F10.3, 2E12.4)"
WIDTHS = [6, 1, 4] + [10] * 8 + [12] * 2
PAIRS = int(os.environ.get("PAIRS", "7"))
PANDAS_PAIRS = int(os.environ.get("PANDAS_PAIRS", "3"))
layoutcsv = os.path.join(build, "layoutcsv", "layoutcsv")


def timed(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def read_fixed():
    return recio.read_fixed(rows_file, LAYOUT)


def read_fwf():
    dtypes = {0: np.int32, 2: np.int32, **{k: np.float32 for k in range(3, 13)}}
    return pd.read_fwf(rows_file, widths=WIDTHS, header=None, usecols=[0] + list(range(2, 13)),
                       dtype=dtypes)


VROOM = """suppressMessages(library(vroom))
t <- system.time(df <- vroom::vroom_fwf("%s", vroom::fwf_widths(c(%s)),
    col_types = "i_i%s", altrep = FALSE, progress = FALSE, num_threads = %d))
cat(t[["elapsed"]], nrow(df), "\\n")
""" % (rows_file, ", ".join(map(str, WIDTHS)), "d" * 10, os.cpu_count())


def vroom():
    done = subprocess.run(["Rscript", "-e", VROOM], capture_output=True, text=True, check=True)
    seconds, rows = done.stdout.split()
    assert int(rows) == 1000000
    return float(seconds)


def layoutcsv_read(out):
    subprocess.run([layoutcsv, "--layout", LAYOUT, rows_file, "-o", out], check=True)


def paired(pairs, a, b):
    """Each pair's two timings by turns (the first alternating); the
    medians and the median of the pair ratios a/b."""
    times_a, times_b, ratios = [], [], []
    for i in range(pairs):
        if i % 2 == 0:
            ta, tb = a(), b()
        else:
            tb, ta = b(), a()
        times_a.append(ta)
        times_b.append(tb)
        ratios.append(ta / tb)
    return statistics.median(times_a), statistics.median(times_b), statistics.median(ratios)


def row(name, figures):
    ta, tb, ratio = figures
    print(f"{name:34s} {ta:8.3f} {tb:8.3f} {ratio:8.3f} {1 / ratio:7.1f}x")


df = read_fixed()
expected = read_fwf()
same = (list(map(str, df.dtypes)) == list(map(str, expected.dtypes)) and all(
    np.allclose(df.iloc[:, k].to_numpy(), expected.iloc[:, k].to_numpy(), rtol=1e-6)
    for k in range(df.shape[1])))
print(f"{len(df)} rows, {os.path.getsize(rows_file)} bytes, {os.cpu_count()} cores; "
      f"read_fixed and read_fwf give the same columns and dtypes: {same}")
print(f"{'A against B':34s} {'A s':>8s} {'B s':>8s} {'A/B':>8s} {'B/A':>8s}")
row("read_fixed / pandas.read_fwf", paired(PANDAS_PAIRS, lambda: timed(read_fixed),
                                           lambda: timed(read_fwf)))
row("read_fixed / vroom_fwf", paired(PAIRS, lambda: timed(read_fixed), vroom))
with tempfile.TemporaryDirectory() as scratch:
    out_fixed = os.path.join(scratch, "rows.txt")
    out_csv = os.path.join(scratch, "rows.csv")
    row("write_fixed / layoutcsv reading", paired(
        PAIRS, lambda: timed(lambda: recio.write_fixed(out_fixed, LAYOUT, df, line_end="\n")),
        lambda: timed(lambda: layoutcsv_read(out_csv))))

# Peak memory of a process that only reads, against the DataFrame's bytes
# (the high-water mark of its own memory, VmHWM: getrusage's would carry the
# parent's over the exec).
MEMORY = f"""
import sys
sys.path.insert(0, {os.path.join(build, "python")!r})
import pandas, recio
def peak():
    with open("/proc/self/status") as status:
        return next(int(l.split()[1]) for l in status if l.startswith("VmHWM:"))
before = peak()
df = recio.read_fixed({rows_file!r}, {LAYOUT!r})
print(before, peak(), int(df.memory_usage(index=False).sum()))
"""
before, peak, frame = map(int, subprocess.run([sys.executable, "-c", MEMORY], check=True,
                                              capture_output=True, text=True).stdout.split())
frame_mib = frame / 2**20
print(f"memory: the DataFrame {frame_mib:.1f} MiB; peak {peak / 1024:.1f} MiB in all, "
      f"{(peak - before) / 1024:.1f} MiB over the process with pandas imported; "
      f"the bound 1.5 x {frame_mib:.1f} + 64 = {1.5 * frame_mib + 64:.1f} MiB")
