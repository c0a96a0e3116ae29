// Renaming and removing files on Windows, straight on the system's calls.
#include "units/platform_files.h"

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

} // namespace recio::platform
