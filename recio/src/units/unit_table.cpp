// The table of units, and opening and closing units by number.
#include "units/unit_table.h"

#include <string>

namespace recio {
namespace {

constexpr std::size_t maxPromptAnswer = 255;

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

UnitFile& UnitTable::find(int number, const Statement& st) {
  for (int i = 0; i < used_; ++i)
    if (slots_[i]->number() == number) return *slots_[i];
  if (used_ == maxUnits) {
    st.raise(ErrorNumber::tooManyUnits, number);
    return console(); // only after an in-process run end
  }
  slots_[used_] = std::make_unique<UnitFile>(number);
  return *slots_[used_++];
}

UnitFile& UnitTable::connectOnFirstUse(UnitFile& unit, const Statement& st) {
  if (unit.number() == 5 || unit.number() == 6) return console();
  unit.connectToDefaultFile(st);
  return unit;
}

UnitFile& UnitTable::open(int number, std::string_view name, std::string_view status,
                          const Statement& st) {
  UnitFile& unit = find(number, st);
  std::string fileName(trimTrailingBlanks(name));
  while (fileName.empty()) {
    UnitFile& con = console();
    con.lineEndIfOpen();
    con.append("Please enter file name\r\n UNIT ");
    con.append(std::to_string(number));
    con.append(":");
    con.leaveLineOpen();
    std::string_view answer = con.nextLine(st);
    if (answer.size() > maxPromptAnswer) answer = answer.substr(0, maxPromptAnswer);
    fileName.assign(trimTrailingBlanks(answer));
  }
  unit.open(std::move(fileName), status, st);
  return unit;
}

void UnitTable::close(int number, const Statement& st) {
  find(number, st).disconnect(st);
}

void UnitTable::closeAll(const Statement& st) {
  for (int i = 0; i < used_; ++i)
    slots_[i]->disconnect(st);
  if (console_) console_->writeOut();
}

void UnitTable::forget() {
  for (int i = 0; i < used_; ++i)
    slots_[i].reset();
  used_ = 0;
  if (console_) console_->forget();
}

} // namespace recio
