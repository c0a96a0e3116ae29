"""Fixed-column files as numpy arrays and pandas DataFrames, and back.

read_fixed reads any fixed-column file through a record layout (the
notation Iw, Fw.d, Ew.d, Aw, nX, /, repeat counts and groups) with the
kit's reading rules, as layoutcsv does; write_fixed writes columns through
a layout with the kit's output rules.
"""

from .fixed_columns import Columns, Diagnostic, DiagnosticsWarning, LayoutError, read_fixed, write_fixed

__all__ = ["Columns", "Diagnostic", "DiagnosticsWarning", "LayoutError", "read_fixed", "write_fixed"]
