// The platform calls on POSIX systems.
#include "units/platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recio::platform {
namespace {

// A program started with standard input, output or error closed would be
// given that descriptor for the first file it opens, and console text would
// land in that file. /dev/null takes the closed stream's place at start-up:
// reading it meets the end of the input, as a closed stream should.
struct StandardStreams {
  StandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      int n = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (n >= 0 && n != fd) {
        ::dup2(n, fd);
        ::close(n);
      }
    }
  }
} standardStreams;

} // namespace

FileKind fileKind(const char* name) {
  struct stat st;
  if (::stat(name, &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileKind::missing : FileKind::other;
  if (S_ISREG(st.st_mode)) return FileKind::regular;
  if (S_ISDIR(st.st_mode)) return FileKind::directory;
  return FileKind::other;
}

// Opened without waiting: a named pipe with no writer would hold a blocking
// open for ever (a unit opens an existing output for reading first). The
// reads that follow wait as usual.
int openForReading(const char* name) {
  int fd;
  do
    fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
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

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void closeFile(int fd) {
  if (fd >= 0) ::close(fd);
}

bool fileId(const char* name, FileId& id) {
  struct stat st;
  if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  return true;
}

bool descriptorFileId(int fd, FileId& id) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  return true;
}

bool isClosedPipe(int error) {
  return error == EPIPE;
}

void keepRunningOnClosedPipe() {
  ::signal(SIGPIPE, SIG_IGN);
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
