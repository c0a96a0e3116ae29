// A whole output by what stands at its name: the partial beside its
// target, flushed and renamed; a device or a pipe written through; anything
// else refused, the failure kept as a value.
#include "recio/whole_output.h"

#include <cstdlib>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "units/platform.h"
#include "units/platform_files.h"
#include "units/write_back.h"

namespace recio {

namespace {

// The partial files not yet renamed or removed, removed at the end of the
// process however it ends normally (a run ended by a report included),
// unless they are kept for the user. Outputs may be made and committed on
// several threads at once (the Python writer's), so the list is shared
// under a lock.
struct PendingFile {
  std::string name;
  int fd;
  bool kept;
};

struct PendingFiles {
  std::mutex lock;
  std::vector<PendingFile> files;
};

PendingFiles& pendingFiles() {
  static PendingFiles pending;
  static const bool removedAtExit = [] {
    std::atexit([] {
      PendingFiles& all = pendingFiles();
      const std::lock_guard guard(all.lock);
      for (const PendingFile& file : all.files) {
        platform::closeFile(file.fd);
        if (!file.kept) platform::removeFile(file.name.c_str());
      }
      all.files.clear();
    });
    return true;
  }();
  (void)removedAtExit;
  return pending;
}

void remember(PendingFile file) {
  PendingFiles& all = pendingFiles();
  const std::lock_guard guard(all.lock);
  all.files.push_back(std::move(file));
}

void forget(const std::string& name) {
  PendingFiles& all = pendingFiles();
  const std::lock_guard guard(all.lock);
  std::erase_if(all.files, [&](const PendingFile& file) { return file.name == name; });
}

constexpr int maxPartialNames = 100;
constexpr std::string_view partialSuffix = ".partial-";
constexpr std::size_t suffixDigits = 8;

// "<target>.partial-XXXXXXXX" beside the target; where the target's own
// name leaves no room for the suffix within the system's limit, the name is
// cut short first (never inside a UTF-8 character).
std::string partialNameFor(const std::string& target, unsigned value) {
  const std::size_t slash = target.find_last_of(
#if defined(_WIN32)
      "/\\"
#else
      "/"
#endif
  );
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string entry = target.substr(base);
  const std::size_t room = platform::longestEntryName() - partialSuffix.size() - suffixDigits;
  if (entry.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(entry[cut]) & 0xC0) == 0x80)
      --cut;
    entry.resize(cut);
  }
  char digits[suffixDigits];
  for (std::size_t i = 0; i < suffixDigits; ++i)
    digits[i] = "0123456789abcdef"[(value >> (4 * i)) & 15];
  return target.substr(0, base) + entry + std::string(partialSuffix) +
         std::string(digits, suffixDigits);
}

} // namespace

WholeOutput::WholeOutput(std::string_view name, Unfinished unfinished)
    : name_(name), target_(name), partial_(name), unfinished_(unfinished) {
  using Kind = platform::OutputTarget::Kind;
  using Stage = OutputFailure::Stage;
  if (name_.find('\0') != std::string::npos) {
    fail(Stage::making, platform::badNameError(), {});
    return;
  }
  const platform::OutputTarget target = platform::outputTarget(name_.c_str());
  switch (target.kind) {
  case Kind::directory:
    fail(Stage::making, platform::directoryError(), {});
    return;
  case Kind::other:
    fail(Stage::making, 0, "it is neither a file, a character device nor a named pipe");
    return;
  case Kind::refused:
    fail(Stage::making, target.error, {});
    return;
  case Kind::device:
  case Kind::pipe: {
    // Written as it is: a reader of the pipe gets every byte, and a device
    // stays a device.
    through_ = true;
    writeBackStarted_ = writeBackOff;
    if (target.kind == Kind::pipe) platform::keepRunningOnClosedPipe();
    int error = 0;
    fd_ = platform::openWriteThrough(name_.c_str(), error);
    if (fd_ < 0) fail(Stage::making, error, {});
    return;
  }
  case Kind::missing:
  case Kind::regular:
    break;
  }
  target_ = target.path;
  std::random_device random;
  int error = 0;
  for (int n = 0; n < maxPartialNames; ++n) {
    partial_ = partialNameFor(target_, static_cast<unsigned>(random()));
    fd_ = platform::createPartial(partial_.c_str(), target.hasMode ? &target.mode : nullptr, error);
    if (fd_ >= 0) {
      remember({partial_, fd_, unfinished_ == Unfinished::kept});
      return;
    }
    if (platform::fileKind(partial_.c_str()) == platform::FileKind::missing) break;
  }
  fail(Stage::making, error, {});
}

WholeOutput::~WholeOutput() {
  release(unfinished_ == Unfinished::removed);
}

void WholeOutput::release(bool remove) {
  if (fd_ < 0) return;
  platform::closeFile(fd_);
  fd_ = -1;
  if (through_) return;
  if (remove) platform::removeFile(partial_.c_str());
  forget(partial_);
}

bool WholeOutput::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (platform::writeAll(fd_, bytes.data(), bytes.size())) {
    written_ += static_cast<long long>(bytes.size());
    startWriteBackBehind(fd_, written_, writeBackStarted_);
    return true;
  }
  fail(OutputFailure::Stage::writing, platform::lastError(), {});
  return false;
}

bool WholeOutput::commit() {
  if (fd_ < 0) return false;
  if (through_) {
    release(false);
    return true;
  }
  // On the disk before it takes the target's place: a crash after the
  // rename finds the whole output, never an empty or half file. The
  // write-back of all but the last block was started as it was written,
  // so this waits for little more than that block.
  if (const int error = platform::syncFile(fd_); error != 0) {
    fail(OutputFailure::Stage::placing, error, {});
    return false;
  }
  platform::closeFile(fd_);
  fd_ = -1;
  const int error = platform::replaceFile(partial_.c_str(), target_.c_str());
  if (error != 0) {
    if (unfinished_ == Unfinished::removed) platform::removeFile(partial_.c_str());
    forget(partial_);
    failure_ = OutputFailure{OutputFailure::Stage::placing, error, platform::errorText(error)};
    return false;
  }
  forget(partial_);
  return true;
}

void WholeOutput::fail(OutputFailure::Stage stage, int error, std::string reason) {
  release(unfinished_ == Unfinished::removed);
  if (reason.empty()) reason = platform::errorText(error);
  failure_ = OutputFailure{stage, error, std::move(reason)};
}

} // namespace recio
