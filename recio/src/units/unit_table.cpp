// The table of units, and opening and closing units by number.
#include "units/unit_table.h"

#include <string>

namespace recio {
namespace {

// In bytes. A longer answer is cut, not refused: of a 300-byte line, the first 255 bytes become
// the name.
constexpr std::size_t maxPromptAnswer = 255;

// Only spaces count as blanks; a tab stays. An all-blank name comes out empty, which is what makes
// open ask for one. The result points into the caller's text.
std::string_view trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return s;
}

} // namespace

UnitFile& UnitTable::makeConsole() {
  console_ = std::make_unique<UnitFile>(UnitFile::Console{});
  return *console_;
}

// Does not look for an entry with the same number, so callers ask connected() first. The new entry
// holds its place before it has a file; a caller whose connection fails must remove it.
UnitFile* UnitTable::add(int number, const Statement& st) {
  if (used_ == maxUnits) {
    st.raise(ErrorNumber::tooManyUnits, number);
    return nullptr; // only after an in-process run end
  }
  slots_[used_] = std::make_unique<UnitFile>(number);
  return slots_[used_++].get();
}

void UnitTable::remove(const UnitFile& unit) {
  // connected() returns a cached pointer without looking at the slots, so one left here would
  // still find the unit after its place was given back.
  for (Recent& recent : recent_)
    recent = {};
  for (int i = 0; i < used_; ++i)
    if (slots_[i].get() == &unit) {
      // The last entry fills the gap, so slots keep no order: with three units, removing slot 0
      // moves slot 2 there and leaves used_ at 2.
      slots_[i] = std::move(slots_[--used_]);
      return;
    }
}

void UnitTable::refuse(int number, const Statement& st) {
  st.raise(ErrorNumber::badUnit, number);
}

UnitFile& UnitTable::connectOnFirstUse(int number, const Statement& st) {
  if (!takes(number)) {
    refuse(number, st);
    return console(); // only after an in-process run end
  }
  UnitFile* unit = add(number, st);
  if (unit == nullptr) return console(); // only after an in-process run end
  unit->connectToDefaultFile(st);
  if (unit->isConnected()) return *unit;
  remove(*unit); // the system refused dflt.n: reported, the run ends
  return console();
}

void UnitTable::open(int number, std::string_view name, std::string_view status,
                     const Statement& st) {
  if (!takes(number)) return refuse(number, st);
  std::string fileName(trimTrailingBlanks(name));
  // Asks again for as long as the answer is blank.
  while (fileName.empty()) {
    UnitFile& con = console();
    con.lineEndIfOpen();
    con.append("Please enter file name");
    con.endLine();
    con.append(" UNIT ");
    con.append(std::to_string(number));
    con.append(":");
    con.leaveLineOpen();
    std::string_view answer = con.nextLine(st);
    if (answer.size() > maxPromptAnswer) answer = answer.substr(0, maxPromptAnswer);
    // Copied, because the answer is valid only until the console's next read.
    fileName.assign(trimTrailingBlanks(answer));
  }
  UnitFile* unit = connected(number);
  // A unit already connected is reused, so reopening it takes no second place.
  if (unit == nullptr && (unit = add(number, st)) == nullptr) return;
  unit->open(std::move(fileName), status, st);
  // A unit that had a file before a refused open still has it and keeps its place; only a fresh
  // entry goes.
  if (!unit->isConnected()) remove(*unit); // left as it was: without a file
}

void UnitTable::openStandardOutput(int number, const Statement& st) {
  if (!takes(number)) return refuse(number, st);
  UnitFile* unit = connected(number);
  if (unit == nullptr && (unit = add(number, st)) == nullptr) return;
  unit->connectStandardOutput(st);
}

void UnitTable::openDescriptor(int number, int fd, std::string_view name, bool flushedAtEnd,
                               const Statement& st) {
  UnitFile* unit = connected(number);
  if (unit == nullptr && (unit = add(number, st)) == nullptr) return;
  unit->connectDescriptor(fd, std::string(name), flushedAtEnd, st);
}

void UnitTable::close(int number, const Statement& st) {
  if (!takes(number)) return refuse(number, st);
  UnitFile* unit = connected(number);
  if (unit == nullptr) return;
  unit->disconnect(st);
  remove(*unit);
}

void UnitTable::writeOutAll(const Statement& st) {
  for (int i = 0; i < used_; ++i) {
    slots_[i]->writeThrough();
    slots_[i]->flush(st);
  }
  console().writeThrough();
  console().writeOut();
}

void UnitTable::finishRecordsInProgress() {
  for (int i = 0; i < used_; ++i)
    slots_[i]->finishRecordInProgress();
  // Tests the pointer instead of calling console(), which would create one just to find nothing in
  // progress.
  if (console_) console_->finishRecordInProgress();
}

void UnitTable::forget() {
  for (Recent& recent : recent_)
    recent = {};
  for (int i = 0; i < used_; ++i)
    slots_[i].reset();
  used_ = 0;
  // The console object survives, so references to it stay valid.
  if (console_) console_->forget();
}

} // namespace recio
