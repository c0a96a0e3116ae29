// The formatted statements on a unit: the units' face of the record engine.
// The statement finds its unit, then the engine reads the record's lines from
// the unit's line reader or builds its records in the unit's buffer; the
// diagnostics it hands back are raised on the unit as the statement's
// reports, once the record is committed.
#include "recio/text_unit.h"

#include <vector>

#include "report/statement.h"
#include "run/run.h"
#include "transfers/layout_program.h"
#include "transfers/record_engine.h"
#include "units/unit_file.h"
#include "units/unit_table.h"

namespace recio {
namespace {

// One diagnostic as the error report on the unit.
void raise(const Diagnostic& d, const UnitFile& unit, const Statement& st) {
  st.raise(d.number, unit.reportNumber(), d.text, d.occurrences);
}

// The unit's buffer as the engine's sink. A record is committed after its
// diagnostics are raised: each with the unit told where the record ended
// when it was found, so that a run that ends on it (a stop count) ends the
// record at that field; the reports are held until the record is in the
// unit (HeldReports).
class UnitSink final : public RecordSink {
public:
  UnitSink(UnitFile& unit, const Statement& st, std::vector<Diagnostic>& diagnostics)
      : unit_(unit), st_(st), diagnostics_(diagnostics) {
    recordEnds = &ends_;
    sync();
  }
  void commitRecord(std::size_t end) override {
    commit({end, true});
    st_.errors.printHeldReports();
    sync();
  }
  void commit(WriteEnd end) {
    if (!diagnostics_.empty()) [[unlikely]]
      raiseFound();
    unit_.endRecord(end.size, end.lineEnd, st_);
  }

private:
  [[gnu::noinline]] void raiseFound() {
    for (; raised_ < diagnostics_.size(); ++raised_) {
      unit_.recordInProgress(ends_[raised_]);
      raise(diagnostics_[raised_], unit_, st_);
    }
    unit_.noRecordInProgress();
  }
  char* grow(std::size_t offset, std::size_t bytes) override {
    char* const room = unit_.outputAt(offset, bytes, st_);
    data_ = room - offset;
    capacity_ = unit_.outputCapacity();
    return room;
  }
  void sync() {
    pending_ = unit_.pending();
    data_ = unit_.outputAt(pending_, 0, st_) - pending_;
    capacity_ = unit_.outputCapacity();
  }

  UnitFile& unit_;
  const Statement& st_;
  std::vector<Diagnostic>& diagnostics_;
  std::vector<std::size_t> ends_;
  std::size_t raised_ = 0;
};

// The unit's lines as the engine's source. Before it asks the unit for a
// further line of the record it raises what the lines before were found to
// hold, so that a report of the unit's own (a refused read) comes after
// them.
struct UnitLines {
  UnitFile& unit;
  const Statement& st;
  std::vector<Diagnostic>& diagnostics;
  std::size_t raised = 0;

  void raiseFound() {
    if (!diagnostics.empty()) [[unlikely]]
      raiseFrom();
  }
  [[gnu::noinline]] void raiseFrom() {
    for (; raised < diagnostics.size(); ++raised)
      raise(diagnostics[raised], unit, st);
  }
  static bool next(void* context, std::string_view& line) {
    UnitLines& lines = *static_cast<UnitLines*>(context);
    lines.raiseFound();
    return lines.unit.nextLineIfAny(line, lines.st);
  }
};

// A list the row's slots decline, and any other layout: format control's
// walk into the unit's buffer through the sink, the statement's reports held
// until its record is complete.
[[gnu::noinline]] void writeWalked(UnitFile& u, const LayoutProgram& program, WriteList items,
                                   bool advance, const Statement& st) {
  HeldReports held(st.errors);
  u.beginWrite(st);
  std::vector<Diagnostic> diagnostics;
  UnitSink sink(u, st, diagnostics);
  sink.commit(writeRecordPastSlots(program, items, sink, diagnostics, advance));
}

} // namespace

// A row of slots, which can find nothing wrong, goes straight into the
// unit's buffer (where nothing is reported while it is built: the room for
// a row is far below the longest record); any other list through the sink.
void TextUnit::writeFormatted(const FormatAt& format, std::span<const WriteItem> items) const {
  Run& run = Run::current();
  const Statement st = run.statement(format.where);
  UnitFile& u = run.units().target(number_, isConsole_, st);
  const LayoutProgram& program = programOf(format.format);
  const bool advance = format.advance == Advance::yes;
  char* const row = u.beginRecord(program.rowWidth() + writeStepSlack, st);
  if (char* const end = writeRowSlotsAt(row, program, items)) [[likely]] {
    u.endRecord(u.pending() + static_cast<std::size_t>(end - row), advance, st);
    return;
  }
  writeWalked(u, program, items, advance, st);
}

// The record's first line is taken here, so that a record of one line asks
// the source for no more (a read through a literal takes none).
void TextUnit::readFormatted(const FormatAt& format, std::span<const ReadItem> items) const {
  Run& run = Run::current();
  const Statement st = run.statement(format.where);
  UnitFile& u = run.units().target(number_, isConsole_, st);
  const LayoutProgram& program = programOf(format.format);
  std::vector<Diagnostic> diagnostics;
  UnitLines lines{u, st, diagnostics};
  std::string_view first;
  const bool hasFirst = !program.hasLiteral() && u.nextLineIfAny(first, st);
  LineSource source{{&first, hasFirst ? 1u : 0u}, hasFirst ? &UnitLines::next : nullptr, &lines};
  readUnitRecord(program, items, source, diagnostics);
  lines.raiseFound();
}

} // namespace recio
