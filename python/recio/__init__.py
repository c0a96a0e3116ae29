"""Fixed-column files as numpy arrays and pandas DataFrames, and back.

read_fixed reads any fixed-column file through a record layout (the
notation Iw, Fw.d, Ew.d, Aw, nX, /, repeat counts and groups) with the
kit's reading rules, as layoutcsv does; write_fixed writes columns through
a layout with the kit's output rules. read_run reads a model run's results
from the model's own files, as the extractors' tables or one xarray
Dataset; read_runs reads many into one Dataset.
"""

from .fixed_columns import Columns, Diagnostic, DiagnosticsWarning, LayoutError, read_fixed, write_fixed
from .model_run import RunFileError, RunsWarning, RunTables, read_run, read_runs

__all__ = ["Columns", "Diagnostic", "DiagnosticsWarning", "LayoutError", "RunFileError", "RunTables",
           "RunsWarning", "read_fixed", "read_run", "read_runs", "write_fixed"]
