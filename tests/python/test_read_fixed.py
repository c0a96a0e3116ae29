import csv
import io
import os
import shutil
import subprocess
import sys
import threading
import time
import warnings

import numpy as np
import pandas as pd
import pytest

import recio
from conftest import run_program

# Every reading rule the options touch: implied decimals, exponents (E, D,
# a bare sign), blanks, bad characters, values out of range, null markers,
# texts, a blank line, a short line.
SAMPLE = (
    "\ufeffheader line\r\n"
    "    12  12345  1.5+2 abc \r\n"
    "   -7     -99  1.5D1 x,y \r\n"
    "  1x3   NA          \"q\"\r\n"
    "\r\n"
    "99999999999 -1.0E+99 -99   \r\n"
    "     4  3.25\r\n")
LAYOUT = "(I6, F7.3, F7.1, 1X, A4)"


def layoutcsv_table(path, layout, args):
    done = run_program("layoutcsv", "--layout", layout, *args, path)
    assert done.returncode in (0, 4, 8), done.stderr
    return list(csv.reader(io.StringIO(done.stdout.decode())))


def same_value(cell, value, kind, missing):
    """The value as layoutcsv's cell shows it, bit for bit."""
    if cell == "":
        return missing or (kind == "A" and value == "")
    if missing:
        return False
    if kind == "I":
        return int(cell) == int(value)
    if kind == "A":
        return cell == value
    expected = np.array([float(cell)], dtype=value.dtype)  # shortest text: the same real
    return expected.tobytes() == np.array([value], dtype=value.dtype).tobytes()


CASES = [
    ({}, []),
    ({"skip": 1}, ["--skip", "1"]),
    ({"blanks": "empty"}, ["--blanks", "empty"]),
    ({"nulls": ["NA", "-99"]}, ["--null", "NA", "--null", "-99"]),
    ({"skip_blank_lines": True, "skip": 1}, ["--skip-blank-lines", "--skip", "1"]),
    ({"records": 3}, ["--records", "3"]),
    ({"reals": 64, "integers": 64}, ["--reals", "64", "--integers", "64"]),
    ({"threads": 1, "blanks": "empty", "nulls": "x,y"}, ["--blanks", "empty", "--null", "x,y"]),
]


@pytest.mark.parametrize("options,args", CASES)
def test_values_are_layoutcsvs(tmp_path, options, args):
    path = tmp_path / "sample.txt"
    path.write_bytes(SAMPLE.encode())
    table = layoutcsv_table(path, LAYOUT, args)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", recio.DiagnosticsWarning)
        columns = recio.read_fixed(path, LAYOUT, frame=False, **options)
    kinds = "IFFA"
    assert len(columns) == 4
    for i, values in enumerate(columns.values()):
        assert len(values) == len(table)
        mask = np.ma.getmaskarray(values) if kinds[i] == "I" else None
        for r, row in enumerate(table):
            value = values[r]
            missing = (mask is not None and mask[r]) or value is None or (
                kinds[i] == "F" and np.isnan(value))
            assert same_value(row[i], value if not np.ma.is_masked(value) else None,
                              kinds[i], missing), (options, r, i, row[i], value)


def test_several_files_in_order_with_threads(tmp_path):
    lines = "".join(f"{i:6d}{i * 0.5:10.3f}\n" for i in range(30000))
    (tmp_path / "a.txt").write_text(lines)
    (tmp_path / "b.txt").write_text("     1    1x.000\n")
    layout = "(I6, F10.3)"
    with pytest.warns(recio.DiagnosticsWarning, match="1 diagnostic "):
        one = recio.read_fixed([tmp_path / "a.txt", tmp_path / "b.txt"], layout, threads=1,
                               frame=False)
    with pytest.warns(recio.DiagnosticsWarning, match="1 diagnostic "):
        many = recio.read_fixed([tmp_path / "a.txt", tmp_path / "b.txt"], layout, threads=4)
    assert len(many) == 30001
    assert np.array_equal(many[0].to_numpy(), one[0]) and np.array_equal(many[1].to_numpy(), one[1])
    assert many[1].iloc[29999] == np.float32(14999.5) and many[1].iloc[30000] == np.float32(10.0)
    [d] = many.attrs["diagnostics"]
    assert (d.file, d.line, d.column, d.value, d.record, d.number, d.text) == (
        str(tmp_path / "b.txt"), 1, 7, 1, 30000, 173, "x")


def test_frame_dtypes_names_and_missing(tmp_path):
    path = tmp_path / "t.txt"
    path.write_text("  1 2.5 ab\n    3.5 cd\n")
    df = recio.read_fixed(path, "(I3, F4.1, 1X, A2)", names="n, x, t", blanks="empty")
    assert list(df.columns) == ["n", "x", "t"]
    assert str(df.dtypes["n"]) == "Int32" and df.dtypes["x"] == np.float32
    assert df["n"].isna().tolist() == [False, True] and df["t"].tolist() == ["ab", "cd"]
    df = recio.read_fixed(path, "(I3, F4.1, 1X, A2)", reals=64, integers=64)
    assert list(df.columns) == [0, 1, 2]
    assert df.dtypes[0] == np.int64 and df.dtypes[1] == np.float64
    assert df.attrs["diagnostics"] == []
    (tmp_path / "empty.txt").write_bytes(b"")
    df = recio.read_fixed(tmp_path / "empty.txt", "(I3, F4.1, A2)")
    assert len(df) == 0 and list(map(str, df.dtypes)) == ["int32", "float32", "object"]


def test_diagnostics_of_a_record_cut_short_and_a_value_out_of_range(tmp_path):
    path = tmp_path / "t.txt"
    path.write_text("99999999999\n    12\n          5\n")
    with pytest.warns(recio.DiagnosticsWarning, match="2 diagnostics"):
        df = recio.read_fixed(path, "(I11 / I6)")
    assert df[0].isna().tolist() == [True, False] and df[1].tolist() == [12, 0]
    assert [(d.number, d.line, d.value, d.record) for d in df.attrs["diagnostics"]] == [
        (171, 1, 0, 0), (21, 4, None, 1)]


@pytest.mark.parametrize("layout,column,words", [
    ("(I5, F10.3", 11, "malformed at column 11"),
    ("(I5, 'x')", None, "holds a literal"),
    ("(I5, A)", None, "A without width"),
    ("(5X)", None, "no data item"),
])
def test_layout_errors_name_the_fault(tmp_path, layout, column, words):
    (tmp_path / "t.txt").write_text("1\n")
    with pytest.raises(recio.LayoutError, match=words) as raised:
        recio.read_fixed(tmp_path / "t.txt", layout)
    assert isinstance(raised.value, ValueError) and raised.value.column == column


def test_file_errors_are_oserrors(tmp_path):
    with pytest.raises(FileNotFoundError):
        recio.read_fixed(tmp_path / "missing.txt", "(I5)")
    with pytest.raises(IsADirectoryError):
        recio.read_fixed(tmp_path, "(I5)")
    (tmp_path / "z.gz").write_bytes(b"\x1f\x8b\x08\x00rest\n")
    with pytest.raises(ValueError, match="gzip"):
        recio.read_fixed(tmp_path / "z.gz", "(I5)")
    (tmp_path / "t.txt").write_text("1\n")
    with pytest.raises(ValueError, match="names gives 1 names"):
        recio.read_fixed(tmp_path / "t.txt", "(2I5)", names=["a"])
    with pytest.raises(ValueError, match="names gives a more than once"):
        recio.read_fixed(tmp_path / "t.txt", "(2I5)", names="a,a")


def test_the_gil_is_released_while_a_read_runs(tmp_path):
    path = tmp_path / "big.txt"
    row = "".join(f"{0.25 * k:10.3f}" for k in range(8))
    path.write_text("".join(f"{i:6d} {i % 97:4d}{row}\n" for i in range(300000)))
    gaps = []
    done = threading.Event()

    def tick():
        last, longest = time.perf_counter(), 0.0
        while not done.is_set():
            now = time.perf_counter()
            longest, last = max(longest, now - last), now
        gaps.append(longest)

    ticker = threading.Thread(target=tick)
    ticker.start()
    before = time.perf_counter()
    # One call into the module reads every record: were the GIL held, the
    # ticking thread would stand still for all of it.
    columns = recio.read_fixed(path, "(I6, 1X, I4, 8F10.3)", frame=False, threads=2)
    took = time.perf_counter() - before
    done.set()
    ticker.join()
    assert len(columns[0]) == 300000
    assert gaps[0] < took / 3, (gaps, took)


def test_columns_grow_past_the_first_estimate(tmp_path):
    # The first records are long lines, the rest short: the rows estimated
    # from the first batch fall short, and the columns grow while batches
    # are decoded on several threads.
    path = tmp_path / "t.txt"
    path.write_text("".join(f"{i:6d}" + "#" * 94 + "\n" for i in range(10000)) +
                    "".join(f"{i:6d}\n" for i in range(10000, 60000)))
    df = recio.read_fixed(path, "(I6)", threads=4)
    assert np.array_equal(df[0].to_numpy(), np.arange(60000, dtype=np.int32))


def test_a_file_the_system_refuses_is_its_permission_error(tmp_path):
    # As a plain user: root reads any file.
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        pytest.skip("needs root and setpriv to read as a plain user")
    path = tmp_path / "noread.txt"
    path.write_text("    12\n")
    path.chmod(0)
    tmp_path.chmod(0o755)
    script = (f"import sys; sys.path.insert(0, {os.path.dirname(recio.__path__[0])!r}); "
              f"import recio\ntry:\n    recio.read_fixed({str(path)!r}, '(I6)')\n"
              f"except PermissionError as e:\n    print(e.errno, e.filename)")
    done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                           sys.executable, "-c", script], capture_output=True, text=True)
    assert done.stdout == f"13 {path}\n", done.stderr
