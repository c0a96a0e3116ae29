// The few operating-system calls the library makes, in one place.
#pragma once

#include <cstddef>
#include <string_view>

namespace recio::platform {

enum class FileKind { missing, regular, directory, other };

// What stands at `name` (relative to the current directory).
FileKind fileKind(const char* name);

// Each returns a descriptor, or -1 with the reason in lastError().
int openForReading(const char* name);
int createExclusive(const char* name); // a new, empty file; fails if it exists
int openEmptied(const char* name);     // for writing, created or emptied

// Bytes read (0 at the end of the file), or -1 with the reason in lastError().
long readSome(int fd, char* buffer, std::size_t size);
// Writes all bytes; false with the reason in lastError().
bool writeAll(int fd, const char* data, std::size_t size);
void closeFile(int fd);

bool isTerminal(int fd);
int lastError();
// The system's own description of an error number.
const char* errorText(int error);

constexpr int standardInput = 0;
constexpr int standardOutput = 1;

} // namespace recio::platform
