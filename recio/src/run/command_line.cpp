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
  // A C string ends at its first NUL, so "a\0b" would otherwise be looked up as "a", another file.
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

// The file a name reaches ("-": the standard stream `fd`); false for none
// (or a name holding a NUL).
bool idOf(std::string_view name, int fd, platform::FileId& id) {
  if (name == standardStreamName) return platform::descriptorFileId(fd, id);
  const std::string path(name);
  return path.find('\0') == std::string::npos && platform::fileId(path.c_str(), id);
}

} // namespace

// Returns the index of the first input that is the same file as the output, or -1. File identities
// are compared, not spellings: with inputs "a" and "b", output "./b" gives 1. The name "-" means
// standard output for the output but standard input for an input.
int outputInputIndex(std::string_view output, const std::vector<std::string>& inputs) {
  platform::FileId target, input;
  // An output that does not exist yet has no identity, so it cannot be one of the inputs.
  if (!idOf(output, platform::standardOutput, target)) return -1;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (idOf(inputs[i], platform::standardInput, input) && input == target)
      return static_cast<int>(i);
  return -1;
}

// An empty result means that no reason to refuse the name was found; otherwise it is the system's
// wording of the reason.
std::string readRefusal(std::string_view name) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return platform::errorText(platform::badNameError());
  switch (platform::fileKind(path.c_str())) {
  case platform::FileKind::directory:
    return platform::errorText(platform::directoryError());
  case platform::FileKind::other: {
    // A pipe or a device is opened when it is read; a name the system
    // cannot look at is refused as it says.
    const platform::OutputTarget what = platform::outputTarget(path.c_str());
    return what.kind == platform::OutputTarget::Kind::refused ? platform::errorText(what.error)
                                                              : "";
  }
  // A missing file goes on to the open as well, so that its refusal comes from the system's own
  // error.
  case platform::FileKind::missing:
  case platform::FileKind::regular:
    break;
  }
  const int fd = platform::openForReading(path.c_str());
  // The error is read straight after the failed open, before another system call can replace it.
  if (fd < 0) return platform::errorText(platform::lastError());
  platform::closeFile(fd);
  return "";
}

int usableProcessors() {
  return platform::usableProcessors();
}

void setRunEndNote(RunEndNote note) {
  Run::current().setEndNote(note);
}

void printNote(const ProgramInfo& info, std::string_view message) {
  Run::current().note(std::string(info.name) + ": " + std::string(message));
}

// Gives at most `count` bytes. An empty string can mean a name that cannot be opened, a failed
// first read or an empty file; the caller cannot tell which.
std::string fileStart(std::string_view name, std::size_t count) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return "";
  const int fd = platform::openForReading(path.c_str());
  if (fd < 0) return "";
  std::string bytes(count, '\0');
  std::size_t got = 0;
  long n = 0;
  // One read may give fewer bytes than asked, so reading goes on until `count` is reached, the
  // file ends (0) or a read fails (negative). Bytes already read are kept after a failure.
  while (got < count && (n = platform::readSome(fd, bytes.data() + got, count - got)) > 0)
    got += static_cast<std::size_t>(n);
  platform::closeFile(fd);
  // Cuts off the unused zero bytes: a 10-byte file asked for 16 gives 10.
  bytes.resize(got);
  return bytes;
}

void endRunWith(const ProgramInfo& info, std::string_view message, int status) {
  Run::current().endWith(std::string(info.name) + ": " + std::string(message), status);
}

// Both lines are built as one text and written directly to standard error, not through the run's
// console, before the run is ended with status 2.
void refuseArguments(const ProgramInfo& info, std::string_view message) {
  std::string text(info.name);
  text += ": ";
  text += message;
  text += lineEnd;
  text += "Try '";
  text += info.name;
  text += " --help'.";
  text += lineEnd;
  platform::writeAll(platform::standardError, text.data(), text.size());
  Run::current().endBeforeStart(2);
}

void reportOnStandardError() {
  Run::current().reportOnStandardError();
}

} // namespace recio
