// The Python module recio._codec: the layout check, the column reader, the
// column writer (into its file by the library's output discipline) and the run reader, each called
// with the GIL released while it reads, decodes, encodes or writes. The package recio
// (recio/__init__.py) builds the DataFrames, the warnings and the exceptions on it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "columns/checked_layout.h"
#include "columns/fixed_reader.h"
#include "columns/fixed_writer.h"
#include "columns/model_run.h"
#include "model/vesk_model.h"
#include "recio/whole_output.h"

namespace py = pybind11;

namespace python_module {
namespace {

using namespace columns;

using recio::ItemKind;

const char* kindLetter(ItemKind kind) {
  return kind == ItemKind::integer ? "I" : kind == ItemKind::real ? "F" : "A";
}

// The layout's fields as (kind, width, decimals), or its refusal and the
// column of a malformed layout's fault.
py::dict layoutInfo(const std::string& text, bool reading) {
  const CheckedLayout layout = reading ? layoutForReading(text) : layoutForWriting(text);
  py::dict info;
  py::list fields;
  for (const recio::FieldSpec& f : layout.fields)
    fields.append(py::make_tuple(kindLetter(f.kind), f.width, f.decimals));
  info["fields"] = fields;
  info["refusal"] = layout.refusal;
  info["column"] = layout.column;
  info["literal"] = layout.format && layout.format->hasLiteral();
  return info;
}

template <class T> py::array owned(char* data, std::size_t count) {
  py::capsule free(data, [](void* p) { std::free(p); });
  return py::array_t<T>({count}, {sizeof(T)}, reinterpret_cast<T*>(data), free);
}

py::object diagnosticTuple(std::size_t input, long long line, std::size_t record,
                           const recio::Diagnostic& d) {
  const py::object value =
      d.value == recio::Diagnostic::noValue ? py::object(py::none()) : py::int_(d.value);
  return py::make_tuple(input, line, d.column + 1, value, record, static_cast<int>(d.number),
                        py::bytes(d.text), d.occurrences, d.line);
}

// The inputs' failure as the OSError Python raises for it.
[[noreturn]] void raiseInputFailure(const InputFailure& failure) {
  const py::module_ builtins = py::module_::import("builtins");
  py::object error;
  switch (failure.kind) {
  case InputFailure::Kind::missing:
    error = builtins.attr("FileNotFoundError")(ENOENT, failure.what(), failure.path);
    break;
  case InputFailure::Kind::folder:
    error = builtins.attr("IsADirectoryError")(EISDIR, failure.what(), failure.path);
    break;
  case InputFailure::Kind::refused:
    error = builtins.attr("OSError")(EIO, failure.what(), failure.path);
    break;
  case InputFailure::Kind::compressed:
    error = builtins.attr("ValueError")("cannot read '" + failure.path + "': " + failure.what());
    break;
  }
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// Every record of `paths` as columns: (kind, values, missing flags or
// None) each, the row count and the diagnostics.
py::tuple read(const std::string& text, const std::vector<std::string>& paths, long long skip,
               long long records, bool blanksEmpty, const std::vector<std::string>& nulls,
               bool reals64, bool integers64, bool skipBlankLines, int threads) {
  const CheckedLayout layout = layoutForReading(text);
  if (!layout.refusal.empty()) throw py::value_error(layout.refusal);
  ReadOptions options;
  options.skip = skip;
  options.records = records;
  options.rules.widths = {integers64, reals64};
  options.rules.blanksEmpty = blanksEmpty;
  options.rules.nulls = nulls;
  options.skipBlankLines = skipBlankLines;
  options.threads = threads;
  std::optional<ReadColumns> read;
  std::optional<InputFailure> failure;
  {
    py::gil_scoped_release released;
    try {
      read.emplace(readColumns(layout, paths, options));
    } catch (const InputFailure& f) {
      failure.emplace(f);
    }
  }
  if (failure) raiseInputFailure(*failure);

  const std::size_t rows = read->rows;
  py::list columns;
  for (Column& c : read->columns) {
    std::uint8_t* missing = c.takeMissing(rows);
    py::object flags = py::none();
    if (missing != nullptr) flags = owned<bool>(reinterpret_cast<char*>(missing), rows);
    py::object values;
    if (c.field.kind == ItemKind::text) {
      // A list: the package makes it an array of objects.
      py::list texts(rows);
      for (std::size_t r = 0; r < rows; ++r) {
        if (missing != nullptr && missing[r] != 0) {
          PyList_SET_ITEM(texts.ptr(), static_cast<py::ssize_t>(r), py::none().release().ptr());
          continue;
        }
        const char* chars = c.data + r * c.elementSize;
        std::size_t n = c.elementSize;
        while (n > 0 && chars[n - 1] == ' ')
          --n;
        PyObject* s = PyUnicode_DecodeUTF8(chars, static_cast<py::ssize_t>(n), "surrogateescape");
        if (s == nullptr) throw py::error_already_set();
        PyList_SET_ITEM(texts.ptr(), static_cast<py::ssize_t>(r), s);
      }
      values = texts;
    } else {
      char* data = c.takeData(rows);
      if (c.field.kind == ItemKind::integer)
        values = integers64 ? owned<std::int64_t>(data, rows) : owned<std::int32_t>(data, rows);
      else
        values = reals64 ? owned<double>(data, rows) : owned<float>(data, rows);
    }
    columns.append(py::make_tuple(kindLetter(c.field.kind), values, flags));
  }
  py::list diagnostics;
  for (const PlacedDiagnostic& d : read->diagnostics)
    diagnostics.append(diagnosticTuple(d.input, d.line, d.record, d.diagnostic));
  return py::make_tuple(columns, rows, diagnostics);
}

// The data of a one-dimensional array of T, contiguous (the package makes
// it so): no copy is made, since a copy would not outlive this call.
template <class T> const T* arrayData(const py::handle& object, std::size_t count) {
  const py::array array = py::reinterpret_borrow<py::array>(object);
  if (!py::isinstance<py::array>(object) || !array.dtype().is(py::dtype::of<T>()) ||
      array.ndim() != 1 || (array.flags() & py::array::c_style) == 0 ||
      static_cast<std::size_t>(array.size()) != count)
    throw py::value_error("a column is not a contiguous array of its kind and length");
  return static_cast<const T*>(array.data());
}

// Writing stopped because the output refused the text.
struct OutputRefused {};

// Rows of columns written through the layout into the file `path` by the
// library's output discipline (recio::WholeOutput), opened once the columns
// are checked: (diagnostics, None) when it is in place, else (diagnostics,
// (stage, the system's error number, its reason)) with nothing of it left
// at the name.
py::tuple write(const std::string& text, const py::list& columns, std::size_t rows, bool advance,
                const std::string& lineEnd, int threads, const py::bytes& path) {
  const CheckedLayout layout = layoutForWriting(text);
  if (!layout.refusal.empty()) throw py::value_error(layout.refusal);
  if (columns.size() != layout.fields.size())
    throw py::value_error("the columns do not match the layout's fields");
  std::vector<WriteColumn> prepared;
  // The arrays stay referenced by `columns` for the call.
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const py::tuple column = columns[i].cast<py::tuple>();
    WriteColumn c;
    c.kind = layout.fields[i].kind;
    if (c.kind == ItemKind::text) {
      const py::bytes bytes = column[0].cast<py::bytes>();
      c.textBytes = PyBytes_AsString(bytes.ptr());
      c.textStarts = arrayData<std::int64_t>(column[1], rows + 1);
      if (c.textStarts[rows] > PyBytes_Size(bytes.ptr()))
        throw py::value_error("a text column's starts pass its bytes");
    } else if (c.kind == ItemKind::integer) {
      c.integers = arrayData<std::int32_t>(column[0], rows);
    } else {
      c.reals = arrayData<float>(column[0], rows);
    }
    if (!column[2].is_none()) c.missing = arrayData<std::uint8_t>(column[2], rows);
    prepared.push_back(c);
  }
  WriteOptions options;
  options.advance = advance ? recio::Advance::yes : recio::Advance::no;
  options.lineEnd = lineEnd;
  options.threads = threads;
  std::vector<std::pair<std::size_t, recio::Diagnostic>> found;
  std::optional<recio::OutputFailure> failure;
  {
    const std::string name = path;
    py::gil_scoped_release released;
    recio::WholeOutput output(name, recio::WholeOutput::Unfinished::removed);
    if (!output.failure()) {
      try {
        found = writeColumns(layout, prepared, rows, options, [&](std::string_view piece) {
          if (!output.write(piece)) throw OutputRefused{};
        });
        output.commit();
      } catch (const OutputRefused&) {
      }
    }
    failure = output.failure();
  }
  py::list diagnostics;
  for (const auto& [row, d] : found)
    diagnostics.append(diagnosticTuple(0, 0, row, d));
  if (!failure) return py::make_tuple(diagnostics, py::none());
  const char* stage = failure->stage == recio::OutputFailure::Stage::making    ? "making"
                      : failure->stage == recio::OutputFailure::Stage::writing ? "writing"
                                                                               : "placing";
  return py::make_tuple(diagnostics,
                        py::make_tuple(stage, failure->error, py::bytes(failure->reason)));
}

// A vector's values as a numpy array that owns them (no copy).
template <class T> py::array arrayOf(std::vector<T>&& values) {
  auto* held = new std::vector<T>(std::move(values));
  py::capsule free(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>({held->size()}, {sizeof(T)}, held->data(), free);
}

// A run's tables: (prefix, run code, source files, tables, diagnostics);
// each table (name, rows, columns), each column (name, kind, values or
// None for the run code column); each diagnostic (file, line, column, value,
// error number, text, occurrences, the record's line).
py::tuple readRun(const std::string& folder, int threads) {
  std::optional<ModelRun> run;
  std::optional<InputFailure> failure;
  std::optional<RunFileError> malformed;
  {
    py::gil_scoped_release released;
    try {
      run.emplace(readModelRun(folder, threads));
    } catch (const InputFailure& f) {
      failure.emplace(f);
    } catch (const RunFileError& e) {
      malformed.emplace(e);
    }
  }
  if (failure) raiseInputFailure(*failure);
  if (malformed) {
    const py::object error =
        py::module_::import("recio.model_run")
            .attr("RunFileError")(malformed->what(), malformed->path, malformed->line);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
  }
  py::list tables;
  for (RunTable& table : run->tables) {
    py::list columns;
    for (RunColumn& c : table.columns) {
      py::object values = py::none();
      if (c.kind == RunColumn::Kind::integer) values = arrayOf(std::move(c.integers));
      if (c.kind == RunColumn::Kind::real) values = arrayOf(std::move(c.reals));
      const char* kind = c.kind == RunColumn::Kind::integer ? "I"
                         : c.kind == RunColumn::Kind::real  ? "F"
                                                            : "A";
      columns.append(py::make_tuple(c.name, kind, values));
    }
    tables.append(py::make_tuple(table.name, table.rows, columns));
  }
  py::list diagnostics;
  for (const RunDiagnostic& d : run->diagnostics) {
    const recio::Diagnostic& g = d.diagnostic;
    const py::object value =
        g.value == recio::Diagnostic::noValue ? py::object(py::none()) : py::int_(g.value);
    diagnostics.append(py::make_tuple(d.path, d.line, g.column + 1, value,
                                      static_cast<int>(g.number), py::bytes(g.text),
                                      g.occurrences));
  }
  return py::make_tuple(run->prefix, run->runCode, run->sources, tables, diagnostics);
}

} // namespace
} // namespace python_module

PYBIND11_MODULE(_codec, m) {
  m.doc() = "The record codec under the recio package.";
  m.def("layout_info", &python_module::layoutInfo, py::arg("text"), py::arg("reading"));
  m.def("read", &python_module::read);
  m.def("write", &python_module::write);
  m.def("read_run", &python_module::readRun, py::arg("folder"), py::arg("threads"));
  // Each table's header line and row layout, as the programs write them; the
  // merged meteorology file's data line.
  py::dict tables;
  tables["hydraulics"] = py::make_tuple(vesk::flow_table::header, vesk::flow_table::row);
  tables["quality"] = py::make_tuple(vesk::quality_table::header, vesk::quality_table::row);
  tables["biology"] = py::make_tuple(vesk::biology_table::header, vesk::biology_table::row);
  tables["ecology"] = py::make_tuple(vesk::ecology_table::header, vesk::ecology_table::row);
  m.attr("run_tables") = tables;
  m.attr("merged_met_line") = vesk::merged_met::line;
}
