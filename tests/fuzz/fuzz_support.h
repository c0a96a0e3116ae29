// Shared by the fuzz targets: a scratch directory to work in, and a run end
// that returns to the target instead of leaving the process.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "run/run.h"

namespace fuzz {

struct RunEnded {
  int status;
};

inline void throwOnRunEnd(int status) {
  throw RunEnded{status};
}

// Enters a private scratch directory once, and silences the console.
inline void enterScratch() {
  static bool done = [] {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("recio-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    recio::Run::current().setEndHandler(throwOnRunEnd);
    return true;
  }();
  (void)done;
}

inline void writeFile(const char* name, std::string_view bytes) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  close(fd);
}

// Standard input reads `bytes` from here on.
inline void setStandardInput(std::string_view bytes) {
  writeFile("stdin.txt", bytes);
  int fd = open("stdin.txt", O_RDONLY);
  if (fd >= 0) {
    dup2(fd, 0);
    close(fd);
  }
}

// Splits the input at a separator line "\n--\n" into up to `count` parts.
inline std::size_t splitParts(std::string_view data, std::string_view* parts, std::size_t count) {
  std::size_t n = 0;
  while (n + 1 < count) {
    std::size_t at = data.find("\n--\n");
    if (at == std::string_view::npos) break;
    parts[n++] = data.substr(0, at + 1);
    data.remove_prefix(at + 4);
  }
  parts[n++] = data;
  for (std::size_t i = n; i < count; ++i)
    parts[i] = {};
  return n;
}

// Empties the scratch directory: every run starts on the files it is given.
inline void clearScratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// True when a part holds a byte that could take a file name out of the
// scratch directory: the programs open names taken from their input.
inline bool leavesScratch(std::string_view part) {
  return part.find('/') != std::string_view::npos;
}

// Runs `body` as one run of the library, from a fresh state.
template <class Body> void oneRun(Body body) {
  recio::Run::current().reset();
  try {
    body();
  } catch (const RunEnded&) {
  }
  recio::Run::current().reset();
}

} // namespace fuzz
