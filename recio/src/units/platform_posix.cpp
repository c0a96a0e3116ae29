// The platform calls on POSIX systems.
#include "units/platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recio::platform {
namespace {

// A program started with standard input, output or error closed would be
// given that descriptor for the first file it opens, and console text would
// land in that file. /dev/null, opened for reading only, takes the closed
// stream's place at start-up: reading it meets the end of the input, and a
// write to it is refused (EBADF) as a write to the closed stream would be,
// so that a program's output to it is a failure, not a success.
struct StandardStreams {
  StandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      int n = ::open("/dev/null", O_RDONLY);
      if (n >= 0 && n != fd) {
        ::dup2(n, fd);
        ::close(n);
      }
    }
  }
} standardStreams;

} // namespace

FileKind fileKind(const char* name, long long* bytes) {
  if (bytes != nullptr) *bytes = -1;
  struct stat st;
  if (::stat(name, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileKind::missing : FileKind::other;
  if (S_ISREG(st.st_mode)) {
    if (bytes != nullptr) *bytes = static_cast<long long>(st.st_size);
    return FileKind::regular;
  }
  if (S_ISDIR(st.st_mode)) return FileKind::directory;
  return FileKind::other;
}

int openForReading(const char* name) {
  int fd;
  do
    fd = ::open(name, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int createExclusive(const char* name) {
  int fd;
  do
    fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int openEmptied(const char* name) {
  int fd;
  do
    fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

long readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool writeAll(int fd, const char* data, std::size_t size, std::size_t* written) {
  std::size_t done = 0;
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written != nullptr) *written = done;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    done += static_cast<std::size_t>(n);
  }
  if (written != nullptr) *written = done;
  return true;
}

void closeFile(int fd) {
  if (fd >= 0) ::close(fd);
}

namespace {

// A regular file or a named pipe has an identity a user can name twice; a
// device read and written at once (/dev/null) is no conflict.
bool idOfStat(const struct stat& st, FileId& id) {
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return false;
  id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  return true;
}

} // namespace

bool fileId(const char* name, FileId& id) {
  struct stat st;
  return ::stat(name, &st) == 0 && idOfStat(st, id);
}

bool descriptorFileId(int fd, FileId& id) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && idOfStat(st, id);
}

bool isClosedPipe(int error) {
  return error == EPIPE;
}

void keepRunningOnClosedPipe() {
  ::signal(SIGPIPE, SIG_IGN);
}

int usableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}
int lastError() {
  return errno;
}
const char* errorText(int error) {
  return std::strerror(error);
}
int badNameError() {
  return EINVAL;
}
int directoryError() {
  return EISDIR;
}

} // namespace recio::platform
