// The write-back of a partial file started behind its writer, a block at a
// time, so that the flush before the rename waits only for the last block
// instead of the whole file.
#pragma once

#include "units/platform_files.h"

namespace recio {

// Large enough that the hints cost nothing next to the writes, small enough
// that the last block's wait is short.
constexpr long long writeBackBlock = 4LL << 20;
// A writer's `started` for a file whose write-back is never started: one not
// flushed at the end (standard output, a file of its own, a device, a pipe),
// or one for which the system refused the hint.
constexpr long long writeBackOff = -1;

// After the file's first `written` bytes have gone to `fd`: once a whole
// block lies behind `started` (the bytes whose write-back has been started,
// 0 for a new partial), the write-back of the bytes in between is started.
// A refusal stops the hints for this file; it changes nothing else.
inline void startWriteBackBehind(int fd, long long written, long long& started) {
  if (started == writeBackOff || written - started < writeBackBlock) return;
  started = platform::startWriteBack(fd, started, written - started) ? written : writeBackOff;
}

} // namespace recio
