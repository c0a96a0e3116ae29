// The command line's needs: what stands at a name, refusing arguments, and
// the reports moved to standard error.
#include "recio/command_line.h"

#include <string>

#include "run/run.h"
#include "units/platform.h"
#include "units/platform_files.h"

namespace recio {

PathKind pathKind(std::string_view name) {
  const std::string path(name);
  // A NUL inside the name would end the C string early, and a different, shorter name would be
  // looked up.
  if (path.find('\0') != std::string::npos) return PathKind::missing;
  switch (platform::fileKind(path.c_str())) {
  case platform::FileKind::missing:
    return PathKind::missing;
  case platform::FileKind::regular:
    return PathKind::file;
  case platform::FileKind::directory:
    return PathKind::directory;
  case platform::FileKind::other:
    break;
  }
  return PathKind::other;
}

namespace {

// The file a name reaches; false for none (or a name holding a NUL).
bool idOf(std::string_view name, platform::FileId& id) {
  // The NUL test comes first, so the platform is asked only about the complete name.
  const std::string path(name);
  return path.find('\0') == std::string::npos && platform::fileId(path.c_str(), id);
}

} // namespace

bool sameFile(std::string_view a, std::string_view b) {
  platform::FileId first, second;
  // Compares file identities, not spellings, so "a" and "./a" match. When either name reaches no
  // file the answer is false, even for two equal names.
  return idOf(a, first) && idOf(b, second) && first == second;
}

bool isStandardOutputFile(std::string_view name) {
  platform::FileId file, output;
  // Also false when the identity of standard output cannot be obtained.
  return idOf(name, file) && platform::descriptorFileId(platform::standardOutput, output) &&
         file == output;
}

std::string replaceFile(std::string_view from, std::string_view to) {
  const std::string source(from), target(to);
  const int error = platform::replaceFile(source.c_str(), target.c_str());
  // An empty result means success; otherwise it is the system's text for the error.
  return error == 0 ? "" : platform::errorText(error);
}

void setRunEndNote(RunEndNote note) {
  Run::current().setEndNote(note);
}

void printNote(const ProgramInfo& info, std::string_view message) {
  Run::current().note(std::string(info.name) + ": " + std::string(message));
}

// Returns at most `count` bytes. A file that cannot be opened gives an empty string, just as an
// empty file does.
std::string fileStart(std::string_view name, std::size_t count) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return "";
  const int fd = platform::openForReading(path.c_str());
  if (fd < 0) return "";
  std::string bytes(count, '\0');
  std::size_t got = 0;
  long n = 0;
  // One read may deliver less than asked, so reading goes on until `count` bytes are in, the file
  // ends (0) or a read fails (negative); what arrived before a failure is kept.
  while (got < count && (n = platform::readSome(fd, bytes.data() + got, count - got)) > 0)
    got += static_cast<std::size_t>(n);
  platform::closeFile(fd);
  // Cuts off the NUL filler beyond the bytes actually read.
  bytes.resize(got);
  return bytes;
}

void endRunWith(const ProgramInfo& info, std::string_view message, int status) {
  Run::current().endWith(std::string(info.name) + ": " + std::string(message), status);
}

void refuseArguments(const ProgramInfo& info, std::string_view message) {
  std::string text(info.name);
  text += ": ";
  text += message;
  text += lineEnd;
  text += "Try '";
  text += info.name;
  text += " --help'.";
  text += lineEnd;
  // Written directly to standard error as one text, past the units and the error report, so
  // nothing is counted.
  platform::writeAll(platform::standardError, text.data(), text.size());
  // Status 2 is none of the severities' exit statuses (0, 4, 8, 12, 16), so a caller can tell
  // refused arguments from a run that met errors.
  Run::current().endBeforeStart(2);
}

void reportOnStandardError() {
  Run::current().reportOnStandardError();
}

} // namespace recio
