import os
import shutil
import subprocess
import sys
import warnings

import netCDF4
import numpy as np
import pytest
import xarray as xr

import recio
from recio import model_run
from conftest import BUILD, program, run_program

# Each table: the program that writes it and its file (pppp_cc + suffix).
TABLES = {
    "hydraulics": ("flowcsv", "_hyd.csv"),
    "quality": ("qualcsv", "w.csv"),
    "biology": ("qualcsv", "b.csv"),
    "ecology": ("ecocsv", "e.csv"),
}


def generated_run(folder, *options):
    subprocess.run([str(BUILD / "tools" / "rungen"), "--dir", folder, *map(str, options)],
                   check=True, capture_output=True)
    return folder


def with_programs(folder):
    """The run with every program's output beside it: the CSV tables and
    met's temp.met."""
    for name in ("flowcsv", "qualcsv", "ecocsv"):
        assert run_program(name, cwd=folder).returncode == 0
    answers = (folder / "met_answers.txt").read_bytes()
    assert run_program("met", input=answers, cwd=folder).returncode == 0
    return folder


@pytest.fixture(scope="module", params=[
    ("--reaches", 3, "--months", 1),
    # the real-looking fields, a start in January, the most reaches
    ("--reaches", 100, "--first-day", 1, "--months", 2, "--real-looking", "--prefix", "ABCD",
     "--run-code", "07", "--prn-files", 2),
], ids=["small", "real-looking"])
def finished_run(request, tmp_path_factory):
    return with_programs(generated_run(tmp_path_factory.mktemp("run"), *request.param))


def lines_after_header(data):
    return data.split(b"\r\n", 1)[1]


def test_the_tables_printed_through_their_row_layouts_are_the_programs_csv_bytes(
        finished_run, tmp_path):
    tables = recio.read_run(finished_run)
    assert tables.attrs["diagnostics"] == []
    for name, (_, suffix) in TABLES.items():
        header, row = model_run.TABLE_LAYOUTS[name]
        frame = tables[name]
        assert list(frame.columns) == [n.strip() for n in header.split(",")]
        csv = (finished_run / (tables.attrs["prefix"] + "_" + tables.attrs["run_code"] + suffix))
        if frame.columns[0].upper() == "RUN":
            # The run code is two characters, which the row's A4 shows after
            # two blanks; write_fixed pads a text to its field's width after
            # it (as read_fixed takes a text without its trailing blanks).
            frame = frame.assign(**{frame.columns[0]: frame.iloc[:, 0].str.rjust(4)})
        recio.write_fixed(tmp_path / name, row, frame)
        assert (tmp_path / name).read_bytes() == lines_after_header(csv.read_bytes()), name
    # met's merged file, read as a table: its data lines again
    met = tables["meteorology"].copy()
    for k in range(met.shape[1] - 3, 100):
        met[f"unfilled{k}"] = np.float32(0)
    recio.write_fixed(tmp_path / "temp.met", "(I3, 1X, I3, I3, 100F10.3)", met)
    assert (tmp_path / "temp.met").read_bytes() == lines_after_header(
        (finished_run / "temp.met").read_bytes())


def test_the_dataset_and_its_netcdf_file(finished_run, tmp_path):
    tables = recio.read_run(finished_run)
    ds = recio.read_run(finished_run, as_dataset=True)
    hydraulics = tables["hydraulics"]
    reaches = hydraulics["Reach"].max()
    assert ds.sizes["reach"] == max(reaches, tables["ecology"]["REACH"].max())
    assert set(ds.coords) == {"reach", "day", "step", "date"}
    assert ds.attrs["prefix"] == tables.attrs["prefix"]
    assert ds.attrs["run_code"] == tables.attrs["run_code"]
    assert ds.attrs["sources"].split("\n") == tables.attrs["sources"]
    # units where the tables define them, none invented
    assert {name: v.attrs["units"] for name, v in ds.data_vars.items() if "units" in v.attrs} == {
        "Flow": "m3 s-1", "Depth": "m", "Vel": "m s-1"}
    # a row of each table at its place: the table's date is the coordinate
    for name, column, reach_name in [("hydraulics", "Vel", "Reach"), ("quality", "DO", "Reach"),
                                     ("ecology", "eCLAD", "REACH")]:
        frame = tables[name]
        last = frame.iloc[-1]
        date_name = "DATE" if name == "ecology" else "Date"
        at = ds.sel(reach=last[reach_name]).where(ds.date == last[date_name], drop=True)
        assert at[column].values.tolist() == [last[column]]
        assert int(np.isfinite(ds[column]).sum()) == len(frame)

    path = tmp_path / "run.nc"
    ds.to_netcdf(path)
    back = xr.open_dataset(path)
    xr.testing.assert_identical(back.drop_vars([]), ds)
    with netCDF4.Dataset(path) as nc:
        assert nc.Conventions == "CF-1.8"
        assert nc.variables["Flow"].dimensions == ("time", "reach")
        assert nc.variables["Flow"].units == "m3 s-1"
        assert "units" not in nc.variables["BOD"].ncattrs()
        flow = nc.variables["Flow"][:]
        assert np.array_equal(np.ma.filled(flow, np.nan), ds["Flow"].values, equal_nan=True)


def rscript_with_ncdf4():
    """Rscript, where R and its ncdf4 package are installed; the reason for
    skipping otherwise."""
    rscript = shutil.which("Rscript")
    if rscript is None:
        return None, "Rscript is not installed (Debian: r-base-core)"
    found = subprocess.run([rscript, "-e", "library(ncdf4)"], capture_output=True)
    if found.returncode != 0:
        return None, "R's ncdf4 is not installed (Debian: r-cran-ncdf4)"
    return rscript, None


R_READER = """
library(ncdf4)
nc <- nc_open(commandArgs(TRUE)[1])
for (d in nc$dim) cat("dim", d$name, d$len, "\n")
cat("units", ncatt_get(nc, "Flow", "units")$value, "\n")
cat("bod_units", ncatt_get(nc, "BOD", "units")$hasatt, "\n")
cat("flow", sprintf("%.17g", as.vector(ncvar_get(nc, "Flow"))), "\n")
nc_close(nc)
"""


def test_the_netcdf_file_opens_in_r(finished_run, tmp_path):
    rscript, reason = rscript_with_ncdf4()
    if rscript is None:
        pytest.skip(reason)
    ds = recio.read_run(finished_run, as_dataset=True)
    path = tmp_path / "run.nc"
    ds.to_netcdf(path)
    script = tmp_path / "read.R"
    script.write_text(R_READER)
    done = subprocess.run([rscript, script, path], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    lines = {}
    for line in done.stdout.splitlines():
        key, *values = line.split()
        lines.setdefault(key, []).append(values)
    assert {name: int(n) for name, n in lines["dim"]} == {"time": ds.sizes["time"],
                                                          "reach": ds.sizes["reach"]}
    assert lines["units"] == [["m3", "s-1"]] and lines["bod_units"] == [["FALSE"]]
    # R holds the array with its dimensions the other way round: read along
    # its first, it is the Dataset's (time, reach) in C order.
    flow = np.array([np.nan if v in ("NA", "NaN") else float(v) for v in lines["flow"][0]])
    expected = ds["Flow"].values.astype(np.float64).ravel()
    assert np.isfinite(expected).any()
    assert np.array_equal(flow, expected, equal_nan=True)


def damaged(tmp_path, change):
    folder = generated_run(tmp_path / "run", "--reaches", 2, "--months", 1)
    change(folder)
    return folder


def cut(name, keep_lines):
    def change(folder):
        lines = (folder / name).read_bytes().split(b"\n")
        (folder / name).write_bytes(b"\n".join(lines[:keep_lines]))
    return change


def put(name, line, column, text):
    def change(folder):
        lines = (folder / name).read_bytes().split(b"\n")
        row = lines[line - 1]
        lines[line - 1] = row[:column - 1] + text + row[column - 1 + len(text):]
        (folder / name).write_bytes(b"\n".join(lines))
    return change


@pytest.mark.parametrize("change,error,file,line", [
    # a day block cut inside its reach records: the line after the last
    (cut("RUN01.16", 4), recio.RunFileError, "RUN01.16", 5),
    (cut("RUN01.50", 30), recio.RunFileError, "RUN01.50", 31),
    (cut("ecol97c.csv", 7), recio.RunFileError, "ecol97c.csv", 8),
    # more reaches for the quality model than it can hold
    (put("run01.inp", 2, 42, b"101"), recio.RunFileError, "run01.inp", 2),
    # the months past December
    (put("run01.inp", 2, 24, b" 12"), recio.RunFileError, "run01.inp", 2),
    (lambda folder: os.remove(folder / "ecol97c.csv"), FileNotFoundError, "ecol97c.csv", None),
    (lambda folder: os.remove(folder / "Filename.dat"), FileNotFoundError, "Filename.dat", None),
])
def test_a_run_that_cannot_be_read_whole_raises_naming_the_file(tmp_path, change, error, file,
                                                               line):
    folder = damaged(tmp_path, change)
    with pytest.raises(error) as raised:
        recio.read_run(folder)
    path = raised.value.path if error is recio.RunFileError else raised.value.filename
    assert path == str(folder / file)
    if line is not None:
        assert raised.value.line == line and f"{file} line {line}" in str(raised.value)


def test_a_bad_character_is_a_diagnostic_and_the_values_are_the_programs(tmp_path):
    # the flow of the first reach of the first day: "x" read as the digit 0
    folder = damaged(tmp_path, put("RUN01.16", 2, 6, b"x"))
    with pytest.warns(recio.DiagnosticsWarning, match="1 diagnostic in reading"):
        tables = recio.read_run(folder)
    [d] = tables.attrs["diagnostics"]
    assert (d.file, d.line, d.column, d.value, d.number, d.text) == (
        str(folder / "RUN01.16"), 2, 4, 1, 173, "x")
    assert tables["hydraulics"].attrs["diagnostics"] == [d]
    assert tables["quality"].attrs["diagnostics"] == []
    subprocess.run([program("flowcsv")], cwd=folder, capture_output=True)
    recio.write_fixed(tmp_path / "rows", model_run.TABLE_LAYOUTS["hydraulics"][1],
                      tables["hydraulics"])
    assert (tmp_path / "rows").read_bytes() == lines_after_header(
        (folder / "DEMO_01_hyd.csv").read_bytes())


def test_many_runs_along_a_run_dimension_a_failed_one_named_with_its_reason(tmp_path):
    good = [generated_run(tmp_path / f"run{k}", "--reaches", 2 + k, "--months", 1, "--seed", k,
                          "--run-code", f"0{k}")
            for k in range(2)]
    broken = damaged(tmp_path / "broken", cut("RUN01.16", 4))
    with pytest.warns(recio.RunsWarning, match="1 of 3 runs"):
        ds = recio.read_runs([good[0], broken, good[1]], threads=2)
    assert ds["run"].values.tolist() == [str(good[0]), str(good[1])]
    assert ds["run_code"].values.tolist() == ["00", "01"]
    assert ds.sizes["reach"] == 3
    # the first run has two reaches: its third is missing, not zero
    assert np.isnan(ds["Flow"].sel(run=str(good[0]), reach=3)).all()
    one = recio.read_run(good[1], as_dataset=True)
    assert np.array_equal(ds["Flow"].sel(run=str(good[1])).values, one["Flow"].values,
                          equal_nan=True)
    [failed] = ds.attrs["failed_runs"]
    assert failed.startswith(f"{broken}: ") and "RUN01.16 line 5" in failed
    ds.to_netcdf(tmp_path / "runs.nc")
    assert xr.open_dataset(tmp_path / "runs.nc").attrs["failed_runs"] == failed

    with pytest.raises(ValueError, match="no run could be read: .*RUN01.16 line 5"):
        recio.read_runs([broken])


def peak_flow(folder):
    import recio
    return float(recio.read_run(folder, as_dataset=True)["Flow"].max())


def test_the_dask_recipe_on_two_workers(tmp_path, monkeypatch):
    distributed = pytest.importorskip("distributed", reason="Debian: python3-distributed")
    folders = [str(generated_run(tmp_path / f"run{k}", "--reaches", 2, "--months", 1,
                                 "--seed", k)) for k in range(20)]
    # The workers are processes of their own: they find the built package
    # as this one does.
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join([str(BUILD / "python"),
                                                     os.path.dirname(__file__)]))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        peaks = client.gather(client.map(peak_flow, folders))
    assert max(peaks) == max(peak_flow(f) for f in folders)
    assert len(set(peaks)) > 1
