"""A model run's results straight from the model's own files: the tables the
extractors write (hydraulics, quality, biology, ecology) and met's merged
meteorology, as pandas DataFrames or one xarray Dataset, and many runs as one
Dataset with a run dimension."""

import concurrent.futures
import os
import warnings

import numpy as np

from . import _codec
from .fixed_columns import Diagnostic, DiagnosticsWarning, _MEANINGS, _text, _threads, read_fixed


class RunFileError(ValueError):
    """A model file of a run that holds less or other than the run says (cut
    short inside a record, a count past the model's limits): ``path`` and
    ``line`` (1: the first) say where."""

    def __init__(self, message, path, line):
        super().__init__(message)
        self.path = path
        self.line = line


class RunsWarning(UserWarning):
    """Some runs of read_runs could not be read; each is named with its reason
    in the Dataset's ``attrs["failed_runs"]``."""


class RunTables(dict):
    """read_run's tables: name to DataFrame, with the run's prefix, run code,
    source files and diagnostics in ``attrs``."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.attrs = {}


# The units the tables give their columns; every other column has none.
UNITS = {"Flow": "m3 s-1", "Depth": "m", "Vel": "m s-1"}

# The merged meteorology file met writes into the run's folder.
METEOROLOGY_FILE = "temp.met"

# Each table's header line and row layout, as the programs write them.
TABLE_LAYOUTS = dict(_codec.run_tables)


def _pandas(what):
    try:
        import pandas as pd
    except ImportError as error:
        raise ImportError(f"{what} needs pandas (Debian: python3-pandas)") from error
    return pd


def _xarray(what):
    try:
        import xarray as xr
    except ImportError as error:
        raise ImportError(f"{what} needs xarray (Debian: python3-xarray)") from error
    return xr


def _read_meteorology(folder):
    path = os.path.join(folder, METEOROLOGY_FILE)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as file:
        header = file.readline().rstrip(b"\r\n").decode("latin-1")
    # The files' header lines side by side: the first ten columns name the
    # day, hour and minute, then ten columns name each value, in the order of
    # the values of a data line.
    chunks = [header[k:k + 10].strip() for k in range(10, len(header), 10)]
    count = 100
    labels = ["JDY", "HR", "MN"] + [
        (chunks[k] if k < len(chunks) and chunks[k] else f"_unfilled{k}") for k in range(count)]
    layout = _codec.merged_met_line
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", DiagnosticsWarning)
        table = read_fixed(path, layout, names=labels, skip=1)
    for w in caught:
        if not issubclass(w.category, DiagnosticsWarning):
            warnings.warn_explicit(w.message, w.category, w.filename, w.lineno)
    diagnostics = table.attrs["diagnostics"]
    # Values no file fills are the zeros met writes for them: not columns.
    table = table[[name for name in labels if not name.startswith("_unfilled")]]
    table.attrs["diagnostics"] = diagnostics
    return table


def read_run(folder, *, as_dataset=False, threads=None):
    """The results of the model run in ``folder`` (Filename.dat, the run
    input file it names, RUNcc.16/.25/.50/.54/.55, ecol97c.csv, and met's
    temp.met when it is there), read by the extractors' own flows: the
    values the CSV tables print.

    Returns a dict of DataFrames named hydraulics, quality, biology, ecology
    (and meteorology) with the tables' column names; ``as_dataset=True``
    gives one xarray Dataset over time and reach instead. What a program
    would report on a value is kept as the diagnostics (``attrs``, and one
    DiagnosticsWarning); a missing file raises its OSError and a file cut
    short or past the model's limits a RunFileError naming the file and
    line."""
    pd = _pandas("read_run")
    folder = os.fspath(folder)
    prefix, run_code, sources, tables, found = _codec.read_run(folder, _threads(threads))
    diagnostics = [
        Diagnostic(path, line, column, value, None, number, _text(text), occurrences,
                   _MEANINGS.get(number, ""))
        for path, line, column, value, number, text, occurrences in found]
    attrs = {"prefix": prefix, "run_code": run_code, "sources": list(sources)}
    # The files of each table: Filename.dat and the run input file, then
    # the table's model files.
    control, model_files = list(sources[:2]), sources[2:]
    table_sources = {"hydraulics": control + model_files[:1],
                     "quality": control + model_files[1:5], "biology": control + model_files[1:5],
                     "ecology": control + model_files[5:]}
    result = RunTables()
    for name, rows, columns in tables:
        data = {}
        for label, kind, values in columns:
            if kind == "A":
                values = np.full(rows, run_code, dtype=object)
            data[label] = values
        frame = pd.DataFrame(data, copy=False)
        frame.attrs.update(attrs, sources=table_sources[name])
        result[name] = frame
    meteorology = _read_meteorology(folder)
    if meteorology is not None:
        diagnostics += meteorology.attrs["diagnostics"]
        attrs["sources"].append(os.path.join(folder, METEOROLOGY_FILE))
        meteorology.attrs.update(attrs, sources=attrs["sources"][-1:])
        result["meteorology"] = meteorology
    for frame in result.values():
        frame.attrs["diagnostics"] = [d for d in diagnostics if d.file in frame.attrs["sources"]]
    result.attrs.update(attrs)
    result.attrs["diagnostics"] = diagnostics
    if diagnostics:
        first = diagnostics[0]
        warnings.warn(
            f"{len(diagnostics)} diagnostic{'s' if len(diagnostics) != 1 else ''} in reading "
            f"the run in {folder} (the first: {first.file} line {first.line}, column "
            f"{first.column}, error {first.number}: {first.message}); see "
            f".attrs[\"diagnostics\"]", DiagnosticsWarning, stacklevel=2)
    if as_dataset:
        return _dataset(result)
    return result


# ------------------------------------------------------------------ Dataset

_STEPS = 12


def _time_keys(day, step):
    return np.asarray(day, dtype=np.int64) * _STEPS + (np.asarray(step, dtype=np.int64) - 1)


def _table_keys(name, frame):
    """Each row's time (day and step of the calendar, as one number) and
    reach, and the columns that are the table's variables."""
    if name == "meteorology":
        # Two-hour lines from hour 0: hour 0 of a day is the last step of the
        # day before (the date is the day itself).
        hour = frame["HR"].to_numpy(dtype=np.int64)
        day = frame["JDY"].to_numpy(dtype=np.int64)
        step = hour // 2
        day = np.where(step == 0, day - 1, day)
        step = np.where(step == 0, _STEPS, step)
        return _time_keys(day, step), None, [c for c in frame.columns if c not in ("JDY", "HR", "MN")]
    columns = list(frame.columns)
    run, day_name, step_name, date_name, reach_name = columns[:5] if columns[0].upper() == "RUN" \
        else [None] + columns[:4]
    step = frame[step_name].to_numpy()
    date = frame[date_name].to_numpy(dtype=np.float64)
    # The date is the calendar day and the step's part of it.
    day = np.rint(date - np.asarray(step, dtype=np.float64) / _STEPS).astype(np.int64)
    step = np.rint(step).astype(np.int64)
    keys = _time_keys(day, step)
    skip = {run, day_name, step_name, date_name, reach_name}
    return keys, frame[reach_name].to_numpy(dtype=np.int64), [c for c in columns if c not in skip]


def _dataset(tables):
    xr = _xarray("read_run(..., as_dataset=True)")
    keys, reaches = set(), set()
    placed = []
    for name, frame in tables.items():
        time, reach, variables = _table_keys(name, frame)
        keys.update(np.unique(time).tolist())
        if reach is not None:
            reaches.update(np.unique(reach).tolist())
        placed.append((name, frame, time, reach, variables))
    time_keys = np.array(sorted(keys), dtype=np.int64)
    reach_values = np.array(sorted(reaches), dtype=np.int32)
    day = (time_keys // _STEPS).astype(np.int32)
    step = (time_keys % _STEPS + 1).astype(np.int32)
    date = (step.astype(np.float64) / _STEPS + day).astype(np.float32)
    variables = {}
    for name, frame, time, reach, columns in placed:
        t = np.searchsorted(time_keys, time)
        if reach is not None:
            r = np.searchsorted(reach_values, reach)
        for column in columns:
            values = frame[column].to_numpy()
            if reach is None:
                grid = np.full(len(time_keys), np.nan, dtype=np.float32)
                grid[t] = values
                dims = ("time",)
            else:
                grid = np.full((len(time_keys), len(reach_values)), np.nan, dtype=np.float32)
                grid[t, r] = values
                dims = ("time", "reach")
            label = column if column not in variables else f"{name}_{column}"
            attrs = {"table": name}
            if column in UNITS:
                attrs["units"] = UNITS[column]
            variables[label] = xr.Variable(dims, grid, attrs)
    coords = {
        "reach": ("reach", reach_values, {"long_name": "reach"}),
        "day": ("time", day, {"long_name": "calendar day of the year"}),
        "step": ("time", step, {"long_name": "two-hour step of the day, 1 to 12"}),
        "date": ("time", date, {"long_name": "day and the step's part of it, as the tables give it"}),
    }
    attrs = {
        "Conventions": "CF-1.8",
        "prefix": tables.attrs["prefix"],
        "run_code": tables.attrs["run_code"],
        "sources": "\n".join(tables.attrs["sources"]),
    }
    dataset = xr.Dataset(variables, coords=coords, attrs=attrs)
    # Not a file attribute: the Diagnostic values stay with the Dataset in
    # memory (count them in the file's history, not the values).
    dataset.attrs["diagnostics"] = len(tables.attrs["diagnostics"])
    return dataset


# ------------------------------------------------------------------ many runs

def read_runs(folders, *, threads=None):
    """The runs in ``folders`` as one xarray Dataset with a ``run`` dimension
    (its coordinate the folder, with each run's prefix and run code), read
    on ``threads`` threads (None: one per processor). A run that cannot be
    read is named with its reason in ``attrs["failed_runs"]`` ("folder:
    reason") and in a RunsWarning; when no run can be read, the
    RunFileError or OSError of each is raised together as a ValueError
    naming them all."""
    xr = _xarray("read_runs")
    folders = [os.fspath(f) for f in folders]
    if not folders:
        raise ValueError("read_runs needs at least one folder")
    workers = _threads(threads) or os.cpu_count() or 1

    def one(folder):
        # A run's own diagnostics are counted in its Dataset; one warning
        # for all runs below.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DiagnosticsWarning)
            return read_run(folder, as_dataset=True, threads=1)

    read, failed = [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(workers, len(folders))) as pool:
        for folder, future in [(f, pool.submit(one, f)) for f in folders]:
            try:
                read.append((folder, future.result()))
            except (OSError, ValueError) as error:
                failed.append(f"{folder}: {error}")
    if not read:
        raise ValueError("no run could be read: " + "; ".join(failed))
    datasets = []
    for folder, ds in read:
        ds = ds.expand_dims(run=[folder])
        ds = ds.assign_coords(prefix=("run", [ds.attrs["prefix"]]),
                              run_code=("run", [ds.attrs["run_code"]]))
        datasets.append(ds)
    joined = xr.concat(datasets, dim="run", join="outer", combine_attrs="drop",
                       coords="minimal", compat="override")
    joined.attrs["Conventions"] = "CF-1.8"
    joined.attrs["failed_runs"] = failed
    if failed:
        warnings.warn(f"{len(failed)} of {len(folders)} runs could not be read (the first: "
                      f"{failed[0]}); see .attrs[\"failed_runs\"]", RunsWarning, stacklevel=2)
    return joined
