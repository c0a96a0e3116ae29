// The platform calls for whole files beside the units: the size of a file,
// putting a finished file in the place of another (flushed to the disk
// first), and removing a file. One
// source per system implements them (platform_files_posix.cpp,
// platform_files_windows.cpp). Each but fileBytes and startWriteBack returns
// 0, or the system's own error number (for errorText).
#pragma once

#include <cstddef>
#include <string>

namespace recio::platform {

// The bytes of the file `name`, or -1 when the system cannot tell.
long long fileBytes(const char* name);

// Gives the file `from` the name `to`, replacing a file of that name.
int replaceFile(const char* from, const char* to);

// Removes the file `name`.
int removeFile(const char* name);

// What stands where a program's whole output goes, decided without opening
// it for reading, after following links.
struct OutputTarget {
  enum class Kind {
    missing,   // nothing: a new file
    regular,   // a file, replaced
    device,    // a character device (/dev/null, NUL): written through
    pipe,      // a named pipe: written through
    directory, // refused
    other,     // anything else (a socket, a block device): refused
    refused,   // the system would not say what stands there: `error` says why
  };
  Kind kind = Kind::missing;
  std::string path;     // the file the name reaches (a link's target), or the name
  unsigned mode = 0;    // a regular file's permission bits
  int error = 0;        // for refused
  bool hasMode = false; // whether `mode` is the file's (not on every system)
};
OutputTarget outputTarget(const char* name);

// The longest name of one folder entry the system takes, in bytes.
std::size_t longestEntryName();
// A new file beside its target, created empty (fails if it exists), with
// the target's permission bits when `mode` is given (else the usual ones).
// A descriptor, or -1 with the system's error number in `error`.
int createPartial(const char* name, const unsigned* mode, int& error);
// A device or a named pipe opened for writing, as it is (nothing emptied,
// nothing created); as createPartial.
int openWriteThrough(const char* name, int& error);
// Everything written to `fd` is on the disk when this returns 0.
int syncFile(int fd);
// Starts writing `bytes` bytes of `fd` from `from` on to the disk and
// returns at once: a hint that leaves a later syncFile only the rest to
// wait for. False where the system has no such call or refuses it for this
// descriptor (a pipe, a device); a real failure still comes from the writes
// and syncFile.
bool startWriteBack(int fd, long long from, long long bytes);

} // namespace recio::platform
