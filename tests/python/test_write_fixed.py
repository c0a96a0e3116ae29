import errno
import os
import resource
import socket
import stat

import numpy as np
import pandas as pd
import pytest

import recio

MET = "(I3, 1X, I3, I3, 23F10.3)"
# A day of RUNcc.16 with three reaches: the day header, a reach record and a
# stage record per reach, the closing record; the fixed texts held as A
# fields.
HYDRAULICS_DAY = "(2I4, A26 / 3(I3, F10.3, 2F9.3, 5X, 12F8.3 / A36, 12F8.3 /), A11, I5)"


def after_first_line(data):
    return data.split(b"\r\n", 1)[1]


@pytest.mark.parametrize("name,layout,skip,options", [
    ("met1.prn", MET, 1, {}),
    ("RUN01.16", HYDRAULICS_DAY, 0, {}),
])
def test_a_model_file_read_and_written_back_is_the_same_bytes(model_run, tmp_path, name,
                                                              layout, skip, options):
    source = (model_run / name).read_bytes()
    df = recio.read_fixed(model_run / name, layout, skip=skip, **options)
    assert len(df) > 10 and df.attrs["diagnostics"] == []
    recio.write_fixed(tmp_path / name, layout, df, threads=3)
    expected = after_first_line(source) if skip else source
    assert (tmp_path / name).read_bytes() == expected


@pytest.mark.parametrize("layout,data,options,expected", [
    # half-even rounding of the value held, asterisks when it does not fit
    ("(F6.2, F4.1)", {"a": [2.125, 0.375], "b": [12345.0, -1.25]}, {},
     b"  2.12****\r\n  0.38-1.2\r\n"),
    ("(I3, I2)", {"a": [7, -42], "b": [100, 5]}, {}, b"  7**\r\n-42 5\r\n"),
    # missing values are blank fields; texts cut or padded to their width
    ("(I3, F5.1, A3)", {"a": pd.array([1, None], dtype="Int32"), "b": [np.nan, 2.0],
                        "c": ["abcd", None]}, {}, b"  1     abc\r\n     2.0   \r\n"),
    ("(A, 1X, A2)", {"a": ["whole", "x"], "b": ["é", "yz"]}, {"line_end": "\n"},
     "whole é\nx yz\n".encode()),
    ("(I2)", {"a": [1, 2, 3]}, {"advance": False}, b" 1 2 3"),
    ("('n=', I2)", {"a": [4.0, 5.0]}, {}, b"n= 4\r\nn= 5\r\n"),
])
def test_the_kits_output_rules(tmp_path, layout, data, options, expected):
    recio.write_fixed(tmp_path / "out.txt", layout, data, **options)
    assert (tmp_path / "out.txt").read_bytes() == expected


@pytest.mark.parametrize("layout,data,error,words", [
    ("(I5, 'x", {"a": [1]}, recio.LayoutError, "malformed at column"),
    ("(2I5)", {"a": [1]}, ValueError, "1 columns, but a record of the layout has 2"),
    ("(I5)", {"a": [1.5]}, ValueError, "not integers"),
    ("(I5)", {"a": [2**40]}, ValueError, "beyond 32 bits"),
    ("(F5.1)", {"a": ["x"]}, ValueError, "not numbers"),
    ("('x', I5)", {"a": [np.nan]}, ValueError, "literal"),
])
def test_refused_data_leaves_the_file_as_it_was(tmp_path, layout, data, error, words):
    target = tmp_path / "out.txt"
    target.write_bytes(b"before\n")
    with pytest.raises(error, match=words):
        recio.write_fixed(target, layout, data)
    assert target.read_bytes() == b"before\n" and os.listdir(tmp_path) == ["out.txt"]


def test_the_output_replaces_its_file_in_one_step(tmp_path):
    target = tmp_path / "out.txt"
    target.write_bytes(b"before\n")
    os.chmod(target, 0o600)
    link = tmp_path / "link.txt"
    link.symlink_to(target)
    recio.write_fixed(link, "(I2)", {"a": [1]})
    # the link's target replaced, its permission bits kept, no partial left
    assert link.is_symlink() and target.read_bytes() == b" 1\r\n"
    assert stat.S_IMODE(os.stat(target).st_mode) == 0o600
    assert sorted(os.listdir(tmp_path)) == ["link.txt", "out.txt"]
    with pytest.raises(IsADirectoryError):
        recio.write_fixed(tmp_path, "(I2)", {"a": [1]})
    recio.write_fixed("/dev/null", "(I2)", {"a": [1]})
    assert stat.S_ISCHR(os.stat("/dev/null").st_mode)


def test_an_output_that_refuses_a_write_leaves_no_partial(tmp_path):
    target = tmp_path / "out.txt"
    target.write_bytes(b"before\n")
    # The system refuses to let a file grow past 4 KiB (Python ignores the
    # signal, so the write fails with EFBIG).
    limits = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, limits[1]))
    try:
        with pytest.raises(OSError) as refused:
            recio.write_fixed(target, "(I6)", {"a": np.arange(100000)})
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, limits)
    assert refused.value.errno == errno.EFBIG and refused.value.filename == str(target)
    assert refused.value.strerror == os.strerror(errno.EFBIG)
    assert target.read_bytes() == b"before\n" and os.listdir(tmp_path) == ["out.txt"]
    with pytest.raises(OSError, match="No space") as refused:
        recio.write_fixed("/dev/full", "(I6)", {"a": [1]})
    assert refused.value.errno == errno.ENOSPC


def test_what_no_output_is_written_to_is_refused(tmp_path):
    where = tmp_path / "socket"
    with socket.socket(socket.AF_UNIX) as server:
        server.bind(str(where))
        with pytest.raises(OSError, match="neither a file") as refused:
            recio.write_fixed(where, "(I2)", {"a": [1]})
    assert refused.value.errno == errno.EINVAL and refused.value.filename == str(where)
    with pytest.raises(FileNotFoundError):
        recio.write_fixed(tmp_path / "no folder" / "out.txt", "(I2)", {"a": [1]})
    assert sorted(os.listdir(tmp_path)) == ["socket"]


def test_many_rows_on_several_threads_are_one_threads_bytes(tmp_path):
    rng = np.random.default_rng(5)
    rows = 50000
    reals = np.round(rng.uniform(-9999, 9999, rows), 3).astype(np.float32)
    reals[::7] = np.nan
    data = {"n": np.arange(rows), "x": reals, "t": [f"t{i % 1000}" for i in range(rows)]}
    layout = "(I6, F10.3, 1X, A4)"
    recio.write_fixed(tmp_path / "one.txt", layout, data, threads=1)
    recio.write_fixed(tmp_path / "four.txt", layout, data, threads=4)
    assert (tmp_path / "one.txt").read_bytes() == (tmp_path / "four.txt").read_bytes()
    back = recio.read_fixed(tmp_path / "four.txt", layout, blanks="empty")
    assert np.array_equal(back[0].to_numpy(), data["n"])
    assert np.array_equal(back[1].to_numpy(), reals, equal_nan=True)
    assert back[2].tolist() == data["t"]
