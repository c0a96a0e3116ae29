// TextUnit's operations but the formatted ones (unit_records.cpp). Each is one
// statement of the program: it finds the unit's connection in the run's table
// and carries out the transfer with the run's error report and the caller's
// place.
#include "recio/text_unit.h"

#include "recio/text_file.h"
#include "run/run.h"
#include "transfers/free_form.h"
#include "units/unit_file.h"
#include "units/unit_table.h"

namespace recio {
namespace {

// The connection that a statement on `unit` goes to (UnitTable::target), and
// the statement.
struct Target {
  Statement st;
  UnitFile* file;
};

// The statement is made in place: a copy of it would be read back whole just
// after it was written, a stall measured on every statement.
Target targetOf(int number, bool isConsole, const SourcePlace& where) {
  Run& run = Run::current();
  Target t{run.statement(where), nullptr};
  t.file = &run.units().target(number, isConsole, t.st);
  return t;
}

} // namespace

TextUnit TextUnit::console() {
  return TextUnit(0, true);
}

TextUnit TextUnit::unit(int number, SourcePlace where) {
  if (!UnitTable::takes(number)) [[unlikely]]
    UnitTable::refuse(number, Run::current().statement(where));
  return TextUnit(number, false);
}

// The handle carries just the number. The connection belongs to the run's table, so handles with
// the same number share it, and close needs only that number.
TextUnit TextUnit::open(int number, std::string_view name, std::string_view status,
                        SourcePlace where) {
  Run& run = Run::current();
  run.units().open(number, name, status, run.statement(where));
  return TextUnit(number, false);
}

TextUnit TextUnit::openStandardOutput(int number, SourcePlace where) {
  Run& run = Run::current();
  run.units().openStandardOutput(number, run.statement(where));
  return TextUnit(number, false);
}

TextUnit TextUnit::openOutput(int number, OutputFile& output, SourcePlace where) {
  Run& run = Run::current();
  if (output.isOpen())
    run.units().openDescriptor(number, output.output_.descriptor(), output.name(),
                               !output.output_.writesThrough(), run.statement(where));
  return TextUnit(number, false);
}

void TextUnit::close(int number, SourcePlace where) {
  Run& run = Run::current();
  run.units().close(number, run.statement(where));
}

void TextUnit::writeLines(std::string_view lines, SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  t.file->writeLines(lines, t.st);
}

LineWriter TextUnit::lineWriter(SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  t.file->beginWrite(t.st);
  return LineWriter(reinterpret_cast<LineWriter::Connection*>(t.file));
}

// A LineWriter holds its unit's UnitFile as the opaque Connection of the
// public header, which names no internal type; it is cast back, never used
// as anything else.
bool LineWriter::write(std::string_view lines) {
  if (!failed_) failed_ = !reinterpret_cast<UnitFile*>(file_)->writeLinesUnreported(lines);
  return !failed_;
}

void LineWriter::raiseFailure(SourcePlace where) const {
  UnitFile& file = *reinterpret_cast<UnitFile*>(file_);
  if (file.hasKeptFailure()) file.raiseKeptFailure(Run::current().statement(where));
}

void TextUnit::report(const Diagnostic& diagnostic, SourcePlace where) const {
  Run& run = Run::current();
  UnitTable& units = run.units();
  UnitFile* file = isConsole_ ? &units.console() : units.existing(number_);
  const Statement st = run.statement(where);
  if (file != nullptr && file->hasKeptFailure()) file->raiseKeptFailure(st);
  st.raise(diagnostic.number, file != nullptr ? file->reportNumber() : number_, diagnostic.text,
           diagnostic.occurrences);
}

void TextUnit::skipLine(SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  t.file->nextLine(t.st);
}

std::string_view TextUnit::peekLine(SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  return t.file->peekLine(t.st);
}

void TextUnit::skipByteOrderMark(SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  t.file->skipByteOrderMark(t.st);
}

void TextUnit::readFreeItems(std::span<const ReadItem> items, const SourcePlace& where) const {
  const Target t = targetOf(number_, isConsole_, where);
  recio::readFree(*t.file, items, t.st);
}

void TextUnit::writeFreeItems(std::span<const WriteItem> items, const SourcePlace& where) const {
  const Target t = targetOf(number_, isConsole_, where);
  recio::writeFree(*t.file, items, t.st);
}

bool TextUnit::readLine(std::string_view& line, SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  return t.file->nextLineIfAny(line, t.st);
}

bool TextUnit::atEnd(SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  return t.file->atEndOfInput(t.st);
}

// Asking does not connect the unit; one the table does not hold has read 0 lines.
long long TextUnit::linesRead() const {
  UnitTable& units = Run::current().units();
  const UnitFile* file = isConsole_ ? &units.console() : units.existing(number_);
  return file != nullptr ? file->linesRead() : 0;
}

void TextUnit::emptyFile(SourcePlace where) const {
  const Target t = targetOf(number_, isConsole_, where);
  t.file->beginWrite(t.st);
  t.file->flush(t.st);
}

long long TextUnit::bytesWritten() const {
  UnitTable& units = Run::current().units();
  const UnitFile* file = isConsole_ ? &units.console() : units.connected(number_);
  return file != nullptr ? file->bytesWritten() : 0;
}

// The console counts as connected. For other units this is a plain lookup that connects nothing,
// so it can be asked before the first transfer.
bool TextUnit::isConnected() const {
  return isConsole_ || Run::current().units().connected(number_) != nullptr;
}

// Empty for the console as well as for a unit that is not connected; isConnected tells the two
// apart.
std::string TextUnit::fileName() const {
  if (isConsole_) return {};
  const UnitFile* file = Run::current().units().connected(number_);
  return file != nullptr ? file->fileName() : std::string();
}

} // namespace recio
