// The few operating-system calls the library makes, behind one interface:
// platform_posix.cpp and platform_windows.cpp implement it. Files are bytes
// (no text-mode translation anywhere); a standard stream missing at start-up
// reads as an empty input and refuses every write (as a closed stream does),
// and is never handed to the first file opened.
#pragma once

#include <cstddef>
#include <string_view>

namespace recio::platform {

enum class FileKind { missing, regular, directory, other };

// What stands at `name` (relative to the current directory); `bytes`, when
// given, is told a regular file's size where the system tells it with the
// kind (-1 otherwise).
FileKind fileKind(const char* name, long long* bytes = nullptr);

// Each returns a descriptor, or -1 with the reason in lastError(). A named
// pipe opened for reading waits for its writer.
int openForReading(const char* name);
int createExclusive(const char* name); // a new, empty file; fails if it exists
int openEmptied(const char* name);     // for writing, created or emptied

// Bytes read (0 at the end of the file), or -1 with the reason in lastError().
long readSome(int fd, char* buffer, std::size_t size);
// Writes all bytes; false with the reason in lastError(). `written`, when
// given, is told how many the system took (all of them, or those before the
// refusal).
bool writeAll(int fd, const char* data, std::size_t size, std::size_t* written = nullptr);
void closeFile(int fd);

// The identity of a regular file or a named pipe, whatever name reaches it
// (a link, another spelling): equal for the same file.
struct FileId {
  unsigned long long device = 0, index = 0;
  bool operator==(const FileId&) const = default;
};
// The file at `name`, or of a descriptor; false when there is none (or it
// is a device, an unnamed pipe or a directory).
bool fileId(const char* name, FileId& id);
bool descriptorFileId(int fd, FileId& id);
// Whether a failed write met a pipe whose reader has gone.
bool isClosedPipe(int error);
// A write to a pipe whose reader has gone fails with an error instead of
// ending the process with a signal, so that the run can end on its own terms.
void keepRunningOnClosedPipe();

// The processors the process may run on (its affinity); at least 1.
int usableProcessors();

// Whether the stream is an interactive terminal (a console window).
bool isTerminal(int fd);
// The reason of the last failed call.
int lastError();
// The system's own description of an error number, without a final period.
const char* errorText(int error);
// The error numbers the library gives for what it refuses to open itself: a
// name holding a NUL character, and a directory where a file is wanted.
int badNameError();
int directoryError();

constexpr int standardInput = 0;
constexpr int standardOutput = 1;
constexpr int standardError = 2;

} // namespace recio::platform
