import pytest

from conftest import run_program


@pytest.mark.parametrize("args,words", [
    ([], "the record layout is missing"),
    (["--layout", "(I5"], '--layout "(I5" is malformed at column 4'),
    (["--layout", "(5X)"], "holds no data item"),
    (["--layout", "(I5)", "--skip", "x"], "--skip takes a count of lines"),
    (["--layout", "(I5)", "--rows", "1"], 'unknown option "--rows"'),
    (["--layout", "(I5)", "missing.csv"], 'cannot read "missing.csv": no such file'),
    (["--layout", "(I5)", "in.csv", "-o", "in.csv"], 'the output "in.csv" is the input'),
    (["--layout", "(I5)", "in.csv", "-o", "."], "it is a directory"),
])
def test_refusals_write_nothing_and_exit_2(tmp_path, args, words):
    (tmp_path / "in.csv").write_bytes(b"1\n")
    done = run_program("csvlayout", *args, cwd=tmp_path)
    assert done.returncode == 2 and done.stdout == b""
    assert words in done.stderr.decode() and "Try 'csvlayout --help'." in done.stderr.decode()
    assert (tmp_path / "in.csv").read_bytes() == b"1\n"


def test_cells_quotes_and_bad_rows(tmp_path):
    rows = b'1,2.5,"a,""b"\n,,\n7,x,t\n3,4\n'
    done = run_program("csvlayout", "--layout", "(I3, F6.2, A5)", "--skip", "0", input=rows)
    assert done.stdout == b'  1  2.50a,"b \r\n              \r\n  7      t    \r\n'
    report = done.stderr.decode()
    assert done.returncode == 8
    assert 'cell 2 "x" is not a real' in report and "standard input line 3" in report
    assert "the row has 2 cells, but a record has 3 values" in report
    assert "standard input line 4" in report


def test_help_and_version_touch_no_file(tmp_path):
    done = run_program("csvlayout", "--help", cwd=tmp_path)
    assert done.returncode == 0 and b"Usage: csvlayout --layout LAYOUT" in done.stdout
    done = run_program("csvlayout", "--version", cwd=tmp_path)
    assert done.returncode == 0 and done.stdout.startswith(b"csvlayout ")
    assert list(tmp_path.iterdir()) == []
