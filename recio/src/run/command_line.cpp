// The command line's needs: what stands at a name, refusing arguments, and
// the reports moved to standard error.
#include "recio/command_line.h"

#include <string>

#include "run/run.h"
#include "units/platform.h"

namespace recio {

PathKind pathKind(std::string_view name) {
  const std::string path(name);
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
