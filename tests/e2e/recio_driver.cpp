// A small program on the library for end-to-end tests of units, files, free
// form and the error report: it carries out the operations named on its
// command line, in order.
//
//   open U NAME STATUS       close U            skip U
//   readint U LAYOUT N       readreal U LAYOUT N    readtext U LAYOUT N LEN
//   writeint U LAYOUT        writereal U LAYOUT     writetext U LAYOUT
//   writeadv U LAYOUT        (writetext without a line end)
//   freeint U                freetext U LEN     (read free-form, echo on the console)
//   say TEXT                 (free-form write of TEXT to the console)
//   empty U                  (empty free-form write)
//   dot                      (('.', $) to the console)
//   refuse TEXT              stop    stopprompt
//   return                   exit    (main returns 0 / std::exit(0), no stopRun)
//   atexit U TEXT            (an atexit handler that writes TEXT to unit U: first,
//                            before any statement, it runs after the library's)
//   global U TEXT            (a global object whose destructor writes TEXT to U)
//   threadline U TEXT        (the line TEXT written to U by another thread through
//                            the unit's LineWriter; a refused write then raised)
//   threadwrite U TEXT       (the same, a refused write left to the library)
//   note TEXT                (TEXT, the status and the error that ended the run as
//                            the run's end note)
//   cycle FIRST COUNT NAME   (units FIRST.. opened on NAME and closed, one at a time)
//   hold FIRST COUNT         (units FIRST.. opened on files uFIRST.. and left open)
//   syswords FAILURE         (the system's words for a failure, on the console:
//                            file-not-found, path-not-found, is-directory,
//                            access-denied or disk-full)
//
// Values read stay in the driver's registers (integers, reals, texts) and
// are what the write commands write.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "recio/command_line.h"
#include "recio/error_report.h"
#include "recio/record_format.h"
#include "recio/text_unit.h"
#include "units/platform.h"

using namespace recio;

namespace {
int unitOf(const char* s) {
  return std::atoi(s);
}

// A line written to a unit late: by an atexit handler, by a global's
// destructor.
void writeLine(int unit, const std::string& text) {
  TextUnit::unit(unit).writeFormatted(RecordFormat("(A)"), WriteItem::text(text));
}
std::string endNote;
std::string noteWithStatus(int status, int endedBy) {
  return endNote + " " + std::to_string(status) + " " + std::to_string(endedBy);
}

int atExitUnit = 0;
std::string atExitText;
void writeAtExit() {
  writeLine(atExitUnit, atExitText);
}
struct LateWriter {
  int unit = 0;
  std::string text;
  ~LateWriter() {
    if (unit != 0) writeLine(unit, text);
  }
};
LateWriter lateWriter;

// The error number this system gives for a failure.
int errorNumber(std::string_view failure) {
#ifdef _WIN32
  if (failure == "file-not-found") return ERROR_FILE_NOT_FOUND;
  if (failure == "path-not-found") return ERROR_PATH_NOT_FOUND;
  if (failure == "access-denied") return ERROR_ACCESS_DENIED;
  if (failure == "disk-full") return ERROR_DISK_FULL;
#else
  if (failure == "file-not-found" || failure == "path-not-found") return ENOENT;
  if (failure == "access-denied") return EACCES;
  if (failure == "disk-full") return ENOSPC;
#endif
  if (failure == "is-directory") return platform::directoryError();
  return 0;
}
} // namespace

int main(int argc, char** argv) {
  std::vector<std::int32_t> ints;
  std::vector<float> reals;
  std::string texts;
  std::size_t textLength = 0, textCount = 0;
  const RecordFormat dot("('.', $)");
  for (int i = 1; i < argc; ++i) {
    std::string op = argv[i];
    auto arg = [&](int k) -> const char* { return i + k < argc ? argv[i + k] : ""; };
    if (op == "atexit") {
      atExitUnit = unitOf(arg(1));
      atExitText = arg(2);
      std::atexit(writeAtExit);
      i += 2;
    } else if (op == "global") {
      lateWriter.unit = unitOf(arg(1));
      lateWriter.text = arg(2);
      i += 2;
    } else if (op == "threadline") {
      LineWriter writer = TextUnit::unit(unitOf(arg(1))).lineWriter();
      const std::string line = std::string(arg(2)) + "\r\n";
      std::thread([&] { writer.write(line); }).join();
      writer.raiseFailure();
      i += 2;
    } else if (op == "threadwrite") {
      LineWriter writer = TextUnit::unit(unitOf(arg(1))).lineWriter();
      const std::string line = std::string(arg(2)) + "\r\n";
      std::thread([&] { writer.write(line); }).join();
      i += 2;
    } else if (op == "note") {
      endNote = arg(1);
      setRunEndNote(noteWithStatus);
      i += 1;
    } else if (op == "open") {
      TextUnit::open(unitOf(arg(1)), arg(2), arg(3));
      i += 3;
    } else if (op == "close") {
      TextUnit::close(unitOf(arg(1)));
      i += 1;
    } else if (op == "skip") {
      TextUnit::unit(unitOf(arg(1))).skipLine();
      i += 1;
    } else if (op == "readint" || op == "readreal" || op == "readtext") {
      RecordFormat f(arg(2));
      std::size_t n = std::strtoul(arg(3), nullptr, 10);
      TextUnit u = TextUnit::unit(unitOf(arg(1)));
      if (op == "readint") {
        ints.assign(n, 0);
        u.readFormatted(f, std::span<std::int32_t>(ints));
      } else if (op == "readreal") {
        reals.assign(n, 0.0f);
        u.readFormatted(f, std::span<float>(reals));
      } else {
        textLength = std::strtoul(arg(4), nullptr, 10);
        textCount = n;
        texts.assign(n * textLength, '?');
        u.readFormatted(f, ReadItem::texts(texts.data(), n, textLength));
        i += 1;
      }
      i += 3;
    } else if (op == "writeint" || op == "writereal" || op == "writetext" || op == "writeadv") {
      RecordFormat f(arg(2));
      TextUnit u = TextUnit::unit(unitOf(arg(1)));
      if (op == "writeint")
        u.writeFormatted(f, std::span<const std::int32_t>(ints));
      else if (op == "writereal")
        u.writeFormatted(f, std::span<const float>(reals));
      else
        u.writeFormatted({f, op == "writetext" ? Advance::yes : Advance::no},
                         WriteItem::texts(texts.data(), textCount, textLength));
      i += 2;
    } else if (op == "freeint") {
      std::int32_t v = -1;
      TextUnit::unit(unitOf(arg(1))).readFree(v);
      std::string s = "value " + std::to_string(v);
      TextUnit::console().writeFree(WriteItem::text(s));
      i += 1;
    } else if (op == "freetext") {
      std::size_t len = std::strtoul(arg(2), nullptr, 10);
      std::string t(len, '?');
      TextUnit::unit(unitOf(arg(1))).readFree(ReadItem::text(t.data(), len));
      std::string s = "[" + t + "]";
      TextUnit::console().writeFree(WriteItem::text(s));
      i += 2;
    } else if (op == "say") {
      std::string s = arg(1);
      TextUnit::console().writeFree(WriteItem::text(s));
      i += 1;
    } else if (op == "empty") {
      TextUnit::unit(unitOf(arg(1))).writeFree();
      i += 1;
    } else if (op == "dot") {
      TextUnit::console().writeFormatted(dot);
    } else if (op == "refuse") {
      reportRefusal(arg(1));
      i += 1;
    } else if (op == "syswords") {
      std::string s = platform::errorText(errorNumber(arg(1)));
      TextUnit::console().writeFree(WriteItem::text(s));
      i += 1;
    } else if (op == "return") {
      return 0;
    } else if (op == "exit") {
      std::exit(0);
    } else if (op == "cycle" || op == "hold") {
      const int first = unitOf(arg(1)), count = unitOf(arg(2));
      for (int u = first; u < first + count; ++u) {
        TextUnit::open(u, op == "cycle" ? std::string(arg(3)) : "u" + std::to_string(u), "unknown");
        if (op == "cycle") TextUnit::close(u);
      }
      i += op == "cycle" ? 3 : 2;
    } else if (op == "stop") {
      stopRun();
    } else if (op == "stopprompt") {
      stopRun(EndPrompt::pressEnter);
    }
  }
  stopRun();
}
