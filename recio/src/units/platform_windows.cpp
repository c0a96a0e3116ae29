// The platform calls on Windows, straight on the system's file handles: no
// C runtime translation of line ends, and every failure keeps the system's
// own error code and words.
#include "units/platform.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace recio::platform {
namespace {

// A descriptor is the value of its handle: Windows keeps handle values
// within 32 bits (so that 32- and 64-bit processes can share them), and they
// are multiples of four, so 0 and 1 stay free for the standard streams.
int descriptorOf(HANDLE h) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(h));
}
HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

// Each read from or write to a standard stream moves at most this much: a
// console window refuses larger transfers on some Windows versions.
constexpr DWORD consoleChunk = 16 * 1024;
constexpr DWORD fileChunk = 1u << 30;

DWORD savedError = 0;

int failed() {
  savedError = GetLastError();
  return -1;
}

// The standard handles as the process found them; a missing one stays
// null: reading it meets the end of the input at once, and a write to it is
// refused (as to a closed handle).
struct StandardStreams {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE error = nullptr;
  StandardStreams() {
    input = present(GetStdHandle(STD_INPUT_HANDLE));
    output = present(GetStdHandle(STD_OUTPUT_HANDLE));
    error = present(GetStdHandle(STD_ERROR_HANDLE));
    // In text mode the C runtime would turn each CR LF written into CR CR LF
    // and change what a read sees; the library writes its own line ends.
    const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int fd = 0; fd <= 2; ++fd)
      if (present(GetStdHandle(ids[fd])) != nullptr) _setmode(fd, _O_BINARY);
  }
  static HANDLE present(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
};

// Made on first use, so that a layout reported during the start-up of a
// program (a constant that does not parse) still reaches the console; and at
// start-up in any case.
const StandardStreams& standardStreams() {
  static const StandardStreams streams;
  return streams;
}
const StandardStreams& atStartUp = standardStreams();

HANDLE handleFor(int fd) {
  return fd == standardInput    ? standardStreams().input
         : fd == standardOutput ? standardStreams().output
         : fd == standardError  ? standardStreams().error
                                : handleOf(fd);
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int openFile(const char* name, DWORD access, DWORD disposition) {
  HANDLE h =
      CreateFileA(name, access, shareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? failed() : descriptorOf(h);
}

bool isStandard(int fd) {
  return fd == standardInput || fd == standardOutput || fd == standardError;
}

} // namespace

FileKind fileKind(const char* name, long long* bytes) {
  if (bytes != nullptr) *bytes = -1; // the attributes do not tell it
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return FileKind::missing;
    default:
      return FileKind::other;
    }
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::other;
  return FileKind::regular;
}

int openForReading(const char* name) {
  return openFile(name, GENERIC_READ, OPEN_EXISTING);
}

int createExclusive(const char* name) {
  return openFile(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
}

int openEmptied(const char* name) {
  return openFile(name, GENERIC_WRITE, CREATE_ALWAYS);
}

long readSome(int fd, char* buffer, std::size_t size) {
  HANDLE h = handleFor(fd);
  if (h == nullptr) return 0;
  DWORD chunk = isStandard(fd) ? consoleChunk : fileChunk;
  DWORD n = 0;
  if (!ReadFile(h, buffer, size < chunk ? static_cast<DWORD>(size) : chunk, &n, nullptr)) {
    // The writing end of a pipe was closed: the end of the input.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return failed();
  }
  return static_cast<long>(n);
}

bool writeAll(int fd, const char* data, std::size_t size, std::size_t* written) {
  if (written != nullptr) *written = 0;
  HANDLE h = handleFor(fd);
  if (h == nullptr) {
    savedError = ERROR_INVALID_HANDLE;
    return size == 0;
  }
  DWORD chunk = isStandard(fd) ? consoleChunk : fileChunk;
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(h, data, size < chunk ? static_cast<DWORD>(size) : chunk, &n, nullptr)) {
      failed();
      return false;
    }
    data += n;
    size -= n;
    if (written != nullptr) *written += n;
  }
  return true;
}

void closeFile(int fd) {
  if (fd >= 0 && !isStandard(fd)) CloseHandle(handleOf(fd));
}

namespace {

// A file on a disk; a device (NUL, CON) or a pipe has no identity a user
// names twice.
bool handleFileId(HANDLE h, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  id = {info.dwVolumeSerialNumber,
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

} // namespace

bool fileId(const char* name, FileId& id) {
  // Opened for its attributes only: no read access, every sharing allowed.
  HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = handleFileId(h, id);
  CloseHandle(h);
  return known;
}

bool descriptorFileId(int fd, FileId& id) {
  return handleFileId(handleFor(fd), id);
}

bool isClosedPipe(int error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

void keepRunningOnClosedPipe() {}

int usableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  int count = 0;
  for (; process != 0; process &= process - 1)
    ++count;
  return count;
}

// The C runtime's _isatty also answers yes for the NUL device; only a
// console window answers the console API.
bool isTerminal(int fd) {
  HANDLE h = handleFor(fd);
  DWORD mode = 0;
  return h != nullptr && GetConsoleMode(h, &mode) != 0;
}

int lastError() {
  return static_cast<int>(savedError);
}

const char* errorText(int error) {
  static char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  // The system's texts end in a period and CR LF; the report adds its own.
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
    --n;
  if (n > 0 && text[n - 1] == '.') --n;
  if (n == 0)
    std::snprintf(text, sizeof text, "system error %d", error);
  else
    text[n] = '\0';
  return text;
}

int badNameError() {
  return ERROR_INVALID_NAME;
}

// What the system says when a program opens a directory as a file.
int directoryError() {
  return ERROR_ACCESS_DENIED;
}

} // namespace recio::platform
