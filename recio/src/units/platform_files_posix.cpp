// Renaming and removing files on POSIX systems.
#include "units/platform_files.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace recio::platform {

// Maps each call to one system call, with errno read straight after a failure.
long long fileBytes(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The rename is atomic: `to` names either the old file or the new.
int replaceFile(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? 0 : errno;
}

int removeFile(const char* name) {
  return ::unlink(name) == 0 ? 0 : errno;
}

} // namespace recio::platform
