"""read_fixed and write_fixed: the arguments checked, the module's columns
made into numpy arrays and DataFrames, the diagnostics given; the output is
put in place of its file by the library, only once it is whole."""

import collections
import errno
import os
import warnings

try:
    import numpy as np
except ImportError as error:
    raise ImportError("recio needs numpy (Debian: python3-numpy)") from error

from . import _codec


class LayoutError(ValueError):
    """A record layout that cannot be used: malformed (``column`` is where
    its text goes wrong, 1 for its first character), or not fit for the
    operation (a literal in a layout that is read, no data item)."""

    def __init__(self, message, layout, column=None):
        super().__init__(message)
        self.layout = layout
        self.column = column


class DiagnosticsWarning(UserWarning):
    """What the kit would have reported while a file was read or written;
    the diagnostics themselves are in the result's attrs["diagnostics"]."""


Diagnostic = collections.namedtuple(
    "Diagnostic", "file line column value record number text occurrences message")
Diagnostic.__doc__ = """One thing the kit would report: the input file and
its line (1: the first), the field's first column (1: the first), the value's
index in the record (None when the diagnostic is about no one value), the
record (the row, 0: the first), the kit's error number, what the report
names (the bad character, the field of a value out of range), how many
occurrences it stands for, and its meaning in words."""

_MEANINGS = {
    21: "the record needs more lines than the file holds (read as blank)",
    159: "the layout holds a literal, which a read refuses",
    160: "a value of another kind than its field (written as asterisks)",
    162: "values remain but the layout has no data item",
    171: "integer out of range (missing)",
    173: "a character a numeric field does not accept, read as the digit 0",
    176: "real out of range (missing)",
}


class Columns(dict):
    """The columns of read_fixed(..., frame=False): name to numpy array, in
    layout order, with the diagnostics in ``attrs["diagnostics"]``."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.attrs = {}


def _layout(layout, reading):
    if not isinstance(layout, str):
        raise TypeError(f"layout must be a str, not {type(layout).__name__}")
    info = _codec.layout_info(layout, reading)
    if info["refusal"]:
        raise LayoutError(info["refusal"], layout, info["column"] or None)
    return info


def _count(value, name, minimum=0):
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)) or value < minimum:
        raise ValueError(f"{name} takes a count of at least {minimum}, not {value!r}")
    return int(value)


def _threads(threads):
    return 0 if threads is None else _count(threads, "threads", 1)


def _names(names, count):
    if names is None:
        return list(range(count))
    if isinstance(names, str):
        names = [n.strip() for n in names.split(",")]
    names = list(names)
    if len(names) != count:
        raise ValueError(f"names gives {len(names)} names, but a record has {count} values")
    repeated = sorted({str(n) for n in names if names.count(n) > 1})
    if repeated:
        raise ValueError(f"names gives {', '.join(repeated)} more than once")
    return names


def _text(raw):
    return raw.decode("utf-8", "surrogateescape")


def _warn(diagnostics, what, stacklevel=3):
    if not diagnostics:
        return
    first = diagnostics[0]
    place = f"{first.file} line {first.line}" if first.file is not None else f"record {first.record}"
    warnings.warn(
        f"{len(diagnostics)} diagnostic{'s' if len(diagnostics) != 1 else ''} {what} "
        f"(the first: {place}, column {first.column}, error {first.number}: {first.message}); "
        f"see .attrs[\"diagnostics\"]",
        DiagnosticsWarning, stacklevel=stacklevel)


def _objects(texts):
    array = np.empty(len(texts), dtype=object)
    array[:] = texts
    return array


def read_fixed(path_or_paths, layout, *, names=None, skip=0, records=None, blanks="zero",
               nulls=(), reals=32, integers=32, skip_blank_lines=False, threads=None,
               frame=True):
    """Reads every record of a fixed-column file, or of several files in
    order, through ``layout``: one column per value of a record.

    The records and values are layoutcsv's with the same options: ``skip``
    lines passed over first in each file, at most ``records`` records in
    all, ``blanks="empty"`` an all-blank field missing rather than 0,
    ``nulls`` field texts (blanks removed) that are missing values,
    ``reals`` and ``integers`` 32 or 64 bits, ``skip_blank_lines`` blank
    lines no records. A value out of range is missing too.

    Returns a pandas DataFrame (``frame=False``: a Columns dict of numpy
    arrays). Reals are float32 or float64, NaN where missing; integers
    int32 or int64, or pandas' Int32/Int64 (numpy: a masked array) where a
    value is missing; texts str without trailing blanks (None where
    missing). Column names are ``names`` (a list, or "a,b,c"), else 0, 1,
    ... as pandas names columns without a header.

    What the kit would report (a bad character, a value out of range, a
    record cut short) is in ``attrs["diagnostics"]`` (Diagnostic tuples)
    and one DiagnosticsWarning gives their count. A layout that cannot be
    read raises LayoutError; a file that is missing or cannot be read, the
    usual OSError.
    """
    info = _layout(layout, True)
    if isinstance(path_or_paths, (str, bytes, os.PathLike)):
        paths = [path_or_paths]
    else:
        paths = list(path_or_paths)
    paths = [os.fsdecode(os.fspath(p)) for p in paths]
    if not paths:
        raise ValueError("no file to read")
    if blanks not in ("zero", "empty"):
        raise ValueError(f"blanks takes 'zero' or 'empty', not {blanks!r}")
    if isinstance(nulls, str):
        nulls = [nulls]
    bare_nulls = []
    for null in nulls:
        if not isinstance(null, str):
            raise TypeError(f"nulls holds texts, not {null!r}")
        bare = null.replace(" ", "")
        if not bare:
            raise ValueError("nulls takes texts that are not blank")
        bare_nulls.append(bare)
    if reals not in (32, 64) or integers not in (32, 64):
        raise ValueError(f"reals and integers take 32 or 64, not {reals!r} and {integers!r}")
    skip = _count(skip, "skip")
    records = -1 if records is None else _count(records, "records")
    fields = info["fields"]
    labels = _names(names, len(fields))

    try:
        columns, rows, found = _codec.read(layout, paths, skip, records, blanks == "empty",
                                           bare_nulls, reals == 64, integers == 64,
                                           bool(skip_blank_lines), _threads(threads))
    except OSError as error:
        # A file the system refused to open: Python's own OSError for it
        # (PermissionError, say), with its errno.
        if error.errno == errno.EIO and error.filename is not None:
            with open(error.filename, "rb"):
                pass
        raise
    diagnostics = [
        Diagnostic(paths[input_], line, column, value, record, number, _text(text),
                   occurrences, _MEANINGS.get(number, ""))
        for input_, line, column, value, record, number, text, occurrences, _ in found]

    columns = [(kind, _objects(values) if kind == "A" else values, missing)
               for kind, values, missing in columns]
    if frame:
        try:
            import pandas as pd
        except ImportError as error:
            raise ImportError("read_fixed(..., frame=True) needs pandas (Debian: python3-pandas); "
                              "frame=False gives numpy arrays") from error
        data = {}
        for label, (kind, values, missing) in zip(labels, columns):
            if kind == "I" and missing is not None:
                values = pd.arrays.IntegerArray(values, missing)
            data[label] = values
        result = pd.DataFrame(data, copy=False)
    else:
        result = Columns()
        for label, (kind, values, missing) in zip(labels, columns):
            if kind == "I" and missing is not None:
                values = np.ma.masked_array(values, missing)
            result[label] = values
    result.attrs["diagnostics"] = diagnostics
    _warn(diagnostics, "in reading " + (paths[0] if len(paths) == 1 else f"{len(paths)} files"))
    return result


def _column_values(data):
    """The columns of a DataFrame or a mapping, in order, with their names."""
    if hasattr(data, "columns") and hasattr(data, "iloc"):
        return [(name, data.iloc[:, i]) for i, name in enumerate(data.columns)]
    if isinstance(data, collections.abc.Mapping):
        return list(data.items())
    raise TypeError(f"data must be a DataFrame or a mapping of columns, not {type(data).__name__}")


def _missing_of(values):
    try:
        import pandas as pd
        return np.asarray(pd.isna(values), dtype=bool)
    except ImportError:
        if values.dtype.kind == "f":
            return np.isnan(values)
        return np.array([v is None for v in values], dtype=bool)


def _prepare(name, values, kind, width, rows):
    """A column as the module takes it: (values, None or starts, missing)."""
    if hasattr(values, "to_numpy"):
        array = values.to_numpy(dtype=object) if values.dtype.kind not in "iufb" else values.to_numpy()
    else:
        array = np.asarray(values)
    if array.ndim != 1 or len(array) != rows:
        raise ValueError(f"column {name!r} has {len(array)} values, the first column {rows}")
    missing = _missing_of(array) if array.dtype.kind in "fOSU" else np.zeros(rows, dtype=bool)
    flags = missing.view(np.uint8) if missing.any() else None
    if kind == "A":
        texts = [b"" if m else (v.encode("utf-8", "surrogateescape") if isinstance(v, str)
                                else v if isinstance(v, bytes) else str(v).encode())
                 for v, m in zip(array.tolist(), missing)]
        starts = np.zeros(rows + 1, dtype=np.int64)
        np.cumsum([len(t) for t in texts], out=starts[1:])
        return (b"".join(texts), starts, flags)
    if array.dtype.kind not in "iufb":
        try:
            array = np.where(missing, 0, array).astype(np.float64)
        except (TypeError, ValueError) as error:
            raise ValueError(f"column {name!r} holds values that are not numbers, "
                             f"for a field of kind {kind}") from error
    if kind == "I":
        if array.dtype.kind == "f":
            kept = np.where(missing, 0.0, array)
            if not np.all(np.isfinite(kept)) or not np.all(kept == np.round(kept)):
                raise ValueError(f"column {name!r} holds values that are not integers, "
                                 f"for an integer field (Iw)")
            array = kept
        info = np.iinfo(np.int32)
        if len(array) and (array.min() < info.min or array.max() > info.max):
            raise ValueError(f"column {name!r} holds integers beyond 32 bits, which a layout "
                             f"writes")
        return (np.ascontiguousarray(array, dtype=np.int32), None, flags)
    array = np.where(missing, 0.0, array) if flags is not None else array
    return (np.ascontiguousarray(array, dtype=np.float32), None, flags)


def write_fixed(path, layout, data, *, advance=True, line_end="\r\n", threads=None):
    """Writes the columns of ``data`` (a DataFrame or a mapping, one column
    per value of a record, in layout order) record by record through
    ``layout`` into the file ``path``, with the kit's output rules: reals
    rounded half-even to their decimals, asterisks for a value that does
    not fit its field, each record's lines ended by ``line_end`` (with
    ``advance=False`` the records follow each other on one line). Numbers
    are written as 32-bit values, as the model holds them; a missing value
    (NaN, None, pandas' NA) is a blank field. The file is replaced only once
    the whole text is written (a device or a named pipe is written
    through)."""
    info = _layout(layout, False)
    if not isinstance(line_end, str):
        raise TypeError("line_end must be a str")
    fields = info["fields"]
    columns = _column_values(data)
    if len(columns) != len(fields):
        raise ValueError(f"the data has {len(columns)} columns, but a record of the layout "
                         f"has {len(fields)} values")
    rows = len(columns[0][1]) if columns else 0
    prepared = [_prepare(name, values, kind, width, rows)
                for (name, values), (kind, width, _) in zip(columns, fields)]
    if info["literal"] and any(p[2] is not None for p in prepared):
        raise ValueError("a missing value is written as a blank field, which a layout with a "
                         "literal cannot place; fill the missing values first")
    module_columns = [(p[0], p[1], p[2]) if p[1] is not None else (p[0], None, p[2])
                      for p in prepared]
    found, failure = _codec.write(layout, module_columns, rows, bool(advance), line_end,
                                  _threads(threads), os.fsencode(path))
    if failure is not None:
        # What stands at the name refused, a write, the flush or the rename:
        # the system's OSError for it; what stood at the name is left as it
        # was. A name of no kind an output is written to (a socket) has no
        # error number of the system's: EINVAL stands for it.
        _, number, reason = failure
        raise OSError(number or errno.EINVAL, _text(reason), os.fspath(path))
    diagnostics = [Diagnostic(None, None, column, value, record, number, _text(text),
                              occurrences, _MEANINGS.get(number, ""))
                   for _, _, column, value, record, number, text, occurrences, _ in found]
    _warn(diagnostics, "in writing " + os.fspath(path))
