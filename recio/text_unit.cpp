// The unit table, opening and closing files, line input and buffered output,
// and the end of a run.
#include "recio/text_unit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "recio/error_report.h"
#include "recio/platform.h"
#include "recio/unit_table.h"

namespace recio {
namespace {

// Keeps the numbered units and the console, and carries their input and output through buffers
// each unit owns. UnitTable::find gives a number its entry, open or connectOnFirstUse binds that
// entry to descriptors through connect, and disconnect unbinds it but leaves it in the table.
// Unread input lies in in_ from inBegin_ to inEnd_, and inScanned_ marks how far the search for a
// line end has come. Output gathers in out_ up to outSize_ until flush writes it. raiseError can
// return when a run ends in process, so the code after it still matters.
constexpr std::size_t inputBufferSize = 128 * 1024;
constexpr std::size_t outputBufferSize = 128 * 1024;
constexpr std::size_t maxPromptAnswer = 255;

std::string_view trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return s;
}

enum class Status { old, fresh, unknown, invalid };

// Case and trailing blanks do not count, so "New " gives fresh; an empty status matches nothing
// and is invalid.
Status parseStatus(std::string_view s) {
  s = trimTrailingBlanks(s);
  std::string lower;
  for (char c : s)
    lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
  if (lower == "old") return Status::old;
  if (lower == "new") return Status::fresh;
  if (lower == "unknown") return Status::unknown;
  return Status::invalid;
}

} // namespace

// ---------------------------------------------------------------- table ----

TextUnit& UnitTable::console() {
  // Built at the first call and never deleted, so the console is still usable while other static
  // objects are being destroyed.
  static TextUnit* unit = [] {
    auto* u = new TextUnit();
    u->isConsole_ = true;
    u->connected_ = true;
    u->number_ = -1;
    u->fd_ = platform::standardInput;
    u->writeFd_ = platform::standardOutput;
    return u;
  }();
  return *unit;
}

// A number not seen before gets an entry without a file, so merely asking for a unit takes one of
// the places; only forget gives them back.
TextUnit& UnitTable::find(int number) {
  for (int i = 0; i < used_; ++i)
    if (slots_[i]->number_ == number) return *slots_[i];
  if (used_ == maxUnits) raiseError(errTooManyUnits, number);
  slots_[used_].reset(new TextUnit());
  slots_[used_]->number_ = number;
  return *slots_[used_++];
}

// The entries stay in the table, unconnected, and can be opened again. The console is only
// flushed, since disconnect does nothing to it.
void UnitTable::closeAll(bool writeOut) {
  for (int i = 0; i < used_; ++i)
    slots_[i]->disconnect(writeOut);
  if (writeOut) console().flush();
}

void UnitTable::forget() {
  for (int i = 0; i < used_; ++i) {
    slots_[i]->disconnect(false);
    slots_[i].reset();
  }
  used_ = 0;
  TextUnit& con = console();
  // The console is never disconnected, so what connect resets for a file is reset here by hand;
  // its buffers stay allocated.
  con.outSize_ = 0;
  con.lineOpen_ = false;
  con.inBegin_ = con.inEnd_ = con.inScanned_ = 0;
  con.atEnd_ = false;
  con.broken_ = false;
}

UnitTable& UnitTable::instance() {
  static UnitTable table;
  return table;
}

TextUnit& TextUnit::console() {
  return UnitTable::console();
}
TextUnit& TextUnit::unit(int number) {
  return UnitTable::instance().find(number);
}

TextUnit::~TextUnit() {
  disconnect(false);
}

// --------------------------------------------------------- open, close ----

TextUnit& TextUnit::open(int number, std::string_view name, std::string_view status,
                         SourcePlace where) {
  // The place is set first because the prompt, the flush of the old file and the checks below can
  // all raise errors.
  setStatementPlace(where);
  TextUnit& u = unit(number);
  std::string fileName(trimTrailingBlanks(name));
  while (fileName.empty()) {
    TextUnit& con = console();
    con.lineEndIfOpen();
    con.append("Please enter file name\r\n UNIT ");
    con.append(std::to_string(number));
    con.append(":");
    // Marks the prompt as an unfinished line, which nextLine ends once the answer has arrived.
    con.lineOpen_ = true;
    std::string_view answer = con.nextLine();
    if (answer.size() > maxPromptAnswer) answer = answer.substr(0, maxPromptAnswer);
    // The answer is a view into the console's input buffer, so it is copied before another read
    // can move those bytes.
    fileName.assign(trimTrailingBlanks(answer));
  }

  Status st = parseStatus(status);
  if (st == Status::invalid) {
    raiseError(errBadStatus, number, status);
    return u;
  }
  // c_str() ends at the first NUL, so a name with one inside would open a different, shorter name.
  if (fileName.find('\0') != std::string::npos) {
    raiseError(errCannotOpen, number,
               fileName + ": " + platform::errorText(platform::badNameError()));
    return u;
  }
  platform::FileKind kind = platform::fileKind(fileName.c_str());
  bool exists = kind != platform::FileKind::missing;
  // Unknown accepts both cases. A mismatch returns before the disconnect below, so the unit keeps
  // its present file.
  if ((st == Status::old && !exists) || (st == Status::fresh && exists)) {
    raiseError(errStatusMismatch, number);
    return u;
  }
  if (kind == platform::FileKind::directory) {
    raiseError(errCannotOpen, number,
               fileName + ": " + platform::errorText(platform::directoryError()));
    return u;
  }
  if (u.connected_) u.disconnect(true);
  if (exists) {
    int fd = platform::openForReading(fileName.c_str());
    if (fd < 0) {
      raiseError(errCannotOpen, number,
                 fileName + ": " + platform::errorText(platform::lastError()));
      return u;
    }
    // No write descriptor yet: prepareWrite opens one at the first write and empties the file
    // then, so reading alone leaves the contents as they are.
    u.connect(fd, -1, std::move(fileName), true);
  } else {
    int fd = platform::createExclusive(fileName.c_str());
    if (fd < 0) {
      raiseError(errCannotOpen, number,
                 fileName + ": " + platform::errorText(platform::lastError()));
      return u;
    }
    // The new file is read and written through the same descriptor, and there is nothing in it to
    // empty.
    u.connect(fd, fd, std::move(fileName), false);
  }
  return u;
}

void TextUnit::close(int number, SourcePlace where) {
  setStatementPlace(where);
  TextUnit& u = unit(number);
  // For a number never used, unit has just made an entry without a file, and closing it does
  // nothing.
  if (u.connected_) u.disconnect(true);
}

void TextUnit::connect(int readFd, int writeFd, std::string name, bool truncateOnWrite) {
  connected_ = true;
  fd_ = readFd;
  writeFd_ = writeFd;
  name_ = std::move(name);
  truncateOnWrite_ = truncateOnWrite;
  broken_ = false;
  lineOpen_ = false;
  atEnd_ = false;
  inBegin_ = inEnd_ = inScanned_ = 0;
  outSize_ = 0;
}

void TextUnit::disconnect(bool writeOut) {
  if (isConsole_) return;
  if (!connected_) return;
  if (writeOut) flush();
  connected_ = false; // before closing: a failed flush must not come back here
  // A file created by open has equal descriptors, and this test keeps it from being closed twice.
  if (writeFd_ >= 0 && writeFd_ != fd_) platform::closeFile(writeFd_);
  platform::closeFile(fd_);
  fd_ = writeFd_ = -1;
  outSize_ = 0;
  lineOpen_ = false;
  name_.clear();
}

TextUnit& TextUnit::connectOnFirstUse() {
  // The entry itself stays unconnected, so a later open can still give unit 5 or 6 a file of its
  // own.
  if (number_ == 5 || number_ == 6) return console();
  // A unit used without a file connects itself, silently, to "dflt.n".
  std::string name = "dflt." + std::to_string(number_);
  platform::FileKind kind = platform::fileKind(name.c_str());
  int fd = kind == platform::FileKind::missing     ? platform::createExclusive(name.c_str())
           : kind == platform::FileKind::directory ? -1
                                                   : platform::openForReading(name.c_str());
  if (fd < 0) {
    // A directory was never passed to an open call, so its error comes from directoryError and not
    // from the last system error.
    int error =
        kind == platform::FileKind::directory ? platform::directoryError() : platform::lastError();
    raiseError(errCannotOpen, number_, name + ": " + platform::errorText(error));
    // Serious: the run has ended. Only an in-process run end returns here.
    return *this;
  }
  connect(fd, kind == platform::FileKind::missing ? fd : -1, std::move(name),
          kind != platform::FileKind::missing);
  return *this;
}

// -------------------------------------------------------------- reading ----

bool TextUnit::fillBuffer() {
  if (!in_) {
    inCapacity_ = inputBufferSize;
    in_.reset(new char[inCapacity_]);
  }
  // Unread bytes slide to the front: begin 100, scanned 130 and end 130 become 0, 30 and 30. This
  // overwrites lines already handed out, so a view from nextLine lasts only until the next call.
  if (inBegin_ > 0) {
    std::memmove(in_.get(), in_.get() + inBegin_, inEnd_ - inBegin_);
    inEnd_ -= inBegin_;
    inScanned_ -= inBegin_;
    inBegin_ = 0;
  }
  // After the slide, a full buffer holds nothing but one unfinished line, so only more room helps:
  // 131,072 bytes become 262,144.
  if (inEnd_ == inCapacity_) { // one line longer than the buffer
    std::unique_ptr<char[]> bigger(new char[inCapacity_ * 2]);
    std::memcpy(bigger.get(), in_.get(), inEnd_);
    in_ = std::move(bigger);
    inCapacity_ *= 2;
  }
  long n = platform::readSome(fd_, in_.get() + inEnd_, inCapacity_ - inEnd_);
  if (n < 0) {
    int err = platform::lastError();
    // Set before the report, so that if it returns, nextLine stops reading and hands out what is
    // buffered as the last line.
    atEnd_ = true;
    raiseError(errCannotRead, reportNumber(),
               (isConsole_ ? std::string("standard input") : name_) + ": " +
                   platform::errorText(err));
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  inEnd_ += static_cast<std::size_t>(n);
  return true;
}

std::string_view TextUnit::nextLine() {
  if (isConsole_) flush(); // a question is on the screen before the answer is awaited
  for (;;) {
    if (inScanned_ < inBegin_) inScanned_ = inBegin_;
    const char* base = in_ ? in_.get() : nullptr;
    // A line ends at LF or at CR LF; a CR anywhere else is a character of
    // the record (a file converted twice ends its lines in CR CR LF: the
    // first CR stays, past the columns a layout reads).
    const char* lf =
        inScanned_ < inEnd_
            ? static_cast<const char*>(std::memchr(base + inScanned_, '\n', inEnd_ - inScanned_))
            : nullptr;
    std::size_t lineEnd = 0, next = 0;
    if (lf != nullptr) {
      lineEnd = static_cast<std::size_t>(lf - base);
      next = lineEnd + 1;
      // For "AB\r\n" from 0, the LF is at 3, so next is 4 and the line end drops to 2. The first
      // test keeps an empty line from looking at the byte before its own start.
      if (lineEnd > inBegin_ && base[lineEnd - 1] == '\r') --lineEnd;
    } else {
      // The next search starts at the new bytes, so a long line is not scanned again after each
      // read.
      inScanned_ = inEnd_; // no line end yet: read more
      if (!atEnd_) {
        // The result is not needed: atEnd_ tells the next round whether to read on or to settle
        // for what is there.
        fillBuffer();
        continue;
      }
      if (inBegin_ == inEnd_) {
        raiseError(errEndOfFile, reportNumber());
        return {}; // only after an in-process run end
      }
      lineEnd = next = inEnd_; // a last line without a line end is still a line
    }
    std::size_t begin = inBegin_;
    // The line is consumed before the console append below; that append touches only the output
    // buffer, so the returned view stays valid.
    inBegin_ = inScanned_ = next;
    if (isConsole_ && lineOpen_) {
      // The answer ends the prompt's line: a terminal echoed the Enter key;
      // otherwise the line end is written so that the record stays readable.
      if (!platform::isTerminal(platform::standardInput)) append("\r\n");
      lineOpen_ = false;
    }
    return {in_.get() + begin, lineEnd - begin};
  }
}

void TextUnit::waitForLine() {
  flush();
  char c;
  // Reading byte by byte leaves whatever follows the line feed in standard input.
  while (platform::readSome(platform::standardInput, &c, 1) == 1 && c != '\n') {
  }
}

// -------------------------------------------------------------- writing ----

void TextUnit::prepareWrite() {
  if (isConsole_) return;
  if (truncateOnWrite_) {
    // The first write to a file opened on existing contents empties it.
    truncateOnWrite_ = false;
    // This is a second descriptor beside fd_, which stays open for reading; disconnect closes
    // both.
    int fd = platform::openEmptied(name_.c_str());
    if (fd < 0) {
      broken_ = true;
      raiseError(errCannotWrite, number_,
                 name_ + ": " + platform::errorText(platform::lastError()));
      return;
    }
    writeFd_ = fd;
  }
  // Flushing above half leaves a statement's first record at least half of the buffer before it
  // has to grow.
  if (outSize_ > outCapacity_ / 2) flush();
}

char* TextUnit::growOutput(std::size_t offset, std::size_t bytes) {
  std::size_t need = offset + bytes;
  // Growth at least doubles and starts at 131,072 bytes: from that capacity, a need of 300,000
  // passes 262,144 and ends at 524,288.
  std::size_t cap = std::max(outCapacity_ * 2, outputBufferSize);
  while (cap < need)
    cap *= 2;
  std::unique_ptr<char[]> bigger(new char[cap]);
  // The whole old capacity is copied, not just outSize_ bytes, because a record being built lies
  // beyond outSize_ until endRecord counts it. Pointers obtained from outputAt earlier are invalid
  // after this.
  if (out_) std::memcpy(bigger.get(), out_.get(), outCapacity_);
  out_ = std::move(bigger);
  outCapacity_ = cap;
  return out_.get() + offset;
}

void TextUnit::append(std::string_view text) {
  std::memcpy(outputAt(outSize_, text.size()), text.data(), text.size());
  outSize_ += text.size();
}

// size is a position in the buffer, not the record's length: with 40 bytes pending and a record of
// 10 it is 50, and the line end makes it 52.
void TextUnit::endRecord(std::size_t size, bool lineEnd) {
  outSize_ = size;
  if (lineEnd) {
    char* p = outputAt(outSize_, 2);
    p[0] = '\r';
    p[1] = '\n';
    outSize_ += 2;
  }
  lineOpen_ = !lineEnd;
  // The console is written at once so that its output is visible; a file waits until the buffer is
  // half full.
  if (isConsole_ || outSize_ >= outCapacity_ / 2) flush();
}

void TextUnit::lineEndIfOpen() {
  if (lineOpen_) {
    append("\r\n");
    lineOpen_ = false;
  }
}

void TextUnit::flush() {
  if (outSize_ == 0) return;
  std::size_t size = outSize_;
  // Emptied before the write, so a flush that happens while a failure is being reported cannot
  // send the same bytes again.
  outSize_ = 0;
  // Output of a broken unit is dropped in silence, so a refused write is reported once and not at
  // each later flush.
  if (broken_ || writeFd_ < 0) return;
  if (!platform::writeAll(writeFd_, out_.get(), size)) {
    broken_ = true;
    if (isConsole_) return; // nowhere left to tell it
    raiseError(errCannotWrite, number_, name_ + ": " + platform::errorText(platform::lastError()));
  }
}

} // namespace recio
