// Renaming and removing files on POSIX systems.
#include "units/platform_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

OutputTarget outputTarget(const char* name) {
  OutputTarget target;
  target.path = name;
  struct stat st;
  if (::stat(name, &st) != 0) {
    const int error = errno;
    struct stat link;
    if (error == ENOENT && ::lstat(name, &link) != 0) return target; // nothing at all
    // A link to nothing, or a name the system cannot look at (too long, a
    // folder it may not search, a loop of links): said as the system says it.
    target.kind = OutputTarget::Kind::refused;
    target.error = error;
    return target;
  }
  if (S_ISREG(st.st_mode)) {
    target.kind = OutputTarget::Kind::regular;
    target.mode = static_cast<unsigned>(st.st_mode & 07777);
    target.hasMode = true;
    struct stat link;
    if (::lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
      // Written in the place of the file the link reaches: the link stays.
      if (char* real = ::realpath(name, nullptr)) {
        target.path = real;
        std::free(real);
      }
    }
  } else if (S_ISDIR(st.st_mode)) {
    target.kind = OutputTarget::Kind::directory;
  } else if (S_ISCHR(st.st_mode)) {
    target.kind = OutputTarget::Kind::device;
  } else if (S_ISFIFO(st.st_mode)) {
    target.kind = OutputTarget::Kind::pipe;
  } else {
    target.kind = OutputTarget::Kind::other;
  }
  return target;
}

std::size_t longestEntryName() {
  return NAME_MAX;
}

int createPartial(const char* name, const unsigned* mode, int& error) {
  int fd;
  do
    fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode != nullptr ? *mode : 0666);
  while (fd < 0 && errno == EINTR);
  // The target's own bits, whatever the creation mask takes away.
  if (fd < 0) error = errno;
  if (fd >= 0 && mode != nullptr) ::fchmod(fd, static_cast<mode_t>(*mode));
  return fd;
}

int openWriteThrough(const char* name, int& error) {
  int fd;
  do
    fd = ::open(name, O_WRONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) error = errno;
  return fd;
}

// The data and what reading it needs (its size); times and the like may
// follow later.
int syncFile(int fd) {
#if defined(__linux__)
  return ::fdatasync(fd) == 0 ? 0 : errno;
#else
  return ::fsync(fd) == 0 ? 0 : errno;
#endif
}

bool startWriteBack(int fd, long long from, long long bytes) {
#if defined(__linux__)
  return ::sync_file_range(fd, from, bytes, SYNC_FILE_RANGE_WRITE) == 0;
#else
  (void)fd;
  (void)from;
  (void)bytes;
  return false;
#endif
}

} // namespace recio::platform
