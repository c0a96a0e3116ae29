// TextUnit's operations. Each is one statement of the program: it finds the
// unit in the run's table and carries out the transfer with the run's error
// report and the caller's place.
#include "recio/text_unit.h"

#include "run/run.h"
#include "transfers/formatted_io.h"
#include "transfers/free_form.h"
#include "units/unit_file.h"
#include "units/unit_table.h"

namespace recio {

TextUnit& TextUnit::console() {
  return Run::current().units().console();
}

TextUnit& TextUnit::unit(int number, SourcePlace where) {
  Run& run = Run::current();
  return run.units().find(number, run.statement(where));
}

TextUnit& TextUnit::open(int number, std::string_view name, std::string_view status,
                         SourcePlace where) {
  Run& run = Run::current();
  return run.units().open(number, name, status, run.statement(where));
}

void TextUnit::close(int number, SourcePlace where) {
  Run& run = Run::current();
  run.units().close(number, run.statement(where));
}

void TextUnit::readFormatted(const RecordFormat& format, ReadList items, SourcePlace where) {
  Run& run = Run::current();
  const Statement st = run.statement(where);
  recio::readFormatted(run.units().target(UnitFile::of(*this), st), format.program(), items, st);
}

void TextUnit::writeFormatted(const RecordFormat& format, WriteList items, bool advance,
                              SourcePlace where) {
  Run& run = Run::current();
  const Statement st = run.statement(where);
  recio::writeFormatted(run.units().target(UnitFile::of(*this), st), format.program(), items,
                        advance, st);
}

void TextUnit::skipLine(SourcePlace where) {
  Run& run = Run::current();
  const Statement st = run.statement(where);
  run.units().target(UnitFile::of(*this), st).nextLine(st);
}

void TextUnit::readFree(ReadList items, SourcePlace where) {
  Run& run = Run::current();
  const Statement st = run.statement(where);
  recio::readFree(run.units().target(UnitFile::of(*this), st), items, st);
}

void TextUnit::writeFree(WriteList items, SourcePlace where) {
  Run& run = Run::current();
  const Statement st = run.statement(where);
  recio::writeFree(run.units().target(UnitFile::of(*this), st), items, st);
}

bool TextUnit::atEnd(SourcePlace where) {
  Run& run = Run::current();
  const Statement st = run.statement(where);
  return run.units().target(UnitFile::of(*this), st).atEndOfInput(st);
}

long long TextUnit::linesRead() const {
  return UnitFile::of(*this).linesRead();
}

void TextUnit::emptyFile(SourcePlace where) {
  Run& run = Run::current();
  const Statement st = run.statement(where);
  UnitFile& unit = run.units().target(UnitFile::of(*this), st);
  unit.beginWrite(st);
  unit.flush(st);
}

int TextUnit::number() const {
  return UnitFile::of(*this).number();
}

bool TextUnit::isConnected() const {
  return UnitFile::of(*this).isConnected();
}

const std::string& TextUnit::fileName() const {
  return UnitFile::of(*this).fileName();
}

} // namespace recio
