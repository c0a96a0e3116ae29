// Renaming and removing files on Windows, straight on the system's calls.
#include "units/platform_files.h"

#include <cstdint>
#include <windows.h>

namespace recio::platform {

// Maps each call to one system call; sizes arrive as two 32-bit halves, so high 1 and low 0 give
// 4294967296.
long long fileBytes(const char* name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                data.nFileSizeLow);
}

int replaceFile(const char* from, const char* to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails; write-through returns only once
  // the move is on disk.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return static_cast<int>(GetLastError());
}

int removeFile(const char* name) {
  return DeleteFileA(name) ? 0 : static_cast<int>(GetLastError());
}

// Looked at through a handle opened for its attributes only: the system
// says what it is (a disk file, a device such as NUL or a name like
// "nul.csv" that stands for it, a pipe), and a name that ends in dots or
// blanks reaches the file the system gives it.
OutputTarget outputTarget(const char* name) {
  OutputTarget target;
  target.path = name;
  HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return target;
    target.kind = OutputTarget::Kind::refused;
    target.error = static_cast<int>(error);
    return target;
  }
  switch (GetFileType(h)) {
  case FILE_TYPE_DISK: {
    BY_HANDLE_FILE_INFORMATION info;
    const bool folder = GetFileInformationByHandle(h, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    target.kind = folder ? OutputTarget::Kind::directory : OutputTarget::Kind::regular;
    // A link's target takes the output; the link stays.
    char final[MAX_PATH * 4];
    const DWORD n = GetFinalPathNameByHandleA(h, final, sizeof final, FILE_NAME_NORMALIZED);
    if (!folder && n > 0 && n < sizeof final) {
      const DWORD attributes = GetFileAttributesA(name);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        target.path.assign(final, n);
    }
    break;
  }
  case FILE_TYPE_CHAR:
    target.kind = OutputTarget::Kind::device;
    break;
  case FILE_TYPE_PIPE:
    target.kind = OutputTarget::Kind::pipe;
    break;
  default:
    target.kind = OutputTarget::Kind::other;
    break;
  }
  CloseHandle(h);
  return target;
}

std::size_t longestEntryName() {
  return 255;
}

namespace {

int descriptorOf(HANDLE h, int& error) {
  if (h != INVALID_HANDLE_VALUE) return static_cast<int>(reinterpret_cast<std::intptr_t>(h));
  error = static_cast<int>(GetLastError());
  return -1;
}

} // namespace

// The permission bits are POSIX's: a new file on Windows takes its folder's.
int createPartial(const char* name, const unsigned*, int& error) {
  return descriptorOf(CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                      error);
}

int openWriteThrough(const char* name, int& error) {
  return descriptorOf(CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                      error);
}

int syncFile(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
  return FlushFileBuffers(h) ? 0 : static_cast<int>(GetLastError());
}

// No call of the kind: FlushFileBuffers at the commit writes it all.
bool startWriteBack(int, long long, long long) {
  return false;
}

} // namespace recio::platform
