// The platform calls for whole files beside the units: the size of a file,
// putting a finished file in the place of another, and removing a file. One
// source per system implements them (platform_files_posix.cpp,
// platform_files_windows.cpp). Each but fileBytes returns 0, or the system's
// own error number (for errorText).
#pragma once

namespace recio::platform {

// The bytes of the file `name`, or -1 when the system cannot tell.
long long fileBytes(const char* name);

// Gives the file `from` the name `to`, replacing a file of that name.
int replaceFile(const char* from, const char* to);

// Removes the file `name`.
int removeFile(const char* name);

} // namespace recio::platform
